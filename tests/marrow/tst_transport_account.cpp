// Checked account creation (also the manual one, NewAccount): the engine logs in to the receiving and the
// sending server (Dovecot and an SMTP sink on loopback) before it stores the account, and answers with one
// EV_LOGIN_RESULT per request, or refuses at once with an error code.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/MarrowTypes.h"
#include "net/TransportError.h"
#include "tessel/Notify.h"

using namespace marrow::net;

namespace {

// Raised on the engine's threads, read on the test's.
EngineTest::BusRecord<LoginFailData> g_results;

void onAccount(int event, void* data, void*)
{
    if (event != EV_LOGIN_RESULT)
        return;
    if (const LoginFailData* result = busPayload<EV_LOGIN_RESULT>(data))
        g_results.add(*result);
}

}

class TestTransportAccount : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;

    MailAccount account(const QString& address, const QString& protocol, const QString& recvPort,
                        const QString& password)
    {
        MailAccount a = EngineTest::serverAccount(servers, address, protocol, servers.port(recvPort));
        a.password = password;
        return a;
    }

    // Starts a checked creation and waits for its one answer.
    LoginFailData create(const MailAccount& a, const QString& user, const QString& ca)
    {
        g_results.clear();
        const int r = AccountMgr::Instance()->CheckedNewAccount(a, user, ca);
        if (r != -10) {
            qWarning("creation not accepted: %d", r);
            return LoginFailData();
        }
        QElapsedTimer t;
        t.start();
        while (g_results.isEmpty() && t.elapsed() < 120000)
            QTest::qWait(20);
        return g_results.first();
    }

    static int accountCount() { return AccountMgr::Instance()->accountCount(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        QVERIFY(EngineTest::Env::addAccount(QStringLiteral("taken@example.com")) > 0);
        AddNotify(NOTIFY_ACCOUNT, onAccount, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onAccount, this);
        env.reset();
    }

    void imapAccountWithGoodPassword()
    {
        const LoginFailData d = create(account("Alice@Example.com", "IMAP", "imaps", servers.password()), "alice",
                                       servers.caFile());
        QCOMPARE(d.errorCode, 0);
        QVERIFY(d.accountid > 0);
        QVERIFY(d.message.contains(QStringLiteral("Alice@Example.com")));
        MailAccount stored;
        QVERIFY(AccountMgr::Instance()->Get(d.accountid, stored));
        QCOMPARE(stored.address, QStringLiteral("Alice@Example.com"));
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(g_results.size(), 1);   // one answer per request
    }

    // Every refused creation, checked (a login user and the fixture's CA given, as the tests and the
    // new-account dialog's check do) or manual (NewAccount: the servers as the person typed them, nothing
    // trusted beyond the system): refused at once, or -10 with exactly one failure answer; nothing stored.
    void refusedCreationStoresNothing_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");   // empty: the servers' own
        QTest::addColumn<QString>("recvPort");   // a fixture port name, or "closed"
        QTest::addColumn<bool>("recvSsl");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<int>("result");         // the immediate answer
        QTest::addColumn<int>("code");           // error code of the one bus answer (-10 only)
        const int refused = int(TransportErrorCode::ConnectionRefused);
        const int untrusted = int(TransportErrorCode::UntrustedCertificate);
        QTest::newRow("manual, no at sign") << true << "manual.example.com" << "" << "imaps" << true << false << -1 << 0;
        QTest::newRow("manual, empty") << true << "  " << "" << "imaps" << true << false << -1 << 0;
        QTest::newRow("manual, existing in other case") << true << "TAKEN@example.com" << "" << "imaps" << true << false
                                                       << -12 << 0;
        QTest::newRow("checked, existing in other case") << false << "taken@EXAMPLE.com" << "" << "imaps" << true << true
                                                        << -12 << 0;
        QTest::newRow("checked, wrong password") << false << "bob@example.com" << "wrong-secret" << "imaps" << true << true
                                                << -10 << int(TransportErrorCode::WrongPassword);
        QTest::newRow("checked, certificate not trusted") << false << "carol@example.com" << "" << "imaps" << true << false
                                                         << -10 << untrusted;
        // The fixture's certificate is trusted only where an account names it: a manual account does not.
        QTest::newRow("manual, server not trusted, TLS") << true << "manual1@example.com" << "" << "imaps" << true << false
                                                        << -10 << untrusted;
        QTest::newRow("manual, server not trusted, STARTTLS") << true << "manual2@example.com" << "" << "imap" << false
                                                             << false << -10 << untrusted;
        QTest::newRow("checked, nothing listens") << false << "dave@example.com" << "" << "closed" << true << true << -10
                                                 << refused;
        QTest::newRow("manual, nothing listens") << true << "manual3@example.com" << "" << "closed" << true << false << -10
                                                << refused;
    }
    void refusedCreationStoresNothing()
    {
        QFETCH(bool, manual);
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(QString, recvPort);
        QFETCH(bool, recvSsl);
        QFETCH(bool, trustCa);
        QFETCH(int, result);
        QFETCH(int, code);
        MailAccount a = account(address, "IMAP", "imaps", password.isEmpty() ? servers.password() : password);
        a.recvPort = recvPort == "closed" ? 1 : servers.port(recvPort);
        a.recvSSL = recvSsl;
        const int before = accountCount();
        g_results.clear();
        const int r = manual ? AccountMgr::Instance()->NewAccount(a)
                             : AccountMgr::Instance()->CheckedNewAccount(a, address.section('@', 0, 0),
                                                                          trustCa ? servers.caFile() : QString());
        QCOMPARE(r, result);
        if (result == -10) {
            QTRY_COMPARE_WITH_TIMEOUT(g_results.size(), 1, 120000);
            const LoginFailData d = g_results.first();
            QCOMPARE(d.errorCode, code);
            QCOMPARE(d.accountid, 0);
            QVERIFY2(d.message.startsWith(address), qPrintable(d.message));
            QVERIFY(!d.message.contains(servers.password()));
            QVERIFY(!d.message.contains(QStringLiteral("wrong-secret")));
        }
        // Whatever the engine still had to do for the request has run: one answer at most, nothing stored.
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(g_results.size(), result == -10 ? 1 : 0);
        QCOMPARE(accountCount(), before);
    }

    void quickCreationOfAnUnknownDomainIsRefusedAtOnce()
    {
        g_results.clear();
        QCOMPARE(AccountMgr::Instance()->QuickNewAccount(QStringLiteral("x@no-such-domain.invalid"),
                                                         QStringLiteral("pw"), QStringLiteral("X")),
                 -1);
        QCOMPARE(AccountMgr::Instance()->QuickNewAccountEx(QStringLiteral("x@no-such-domain.invalid"),
                                                           QStringLiteral("m@no-such-domain.invalid"),
                                                           QStringLiteral("pw")),
                 -1);
        QVERIFY(EngineTest::drainEngine());
        QVERIFY(g_results.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTransportAccount)
#include "tst_transport_account.moc"
