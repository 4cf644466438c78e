// The IMAP mirror against Dovecot on loopback: server folders become local folders by type with their
// hierarchy, flags travel both ways (also after being offline), and moves and deletes reach the server
// while deletions on the server reach this computer; archiving deletes the server copies only when asked.
#include "SyncTestBase.h"
#include "../shared/RawStoreSql.h"

#include "marrow/CImapAchiveWrapper.h"
#include "marrow/MigrationImport.h"

class TestImapMirror : public SyncTestBase {
    Q_OBJECT

    // The account's top-level folders whose names start with "team" in any case, by name.
    static QHash<QString, int> caseTwins(int account)
    {
        QHash<QString, int> out;
        for (int c : MarrowCore::get()->folder(account).children) {
            const QString name = MarrowCore::get()->folder(c).row.name;
            if (name.startsWith(QStringLiteral("team"), Qt::CaseInsensitive))
                out.insert(name, c);
        }
        return out;
    }

    // The server folder a local folder is bound to; empty when none.
    static QString serverPathOf(int account, int folder)
    {
        for (const ImapFolderRow& r : MarrowCore::get()->store().imapFolders(account))
            if (r.folder == folder)
                return ImapSync::decodePath(r.path).join(QLatin1Char('/'));
        return QString();
    }

private slots:
    void initTestCase() { setUp(); }
    void cleanupTestCase() { tearDown(); }

