// Account checks against the real servers: right and wrong passwords, TLS trusted and not trusted,
// unknown hosts, closed ports and a TLS client talking to a plain port.
#include "TestServers.h"
#include "net/AccountCheck.h"

#include <QtTest/QTest>

using namespace marrow::net;

// Registers the three enums with Qt's meta-type system so they can serve as QTest data columns and
// be read back with QFETCH.
Q_DECLARE_METATYPE(marrow::net::Protocol)
Q_DECLARE_METATYPE(marrow::net::Security)
Q_DECLARE_METATYPE(marrow::net::TransportErrorCode)

class LoginTest : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();

private slots:
    // A failed check in initTestCase stops the whole test case, so no row runs against servers the
    // fixture never started.
    void initTestCase() { QVERIFY2(servers.ready(), "the server fixture did not run"); }

    // Each row is one login check: the port is named by a key that servers.config turns into a
    // real port, and the last column is the single error code the check must return.
    void login_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<Security>("security");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("rightPassword");
        // Passed as the last argument of servers.config; every row expecting UntrustedCertificate
        // over STARTTLS or implicit TLS has it false, except the row with a wrong host name.
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<TransportErrorCode>("expected");

        // The rows connect by address, while the "imaps wrong host name" row uses "localhost" with
        // the same trust and must fail as untrusted, so the host name is checked against the
        // certificate.
        const QString ip = QStringLiteral("127.0.0.1");
        const auto ok = TransportErrorCode::None;
        const auto wrong = TransportErrorCode::WrongPassword;
        const auto untrusted = TransportErrorCode::UntrustedCertificate;
        QTest::newRow("imap plain") << Protocol::Imap << "imap" << Security::None << ip << "alice" << true << false << ok;
        QTest::newRow("imap wrong password") << Protocol::Imap << "imap" << Security::None << ip << "alice" << false << false << wrong;
        // An unknown user must give the same code as a wrong password for a known one.
        QTest::newRow("imap unknown user") << Protocol::Imap << "imap" << Security::None << ip << "nobody-here" << true << false << wrong;
        QTest::newRow("imap starttls trusted") << Protocol::Imap << "imap" << Security::StartTls << ip << "alice" << true << true << ok;
        QTest::newRow("imap starttls wrong password") << Protocol::Imap << "imap" << Security::StartTls << ip << "alice" << false << true << wrong;
        QTest::newRow("imap starttls not trusted") << Protocol::Imap << "imap" << Security::StartTls << ip << "alice" << true << false << untrusted;
        QTest::newRow("imaps trusted") << Protocol::Imap << "imaps" << Security::ImplicitTls << ip << "alice" << true << true << ok;
        QTest::newRow("imaps not trusted") << Protocol::Imap << "imaps" << Security::ImplicitTls << ip << "alice" << true << false << untrusted;
        QTest::newRow("imaps wrong host name") << Protocol::Imap << "imaps" << Security::ImplicitTls << "localhost" << "alice" << true << true << untrusted;
        // Implicit TLS on the plain IMAP port must be reported as a TLS failure.
        QTest::newRow("imaps on plain port") << Protocol::Imap << "imap" << Security::ImplicitTls << ip << "alice" << true << true << TransportErrorCode::TlsFailure;
        QTest::newRow("pop3 plain") << Protocol::Pop3 << "pop3" << Security::None << ip << "alice" << true << false << ok;
        QTest::newRow("pop3 wrong password") << Protocol::Pop3 << "pop3" << Security::None << ip << "alice" << false << false << wrong;
        QTest::newRow("pop3 starttls trusted") << Protocol::Pop3 << "pop3" << Security::StartTls << ip << "alice" << true << true << ok;
        QTest::newRow("pop3s trusted") << Protocol::Pop3 << "pop3s" << Security::ImplicitTls << ip << "alice" << true << true << ok;
        QTest::newRow("pop3s not trusted") << Protocol::Pop3 << "pop3s" << Security::ImplicitTls << ip << "alice" << true << false << untrusted;
        QTest::newRow("smtp starttls auth") << Protocol::Smtp << "smtp_auth" << Security::StartTls << ip << "alice" << true << true << ok;
        QTest::newRow("smtp starttls wrong password") << Protocol::Smtp << "smtp_auth" << Security::StartTls << ip << "alice" << false << true << wrong;
        QTest::newRow("smtp starttls not trusted") << Protocol::Smtp << "smtp_auth" << Security::StartTls << ip << "alice" << true << false << untrusted;
        QTest::newRow("smtps auth") << Protocol::Smtp << "smtps" << Security::ImplicitTls << ip << "alice" << true << true << ok;
        QTest::newRow("smtps wrong password") << Protocol::Smtp << "smtps" << Security::ImplicitTls << ip << "alice" << false << true << wrong;
        QTest::newRow("smtps not trusted") << Protocol::Smtp << "smtps" << Security::ImplicitTls << ip << "alice" << true << false << untrusted;
        // An empty user on the plain SMTP port means no authentication, and the check must still
        // succeed.
        QTest::newRow("smtp without auth") << Protocol::Smtp << "smtp" << Security::None << ip << "" << true << false << ok;
        // STARTTLS asked of a server that does not offer it must fail as a TLS failure.
        QTest::newRow("smtp starttls not offered") << Protocol::Smtp << "smtp" << Security::StartTls << ip << "" << true << true << TransportErrorCode::TlsFailure;
        // The .invalid top-level domain is reserved and never resolves, so this row always reaches
        // the unknown-host path.
        QTest::newRow("unknown host") << Protocol::Imap << "imap" << Security::None << "no-such-host.invalid" << "alice" << true << false << TransportErrorCode::UnknownHost;
    }

    // Builds a config from the row, runs one checkLogin and checks both the code and what the
    // error message may contain.
    void login()
    {
        QFETCH(Protocol, protocol);
        QFETCH(QString, portName);
        QFETCH(Security, security);
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(bool, rightPassword);
        QFETCH(bool, trustTestCa);
        QFETCH(TransportErrorCode, expected);

        ServerConfig c = servers.config(portName, security, user, trustTestCa);
        // The host is set after servers.config so a row can use a host name other than the one the
        // fixture gives.
        c.host = host;
        // Only the password is replaced, so a wrong-password row still uses a user the server
        // knows.
        if (!rightPassword)
            c.password = QStringLiteral("not-the-password");
        const TransportError e = checkLogin(c, protocol);
        // Compares codes but prints the code name and message on failure, so a wrong row shows
        // what came back.
        QVERIFY2(e.code == expected, qPrintable(QStringLiteral("got %1: %2").arg(errorCodeName(e.code), e.message)));
        if (!e.ok()) {
            QVERIFY(!e.message.isEmpty());
            // c.password is the real password or the replaced one, whichever was sent, so neither
            // may leak into the message.
            QVERIFY2(!e.message.contains(c.password), "the password must never appear in a message");
        }
    }

    void refusedPort()
    {
        // A port that was free a moment ago: nothing listens there.
        ServerConfig c = servers.config(QStringLiteral("imap"), Security::None, QStringLiteral("alice"), false);
        // Only the port changes: host, user and security stay those of the plain IMAP config.
        c.port = 1;
        const TransportError e = checkLogin(c, Protocol::Imap);
        QCOMPARE(errorCodeName(e.code), errorCodeName(TransportErrorCode::ConnectionRefused));
        // The message must name the address that was tried, which comes from the fixture's config.
        QVERIFY(e.message.contains(QStringLiteral("127.0.0.1")));
    }

    // With the test CA not trusted, an extra trusted file that holds some other CA must not make
    // the server's certificate pass.
    void trustOnlyAnUnrelatedCa()
    {
        ServerConfig c = servers.config(QStringLiteral("imaps"), Security::ImplicitTls, QStringLiteral("alice"), false);
        // servers.state is the fixture's state directory, used here as a path prefix for the extra
        // CA file.
        c.extraTrustedCertFile = servers.state + "/other-ca.pem";
        const TransportError e = checkLogin(c, Protocol::Imap);
        QCOMPARE(errorCodeName(e.code), errorCodeName(TransportErrorCode::UntrustedCertificate));
        // The message is printed on failure, so a mismatch shows the actual wording.
        QVERIFY2(e.message.contains(QStringLiteral("not trusted")), qPrintable(e.message));
    }

    // A trust file that cannot be read must end in UntrustedCertificate, not in another code, and
    // the message must name the path.
    void trustFileMissing()
    {
        ServerConfig c = servers.config(QStringLiteral("imaps"), Security::ImplicitTls, QStringLiteral("alice"), false);
        c.extraTrustedCertFile = QStringLiteral("/nonexistent/ca.pem");
        const TransportError e = checkLogin(c, Protocol::Imap);
        QCOMPARE(errorCodeName(e.code), errorCodeName(TransportErrorCode::UntrustedCertificate));
        QVERIFY2(e.message.contains(QStringLiteral("/nonexistent/ca.pem")), qPrintable(e.message));
    }
};

// Builds a main() that runs the test under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(LoginTest)
#include "tst_login.moc"
