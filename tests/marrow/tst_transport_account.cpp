// Checked account creation: the engine logs in to the receiving and the sending server (Dovecot and an
// SMTP sink on loopback) before it stores the account, and answers with one event 36 per request.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"

#include "marrow/EngineEvents.h"
#include "marrow/MarrowTypes.h"
#include "net/TransportError.h"
#include "tessel/Notify.h"

using namespace marrow::net;

namespace {

QList<LoginFailData> g_results;

void onAccount(int event, void* data, void*)
{
    if (event == EV_LOGIN_RESULT && data)
        g_results << *static_cast<LoginFailData*>(data);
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
        return g_results.isEmpty() ? LoginFailData() : g_results.first();
    }

    static int accountCount() { return AccountMgr::Instance()->accountCount(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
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
        QTest::qWait(0);
        QCOMPARE(g_results.size(), 1);   // one answer per request
    }

    void existingAddressAnyCase()
    {
        const int before = accountCount();
        QCOMPARE(AccountMgr::Instance()->CheckedNewAccount(
                     account("alice@EXAMPLE.com", "IMAP", "imaps", servers.password()), "alice", servers.caFile()),
                 -12);
        QCOMPARE(accountCount(), before);
    }

    void pop3AccountWithGoodPassword()
    {
        // The SMTP sink knows only alice, who also has a mailbox on Dovecot.
        const LoginFailData d = create(account("alice.pop@example.com", "POP", "pop3s", servers.password()), "alice",
                                       servers.caFile());
        QCOMPARE(d.errorCode, 0);
        QVERIFY(d.accountid > 0);
    }

    void failuresStoreNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<int>("code");
        QTest::newRow("wrong password") << "bob@example.com" << "wrong-secret" << true
                                        << int(TransportErrorCode::WrongPassword);
        QTest::newRow("certificate not trusted") << "carol@example.com" << QString() << false
                                                 << int(TransportErrorCode::UntrustedCertificate);
    }
    void failuresStoreNothing()
    {
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(bool, trustCa);
        QFETCH(int, code);
        const int before = accountCount();
        const QString user = address.section('@', 0, 0);
        const LoginFailData d = create(account(address, "IMAP", "imaps", password.isEmpty() ? servers.password() : password),
                                       user, trustCa ? servers.caFile() : QString());
        QCOMPARE(d.errorCode, code);
        QCOMPARE(d.accountid, 0);
        QVERIFY(d.message.startsWith(address));
        QVERIFY(!d.message.contains(servers.password()));
        QVERIFY(!d.message.contains(QStringLiteral("wrong-secret")));
        QCOMPARE(accountCount(), before);
    }

    void refusedConnection()
    {
        MailAccount a = account("dave@example.com", "IMAP", "imaps", servers.password());
        a.recvPort = 1;   // nothing listens there
        const LoginFailData d = create(a, "dave", servers.caFile());
        QCOMPARE(d.errorCode, int(TransportErrorCode::ConnectionRefused));
        QVERIFY(!d.message.isEmpty());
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
        QTest::qWait(0);
        QVERIFY(g_results.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTransportAccount)
#include "tst_transport_account.moc"