    void foldersMappedByTypeWithHierarchy()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.createFolder({"Projects"}).ok());
            QVERIFY(imap.createFolder({"Projects", "2026"}).ok());
            QVERIFY(imap.createFolder({"Projects", "2026", "Q1"}).ok());
            // Two new server folders whose names differ only in case, each with its own mail.
            QVERIFY(imap.createFolder({"Team"}).ok());
            QVERIFY(imap.createFolder({"team"}).ok());
            for (const QString& name : {QStringLiteral("Team"), QStringLiteral("team")})
                for (const QString& what : {QStringLiteral("minutes"), QStringLiteral("agenda")})
                    QVERIFY(imap.appendMessage({name},
                                               MarrowTest::makeMail(name + QLatin1Char(' ') + what,
                                                                    QStringLiteral("a@example.org"),
                                                                    user + QStringLiteral("@example.com"),
                                                                    QDateTime::currentDateTime(), what),
                                               0)
                                .ok());
            QVERIFY(imap.appendMessage({"Projects", "2026"},
                                       MarrowTest::makeMail(QStringLiteral("Roadmap"), QStringLiteral("a@example.org"),
                                                            user + QStringLiteral("@example.com"),
                                                            QDateTime::currentDateTime(), QStringLiteral("Plan")),
                                       0)
                        .ok());
        }
        const int account = addAccount(user);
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
        // The whole listing is one commit: folders two levels below new ones are made too.
        const int quarter = childNamed(year, QStringLiteral("Q1"));
        QVERIFY(quarter > 0);
        QCOMPARE(core->folder(quarter).row.account, account);
        // Both case twins have a folder here, each bound to its own server folder with that folder's mail; the
        // later one's name is numbered, as the local rule takes no two names that differ only in case.
        const QHash<QString, int> twins = caseTwins(account);
        QCOMPARE(twins.size(), 2);
        const int plain = twins.value(QStringLiteral("Team"), twins.value(QStringLiteral("team")));
        const int numbered = twins.value(QStringLiteral("Team (2)"), twins.value(QStringLiteral("team (2)")));
        QVERIFY(plain > 0 && numbered > 0);
        const QString plainPath = serverPathOf(account, plain);
        const QString numberedPath = serverPathOf(account, numbered);
        QCOMPARE(plainPath, core->folder(plain).row.name);
        QCOMPARE(QStringList({plainPath, numberedPath}).join(QLatin1Char(' ')).toLower(), QStringLiteral("team team"));
        QVERIFY(plainPath != numberedPath);
        for (const int folder : {plain, numbered}) {
            QCOMPARE(count(folder), 2);
            QVERIFY(idOf(folder, serverPathOf(account, folder) + QStringLiteral(" minutes")) > 0);
        }
        QVERIFY(g_treeChanges > 0);
        // No folder twice, no mail twice.
        const int folders = core->folder(account).children.size();
        QVERIFY(receive(account));
        QCOMPARE(core->folder(account).children.size(), folders);
        QCOMPARE(count(core->systemFolder(account, MF_INBOX)), 5);
        QCOMPARE(count(work), 2);
        QCOMPARE(count(year), 1);
        QCOMPARE(Singleton<IMailReceiver>::instance()->unSyncOldNumber(work), 0);
        // The twins keep their names and server folders across syncs and a restart: nothing numbered anew,
        // nothing swapped.
        env->restart();
        QVERIFY(env->started);
        core = MarrowCore::get();
        QVERIFY(receive(account));
        QCOMPARE(core->folder(account).children.size(), folders);
        QCOMPARE(caseTwins(account), twins);
        QCOMPARE(serverPathOf(account, plain), plainPath);
        QCOMPARE(serverPathOf(account, numbered), numberedPath);
        QCOMPARE(count(plain), 2);
        QCOMPARE(count(numbered), 2);
        // A move out of the numbered folder and a delete in it reach its own server folder, not its twin.
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int minutes = idOf(numbered, numberedPath + QStringLiteral(" minutes"));
        const int agenda = idOf(numbered, numberedPath + QStringLiteral(" agenda"));
        QVERIFY(minutes > 0 && agenda > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({minutes}, inbox));
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({agenda}, true));
        QVERIFY(drainWorker());
        QCOMPARE(serverFlags(user, {numberedPath}).size(), 0);
        QCOMPARE(serverFlags(user, {plainPath}).size(), 2);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 6);
        QVERIFY(serverFlags(user, {"INBOX"}).contains(uidOf(minutes)));
        QVERIFY(receive(account));
        QCOMPARE(count(numbered), 0);
        QCOMPARE(count(plain), 2);
        QCOMPARE(caseTwins(account), twins);
    }

    void flagsTravelBothWays()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const int invoice = idOf(inbox, QStringLiteral("Your invoice INV-20931"));
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(invoice > 0 && budget > 0 && lunch > 0);
        // Local -> server.
        QVERIFY(mailApi()->SetReaded(invoice, true));
        QVERIFY(mailApi()->SetStar(invoice, true));
        QVERIFY(Singleton<IMailList>::instance()->targetStar({budget}, false));
        QVERIFY(drainWorker());
        QHash<quint32, int> flags = serverFlags(user, {"INBOX"});
        QCOMPARE(flags.value(uidOf(invoice)) & (FlagSeen | FlagFlagged), FlagSeen | FlagFlagged);
        QCOMPARE(flags.value(uidOf(budget)) & FlagFlagged, 0);
        // Server -> local, on the next sync of the folder.
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.setFlags({"INBOX"}, {uidOf(lunch)}, FlagSeen | FlagFlagged, true).ok());
            QVERIFY(imap.setFlags({"INBOX"}, {uidOf(invoice)}, FlagSeen, false).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(mailApi()->isReaded(lunch));
        QVERIFY(mailApi()->isStar(lunch));
        QVERIFY(!mailApi()->isReaded(invoice));
        QVERIFY(mailApi()->isStar(invoice));
        // Offline: the change waits in the store and reaches the server with the next connection.
        MailAccount a;
        QVERIFY(AccountMgr::Instance()->Get(account, a));
        const int port = a.recvPort;
        a.recvPort = 1;
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        QVERIFY(mailApi()->SetReaded(invoice, true));
        QVERIFY(drainWorker());
        QVERIFY(!MarrowCore::get()->store().imapOps(account).isEmpty());
        QCOMPARE(serverFlags(user, {"INBOX"}).value(uidOf(invoice)) & FlagSeen, 0);
        a.recvPort = port;
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        QVERIFY(receive(account));
        QVERIFY(MarrowCore::get()->store().imapOps(account).isEmpty());
        QCOMPARE(serverFlags(user, {"INBOX"}).value(uidOf(invoice)) & FlagSeen, int(FlagSeen));
        QVERIFY(mailApi()->isReaded(invoice));
    }

    void movesAndDeletesTravelBothWays()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int trash = core->systemFolder(account, MF_DELETED);
        const int work = childNamed(account, QStringLiteral("Work"));
        const int plan = idOf(work, QStringLiteral("Project plan v3"));
        QVERIFY(plan > 0);
        // A move between two folders of the account: copy, \Deleted and EXPUNGE on the server.
        QVERIFY(Singleton<IMailList>::instance()->move({plan}, inbox));
        QVERIFY(drainWorker());
        QCOMPARE(serverFlags(user, {"Work"}).size(), 1);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 6);
        QVERIFY(serverFlags(user, {"INBOX"}).contains(uidOf(plan)));
        QCOMPARE(core->store().imapBinding(plan).path, QStringLiteral("INBOX"));
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 6);
        QCOMPARE(count(work), 1);
        // Delete: into the server's Trash; delete from the deleted folder: gone on the server.
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(lunch), trash);
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5);
        QCOMPARE(serverFlags(user, {"Trash"}).size(), 1);
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(drainWorker());
        QVERIFY(!core->hasMail(lunch));
        QCOMPARE(serverFlags(user, {"Trash"}).size(), 0);
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({budget}, true));
        QVERIFY(drainWorker());
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 4);
        QCOMPARE(serverFlags(user, {"Trash"}).size(), 0);
        // Mail deleted on the server disappears here with the next sync of its folder.
        const int invoice = idOf(inbox, QStringLiteral("Your invoice INV-20931"));
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.deleteMessages(anotherClientsWord(), {"INBOX"}, {uidOf(invoice)}).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(!core->hasMail(invoice));
        QCOMPARE(count(inbox), 3);
        // Moved to a folder of this computer only: the server copy stays and is left alone.
        QString why;
        const int local = core->addFolder(account, QStringLiteral("Only here"), MF_USER, QString(), &why);
        QVERIFY(local > 0);
        const int welcome = idOf(inbox, QStringLiteral("Welcome to the November newsletter"));
        QVERIFY(Singleton<IMailList>::instance()->move({welcome}, local));
        QVERIFY(receive(account));
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 3);
        QVERIFY(core->hasMail(welcome));
        QCOMPARE(count(inbox), 2);
        QCOMPARE(Singleton<IMailReceiver>::instance()->unSyncOldNumber(local), 0);   // nothing to collect
        // Deleted here for good: the server copy it was detached from is still left alone.
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({welcome}, true));
        QVERIFY(receive(account));
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 3);
        QCOMPARE(count(inbox), 2);
    }


    void archiveDeletesServerCopiesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("deleteFromServer");
        QTest::newRow("kept on the server") << false;
        QTest::newRow("deleted from the server") << true;
    }

    void archiveDeletesServerCopiesOnlyWhenAsked()
    {
        QFETCH(bool, deleteFromServer);
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int work = childNamed(account, QStringLiteral("Work"));
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        QVERIFY(lunch > 0);
        QCOMPARE(count(inbox), 5);
        CImapAchiveWrapper* archive = Singleton<CImapAchiveWrapper>::instance();
        QVERIFY(archive->startNew(account, 0, QDateTime::currentDateTime().addDays(1), deleteFromServer) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(archive->IsAchiveFinishedOrUnExist(account), 60000);
        QVERIFY(drainWorker());   // the server changes the archive queued
        QCOMPARE(count(inbox), 0);
        QCOMPARE(count(work), 0);
        QVERIFY(core->hasMail(lunch));
        QVERIFY(IMailFolder::Instance()->isArchived(mailApi()->Folder(lunch)));
        const int kept = deleteFromServer ? 0 : 1;
        QCOMPARE(serverFlags(user, {"INBOX"}).size(), 5 * kept);
        QCOMPARE(serverFlags(user, {"Work"}).size(), 2 * kept);
        QCOMPARE(serverFlags(user, {"Sent"}).size(), kept);
        QCOMPARE(serverFlags(user, {"Spam"}).size(), 1);   // junk is not archived
        // The next receive neither brings the archived mail back nor removes it here.
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 0);
        QVERIFY(core->hasMail(lunch));
    }

    // An older version's queued changes: its move reaches the server with the next receive; its other
    // records are kept as they stood and send nothing, so a mail whose record reads "1" stays on the server.
    void olderVersionsMoveReachesTheServerItsOtherRecordsStay()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int work = childNamed(account, QStringLiteral("Work"));
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        QVERIFY(lunch > 0 && budget > 0 && work > 0);
        const quint32 lunchUid = uidOf(lunch);
        const quint32 budgetUid = uidOf(budget);
        // An older version, offline, moved one mail into Work and queued two records of kinds nothing
        // explains for another; its data move in.
        const int first = MigrationImport::reserveMailIds(2) + 1;
        QVector<ImapCommandBase> older;
        for (int kind : {1, 7}) {
            ImapCommandBase command;
            command.mailId = first;
            command.type = kind;
            command.uid = QString::number(lunchUid);
            command.sourceFolderId = inbox;
            command.accountId = account;
            older << command;
        }
        QVERIFY(MigrationImport::addImapCommands(older));
        MigratedMail moved;
        moved.id = first + 1;
        moved.folder = work;
        moved.raw = mailApi()->message(budget).toUtf8();
        moved.imapPath = QStringLiteral("INBOX");
        moved.imapUid = budgetUid;
        moved.imapMoveTo = QStringLiteral("Work");
        QString error;
        QCOMPARE(MigrationImport::addMail(moved, &error), moved.id);
        QVERIFY(receive(account));   // the queued changes go out first
        const QHash<quint32, int> inboxNow = serverFlags(user, {"INBOX"});
        QCOMPARE(inboxNow.size(), 4);
        QVERIFY(inboxNow.contains(lunchUid));
        QVERIFY(!inboxNow.contains(budgetUid));
        QVERIFY(core->hasMail(lunch));
        QCOMPARE(core->store().olderImapCommands().size(), 2);
        const QHash<quint32, int> workNow = serverFlags(user, {"Work"});
        QCOMPARE(workNow.size(), 3);
        const ImapBinding b = core->store().imapBinding(moved.id);
        QCOMPARE(b.path, QStringLiteral("Work"));
        QVERIFY(workNow.contains(b.uid));
        QCOMPARE(mailApi()->Folder(moved.id), work);
        QVERIFY(core->store().imapOps(account).isEmpty());
        // A second receive brings no copy of the moved mail.
        QVERIFY(receive(account));
        QCOMPARE(count(work), 3);
    }

    // A store of the previous layout queued its changes as a word and a text of joined fields: opened by
    // this version, they are typed and still reach the server, in their order.
    void previousLayoutsQueueReachesTheServer()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const int lunch = idOf(inbox, QStringLiteral("Lunch on Friday?"));
        const int budget = idOf(inbox, QStringLiteral("Re: Budget 2027 draft"));
        const int invoice = idOf(inbox, QStringLiteral("Your invoice INV-20931"));
        QVERIFY(lunch > 0 && budget > 0 && invoice > 0);
        const quint32 lunchUid = uidOf(lunch);
        const quint32 budgetUid = uidOf(budget);
        const quint32 invoiceUid = uidOf(invoice);
        QCOMPARE(serverFlags(user, {"INBOX"}).value(lunchUid) & FlagFlagged, 0);
        ShutdownMarrowEnv();
        QVERIFY(EngineTest::rawSql({
            QStringLiteral("DROP TABLE imap_ops"),
            QStringLiteral("CREATE TABLE imap_ops(id INTEGER PRIMARY KEY AUTOINCREMENT, account INTEGER NOT NULL,"
                           " op TEXT NOT NULL, mail INTEGER NOT NULL, arg TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("INSERT INTO imap_ops(account, op, mail, arg) VALUES(%1, 'flags', %2, '+%3')")
                .arg(account).arg(lunch).arg(int(FlagFlagged)),
            QStringLiteral("INSERT INTO imap_ops(account, op, mail, arg) VALUES(%1, 'delete', %2, 'INBOX' || char(30) || '%3')")
                .arg(account).arg(budget).arg(budgetUid),
            QStringLiteral("INSERT INTO imap_ops(account, op, mail, arg) VALUES(%1, 'move', %2, 'Work')")
                .arg(account).arg(invoice),
            QStringLiteral("INSERT INTO imap_ops(account, op, mail, arg) VALUES(%1, 'mkdir', -1, 'Kept')")
                .arg(account),
            QStringLiteral("UPDATE schema_version SET version=6")}));
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
        MailStore& store = MarrowCore::get()->store();
        QCOMPARE(store.schemaVersion(), MailStore::SchemaVersion);
        const QVector<ImapPendingOp> ops = store.imapOps(account);
        auto withId = [](ImapPendingOp op, qint64 id) {
            op.id = id;
            return op;
        };
        // The changes naming a UID take the validity the mirror keeps for the inbox, which their UIDs were read
        // under.
        quint32 inboxValidity = 0;
        for (const ImapFolderRow& r : store.imapFolders(account))
            if (r.path == QLatin1String("INBOX"))
                inboxValidity = r.uidValidity;
        QVERIFY(inboxValidity > 0);
        QCOMPARE(ops.size(), 4);
        QCOMPARE(ops[0], withId(ImapPendingOp::flagsChange(account, lunch, FlagFlagged, true).under(inboxValidity),
                                ops[0].id));
        QCOMPARE(ops[1], withId(ImapPendingOp::removal(account, budget, QStringLiteral("INBOX"), budgetUid)
                                    .under(inboxValidity), ops[1].id));
        QCOMPARE(ops[2], withId(ImapPendingOp::move(account, invoice, QStringLiteral("Work")).under(inboxValidity),
                                ops[2].id));
        QCOMPARE(ops[3], withId(ImapPendingOp::createFolder(account, -1, QStringLiteral("Kept")), ops[3].id));
        QVERIFY(ops[0].id < ops[1].id && ops[1].id < ops[2].id && ops[2].id < ops[3].id);
        QVERIFY(receive(account));   // the queued changes go out first
        QVERIFY(store.imapOps(account).isEmpty());
        const QHash<quint32, int> inboxNow = serverFlags(user, {"INBOX"});
        QCOMPARE(inboxNow.value(lunchUid) & FlagFlagged, int(FlagFlagged));
        QVERIFY(!inboxNow.contains(budgetUid));
        QVERIFY(!inboxNow.contains(invoiceUid));
        QCOMPARE(serverFlags(user, {"Work"}).size(), 3);
        QCOMPARE(serverFlags(user, {"Kept"}).size(), 0);   // made (a folder that is not there gives {0: -1})
    }
};

QTEST_GUILESS_MAIN(TestImapMirror)
#include "tst_mirror.moc"
