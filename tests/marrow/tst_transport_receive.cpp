// Receiving through the engine with the real transport: IMAP (new mail of the inbox by UID) and POP3
// (by UIDL) against Dovecot on loopback; new mail is stored, announced, and never fetched twice.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMailReceiver.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "net/ImapSession.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QSet>
#include <QTcpServer>

using namespace marrow::net;

namespace {

// Copies of every EV_NEW_MAIL payload; each test clears it before a receive and then checks how
// many announcements arrived and what they held.
EngineTest::BusRecord<NewMailData> g_newMail;
// Raised on the engine's threads, read on the test's.
EngineTest::BusRecord<LoginFailData> g_loginFailures;

// Keeps only EV_LOGIN_FAILED events, and only when busPayload yields a payload; each one is copied
// into g_loginFailures so the test thread can read it after the engine's thread raised it.
void onAccount(int event, void* data, void*)
{
    if (event != EV_LOGIN_FAILED)
        return;
    if (const LoginFailData* failure = busPayload<EV_LOGIN_FAILED>(data))
        g_loginFailures.add(*failure);
}

// Result boxes the window would show (EV_OPT_RESULT_*): a refused password must bring only its dialog.
EngineTest::BusRecord<QString> g_resultWarnings;

// Registered under NOTIFY_RESULT; only EV_OPT_RESULT_WARNING texts are kept, so the password tests
// can prove no warning box came along with the login failure.
void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_resultWarnings.add(*warning);
}

void onMail(int event, void* data, void*)
{
    if (event != EV_NEW_MAIL)
        return;
    if (const NewMailData* mail = busPayload<EV_NEW_MAIL>(data))
        g_newMail.add(*mail);
}

}

// Each test adds its own account under a different mail user (bob, erin, gina, dave, nopass), so
// one test's fetched or deleted mail does not change another's counts.
class TestTransportReceive : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;

    int addAccount(const QString& user, const QString& protocol, const QString& port)
    {
        return EngineTest::addServerAccount(
            servers, EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), protocol, servers.port(port)),
            user);
    }

    // Waits until the worker and the accounts' threads have run everything posted so far (the receives of
    // one account run one after another).
    static bool drainWorker() { return EngineTest::drainEngine(); }

    // Sorted, so two lists can be compared no matter the order viewIds returns them in.
    static QStringList subjects(int folder)
    {
        QStringList out;
        for (int id : MarrowCore::get()->viewIds(folder))
            out << Singleton<IMail>::instance()->Subject(id);
        out.sort();
        return out;
    }

    // Returns the first mail in the folder with exactly this subject, or -1 when none matches.
    static int idOf(int folder, const QString& subject)
    {
        for (int id : MarrowCore::get()->viewIds(folder))
            if (Singleton<IMail>::instance()->Subject(id) == subject)
                return id;
        return -1;
    }

