// The IMAP mirror against Dovecot on loopback: server folders become local folders, flags, moves and
// deletions travel both ways, drafts are stored on the server, a new UIDVALIDITY brings no duplicates,
// older mail is collected on request, and POP3 deletes on the server only when asked to.
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"

#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/ImapSync.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QAtomicInt>
#include <QElapsedTimer>

using namespace marrow::net;

namespace {

// Incremented by onFolder on each EV_FOLDER_TREE_CHANGED notification; the folder test zeroes it
// right before the first receive and then requires it to be above zero.
int g_treeChanges = 0;
// Copies of each history-finished payload, in arrival order; the older-mail test clears it before
// its first syncOld and expects one entry per completed request.
QList<HistoryReceiceFinishData> g_history;
int g_progressEvents = 0;

// Registered under NOTIFY_FOLDER in initTestCase with the test object as context; every other
// event is ignored.
void onFolder(int event, void*, void*)
{
    if (event == EV_FOLDER_TREE_CHANGED)
        ++g_treeChanges;
}

// The payload is copied by value into g_history so the test can read it after the callback
// returns; a null payload is skipped rather than dereferenced.
void onHistory(int event, void* data, void*)
{
    if (event == EV_HISTORY_RECV_FINISHED && data)
        g_history << *static_cast<HistoryReceiceFinishData*>(data);
}

// Only work-changed events whose kind equals 4 are counted; the older-mail test expects at least
// two of them during one syncOld request. A null payload is skipped.
void onWork(int event, void* data, void*)
{
    if (event == EV_WORK_CHANGED && data && static_cast<WorkEvent*>(data)->kind == 4)
        ++g_progressEvents;
}

IMail* mailApi() { return Singleton<IMail>::instance(); }

}

