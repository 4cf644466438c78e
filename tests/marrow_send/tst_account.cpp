// Manual account creation (NewAccount) is checked against the servers before anything is stored, like the
// quick creation: -10 and one EV_LOGIN_RESULT answer, or an immediate error code.
#include "SendTestEnv.h"

#include "marrow/EngineEvents.h"
#include "marrow/MarrowTypes.h"
#include "net/TransportError.h"
#include "tessel/Notify.h"

using namespace marrow::net;

namespace {

// Answers collected from the account bus. The list is cleared before each NewAccount call and
// counted twice afterwards, so a second, late answer would be noticed.
QList<LoginFailData> g_results;

// Copies the payload of each EV_LOGIN_RESULT event. Other NOTIFY_ACCOUNT events and a null payload
// are ignored.
void onAccount(int event, void* data, void*)
{
    if (event == EV_LOGIN_RESULT && data)
        g_results << *static_cast<LoginFailData*>(data);
}

}

class TestNewAccount : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        // This stored account makes the "existing, other case" row answer -12: an upper-case
        // spelling of the same address still counts as taken.
        QVERIFY(SendTest::addAccount(servers, QStringLiteral("taken@example.com"), servers.password()) > 0);
        AddNotify(NOTIFY_ACCOUNT, onAccount, this);
    }
    void cleanupTestCase()
    {
        // Unsubscribed before env.reset(), so the callback is no longer registered when the engine
        // goes away.
        DeleteNotify(onAccount, this);
        env.reset();
    }

    void newAccount_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("recvPort");   // a fixture port name, or "closed"
        QTest::addColumn<bool>("recvSsl");
        QTest::addColumn<int>("result");         // NewAccount's immediate answer
        QTest::addColumn<int>("code");           // error code of the one bus answer (-10 only)
        // The first three rows are answered at once, before any server is contacted: -1 for an
        // address without an at sign or one made only of blanks, and -12 for an address already
        // stored. No bus answer follows these.
        QTest::newRow("no at sign") << "manual.example.com" << "imaps" << true << -1 << 0;
        QTest::newRow("empty") << "  " << "imaps" << true << -1 << 0;
        QTest::newRow("existing, other case") << "TAKEN@example.com" << "imaps" << true << -12 << 0;
        // The fixture's certificate is trusted only where an account names it: a manual account does not.
        QTest::newRow("server not trusted, TLS") << "manual1@example.com" << "imaps" << true << -10
                                                 << int(TransportErrorCode::UntrustedCertificate);
        // The plain IMAP port with recvSsl false takes the STARTTLS path. It meets the same
        // fixture certificate and fails with the same code.
        QTest::newRow("server not trusted, STARTTLS") << "manual2@example.com" << "imap" << false << -10
                                                      << int(TransportErrorCode::UntrustedCertificate);
        // "closed" becomes port 1 in newAccount. Nothing listens there, so the connect is refused.
        QTest::newRow("nothing listens") << "manual3@example.com" << "closed" << true << -10
                                         << int(TransportErrorCode::ConnectionRefused);
    }
    void newAccount()
    {
        QFETCH(QString, address);
        QFETCH(QString, recvPort);
        QFETCH(bool, recvSsl);
        QFETCH(int, result);
        QFETCH(int, code);
        MailAccount a;
        a.address = address;
        a.password = servers.password();
        a.protocol = QStringLiteral("IMAP");
        a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
        a.recvPort = recvPort == "closed" ? 1 : servers.port(recvPort);
        a.recvSSL = recvSsl;
        a.sendPort = servers.port("smtps");
        a.sendSSL = true;
        // The count must be the same after the call for every row, -10 included, because the
        // server check comes before anything is stored.
        const int before = AccountMgr::Instance()->accountCount();
        g_results.clear();
        QCOMPARE(AccountMgr::Instance()->NewAccount(a), result);
        if (result == -10) {
            // The check runs in the background. Its single answer may take up to two minutes to
            // arrive.
            QTRY_COMPARE_WITH_TIMEOUT(g_results.size(), 1, 120000);
            QCOMPARE(g_results.first().errorCode, code);
            // An accountid of 0 in the answer shows that no account was created for the failed
            // check.
            QCOMPARE(g_results.first().accountid, 0);
            QVERIFY(!g_results.first().message.isEmpty());
            // The error text shown to the user must not echo the password.
            QVERIFY(!g_results.first().message.contains(servers.password()));
        }
        // A short wait gives a stray extra answer time to arrive before the count is checked once
        // more.
        QTest::qWait(50);
        QCOMPARE(g_results.size(), result == -10 ? 1 : 0);
        QCOMPARE(AccountMgr::Instance()->accountCount(), before);
    }
};

QTEST_GUILESS_MAIN(TestNewAccount)
#include "tst_account.moc"