private slots:
    // Stops the whole run when the servers are not up, since every test below talks to them; the
    // engine must have started before the hooks are added.
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_MAIL, onMail, this);
        AddNotify(NOTIFY_ACCOUNT, onAccount, this);
        AddNotify(NOTIFY_RESULT, onResult, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onMail, this);
        DeleteNotify(onAccount, this);
        env.reset();
    }

    // The seeded inbox holds five messages: the first receive stores all five and announces them
    // in a single EV_NEW_MAIL whose mailCount is 5 and whose IDs all lie in the inbox.
    void imapInboxByUid()
    {
        const int account = addAccount(QStringLiteral("bob"), QStringLiteral("IMAP"), QStringLiteral("imaps"));
        QVERIFY(account > 0);
        const int inbox = IMailFolder::Instance()->inboxID(account);
        g_newMail.clear();
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 5);
        QCOMPARE(g_newMail.size(), 1);
        QCOMPARE(g_newMail.first().accountID, account);
        QCOMPARE(g_newMail.first().mailCount, 5);
        QCOMPARE(int(g_newMail.first().newMailIDs.size()), 5);
        for (int id : g_newMail.first().newMailIDs)
            QCOMPARE(Singleton<IMail>::instance()->Folder(id), inbox);
        // Server flags arrive with the mail.
        const int welcome = idOf(inbox, QStringLiteral("Welcome to the November newsletter"));
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        const int invoice = idOf(inbox, QStringLiteral("Your invoice INV-20931"));
        QVERIFY(welcome > 0 && budget > 0 && invoice > 0);
        QVERIFY(Singleton<IMail>::instance()->isReaded(welcome));
        QVERIFY(Singleton<IMail>::instance()->isStar(budget));
        QVERIFY(!Singleton<IMail>::instance()->isReaded(invoice));
        QVERIFY(subjects(inbox).contains(QStringLiteral("会议纪要 - 下周二")));

        // Again: nothing new, nothing twice.
        g_newMail.clear();
        // receiveMail covers every account, this one included; after it the inbox must still hold
        // 5 and nothing may be announced.
        QVERIFY(Singleton<IMailReceiver>::instance()->receiveMail());
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 5);
        QVERIFY(g_newMail.isEmpty());

        // A new message on the server: only that one is fetched.
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, "bob"));
        QVERIFY(imap.connect().ok());
        const QByteArray fresh = MarrowTest::makeMail(QStringLiteral("Neue Nachricht über IMAP"),
                                                      QStringLiteral("x@example.org"), QStringLiteral("bob@example.com"),
                                                      QDateTime::currentDateTime(), QStringLiteral("Hallo"));
        QVERIFY(imap.appendMessage({"INBOX"}, fresh, 0).ok());
        imap.disconnect();
        // Only the appended message is new by UID, so the count goes from 5 to 6 and the one
        // announcement has mailCount 1 with that subject.
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 6);
        QCOMPARE(g_newMail.size(), 1);
        QCOMPARE(g_newMail.first().mailCount, 1);
        QCOMPARE(Singleton<IMail>::instance()->Subject(g_newMail.first().newMailIDs.front()),
                 QStringLiteral("Neue Nachricht über IMAP"));
    }

    // POP3 leaves mail on the server, so duplicates are avoided only by remembering each message's
    // UIDL, both within one run and across a restart.
    void pop3ByUidlWithoutDuplicates()
    {
        const int account = addAccount(QStringLiteral("erin"), QStringLiteral("POP"), QStringLiteral("pop3s"));
        QVERIFY(account > 0);
        const int inbox = IMailFolder::Instance()->inboxID(account);
        g_newMail.clear();
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 5);
        QCOMPARE(g_newMail.size(), 1);
        QCOMPARE(g_newMail.first().mailCount, 5);
        const QStringList first = subjects(inbox);
        // Mail is left on the server; receiving again brings nothing twice.
        g_newMail.clear();
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 5);
        QCOMPARE(subjects(inbox), first);
        QVERIFY(g_newMail.isEmpty());
        // Also after the engine restarts: what was fetched is remembered in the store.
        env->restart();
        QVERIFY(env->started);
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 5);
        QVERIFY(g_newMail.isEmpty());
    }

    // The account is first added with the right password, then changed; ModifyAccount returning 0
    // is taken as success.
    void wrongPasswordIsAnErrorNotMail()
    {
        const int account = addAccount(QStringLiteral("gina"), QStringLiteral("IMAP"), QStringLiteral("imaps"));
        MailAccount a;
        QVERIFY(AccountMgr::Instance()->Get(account, a));
        a.password = QStringLiteral("wrong-password");
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        g_newMail.clear();
        g_loginFailures.clear();
        g_resultWarnings.clear();
        // The request itself is accepted; the refusal only shows up as a login failure once the
        // worker has run.
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(IMailFolder::Instance()->inboxID(account)), 0);
        QVERIFY(g_newMail.isEmpty());
        QCOMPARE(g_loginFailures.size(), 1);
        QVERIFY(!g_loginFailures.first().message.isEmpty());   // the reason the password dialog shows
        QVERIFY2(g_resultWarnings.isEmpty(), qPrintable(QStringList(g_resultWarnings.items()).join('\n')));
        QCOMPARE(g_loginFailures.first().accountid, account);
        QCOMPARE(g_loginFailures.first().type, int(LoginFailData::ReceiveService));
        QCOMPARE(g_loginFailures.first().errorCode, 5);   // the password box, then a new receive
        // The reason shown to the user must not echo the password that was sent.
        QVERIFY(!g_loginFailures.first().message.contains(QStringLiteral("wrong-password")));
    }

    // The account points at a local listener that never answers, so any login attempt would show
    // up there as a connection.
    void noPasswordAsksBeforeLoggingIn()
    {
        // An account that keeps no password (a portable copy) never logs in with an empty one: the
        // password is asked for first, and no server hears from it.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        MailAccount a = EngineTest::serverAccount(servers, QStringLiteral("nopass@example.com"), QStringLiteral("IMAP"),
                                                  silent.serverPort());
        a.password.clear();
        QString error;
        const int account = AccountMgr::Instance()->addAccountUnchecked(a, &error);
        QVERIFY2(account > 0, qPrintable(error));
        g_loginFailures.clear();
        g_resultWarnings.clear();
        // With no password, syncAccount still accepts the request, but the outcome is the same
        // login-failure event as a refused password, with no warning box.
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        QCOMPARE(g_loginFailures.size(), 1);
        QCOMPARE(g_loginFailures.first().accountid, account);
        QCOMPARE(g_loginFailures.first().errorCode, 5);
        QCOMPARE(g_loginFailures.first().type, int(LoginFailData::ReceiveService));
        QVERIFY(g_resultWarnings.isEmpty());
        // Checks both right away and after waiting 200 ms, so a connection arriving late would
        // still fail the test.
        QVERIFY(!silent.hasPendingConnections());
        QVERIFY(!silent.waitForNewConnection(200));
    }

    // The rule deletes arriving mail whose subject contains "Lunch"; it is saved before the first
    // receive, so it acts on the seeded mail as it comes in.
    void filterRulesActOnArrivingMail()
    {
        const int account = addAccount(QStringLiteral("dave"), QStringLiteral("IMAP"), QStringLiteral("imaps"));
        MailFiterBase drop;
        drop.name = QStringLiteral("no lunch");
        drop.useSubject = true;
        drop.subjectKeys = QStringLiteral("Lunch");
        drop.deleteMail = 1;
        QList<MailFiterBase> rules{drop};
        QCOMPARE(IFilterRule::getInstance()->save(account, rules), 0);
        g_newMail.clear();
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        const int inbox = IMailFolder::Instance()->inboxID(account);
        // The filtered message is missing while others, such as the invoice, are kept.
        QVERIFY(!subjects(inbox).contains(QStringLiteral("Lunch on Friday?")));
        QVERIFY(subjects(inbox).contains(QStringLiteral("Your invoice INV-20931")));
        QCOMPARE(g_newMail.size(), 1);
        // Five seeded messages minus the one the rule deleted gives 4; the deleted mail is not
        // announced.
        QCOMPARE(g_newMail.first().mailCount, 4);
    }
};

// Runs the slots in order without a GUI; the receive tests rely on the worker threads, not on
// windows.
QTEST_GUILESS_MAIN(TestTransportReceive)
#include "tst_transport_receive.moc"
