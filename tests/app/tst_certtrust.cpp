// An existing IMAP account whose server shows a certificate the system does not trust: receiving
// raises the refusal, the person is asked with the server's own fingerprint, and on trust the receive
// runs again and brings the mail. After the server's certificate changed, the new one is asked about;
// declined, it stays refused and is not asked about again; trusted later, receiving works again.
// Runs its own Dovecot, since it changes the server's certificate.
#include "CertificateTrustFlow.h"
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailReceiver.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "net/CertificateVerifier.h"
#include "net/TransportError.h"
#include "tessel/MailAccount.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QSslCertificate>
#include <QtTest>

using namespace marrow::net;

class TestCertTrust : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedAskedTrustedAndReceived();
    void changedCertificateAskedDeclinedThenTrusted();
    void sameCertificateOnAnotherPortNotAskedAgain();

private:
    static void refusalSeen(int event, void* data, void* context);
    QString serverFingerprint() const;
    int inboxCount() const { return MarrowCore::get()->viewIds(m_inbox).size(); }
    int receiveAndWaitForRefusal();

    QTemporaryDir m_dir;
    TestServers m_servers;
    std::unique_ptr<MarrowTest::Env> m_env;
    int m_account = -1;
    int m_inbox = -1;
    QString m_server;
    EngineTest::BusRecord<LoginFailData> m_refusals;   // raised on the engine's threads
};

void TestCertTrust::refusalSeen(int event, void* data, void* context)
{
    if (event != EV_CERTIFICATE_REFUSED)
        return;
    if (const LoginFailData* refusal = busPayload<EV_CERTIFICATE_REFUSED>(data))
        static_cast<TestCertTrust*>(context)->m_refusals.add(*refusal);
}

QString TestCertTrust::serverFingerprint() const
{
    QFile f(m_servers.caFile());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    return certs.isEmpty() ? QString()
                           : normalizedFingerprint(QString::fromLatin1(certs.first().digest(QCryptographicHash::Sha256).toHex()));
}

int TestCertTrust::receiveAndWaitForRefusal()
{
    const int before = m_refusals.size();
    if (!Singleton<IMailReceiver>::instance()->syncAccount(m_account, -1))
        return -1;
    QElapsedTimer t;
    t.start();
    while (m_refusals.size() == before && t.elapsed() < 60000)
        QTest::qWait(50);
    // The flow's queued answer runs after the bus call: the drain hands it over.
    if (!EngineTest::drainEngine())
        return -1;
    return m_refusals.size() - before;
}

void TestCertTrust::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_servers.state = m_dir.path() + QStringLiteral("/servers");
    QVERIFY2(m_servers.run(QStringLiteral("start"), QStringLiteral("dovecot-only")), "could not start Dovecot");
    QVERIFY(m_servers.ready());
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    MailAccount a;
    a.address = QStringLiteral("alice@example.com");
    a.password = m_servers.password();
    a.protocol = QStringLiteral("IMAP");
    a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
    a.recvPort = m_servers.port(QStringLiteral("imaps"));
    a.sendPort = m_servers.port(QStringLiteral("imaps"));
    a.recvSSL = a.sendSSL = true;
    QString error;
    m_account = AccountMgr::Instance()->addAccountUnchecked(a, &error);
    QVERIFY2(m_account > 0, qPrintable(error));
    NetTransport::setLoginUser(m_account, QStringLiteral("alice"));   // no extra CA file: self-signed is untrusted
    m_inbox = IMailFolder::Instance()->inboxID(m_account);
    QVERIFY(m_inbox > 0);
    m_server = NetTransport::serverName(QStringLiteral("127.0.0.1"), a.recvPort);
    AddNotify(NOTIFY_ACCOUNT, &TestCertTrust::refusalSeen, this);
}

void TestCertTrust::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
    if (!m_servers.state.isEmpty())
        m_servers.run(QStringLiteral("stop"));
}

