// The IMAP mirror against a server whose new mailboxes hold INBOX only: no special folders, no MOVE, the
// personal namespace "INBOX." with "." as separator. The special folders are made there, so a delete lands in
// the server's trash and a permanent delete removes the server copy for good (and only it), while sent
// copies and drafts reach the server's Sent and Drafts folders.
#include "SyncTestBase.h"

#include "marrow/IMailFolder.h"
#include "marrow/MigrationImport.h"

#include <QUuid>

class TestBareServer : public SyncTestBase {
    Q_OBJECT

    // The server folder a local folder is bound to, components joined by "/"; empty when none.
    static QString serverPathOf(int account, int folder)
    {
        for (const ImapFolderRow& r : MarrowCore::get()->store().imapFolders(account))
            if (r.folder == folder)
                return ImapSync::decodePath(r.path).join(QLatin1Char('/'));
        return QString();
    }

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

    // The server messages of a folder that contain the text.
    QList<quint32> serverMessagesWith(const QString& user, const QStringList& folder, const QByteArray& text)
    {
        QList<quint32> out;
        for (quint32 uid : serverFlags(user, folder).keys())
            if (serverMessage(user, folder, uid).contains(text))
                out << uid;
        return out;
    }

private slots:
    void initTestCase() { setUp(); }
    void cleanupTestCase() { tearDown(); }

