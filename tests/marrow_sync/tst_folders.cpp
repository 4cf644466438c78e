// Folders of an IMAP account kept the same on both sides: a folder created, renamed or deleted here is
// created, renamed or deleted on the server, mail moved into it goes there too, and folders another
// client creates or deletes on the server appear in or vanish from the tree. A second client (Python's
// imaplib) looks at the server.
#include "SyncTestBase.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"

namespace {

// Boxes of an account (EV_ACCOUNT_ERROR), raised on the engine's threads.
EngineTest::BusRecord<LoginFailData> g_notices;

void onAccount(int event, void* data, void*)
{
    if (event != EV_ACCOUNT_ERROR)
        return;
    if (const LoginFailData* d = busPayload<EV_ACCOUNT_ERROR>(data))
        g_notices.add(*d);
}

int noticesFor(int account)
{
    int n = 0;
    for (const LoginFailData& d : g_notices.items())
        n += d.accountid == account ? 1 : 0;
    return n;
}

QByteArray plainMail(const QString& subject)
{
    return QStringLiteral("From: a@example.com\r\nTo: b@example.com\r\nSubject: %1\r\n\r\n%1.\r\n").arg(subject).toUtf8();
}

}

class TestFolders : public SyncTestBase {
    Q_OBJECT

    QStringList serverFolders(const QString& user) { return peek(user, {QStringLiteral("list")}); }
    int serverCount(const QString& user, const QString& folder)
    {
        const QStringList out = peek(user, {QStringLiteral("count"), folder});
        bool ok = false;
        const int n = out.value(0).toInt(&ok);
        return ok ? n : -1;
    }

    // The account's receive port set to one where nothing listens (offline), or back.
    static bool setOnline(int account, bool online, int* port)
    {
        MailAccount a;
        if (!AccountMgr::Instance()->Get(account, a))
            return false;
        if (!online)
            *port = a.recvPort;
        a.recvPort = online ? *port : 1;
        return AccountMgr::Instance()->ModifyAccount(account, a) == 0;
    }

