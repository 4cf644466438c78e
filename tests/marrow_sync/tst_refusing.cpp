// The IMAP mirror against a server that lets no user make a folder: its mailboxes hold INBOX only, so the
// Drafts, Sent, Trash and Junk folders stay missing. A delete keeps the server copy where it was and the
// person is told once per account; a permanent delete still removes the server copy; a draft or sent copy
// the server did not take is a failed entry of the work list; a refused folder is not asked for again while
// the engine runs.
#include "SyncTestBase.h"

#include "marrow/EngineTexts.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"

#include <QUuid>

namespace {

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

// The failed entries of the work list whose description holds the text.
int failedWorks(const QString& text)
{
    int n = 0;
    for (int i = 0; i < WorkInfoCount(); ++i)
        if (const auto w = WorkInfoAt(i))
            n += w->status.load() == WorkInfo::Fail && w->getDescription(false).contains(text) ? 1 : 0;
    return n;
}

}

class TestRefusingServer : public SyncTestBase {
    Q_OBJECT

    QStringList serverFolders(const QString& user)
    {
        ImapSession imap(config(user));
        ListedFolders folders;
        if (!imap.connect().ok() || !imap.listFolders(&folders).ok())
            return {QStringLiteral("<failed>")};
        QStringList out;
        for (const RemoteFolder& f : folders.rows)
            out << f.path.join(QLatin1Char('/'));
        return out;
    }

    QList<quint32> serverMessagesWith(const QString& user, const QStringList& folder, const QByteArray& text)
    {
        QList<quint32> out;
        for (quint32 uid : serverFlags(user, folder).keys())
            if (serverMessage(user, folder, uid).contains(text))
                out << uid;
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

    void theServerRefuses()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        ImapSession imap(config(user));
        QVERIFY(imap.connect().ok());
        QVERIFY(!imap.createFolder({"INBOX", "Trash"}).ok());
    }

    void deleteKeepsTheServerCopyAndPermanentDeleteRemovesIt()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int trash = core->systemFolder(account, MF_DELETED);
        QCOMPARE(serverFolders(user), QStringList{"INBOX"});
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5);
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        QVERIFY(lunch > 0 && budget > 0);
        const quint32 lunchUid = uidOf(lunch);
        // Delete: into the deleted folder here, the server copy where it was; the person is told once.
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(lunch), trash);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5);
        QTRY_COMPARE(noticesFor(account), 1);
        QVERIFY(Singleton<IMailList>::instance()->del({budget}));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(budget), trash);
        QTest::qWait(50);
        QCOMPARE(noticesFor(account), 1);
        QCOMPARE(g_notices.last().message, EngineTexts::serverHasNoTrash());
        // A receive leaves them where they are.
        QVERIFY(receive(account));
        QCOMPARE(mailApi()->Folder(lunch), trash);
        QCOMPARE(count(trash), 2);
        // Delete permanently: \Deleted and expunged on the server too, and nothing comes back.
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({budget}, true));
        QVERIFY(drainWorker());
        QVERIFY(!core->hasMail(lunch) && !core->hasMail(budget));
        const QHash<quint32, int> left = serverFlags(user, {"INBOX"});
        QCOMPARE(left.size(), 3);
        QVERIFY(!left.contains(lunchUid));
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 3);
        QCOMPARE(count(trash), 0);
        QCOMPARE(noticesFor(account), 1);
    }

    void refusedFoldersAreNotAskedForAgain()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        QCOMPARE(serverFolders(user), QStringList{"INBOX"});
        // From now on the server would make them: while the engine runs it is not asked again.
        QVERIFY(servers.run(QStringLiteral("allow-create"), user));
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.createFolder({"INBOX", "Probe"}).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(receive(account));
        QCOMPARE(serverFolders(user), (QStringList{"INBOX", "INBOX/Probe"}));
    }

    // A folder made at the account level that the server refuses to make stays on this computer, and the
    // person is told so once: mail moved into it stays there (its server copy where it was), and no receive
    // takes the folder for one deleted on the server or brings the mail back.
    void refusedFolderIsToldOnceAndStaysHere()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        QCOMPARE(noticesFor(account), 0);
        const int folder = IMailFolder::Instance()->Add(account, QStringLiteral("Archiv2"), MF_USER);
        QVERIFY(folder > 0);
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({lunch}, folder));
        QVERIFY(drainWorker());
        QTRY_COMPARE(noticesFor(account), 1);
        QCOMPARE(g_notices.last().message, EngineTexts::folderKeptHereOnly(QStringLiteral("Archiv2")));
        QCOMPARE(serverFolders(user), QStringList{"INBOX"});
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5);
        QCOMPARE(ImapSync::serverFolderOf(folder), QString());
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY(receive(account));
            QVERIFY(core->folderExists(folder));
            QCOMPARE(mailApi()->Folder(lunch), folder);
            QCOMPARE(count(folder), 1);
            QCOMPARE(count(inbox), 4);
        }
        // Mail moved in later stays here too; a second refused folder is not told again.
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        QVERIFY(budget > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({budget}, folder));
        const int other = IMailFolder::Instance()->Add(account, QStringLiteral("Archiv3"), MF_USER);
        QVERIFY(other > 0);
        QVERIFY(drainWorker());
        QVERIFY(receive(account));
        QCOMPARE(count(folder), 2);
        QVERIFY(core->folderExists(other));
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5);
        QTest::qWait(50);
        QCOMPARE(noticesFor(account), 1);
    }

    void refusedDraftIsAFailedWork()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MAIL_INFO draft;
        draft.accountId = account;
        draft.sender = user + QStringLiteral("@example.com");
        draft.to = QStringList{QStringLiteral("someone@example.org")};
        draft.subject = QStringLiteral("Draft nowhere ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.body = QStringLiteral("<p>draft</p>");
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(draft));
        QVERIFY(drainWorker());
        QCOMPARE(failedWorks(draft.subject), 1);
        // The draft stays here, and a second save renews the entry instead of adding one.
        QCOMPARE(mailApi()->Folder(draft.mailId), MarrowCore::get()->systemFolder(account, MF_DRAFTS));
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(draft));
        QVERIFY(drainWorker());
        QCOMPARE(failedWorks(draft.subject), 1);
    }

    void refusedSentCopyIsAFailedWork()
    {
        // The SMTP sink takes this user's login only.
        const QString user = QStringLiteral("alice");
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MAIL_INFO mail;
        mail.accountId = account;
        mail.sender = QStringLiteral("Alice <alice@example.com>");
        mail.to = QStringList{QStringLiteral("bruno@example.net")};
        mail.subject = QStringLiteral("Sent nowhere ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        mail.body = QStringLiteral("<p>hello</p>");
        mail.time = QDateTime::currentDateTime();
        QVERIFY(Singleton<IMailSender>::instance()->send(mail));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(mail.mailId), MarrowCore::get()->systemFolder(account, MF_SENT));
        QCOMPARE(serverMessagesWith(user, {"INBOX"}, mail.subject.toUtf8()).size(), 0);
        QCOMPARE(failedWorks(mail.subject), 1);
    }
};

QTEST_GUILESS_MAIN(TestRefusingServer)
#include "tst_refusing.moc"