// Each test function makes its own Dovecot user and account, so no test depends on the server
// state another test left behind; only the engine environment is shared across the whole run.
class TestImapSync : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    // Created in initTestCase only after the servers answer, and reset in cleanupTestCase after
    // the notify callbacks are removed.
    std::unique_ptr<MarrowTest::Env> env;
    // Per-process counter that keeps every user name made by freshUser distinct within one run.
    int m_users = 0;

    // A fresh Dovecot user with the seed mailbox: INBOX 5, Sent 1, Drafts 0, Trash 0, Spam 1, Work 2.
    QString freshUser()
    {
        // The process id separates concurrent runs and the counter separates users within one run,
        // for example pid 4242 on the third call gives "sync4242x3".
        const QString name = QStringLiteral("sync%1x%2").arg(QCoreApplication::applicationPid()).arg(++m_users);
        // An empty name signals that the server could not create the user; every caller checks
        // isEmpty before going on.
        if (!servers.run(QStringLiteral("add-user"), name))
            return QString();
        return name;
    }

    // The protocol flag picks the receive port ("imaps" or "pop3s"); sending always goes to the
    // "smtps" port. Both sides use loopback with SSL on.
    int addAccount(const QString& user, bool imap = true)
    {
        MailAccount a;
        a.address = user + QStringLiteral("@example.com");
        a.password = servers.password();
        a.protocol = imap ? QStringLiteral("IMAP") : QStringLiteral("POP");
        a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
        a.recvPort = servers.port(imap ? "imaps" : "pop3s");
        a.sendPort = servers.port("smtps");
        a.recvSSL = a.sendSSL = true;
        a.recvInterval = 0;
        // The login is the bare user name while the address adds a domain, so the login user is
        // set separately; the extra CA file lets TLS to the test servers verify.
        const int id = AccountMgr::Instance()->NewAccount(a);
        NetTransport::setLoginUser(id, user);
        NetTransport::setExtraCaFile(id, servers.caFile());
        return id;
    }

    // Session settings for the test's own IMAP connections, which inspect or change the server
    // independently of the engine.
    ServerConfig config(const QString& user) { return servers.config("imaps", Security::ImplicitTls, user); }

    // Posts a marker task to the core's worker and polls every 20 ms, spinning the event loop,
    // until it has run or 120 s pass. Tests rely on work queued before the marker having finished
    // by then. Returns false on timeout.
    static bool drainWorker()
    {
        auto done = std::make_shared<QAtomicInt>(0);
        // The flag is shared so the task can still write to it if the wait has already timed out
        // and this function has returned.
        MarrowCore::get()->post([done]() { done->storeRelease(1); });
        QElapsedTimer t;
        t.start();
        while (done->loadAcquire() == 0 && t.elapsed() < 120000)
            QTest::qWait(20);
        // One more event pass after the marker so notifications posted by the finished work reach
        // the callbacks before the caller checks them.
        QCoreApplication::processEvents();
        return done->loadAcquire() == 1;
    }

    // Short-circuits: if syncAccount refuses the request, no wait is done and the result is false.
    static bool receive(int account)
    {
        return Singleton<IMailReceiver>::instance()->syncAccount(account) && drainWorker();
    }

    // Searches direct children only, by exact name; -1 when there is no match, which callers
    // reject with a check for a value above zero.
    static int childNamed(int parent, const QString& name)
    {
        for (int c : MarrowCore::get()->folder(parent).children)
            if (MarrowCore::get()->folder(c).row.name == name)
                return c;
        return -1;
    }

    static int count(int folder) { return MarrowCore::get()->viewIds(folder).size(); }

    // The first mail in the folder's view with exactly this subject, or -1.
    static int idOf(int folder, const QString& subject)
    {
        for (int id : MarrowCore::get()->viewIds(folder))
            if (mailApi()->Subject(id) == subject)
                return id;
        return -1;
    }

    // The server UID from the store's binding for a local mail, used to look the mail up in
    // serverFlags results.
    static quint32 uidOf(int mail) { return MarrowCore::get()->store().imapBinding(mail).uid; }

    // Server state of one folder: UID -> flags.
    QHash<quint32, int> serverFlags(const QString& user, const QStringList& folder)
    {
        // A separate session per call, so each check sees the server's current state regardless of
        // the engine's connection.
        ImapSession imap(config(user));
        QHash<quint32, int> out;
        QList<MessageState> states;
        // A failed connect or listing yields the single entry {0: -1}: its size is 1, so it never
        // passes for an empty folder.
        if (!imap.connect().ok() || !imap.listMessages(folder, &states).ok())
            return {{0, -1}};
        for (const MessageState& s : states)
            out.insert(s.uid, s.flags);
        return out;
    }

    QByteArray serverMessage(const QString& user, const QStringList& folder, quint32 uid)
    {
        ImapSession imap(config(user));
        FetchedMessage m;
        // An empty array on a failed connect or fetch, so a contains() check on it fails.
        if (!imap.connect().ok() || !imap.fetchMessage(folder, uid, &m).ok())
            return QByteArray();
        return m.raw;
    }