    void specialFoldersAreMadeUnderTheNamespace_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::newRow("drafts") << int(MF_DRAFTS) << QStringLiteral("INBOX/Drafts");
        QTest::newRow("sent") << int(MF_SENT) << QStringLiteral("INBOX/Sent");
        QTest::newRow("deleted") << int(MF_DELETED) << QStringLiteral("INBOX/Trash");
        QTest::newRow("junk") << int(MF_JUNK) << QStringLiteral("INBOX/Junk");
    }

    void specialFoldersAreMadeUnderTheNamespace()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        const QString user = freshUser();
        QVERIFY(!serverFolders(user).contains(path));
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        QVERIFY2(serverFolders(user).contains(path), qPrintable(serverFolders(user).join(QStringLiteral(", "))));
        QCOMPARE(serverPathOf(account, MarrowCore::get()->systemFolder(account, type)), path);
        // Made once: the next receive finds them.
        const QStringList folders = serverFolders(user);
        QVERIFY(receive(account));
        QCOMPARE(serverFolders(user), folders);
    }

    void deletesReachTheServer()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int trash = core->systemFolder(account, MF_DELETED);
        const QStringList serverTrash{"INBOX", "Trash"};
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5);
        // Delete: out of INBOX, into the server's trash (copy, \Deleted and expunge without MOVE).
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(lunch), trash);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 4);
        QCOMPARE(serverFlags(user, serverTrash).size(), 1);
        QVERIFY(serverFlags(user, serverTrash).contains(uidOf(lunch)));
        // Delete permanently from the deleted folder: gone from the server for good.
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({lunch}, true));
        QVERIFY(drainWorker());
        QVERIFY(!core->hasMail(lunch));
        QCOMPARE(serverFlags(user, serverTrash).size(), 0);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 4);
        // A permanent delete takes only its own mail: one another client marked deleted stays for that client
        // to expunge.
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        const int invoice = idOf(inbox, QStringLiteral("Your invoice INV-20931"));
        QVERIFY(budget > 0 && invoice > 0);
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.setFlags({"INBOX"}, {uidOf(invoice)}, FlagDeleted, true).ok());
        }
        const quint32 invoiceUid = uidOf(invoice);
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({budget}, true));
        QVERIFY(drainWorker());
        const QHash<quint32, int> left = serverFlags(user, {"INBOX"});
        QCOMPARE(left.size(), 3);
        QVERIFY(left.contains(invoiceUid));
        // Nothing comes back with the next receive.
        QVERIFY(receive(account));
        QVERIFY(!core->hasMail(lunch) && !core->hasMail(budget));
        QCOMPARE(count(trash), 0);
    }

    // A folder made at the account level lives where the server keeps the person's folders, below
    // "INBOX.": made, filled, given a folder below it, renamed and deleted there, and never taken for a
    // folder deleted on the server.
    void accountFoldersAreMadeInTheNamespace()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const QStringList archive{"INBOX", "Archiv2"};
        const int folder = IMailFolder::Instance()->Add(account, QStringLiteral("Archiv2"), MF_USER);
        QVERIFY(folder > 0);
        QVERIFY(drainWorker());
        QVERIFY2(serverFolders(user).contains(QStringLiteral("INBOX/Archiv2")),
                 qPrintable(serverFolders(user).join(QStringLiteral(", "))));
        QCOMPARE(serverPathOf(account, folder), QStringLiteral("INBOX/Archiv2"));

        // Mail moved into it goes there on the server too.
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({lunch}, folder));
        QVERIFY(drainWorker());
        QCOMPARE(serverFlags(user, archive).size(), 1);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 4);
        // The next receive keeps it as it is: at the account level, with its mail, nothing twice.
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Archiv2")), folder);
        QCOMPARE(childNamed(inbox, QStringLiteral("Archiv2")), -1);
        QCOMPARE(mailApi()->Folder(lunch), folder);
        QCOMPARE(count(folder), 1);
        QCOMPARE(count(inbox), 4);
        QCOMPARE(serverPathOf(account, folder), QStringLiteral("INBOX/Archiv2"));

        // A folder below it, with the server's separator.
        const int sub = IMailFolder::Instance()->Add(folder, QStringLiteral("Sub"), MF_USER);
        QVERIFY(sub > 0);
        QVERIFY(drainWorker());
        QVERIFY(serverFolders(user).contains(QStringLiteral("INBOX/Archiv2/Sub")));

        // Renamed: the server folder with the one below it.
        QVERIFY(IMailFolder::Instance()->Rename(folder, QStringLiteral("Archiv3")));
        QVERIFY(drainWorker());
        QStringList folders = serverFolders(user);
        QVERIFY2(folders.contains(QStringLiteral("INBOX/Archiv3")) && folders.contains(QStringLiteral("INBOX/Archiv3/Sub"))
                     && !folders.contains(QStringLiteral("INBOX/Archiv2")),
                 qPrintable(folders.join(QStringLiteral(", "))));
        QCOMPARE(serverFlags(user, {"INBOX", "Archiv3"}).size(), 1);
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Archiv3")), folder);
        QCOMPARE(count(folder), 1);

        // Deleted: gone on the server with the folder below it; its mail went to the trash.
        QVERIFY(IMailFolder::Instance()->Delete(folder));
        QVERIFY(drainWorker());
        folders = serverFolders(user);
        QVERIFY2(!folders.contains(QStringLiteral("INBOX/Archiv3")) && !folders.contains(QStringLiteral("INBOX/Archiv3/Sub")),
                 qPrintable(folders.join(QStringLiteral(", "))));
        QCOMPARE(mailApi()->Folder(lunch), core->systemFolder(account, MF_DELETED));
        QCOMPARE(serverFlags(user, {"INBOX", "Trash"}).size(), 1);
        QVERIFY(receive(account));
        QCOMPARE(childNamed(account, QStringLiteral("Archiv3")), -1);
        QCOMPARE(childNamed(inbox, QStringLiteral("Archiv3")), -1);
    }

    // A folder taken over from an older version names its server folder without the prefix; the server has it
    // below "INBOX." with mail in it. The folder finds it there: its mail arrives in it, and no second folder
    // of the same name appears below the inbox.
    void olderFolderFindsItsServerFolder()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.createFolder({"INBOX", "Old"}).ok());
            const QList<quint32> uids = serverFlags(user, {"INBOX"}).keys().mid(0, 2);
            QCOMPARE(uids.size(), 2);
            QVERIFY(imap.copyMessages({"INBOX"}, uids, {"INBOX", "Old"}).ok());
        }
        const int account = addAccount(user);
        QVERIFY(account > 0);
        // As the move of an older version's store makes it: the folder first, then its server state.
        const int folder = IMailFolder::Instance()->Add(account, QStringLiteral("Old"), MF_USER);
        QVERIFY(folder > 0);
        QVERIFY(drainWorker());
        QVERIFY(MigrationImport::setImapFolderState(account, folder, QStringLiteral("Old"), 0, 0));
        QVERIFY(receive(account));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        QCOMPARE(serverPathOf(account, folder), QStringLiteral("INBOX/Old"));
        QCOMPARE(count(folder), 2);
        QCOMPARE(count(inbox), 5);
        QCOMPARE(childNamed(inbox, QStringLiteral("Old")), -1);
        QCOMPARE(serverFolders(user).count(QStringLiteral("INBOX/Old")), 1);
        QVERIFY(!serverFolders(user).contains(QStringLiteral("Old")));
        QVERIFY(receive(account));
        QCOMPARE(count(folder), 2);
    }

    void sentCopyAndDraftReachTheServer()
    {
        // The SMTP sink takes this user's login only; this server's users are this test's alone, but a
        // repeated run meets the mail of the runs before it: the subjects carry this run's mark.
        const QString user = QStringLiteral("alice");
        const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MAIL_INFO draft;
        draft.accountId = account;
        draft.sender = user + QStringLiteral("@example.com");
        draft.to = QStringList{QStringLiteral("someone@example.org")};
        draft.subject = QStringLiteral("Plan for the bare server ") + mark;
        draft.body = QStringLiteral("<p>draft</p>");
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(draft));
        QVERIFY(drainWorker());
        QCOMPARE(serverMessagesWith(user, {"INBOX", "Drafts"}, draft.subject.toUtf8()).size(), 1);

        MAIL_INFO mail;
        mail.accountId = account;
        mail.sender = QStringLiteral("Alice <alice@example.com>");
        mail.to = QStringList{QStringLiteral("bruno@example.net")};
        mail.subject = QStringLiteral("Sent from the bare server ") + mark;
        mail.body = QStringLiteral("<p>hello</p>");
        mail.time = QDateTime::currentDateTime();
        QVERIFY(Singleton<IMailSender>::instance()->send(mail));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(mail.mailId), MarrowCore::get()->systemFolder(account, MF_SENT));
        QCOMPARE(serverMessagesWith(user, {"INBOX", "Sent"}, mail.subject.toUtf8()).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBareServer)
#include "tst_bare.moc"