void TestCertTrust::refusedAskedTrustedAndReceived()
{
    QStringList shown;
    CertificateTrustFlow flow([&](const QString& server, const CertificateInfo& certificate) {
        shown << server + QLatin1Char(' ') + certificate.sha256;
        return true;
    });
    QCOMPARE(inboxCount(), 0);
    QCOMPARE(receiveAndWaitForRefusal(), 1);
    const LoginFailData refusal = m_refusals.last();
    QCOMPARE(refusal.accountid, m_account);
    QCOMPARE(refusal.type, int(LoginFailData::ReceiveService));
    QCOMPARE(refusal.server, m_server);
    QCOMPARE(refusal.errorCode, int(TransportErrorCode::UntrustedCertificate));

    // Asked once, with the fingerprint of the certificate the server really has.
    QTRY_COMPARE(flow.asked(), 1);
    QCOMPARE(shown, QStringList{m_server + QLatin1Char(' ') + serverFingerprint()});
    QCOMPARE(flow.retried(), 1);
    QCOMPARE(NetTransport::trustedCertificates(QStringLiteral("127.0.0.1"), m_servers.port(QStringLiteral("imaps"))),
             QStringList{serverFingerprint()});
    // The receive ran again on its own and brought the server's inbox.
    QTRY_VERIFY_WITH_TIMEOUT(inboxCount() == 5, 60000);
    QCOMPARE(m_refusals.size(), 1);
}

void TestCertTrust::changedCertificateAskedDeclinedThenTrusted()
{
    const QString oldPin = serverFingerprint();
    QVERIFY(m_servers.run(QStringLiteral("stop-dovecot")));
    QVERIFY(m_servers.run(QStringLiteral("renew-cert")));
    QVERIFY(m_servers.run(QStringLiteral("start-dovecot")));
    const QString newPin = serverFingerprint();
    QVERIFY(!newPin.isEmpty() && newPin != oldPin);
    const int port = m_servers.port(QStringLiteral("imaps"));

    {
        QStringList shown;
        CertificateTrustFlow flow([&](const QString&, const CertificateInfo& certificate) {
            shown << certificate.sha256;
            return false;
        });
        // The pinned certificate is gone: refused, and the person sees the new fingerprint.
        QCOMPARE(receiveAndWaitForRefusal(), 1);
        QTRY_COMPARE(flow.asked(), 1);
        QCOMPARE(shown, QStringList{newPin});
        // Declined: nothing retried, the old pin stands, and the next poll does not ask again.
        QCOMPARE(flow.retried(), 0);
        QCOMPARE(NetTransport::trustedCertificates(QStringLiteral("127.0.0.1"), port), QStringList{oldPin});
        QCOMPARE(receiveAndWaitForRefusal(), 1);
        QCOMPARE(flow.asked(), 1);
    }

    // Later the person trusts it (a new run asks again): receiving works again.
    CertificateTrustFlow flow([](const QString&, const CertificateInfo&) { return true; });
    const int refusals = m_refusals.size();
    QCOMPARE(receiveAndWaitForRefusal(), 1);
    QTRY_COMPARE(flow.retried(), 1);
    QCOMPARE(NetTransport::trustedCertificates(QStringLiteral("127.0.0.1"), port), QStringList{newPin});
    // The retried receive is not refused: once the engine ran it, no further refusal came.
    QVERIFY(EngineTest::drainEngine());
    QCOMPARE(m_refusals.size(), refusals + 1);
    QVERIFY(NetTransport::refusedCertificate(QStringLiteral("127.0.0.1"), port).isNull());
}

// The certificate trusted for IMAP serves POP3 on another port of the same host too: a second account
// there receives without a refusal and without a question.
void TestCertTrust::sameCertificateOnAnotherPortNotAskedAgain()
{
    CertificateTrustFlow flow([](const QString&, const CertificateInfo&) { return false; });
    MailAccount a;
    a.address = QStringLiteral("alice.pop@example.com");
    a.password = m_servers.password();
    a.protocol = QStringLiteral("POP");
    a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
    a.recvPort = a.sendPort = m_servers.port(QStringLiteral("pop3s"));
    a.recvSSL = a.sendSSL = true;
    QString error;
    const int account = AccountMgr::Instance()->addAccountUnchecked(a, &error);
    QVERIFY2(account > 0, qPrintable(error));
    NetTransport::setLoginUser(account, QStringLiteral("alice"));
    const int inbox = IMailFolder::Instance()->inboxID(account);
    const int refusals = m_refusals.size();
    QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account, -1));
    QTRY_VERIFY_WITH_TIMEOUT(MarrowCore::get()->viewIds(inbox).size() == 5, 60000);
    QCOMPARE(m_refusals.size(), refusals);
    QCOMPARE(flow.asked(), 0);
}

QTEST_GUILESS_MAIN(TestCertTrust)
#include "tst_certtrust.moc"