private slots:
    void initTestCase()
    {
        // Nothing below can run without the servers, so the whole case stops here when they are
        // missing.
        QVERIFY2(servers.ready(), "the sync test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_FOLDER, onFolder, this);
        AddNotify(NOTIFY_HISTORY, onHistory, this);
        AddNotify(NOTIFY_WORK, onWork, this);
    }

    void cleanupTestCase()
    {
        // Callbacks are removed before the environment is torn down, so none fires into a
        // half-destroyed engine.
        DeleteNotify(onFolder, this);
        DeleteNotify(onHistory, this);
        DeleteNotify(onWork, this);
        env.reset();
    }

    void foldersMappedByTypeWithHierarchy()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            // The parent is created before its child because the child's path goes through it.
            QVERIFY(imap.createFolder({"Projects"}).ok());
            QVERIFY(imap.createFolder({"Projects", "2026"}).ok());
            QVERIFY(imap.appendMessage({"Projects", "2026"},
                                       MarrowTest::makeMail(QStringLiteral("Roadmap"), QStringLiteral("a@example.org"),
                                                            user + QStringLiteral("@example.com"),
                                                            QDateTime::currentDateTime(), QStringLiteral("Plan")),
                                       0)
                        .ok());
        }
        const int account = addAccount(user);
        // Zeroed right before the receive so only tree changes made by this sync are counted.
        g_treeChanges = 0;
        QVERIFY(receive(account));
        MarrowCore* core = MarrowCore::get();
        QCOMPARE(count(core->systemFolder(account, MF_INBOX)), 5);
        QCOMPARE(count(core->systemFolder(account, MF_SENT)), 1);
        QCOMPARE(count(core->systemFolder(account, MF_DRAFTS)), 0);
        QCOMPARE(count(core->systemFolder(account, MF_DELETED)), 0);
        QCOMPARE(count(core->systemFolder(account, MF_JUNK)), 1);   // "Spam", by its name
        const int work = childNamed(account, QStringLiteral("Work"));
        QVERIFY(work > 0);
        QCOMPARE(core->folderType(work), int(MF_USER));
        QCOMPARE(count(work), 2);
        const int projects = childNamed(account, QStringLiteral("Projects"));
        QVERIFY(projects > 0);
        const int year = childNamed(projects, QStringLiteral("2026"));
        QVERIFY(year > 0);
        QCOMPARE(core->folderType(year), int(MF_USER));
        QCOMPARE(count(year), 1);
        QVERIFY(g_treeChanges > 0);
        // No folder twice, no mail twice.
        const int folders = core->folder(account).children.size();
        QVERIFY(receive(account));
        QCOMPARE(core->folder(account).children.size(), folders);
        QCOMPARE(count(core->systemFolder(account, MF_INBOX)), 5);
        QCOMPARE(count(work), 2);
        QCOMPARE(count(year), 1);
        // Zero means every message of Work was fetched in the first receive and nothing older is
        // left to collect.
        QCOMPARE(Singleton<IMailReceiver>::instance()->unSyncOldNumber(work), 0);
    }

    void flagsTravelBothWays()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const int account = addAccount(user);
        QVERIFY(receive(account));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const int invoice = idOf(inbox, QStringLiteral("Your invoice INV-20931"));
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(invoice > 0 && budget > 0 && lunch > 0);
        // Local -> server.
        QVERIFY(mailApi()->SetReaded(invoice, true));
        QVERIFY(mailApi()->SetStar(invoice, true));
        // targetStar with false clears the star, so budget's \Flagged must be off on the server.
        QVERIFY(Singleton<IMailList>::instance()->targetStar({budget}, false));
        QVERIFY(drainWorker());
        QHash<quint32, int> flags = serverFlags(user, {"INBOX"});
        // Masked to \Seen and \Flagged so other flags the server keeps do not affect the
        // comparison.
        QCOMPARE(flags.value(uidOf(invoice)) & (FlagSeen | FlagFlagged), FlagSeen | FlagFlagged);
        QCOMPARE(flags.value(uidOf(budget)) & FlagFlagged, 0);
        // Server -> local, on the next sync of the folder.
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            // The last argument chooses set or clear: lunch gains \Seen and \Flagged, invoice
            // loses only \Seen.
            QVERIFY(imap.setFlags({"INBOX"}, {uidOf(lunch)}, FlagSeen | FlagFlagged, true).ok());
            QVERIFY(imap.setFlags({"INBOX"}, {uidOf(invoice)}, FlagSeen, false).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(mailApi()->isReaded(lunch));
        QVERIFY(mailApi()->isStar(lunch));
        QVERIFY(!mailApi()->isReaded(invoice));
        // Still starred, because only \Seen was cleared on the server.
        QVERIFY(mailApi()->isStar(invoice));
        // Offline: the change waits in the store and reaches the server with the next connection.
        MailAccount a;
        QVERIFY(AccountMgr::Instance()->Get(account, a));
        const int port = a.recvPort;
        // Pointing the receive port at 1 makes the server unreachable, so the next change has to
        // stay queued in imapOps.
        a.recvPort = 1;
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        QVERIFY(mailApi()->SetReaded(invoice, true));
        QVERIFY(drainWorker());
        QVERIFY(!MarrowCore::get()->store().imapOps(account).isEmpty());
        // The queued change has not reached the server: invoice is still unseen there.
        QCOMPARE(serverFlags(user, {"INBOX"}).value(uidOf(invoice)) & FlagSeen, 0);
        a.recvPort = port;
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        // With the port restored, this receive sends the queued change and empties the queue.
        QVERIFY(receive(account));
        QVERIFY(MarrowCore::get()->store().imapOps(account).isEmpty());
        QCOMPARE(serverFlags(user, {"INBOX"}).value(uidOf(invoice)) & FlagSeen, int(FlagSeen));
        QVERIFY(mailApi()->isReaded(invoice));
    }

    void movesAndDeletesTravelBothWays()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const int account = addAccount(user);
        QVERIFY(receive(account));
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int trash = core->systemFolder(account, MF_DELETED);
        const int work = childNamed(account, QStringLiteral("Work"));
        const int plan = idOf(work, QStringLiteral("Project plan v3"));
        QVERIFY(plan > 0);
        // A move between two folders of the account: copy, \Deleted and EXPUNGE on the server.
        QVERIFY(Singleton<IMailList>::instance()->move({plan}, inbox));
        QVERIFY(drainWorker());
        // Work goes from 2 to 1 and INBOX from 5 to 6, and the binding now points into INBOX with
        // the new UID.
        QCOMPARE(serverFlags(user, {"Work"}).size(), 1);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 6);
        QVERIFY(serverFlags(user, {"INBOX"}).contains(uidOf(plan)));
        QCOMPARE(core->store().imapBinding(plan).path, QStringLiteral("INBOX"));
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 6);
        QCOMPARE(count(work), 1);
        // Delete: into the server's Trash; delete from the deleted folder: gone on the server.
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        // The first delete moves the mail into Trash: INBOX 6 to 5, Trash 0 to 1.
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(lunch), trash);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5);
        QCOMPARE(serverFlags(user, {"Trash"}).size(), 1);
        // Deleting the same mail again, now that it sits in Trash, removes it locally and on the
        // server.
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(drainWorker());
        QVERIFY(!core->hasMail(lunch));
        QCOMPARE(serverFlags(user, {"Trash"}).size(), 0);
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        // completelyDelete skips Trash: INBOX 5 to 4 while Trash stays at 0.
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({budget}, true));
        QVERIFY(drainWorker());
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 4);
        QCOMPARE(serverFlags(user, {"Trash"}).size(), 0);
        // Mail deleted on the server disappears here with the next sync of its folder.
        const int invoice = idOf(inbox, QStringLiteral("Your invoice INV-20931"));
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            // Removed by the test's own session, so the engine only learns of it on the next
            // receive.
            QVERIFY(imap.deleteMessages({"INBOX"}, {uidOf(invoice)}).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(!core->hasMail(invoice));
        // The inbox falls from 4 to 3 once the sync notices the missing UID.
        QCOMPARE(count(inbox), 3);
        // Moved to a folder of this computer only: the server copy stays and is left alone.
        QString why;
        // No server path is given, so the folder exists only locally; why receives the reason if
        // creation fails.
        const int local = core->addFolder(account, QStringLiteral("Only here"), MF_USER, QString(), &why);
        QVERIFY(local > 0);
        const int welcome = idOf(inbox, QStringLiteral("Welcome to the November newsletter"));
        QVERIFY(Singleton<IMailList>::instance()->move({welcome}, local));
        QVERIFY(receive(account));
        // The server INBOX still holds 3: the move to a local-only folder sent nothing to the
        // server.
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 3);
        QVERIFY(core->hasMail(welcome));
        QCOMPARE(count(inbox), 2);
    }

    void draftsAreStoredOnTheServer()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const int account = addAccount(user);
        QVERIFY(receive(account));
        MAIL_INFO info;
        info.accountId = account;
        info.sender = user + QStringLiteral("@example.com");
        info.to = QStringList{QStringLiteral("someone@example.org")};
        info.subject = QStringLiteral("First version");
        info.body = QStringLiteral("<p>one</p>");
        // After the save, info.mailId is read below as the local draft's id, and the second save
        // reuses it.
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(info));
        QVERIFY(drainWorker());
        QHash<quint32, int> drafts = serverFlags(user, {"Drafts"});
        QCOMPARE(drafts.size(), 1);
        // With exactly one message in Drafts, the first key is its UID.
        QVERIFY(serverMessage(user, {"Drafts"}, drafts.keys().first()).contains("First version"));
        // Saving again replaces the server copy.
        info.subject = QStringLiteral("Second version");
        // Same info and same mail id: the server copy must be replaced, leaving Drafts at one
        // message.
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(info));
        QVERIFY(drainWorker());
        drafts = serverFlags(user, {"Drafts"});
        QCOMPARE(drafts.size(), 1);
        const quint32 uid = drafts.keys().first();
        QVERIFY(serverMessage(user, {"Drafts"}, uid).contains("Second version"));
        QVERIFY(drafts.value(uid) & FlagDraft);
        // The binding follows the replacement, so the local draft points at the new UID.
        QCOMPARE(uidOf(info.mailId), uid);
        // Receiving does not bring the draft back as a second mail.
        QVERIFY(receive(account));
        QCOMPARE(count(MarrowCore::get()->systemFolder(account, MF_DRAFTS)), 1);
    }

    void newUidValidityGivesNoDuplicates()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const int account = addAccount(user);
        QVERIFY(receive(account));
        const int work = childNamed(account, QStringLiteral("Work"));
        QCOMPARE(count(work), 2);
        const QVector<int> before = MarrowCore::get()->viewIds(work);
        // UID to flags of the original folder, captured before it is rebuilt.
        const QHash<quint32, int> old = serverFlags(user, {"Work"});
        // The folder is made again on the server with the same messages: every UID is new.
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QList<QPair<QByteArray, int>> saved;
            for (auto it = old.cbegin(); it != old.cend(); ++it) {
                FetchedMessage m;
                QVERIFY(imap.fetchMessage({"Work"}, it.key(), &m).ok());
                saved.append({m.raw, m.flags});
            }
            // Deleting and recreating the folder makes the server assign fresh UIDs to the same
            // messages.
            QVERIFY(imap.deleteFolder({"Work"}).ok());
            QVERIFY(imap.createFolder({"Work"}).ok());
            // One more message than before: that one is new.
            saved.append({MarrowTest::makeMail(QStringLiteral("After the move"), QStringLiteral("a@example.org"),
                                               user + QStringLiteral("@example.com"), QDateTime::currentDateTime(),
                                               QStringLiteral("new")),
                          0});
            // Hash order is arbitrary, so which old message gets the star is not fixed; the test
            // therefore counts stars instead of naming a mail.
            saved[0].second |= FlagFlagged;
            for (const auto& s : qAsConst(saved))
                QVERIFY(imap.appendMessage({"Work"}, s.first, s.second).ok());
        }
        QVERIFY(receive(account));
        // Two old mails matched to their new UIDs plus the one new message: 3, not 5.
        QCOMPARE(count(work), 3);
        const QHash<quint32, int> now = serverFlags(user, {"Work"});
        for (int id : before) {
            QVERIFY(MarrowCore::get()->hasMail(id));
            QVERIFY(now.contains(uidOf(id)));
        }
        int starred = 0;
        for (int id : before)
            starred += mailApi()->isStar(id) ? 1 : 0;
        QCOMPARE(starred, 1);
        // A second receive still finds 3, so the rebinding holds.
        QVERIFY(receive(account));
        QCOMPARE(count(work), 3);
    }

    void olderMailIsCollectedOnRequest()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        // Set before the account exists so the first receive fetches only the newest two INBOX
        // messages.
        MarrowCore::get()->store().setSetting(QStringLiteral("imap/initialWindow"), QStringLiteral("2"));
        const int account = addAccount(user);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        IMailReceiver* receiver = Singleton<IMailReceiver>::instance();
        // Before the first receive the count is -1 and syncOld refuses.
        QCOMPARE(receiver->unSyncOldNumber(inbox), -1);   // not counted before the first receive
        QVERIFY(!receiver->syncOld(inbox, 2, false));
        QVERIFY(receive(account));
        // Cleared after the first receive so the window does not limit later tests.
        MarrowCore::get()->store().setSetting(QStringLiteral("imap/initialWindow"), QString());
        // The newest two came first.
        QCOMPARE(count(inbox), 2);
        QVERIFY(idOf(inbox, QStringLiteral("Lunch on Friday?")) > 0);
        QVERIFY(idOf(inbox, QStringLiteral("Your invoice INV-20931")) > 0);
        // 5 on the server minus 2 fetched leaves 3 older ones.
        QCOMPARE(receiver->unSyncOldNumber(inbox), 3);
        QVERIFY(!AccountMgr::Instance()->isAccountHistoryFinished(account));
        g_history.clear();
        g_progressEvents = 0;
        // Asks for 2 more: the inbox grows from 2 to 4 and 1 remains, so the history event is not
        // all-finished.
        QVERIFY(receiver->syncOld(inbox, 2, false));
        QVERIFY(drainWorker());
        QCOMPARE(count(inbox), 4);
        QVERIFY(idOf(inbox, QStringLiteral("Re: Budget 2027 draft")) > 0);   // newest first
        QCOMPARE(idOf(inbox, QStringLiteral("Welcome to the November newsletter")), -1);
        QCOMPARE(receiver->unSyncOldNumber(inbox), 1);
        QCOMPARE(g_history.size(), 1);
        QCOMPARE(g_history.first().nAccountID, account);
        QVERIFY(!g_history.first().bAllFinished);
        QVERIFY(!g_history.first().bRetry);
        QVERIFY(g_progressEvents >= 2);
        // -1 fetches everything left: 4 to 5, 0 remaining, and the second history event reports
        // all finished.
        QVERIFY(receiver->syncOld(inbox, -1, false));
        QVERIFY(drainWorker());
        QCOMPARE(count(inbox), 5);
        QCOMPARE(receiver->unSyncOldNumber(inbox), 0);
        QCOMPARE(g_history.size(), 2);
        QVERIFY(g_history.last().bAllFinished);
        QVERIFY(AccountMgr::Instance()->isAccountHistoryFinished(account));
        // Receiving afterwards fetches none of it again.
        QVERIFY(receive(account));
        // Still 5 after receiving: nothing collected is fetched again.
        QCOMPARE(count(inbox), 5);
    }

    void pop3LeavesMailUnlessAskedToDelete()
    {
        const QString keep = freshUser();
        const QString drop = freshUser();
        QVERIFY(!keep.isEmpty() && !drop.isEmpty());
        const int kept = addAccount(keep, false);
        const int dropped = addAccount(drop, false);
        // A new POP3 account does not delete after fetching unless it is switched on, as it is for
        // dropped next.
        QVERIFY(!NetTransport::pop3DeleteAfterFetch(kept));
        NetTransport::setPop3DeleteAfterFetch(dropped, true);
        QVERIFY(receive(kept));
        QVERIFY(receive(dropped));
        QCOMPARE(count(MarrowCore::get()->systemFolder(kept, MF_INBOX)), 5);
        QCOMPARE(count(MarrowCore::get()->systemFolder(dropped, MF_INBOX)), 5);
        // Counts messages left on the POP3 server for a user, or -1 if the connect or listing
        // fails.
        auto onServer = [this](const QString& user) {
            Pop3Session pop(servers.config("pop3s", Security::ImplicitTls, user));
            QList<Pop3Entry> entries;
            if (!pop.connect().ok() || !pop.listMessages(&entries).ok())
                return -1;
            pop.disconnect();
            return int(entries.size());
        };
        QCOMPARE(onServer(keep), 5);
        // Only the account asked to delete after fetching emptied its server mailbox; both got all
        // 5 locally.
        QCOMPARE(onServer(drop), 0);
        // A POP3 inbox reports nothing older to collect.
        QCOMPARE(Singleton<IMailReceiver>::instance()->unSyncOldNumber(MarrowCore::get()->systemFolder(kept, MF_INBOX)), 0);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestImapSync)
#include "tst_imap_sync.moc"
