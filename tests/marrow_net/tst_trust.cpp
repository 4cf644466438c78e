// A server whose certificate the system does not trust (here self-signed): refused, then accepted once
// the person trusted that certificate by its SHA-256 fingerprint, and refused again after the server
// got a new certificate. Runs its own Dovecot, since it changes the server's certificate.
#include "TestServers.h"

#include "net/CertificateVerifier.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"

#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace marrow::net;

class TrustTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    TestServers servers;

    ServerConfig untrusted(const QStringList& pins) const
    {
        ServerConfig c = servers.config("imaps", Security::ImplicitTls, "alice", false);   // no CA file
        c.pinnedCertificates = pins;
        c.timeoutSeconds = 10;
        return c;
    }

    // The fingerprint the way a person would compare it: from the server's certificate file.
    QString fileFingerprint() const
    {
        QFile f(servers.caFile());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        return certs.isEmpty() ? QString() : QString::fromLatin1(certs.first().digest(QCryptographicHash::Sha256).toHex());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        servers.state = dir.path() + "/servers";
        QVERIFY2(servers.run("start", "dovecot-only"), "could not start Dovecot");
        QVERIFY(servers.ready());
    }

    void cleanupTestCase()
    {
        if (!servers.state.isEmpty())
            servers.run("stop");
    }

    void fingerprintForms_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("normal");
        QTest::newRow("lower hex") << "ab01cd" << "AB:01:CD";
        QTest::newRow("colons") << "AB:01:CD" << "AB:01:CD";
        QTest::newRow("spaces") << "ab 01 cd" << "AB:01:CD";
    }
    void fingerprintForms()
    {
        QFETCH(QString, given);
        QFETCH(QString, normal);
        QCOMPARE(normalizedFingerprint(given), normal);
    }

    void refusedThenPinnedThenRefusedAgain()
    {
        // 1. Self-signed: refused, and the refused certificate is there to be shown.
        forgetRefusedCertificate("127.0.0.1", servers.port("imaps"));
        {
            ImapSession s(untrusted({}));
            const TransportError e = s.connect();
            QCOMPARE(e.code, TransportErrorCode::UntrustedCertificate);
        }
        const CertificateInfo shown = refusedCertificate("127.0.0.1", servers.port("imaps"));
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.sha256, normalizedFingerprint(fileFingerprint()));
        QVERIFY(shown.subject.contains("CN=127.0.0.1"));
        QCOMPARE(shown.issuer, shown.subject);   // self-signed
        QVERIFY(shown.notBefore.isValid() && shown.notAfter > shown.notBefore);
        QVERIFY(!shown.problem.isEmpty());

        // 2. Trusted by its fingerprint: the login goes through. Another fingerprint does not help.
        {
            ImapSession s(untrusted({QString(64, QLatin1Char('0'))}));
            QCOMPARE(s.connect().code, TransportErrorCode::UntrustedCertificate);
        }
        {
            ImapSession s(untrusted({shown.sha256}));
            const TransportError e = s.connect();
            QVERIFY2(e.ok(), qPrintable(e.message));
            s.disconnect();
        }

        // 3. The server gets a new certificate: the old trust does not carry over.
        QVERIFY(servers.run("stop-dovecot"));
        QVERIFY(servers.run("renew-cert"));
        QVERIFY(servers.run("start-dovecot"));
        {
            ImapSession s(untrusted({shown.sha256}));
            QCOMPARE(s.connect().code, TransportErrorCode::UntrustedCertificate);
        }
        const CertificateInfo renewed = refusedCertificate("127.0.0.1", servers.port("imaps"));
        QVERIFY(!renewed.isNull());
        QVERIFY(renewed.sha256 != shown.sha256);
        QCOMPARE(renewed.sha256, normalizedFingerprint(fileFingerprint()));
    }

    void pinIsPerServer()
    {
        // Trust given to the IMAP port is not trust for POP3 on another port of the same host.
        const CertificateInfo imap = refusedCertificate("127.0.0.1", servers.port("imaps"));
        QVERIFY(!imap.isNull());
        ServerConfig c = servers.config("pop3s", Security::ImplicitTls, "alice", false);
        c.timeoutSeconds = 10;
        Pop3Session pop(c);
        QCOMPARE(pop.connect().code, TransportErrorCode::UntrustedCertificate);
        QVERIFY(!refusedCertificate("127.0.0.1", servers.port("pop3s")).isNull());
    }

    // The lists of trusted certificates are read once, and again when their file changed: a server with a
    // new certificate written into the trusted file is trusted at the next connection, and the server is
    // still refused where that file is not trusted.
    void aChangedTrustedFileIsReadAgain()
    {
        ServerConfig trusting = servers.config("imaps", Security::ImplicitTls, "alice", true);
        trusting.timeoutSeconds = 10;
        for (int round = 0; round < 2; ++round) {
            {
                ImapSession s(trusting);
                const TransportError e = s.connect();
                QVERIFY2(e.ok(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(e.message)));
                s.disconnect();
            }
            {
                ImapSession s(untrusted({}));
                QCOMPARE(s.connect().code, TransportErrorCode::UntrustedCertificate);
            }
            // The server gets a new certificate, and the trusted file holds it instead of the old one.
            QVERIFY(servers.run("stop-dovecot"));
            QVERIFY(servers.run("renew-cert"));
            QVERIFY(servers.run("start-dovecot"));
        }
    }
};

QTEST_GUILESS_MAIN(TrustTest)
#include "tst_trust.moc"
