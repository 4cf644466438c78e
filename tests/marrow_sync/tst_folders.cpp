// Folders of an IMAP account kept the same on both sides: a folder created, renamed or deleted here is
// created, renamed or deleted on the server, mail moved into it goes there too, and folders another
// client creates or deletes on the server appear in or vanish from the tree. A second client (Python's
// imaplib) looks at the server.
#include "SyncTestBase.h"

#include "marrow/IMailFolder.h"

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

private slots:
    void initTestCase() { setUp(); }
    void cleanupTestCase() { tearDown(); }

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