    // Subjects of the messages of a server folder, sorted (asked directly, not through the engine).
    QStringList serverSubjects(const QString& user, const QStringList& folder)
    {
        ImapSession imap(config(user));
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages(folder, &states).ok())
            return {QStringLiteral("<failed>")};
        QList<quint32> uids;
        for (const MessageState& m : qAsConst(states))
            uids << m.uid;
        QStringList out;
        const TransportError e = imap.fetchMessages(folder, uids, [&](const FetchedMessage& m) {
            const int at = m.raw.indexOf("Subject: ");
            out << QString::fromUtf8(m.raw.mid(at + 9, m.raw.indexOf('\r', at) - at - 9));
            return true;
        });
        if (!e.ok())
            return {QStringLiteral("<failed>")};
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        setUp();
        AddNotify(NOTIFY_ACCOUNT, onAccount, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onAccount, this);
        tearDown();
    }

    // A change made here while offline names a message of Work by its UID; meanwhile the server folder was
    // deleted and made anew by another client, and new mail put in it under the same UIDs. The change is not
    // made on the server (the UIDs name other messages now): nothing expunged, moved or marked there, and
    // the person is told once.
    void queuedChangesSkipAFolderMadeAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted for good") << QStringLiteral("delete");
        QTest::newRow("moved to the inbox") << QStringLiteral("move");
        QTest::newRow("starred") << QStringLiteral("star");
    }

    void queuedChangesSkipAFolderMadeAnew()
    {
        QFETCH(QString, change);
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int work = childNamed(account, QStringLiteral("Work"));
        QVERIFY(work > 0);
        QCOMPARE(count(work), 2);
        const int plan = idOf(work, QStringLiteral("Project plan v3"));
        QVERIFY(plan > 0);
        QVERIFY(uidOf(plan) > 0 && uidOf(plan) <= 2);
        int port = 0;
        QVERIFY(setOnline(account, false, &port));
        if (change == QLatin1String("delete"))
            QVERIFY(Singleton<IMailList>::instance()->completelyDelete({plan}, true));
        else if (change == QLatin1String("move"))
            QVERIFY(Singleton<IMailList>::instance()->move({plan}, inbox));
        else
            QVERIFY(mailApi()->SetStar(plan, true));
        QVERIFY(drainWorker());
        QVERIFY(!core->store().imapOps(account).isEmpty());
        // Another client: Work deleted and made anew, two new messages in it (UIDs 1 and 2 again).
        QVERIFY(peek(user, {QStringLiteral("delete"), QStringLiteral("Work")}).isEmpty());
        QVERIFY(peek(user, {QStringLiteral("create"), QStringLiteral("Work")}).isEmpty());
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.appendMessage({"Work"}, plainMail(QStringLiteral("Fresh 1")), 0).ok());
            QVERIFY(imap.appendMessage({"Work"}, plainMail(QStringLiteral("Fresh 2")), 0).ok());
        }
        const QStringList fresh{QStringLiteral("Fresh 1"), QStringLiteral("Fresh 2")};
        QCOMPARE(serverSubjects(user, {"Work"}), fresh);
        g_notices.clear();
        QVERIFY(setOnline(account, true, &port));
        QVERIFY(receive(account));
        QVERIFY(core->store().imapOps(account).isEmpty());
        QCOMPARE(serverSubjects(user, {"Work"}), fresh);
        QCOMPARE(serverCount(user, "INBOX"), 5);
        const QStringList flagged = peek(user, {QStringLiteral("flagged"), QStringLiteral("Work")});
        QCOMPARE(flagged, QStringList{QStringLiteral("0")});
        QCOMPARE(noticesFor(account), 1);
        // The folder's new mail arrives here.
        QVERIFY(idOf(work, QStringLiteral("Fresh 1")) > 0);
        QVERIFY(idOf(work, QStringLiteral("Fresh 2")) > 0);
    }

    // A folder deleted here holds, on the server, mail that is not here: one that came after the last
    // receive, or older mail beyond the first receive's window. Nothing of it is lost on the server: every
    // message of the folder is in the server's Trash before the folder goes.
    void deletingAFolderLosesNothingOnTheServer_data()
    {
        QTest::addColumn<bool>("olderMail");
        QTest::newRow("a message after the last receive") << false;
        QTest::newRow("older mail beyond the window") << true;
    }

    void deletingAFolderLosesNothingOnTheServer()
    {
        QFETCH(bool, olderMail);
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        QVERIFY(peek(user, {QStringLiteral("create"), QStringLiteral("Box")}).isEmpty());
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            for (int i = 1; i <= 3; ++i)
                QVERIFY(imap.appendMessage({"Box"}, plainMail(QStringLiteral("Box %1").arg(i)), 0).ok());
        }
        if (olderMail)
            MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QStringLiteral("1"));
        QVERIFY(receive(account));
        MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QString());
        const int box = childNamed(account, QStringLiteral("Box"));
        QVERIFY(box > 0);
        QCOMPARE(count(box), olderMail ? 1 : 3);
        if (!olderMail) {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.appendMessage({"Box"}, plainMail(QStringLiteral("Box late")), 0).ok());
        }
        QStringList all{QStringLiteral("Box 1"), QStringLiteral("Box 2"), QStringLiteral("Box 3")};
        if (!olderMail)
            all << QStringLiteral("Box late");
        QCOMPARE(serverSubjects(user, {"Box"}), all);
        QCOMPARE(serverCount(user, "Trash"), 0);

        QVERIFY(IMailFolder::Instance()->Delete(box));
        QVERIFY(drainWorker());
        QVERIFY(MarrowCore::get()->store().imapOps(account).isEmpty());
        QVERIFY(!serverFolders(user).contains(QStringLiteral("Box")));
        QCOMPARE(serverSubjects(user, {"Trash"}), all);
        // The mail that was not here arrives in the trash with the next receive, none twice.
        QVERIFY(receive(account));
        const int trash = MarrowCore::get()->systemFolder(account, MF_DELETED);
        QCOMPARE(count(trash), int(all.size()));
    }

    void localChangesReachTheServer()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int trash = core->systemFolder(account, MF_DELETED);
        QCOMPARE(serverCount(user, "INBOX"), 5);

        // Created here: on the server, and mail moved into it goes there.
        const int projects = IMailFolder::Instance()->Add(account, QStringLiteral("Projects"), MF_USER);
        QVERIFY(projects > 0);
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({lunch}, projects));
        QVERIFY(drainWorker());
        QVERIFY2(serverFolders(user).contains(QStringLiteral("Projects")), qPrintable(serverFolders(user).join(", ")));
        QCOMPARE(serverCount(user, "Projects"), 1);
        QCOMPARE(serverCount(user, "INBOX"), 4);

        // A folder below it, then the parent renamed: both follow.
        const int drafts = IMailFolder::Instance()->Add(projects, QStringLiteral("Drafts 2027"), MF_USER);
        QVERIFY(drafts > 0);
        QVERIFY(drainWorker());
        QVERIFY(serverFolders(user).contains(QStringLiteral("Projects/Drafts 2027")));
        QVERIFY(IMailFolder::Instance()->Rename(projects, QStringLiteral("Plans")));
        QVERIFY(drainWorker());
        QStringList folders = serverFolders(user);
        QVERIFY2(folders.contains(QStringLiteral("Plans")) && !folders.contains(QStringLiteral("Projects")),
                 qPrintable(folders.join(", ")));
        QVERIFY(folders.contains(QStringLiteral("Plans/Drafts 2027")));
        QCOMPARE(serverCount(user, "Plans"), 1);
        // The next receive keeps the renamed folder and its mail as they are: nothing twice, nothing lost.
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Plans")), projects);
        QCOMPARE(count(projects), 1);
        QCOMPARE(childNamed(account, QStringLiteral("Projects")), -1);

        // Deleted here: gone on the server with the folder below it; its mail went to the trash.
        QVERIFY(IMailFolder::Instance()->Delete(projects));
        QVERIFY(drainWorker());
        folders = serverFolders(user);
        QVERIFY2(!folders.contains(QStringLiteral("Plans")) && !folders.contains(QStringLiteral("Plans/Drafts 2027")),
                 qPrintable(folders.join(", ")));
        QCOMPARE(mailApi()->Folder(lunch), trash);
        QCOMPARE(serverCount(user, "Trash"), 1);
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Plans")), -1);
    }

    // A folder made here that the server has already (another client made it, or an older version of this
    // one): bound to it, so mail moved into it goes there and receiving goes on.
    void folderTheServerHasIsBound()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        QVERIFY(peek(user, {QStringLiteral("create"), QStringLiteral("Shared")}).isEmpty());
        const int folder = IMailFolder::Instance()->Add(account, QStringLiteral("Shared"), MF_USER);
        QVERIFY(folder > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({lunch}, folder));
        QVERIFY(drainWorker());
        QCOMPARE(serverCount(user, "Shared"), 1);
        QCOMPARE(serverCount(user, "INBOX"), 4);
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Shared")), folder);
        QCOMPARE(ImapSync::serverFolderOf(folder), QStringLiteral("Shared"));
        QCOMPARE(count(folder), 1);
    }

    void serverChangesReachTheTree()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        QVERIFY(peek(user, {QStringLiteral("create"), QStringLiteral("Elsewhere")}).isEmpty());
        QVERIFY(receive(account));
        const int elsewhere = childNamed(account, QStringLiteral("Elsewhere"));
        QVERIFY(elsewhere > 0);
        QVERIFY(peek(user, {QStringLiteral("delete"), QStringLiteral("Elsewhere")}).isEmpty());
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Elsewhere")), -1);
        QVERIFY(!MarrowCore::get()->folderExists(elsewhere));
        // A folder that still holds mail here stays, as a folder of this computer.
        const int work = childNamed(account, QStringLiteral("Work"));
        QVERIFY(work > 0 && count(work) > 0);
        QVERIFY(peek(user, {QStringLiteral("delete"), QStringLiteral("Work")}).isEmpty());
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Work")), work);
        QVERIFY(count(work) > 0);
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
