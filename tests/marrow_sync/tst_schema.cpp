// A store written before the IMAP mirror existed gains its tables when opened, and keeps its mail; the
// changes queued for the server keep every field through the store, and the previous layout's rows are read.
#include "../marrow/MarrowTestEnv.h"
#include "../shared/StoreWrites.h"

#include "marrow/ImapSync.h"
#include "marrow/MailStore.h"
#include "tessel/AppPaths.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// Registers the queued-change type with Qt's meta-type system, which QTest::addColumn and QFETCH
// need before any data row below can carry an ImapPendingOp.
Q_DECLARE_METATYPE(ImapPendingOp)

class TestSyncSchema : public QObject {
    Q_OBJECT
private slots:
    // Builds a current store holding one inbox mail, turns it back into the first layout by hand,
    // and checks that the next start brings the schema to the current version and that the mirror
    // tables work while the mail stays.
    void olderStoreIsUpgraded()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("old@example.com"));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        // The stored mail is what must survive the upgrade; the store call must return a positive
        // id for it.
        QVERIFY(env.store(inbox, MarrowTest::makeMail(QStringLiteral("Kept"), QStringLiteral("a@example.org"),
                                                      QStringLiteral("old@example.com"), QDateTime::currentDateTime(),
                                                      QStringLiteral("body")))
                > 0);
        // The engine is shut down first so that the store file can be opened and changed directly
        // through a separate connection.
        ShutdownMarrowEnv();
        {
            // Back to the first store version: no mirror tables.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("downgrade"));
            // DataPath gives the same store file the engine opens, so the downgrade hits the store
            // the next start reads.
            db.setDatabaseName(DataPath(QStringLiteral("marrow/store.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Dropping the three mirror tables and writing version 1 leaves the file as a store
            // from before the mirror existed; each statement must succeed, and a failure reports
            // its SQL text.
            for (const char* sql : {"DROP TABLE imap_folders", "DROP TABLE imap_uids", "DROP TABLE imap_ops",
                                    "UPDATE schema_version SET version=1"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
            db.close();
        }
        // removeDatabase runs only after the inner block has destroyed the last QSqlDatabase and
        // QSqlQuery on the connection, because Qt warns about, and keeps, a connection that is
        // still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("downgrade"));
        // This start sees version 1 and has to recreate the dropped tables.
        env.started = StartupMarrowEnv();
        QVERIFY(env.started);
        MailStore& store = MarrowCore::get()->store();
        // A store left at version 1 would fail here, so this proves the upgrade ran to the current
        // version.
        QCOMPARE(store.schemaVersion(), MailStore::SchemaVersion);
        // The mail stored before the downgrade is still listed in the inbox.
        QCOMPARE(MarrowCore::get()->viewIds(inbox).size(), 1);
        ImapFolderRow row;
        row.account = account;
        row.folder = inbox;
        row.path = ImapSync::encodePath({QStringLiteral("INBOX")});
        // Writing a folder row and reading it back shows that the recreated table accepts rows
        // with these columns.
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) { return s.saveImapFolder(w, row); }));
        QCOMPARE(store.imapFolders(account).size(), 1);
        // The queue table must hand back a positive id for the new row, and then hold exactly that
        // one row.
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) {
            return s.addImapOp(w, ImapPendingOp::flagsChange(account, 1, 1, true));
        }) > 0);
        QCOMPARE(store.imapOps(account).size(), 1);
        // The upgrade runs once: opening again changes nothing.
        env.restart();
        QVERIFY(env.started);
        // After a second open the folder row written after the upgrade is still there, so the
        // upgrade did not drop or rebuild the tables again.
        QCOMPARE(MarrowCore::get()->store().imapFolders(account).size(), 1);
        QCOMPARE(ImapSync::olderCount(inbox), -1);
    }

    // Every kind of queued server change comes back from the store as it went in, in its order, and only
    // for its account.
    void queuedChangesRoundTrip_data()
    {
        // Each row carries one complete queued change; the test only swaps in the real account
        // before storing it.
        QTest::addColumn<ImapPendingOp>("op");
        const QString inbox = ImapSync::encodePath({QStringLiteral("INBOX")});
        // A two-level path with non-ASCII letters and a space checks that the encoded path text is
        // stored unchanged.
        const QString deep = ImapSync::encodePath({QStringLiteral("Projekte"), QStringLiteral("Größe 2026")});
        // A name holding the character the previous layout joined the fields with stays whole.
        const QString odd = ImapSync::encodePath({QStringLiteral("a") + QChar(0x1e) + QStringLiteral("b")});
        // Every row uses account 0; queuedChangesRoundTrip overwrites the account with one it has
        // just created.
        QTest::newRow("flags set") << ImapPendingOp::flagsChange(0, 7, 1 | 2, true);
        QTest::newRow("flags cleared") << ImapPendingOp::flagsChange(0, 7, 4, false);
        QTest::newRow("move") << ImapPendingOp::move(0, 8, deep);
        // 4294967295 is the largest quint32, so a UID column that truncated or stored the value as
        // signed would give back a different number.
        QTest::newRow("delete, the highest UID") << ImapPendingOp::removal(0, 9, inbox, 4294967295u);
        // Mail id -1 stands for a removal with no local mail behind it, in a folder whose name
        // holds the old separator.
        QTest::newRow("delete of no local mail") << ImapPendingOp::removal(0, -1, odd, 12);
        // The highest validity value checks the same 32-bit edge for the field that under() sets.
        QTest::newRow("delete under the highest validity") << ImapPendingOp::removal(0, 9, inbox, 3).under(4294967295u);
        QTest::newRow("flags under a validity") << ImapPendingOp::flagsChange(0, 7, 1, true).under(1700000000u);
        QTest::newRow("draft") << ImapPendingOp::draft(0, 10);
        QTest::newRow("folder made") << ImapPendingOp::createFolder(0, 20, deep);
        // A rename carries both an old and a new path, and the new one holds the separator
        // character.
        QTest::newRow("folder renamed") << ImapPendingOp::renameFolder(0, 20, deep, odd);
        QTest::newRow("folder removed") << ImapPendingOp::deleteFolder(0, odd);
    }
    // Each data row is stored between a draft of the same account and a draft of another account,
    // then read back after a restart.
    void queuedChangesRoundTrip()
    {
        QFETCH(ImapPendingOp, op);
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("queue@example.com"));
        const int other = env.addAccount(QStringLiteral("other@example.com"));
        // The data rows were built with account 0, so the real account is set here before the op
        // is stored and compared.
        op.account = account;
        ImapPendingOp before = ImapPendingOp::draft(account, 1);
        ImapPendingOp elsewhere = ImapPendingOp::draft(other, 1);
        // written returns what its callback returns, so add yields the id the store gives the new
        // row, or a value of 0 or less on failure.
        auto add = [](const ImapPendingOp& o) {
            return EngineTest::written([&](MailStore& s, const StoreWrite& w) { return s.addImapOp(w, o); });
        };
        // The order of adding matters: the foreign draft sits between the two rows of this
        // account, so reading them back checks both the order and the filtering by account.
        before.id = add(before);
        elsewhere.id = add(elsewhere);
        op.id = add(op);
        // The ids are kept on the ops because the comparison below covers every field, the id
        // included.
        QVERIFY(before.id > 0 && elsewhere.id > 0 && op.id > 0);
        // Restarting makes the rows come back from the reopened store and not from state still
        // held by this session.
        env.restart();
        QVERIFY(env.started);
        // The whole ops are compared, so any field lost or changed in storage, such as a UID above
        // 2^31 or a path holding the separator, fails here.
        QCOMPARE(MarrowCore::get()->store().imapOps(account), (QVector<ImapPendingOp>{before, op}));
        QCOMPARE(MarrowCore::get()->store().imapOps(other), QVector<ImapPendingOp>{elsewhere});
    }

    // The previous layout's rows: a word for the kind and the fields joined in one text.
    void previousLayoutsRowsAreRead_data()
    {
        // Each row gives the kind word, the mail id and the joined text of an earlier row, with
        // the op it must turn into.
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("mail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ImapPendingOp>("expected");
        // This is the separator character the earlier rows used to join their fields.
        const QChar sep(0x1e);
        const QString inbox = QStringLiteral("INBOX");
        const QString deep = ImapSync::encodePath({QStringLiteral("Work"), QStringLiteral("2026")});
        // The sign gives set or clear and the digits give the flag mask: "+3" reads as flagsChange
        // with mask 3 and true, "-8" as mask 8 and false.
        QTest::newRow("flags set") << "flags" << 5 << "+3" << ImapPendingOp::flagsChange(1, 5, 3, true);
        QTest::newRow("flags cleared") << "flags" << 5 << "-8" << ImapPendingOp::flagsChange(1, 5, 8, false);
        QTest::newRow("move") << "move" << 5 << deep << ImapPendingOp::move(1, 5, deep);
        // Folder, separator, then UID: "INBOX", the separator and "104" read as a removal from
        // INBOX of UID 104.
        QTest::newRow("delete") << "delete" << 5 << inbox + sep + QStringLiteral("104")
                                << ImapPendingOp::removal(1, 5, inbox, 104);
        // The UID is what follows the last separator.
        QTest::newRow("delete, separator in the folder") << "delete" << -1 << QStringLiteral("a") + sep + QStringLiteral("b") + sep + QStringLiteral("7")
                                                         << ImapPendingOp::removal(1, -1, QStringLiteral("a") + sep + QStringLiteral("b"), 7);
        // Text with no separator names no copy on the server, so the op comes back with an empty
        // folder and UID 0.
        QTest::newRow("delete naming no copy") << "delete" << 5 << inbox << ImapPendingOp::removal(1, 5, QString(), 0);
        // A UID that is not a number drops the folder as well, giving the same empty removal as
        // the row above.
        QTest::newRow("delete, UID not a number") << "delete" << 5 << inbox + sep + QStringLiteral("x")
                                                  << ImapPendingOp::removal(1, 5, QString(), 0);
        // A draft carries no text; only the word and the mail id matter.
        QTest::newRow("draft") << "draft" << 6 << "" << ImapPendingOp::draft(1, 6);
        QTest::newRow("folder made") << "mkdir" << 20 << deep << ImapPendingOp::createFolder(1, 20, deep);
        // A rename's text is the old path, the separator, then the new path.
        QTest::newRow("folder renamed") << "rename" << 20 << inbox + sep + deep
                                        << ImapPendingOp::renameFolder(1, 20, inbox, deep);
        QTest::newRow("folder removed") << "rmdir" << -1 << deep << ImapPendingOp::deleteFolder(1, deep);
        // An unknown word must give an op equal to a draft for mail 5 with only its kind changed,
        // so the text "deep" must not show up in any field a draft leaves empty.
        ImapPendingOp unknown = ImapPendingOp::draft(1, 5);
        unknown.kind = ImapOpKind::Unknown;
        QTest::newRow("a word this version does not know") << "expunge" << 5 << deep << unknown;
    }
    void previousLayoutsRowsAreRead()
    {
        QFETCH(QString, word);
        QFETCH(int, mail);
        QFETCH(QString, text);
        QFETCH(ImapPendingOp, expected);
        // The expected ops are built with account 1 to match the second argument; their id is set
        // here to the 42 passed first.
        expected.id = 42;
        QCOMPARE(ImapPendingOp::fromEarlierForm(42, 1, word, mail, text), expected);
    }

    // Which folders this computer placed at the top of a server whose own folders live below a namespace
    // prefix: those the server does not list there.
    void placedOutsideTheNamespace_data()
    {
        QTest::addColumn<QStringList>("prefix");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("listedTops");
        QTest::addColumn<QStringList>("expected");
        // Paths in these rows are the names joined with the folder-row path separator, the same
        // form encodePath produces.
        const QString sep(ImapFolderRow::kPathSep);
        const QStringList inbox{QStringLiteral("INBOX")};
        // Only the top name is reported: "Archiv2" covers its child, while INBOX and its child lie
        // inside the prefix.
        QTest::newRow("made at the top, with a folder below it")
            << inbox << QStringList{"Archiv2", "Archiv2" + sep + "Sub", "INBOX", "INBOX" + sep + "Work"} << inbox
            << QStringList{"Archiv2"};
        // With no prefix every folder already lies in the namespace, so nothing is reported.
        QTest::newRow("no prefix: the top is the namespace") << QStringList() << QStringList{"Archiv2", "Work"}
                                                             << inbox << QStringList();
        QTest::newRow("already below the prefix") << inbox << QStringList{"INBOX" + sep + "Archiv2"} << inbox
                                                  << QStringList();
        // INBOX matches in any case, so "inbox" and "Inbox" under the prefix are not reported.
        QTest::newRow("INBOX in another case") << inbox << QStringList{"inbox", "Inbox" + sep + "Work"} << inbox
                                               << QStringList();
        // "shared" is listed at the top by the server, so the folder below it stays; the unlisted
        // "Archiv2" is reported.
        QTest::newRow("listed at the top: another namespace stays")
            << inbox << QStringList{"shared" + sep + "team", "Archiv2"} << QStringList{"INBOX", "shared"}
            << QStringList{"Archiv2"};
        // A path below both prefix names is inside, and "Mail" is listed at the top, so only "B"
        // is reported.
        QTest::newRow("a prefix of two names") << QStringList{"Mail", "Folders"}
                                               << QStringList{"Mail" + sep + "Folders" + sep + "A", "B", "Mail"}
                                               << QStringList{"INBOX", "Mail"} << QStringList{"B"};
        // "a" appears once though two paths start with it, and the result comes sorted.
        QTest::newRow("each name once, sorted") << inbox << QStringList{"b", "a" + sep + "x", "a"} << inbox
                                                << QStringList{"a", "b"};
    }
    void placedOutsideTheNamespace()
    {
        QFETCH(QStringList, prefix);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, listedTops);
        QFETCH(QStringList, expected);
        // The inputs are passed as sets, so their order and duplicates do not matter; only the
        // returned list has an order.
        const QSet<QString> pathSet(paths.cbegin(), paths.cend());
        const QSet<QString> topSet(listedTops.cbegin(), listedTops.cend());
        QCOMPARE(ImapSync::outsideNamespace(prefix, pathSet, topSet), expected);
    }

    // A folder placed at the top moves below the prefix with what names it: its row (one already there for
    // the same folder gives way), the folders below it, the mails bound to it and the changes queued for it.
    // Other paths stay.
    void pathMovesIntoTheNamespace()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("ns@example.com"));
        const QString top = ImapSync::encodePath({QStringLiteral("Archiv2")});
        const QString sub = ImapSync::encodePath({QStringLiteral("Archiv2"), QStringLiteral("Sub")});
        const QString placed = ImapSync::encodePath({QStringLiteral("INBOX"), QStringLiteral("Archiv2")});
        const QString placedSub = ImapSync::encodePath({QStringLiteral("INBOX"), QStringLiteral("Archiv2"), QStringLiteral("Sub")});
        const QString similar = ImapSync::encodePath({QStringLiteral("Archiv20")});
        // Builds a folder row of this account; lastUid shows which of two rows for the same folder
        // survives the move.
        auto row = [&](int folder, const QString& path, quint32 lastUid) {
            ImapFolderRow r;
            r.account = account;
            r.folder = folder;
            r.path = path;
            r.lastUid = lastUid;
            return r;
        };
        // Every binding uses UID 7; the tests read back only its path.
        auto binding = [&](int mail, const QString& path) {
            ImapBinding b;
            b.mail = mail;
            b.account = account;
            b.path = path;
            b.uid = 7;
            return b;
        };
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) {
            // Folder 100 has rows at both the top and the placed path, with lastUid 9 only on the
            // top one; 101 lies below it; 102, "Archiv20", starts with the same letters but is a
            // folder of its own.
            return s.saveImapFolder(w, row(100, top, 9)) && s.saveImapFolder(w, row(100, placed, 0))
                   && s.saveImapFolder(w, row(101, sub, 0)) && s.saveImapFolder(w, row(102, similar, 0))
                   && s.bindImap(w, binding(1, top)) && s.bindImap(w, binding(2, similar))
                   && s.addImapOp(w, ImapPendingOp::createFolder(account, 101, sub)) > 0
                   && s.addImapOp(w, ImapPendingOp::move(account, 3, top)) > 0
                   && s.addImapOp(w, ImapPendingOp::renameFolder(account, 100, similar, top)) > 0;
        }));
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) {
            // Moves every path at or below the top one under the INBOX prefix, in one write.
            return s.moveImapPath(w, account, top, placed);
        }));
        MailStore& store = MarrowCore::get()->store();
        QHash<QString, ImapFolderRow> rows;
        for (const ImapFolderRow& r : store.imapFolders(account))
            rows.insert(r.path, r);
        // Three rows and not four: the row already at the placed path for folder 100 gave way.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.value(placed).folder, 100);
        // lastUid 9 shows that the moved row is the one kept, not the one that already sat at the
        // placed path.
        QCOMPARE(rows.value(placed).lastUid, 9u);
        QCOMPARE(rows.value(placedSub).folder, 101);
        QCOMPARE(rows.value(similar).folder, 102);
        QCOMPARE(store.imapBinding(1).path, placed);
        QCOMPARE(store.imapBinding(2).path, similar);
        const QVector<ImapPendingOp> ops = store.imapOps(account);
        // The three queued ops keep their order; the create, the move and the rename's new path
        // now name the moved paths, while the rename's old path "Archiv20" stays.
        QCOMPARE(ops.size(), 3);
        QCOMPARE(ops[0].path, placedSub);
        QCOMPARE(ops[1].path, placed);
        QCOMPARE(ops[2].path, similar);
        QCOMPARE(ops[2].newPath, placed);
        // The paths in use are exactly the moved pair and the untouched similar one; the old top
        // path is gone everywhere.
        QCOMPARE(store.imapPathsInUse(account), (QSet<QString>{placed, placedSub, similar}));
    }

    // The queue's run keeps its renames and reads them again only when the store's mark says they changed: a
    // change of them moves the mark (odd while it is not committed, so no reader keeps what it read then),
    // whether it commits or rolls back, and nothing else moves it.
    void renamesMarkFollowsRenames_data()
    {
        QTest::addColumn<ImapPendingOp>("op");
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("moves");
        const QString a = ImapSync::encodePath({QStringLiteral("INBOX"), QStringLiteral("A")});
        const QString b = ImapSync::encodePath({QStringLiteral("INBOX"), QStringLiteral("B")});
        // A rename moves the mark even when its transaction rolls back, because a reader must not
        // keep renames it read while the row existed.
        QTest::newRow("rename committed") << ImapPendingOp::renameFolder(1, 100, a, b) << true << true;
        QTest::newRow("rename rolled back") << ImapPendingOp::renameFolder(1, 100, a, b) << false << true;
        // Queued changes other than renames must leave the mark alone.
        QTest::newRow("append") << ImapPendingOp::append(1, 7, a) << true << false;
        QTest::newRow("folder made") << ImapPendingOp::createFolder(1, 100, a) << true << false;
        QTest::newRow("move") << ImapPendingOp::move(1, 7, b) << true << false;
    }
    void renamesMarkFollowsRenames()
    {
        QFETCH(ImapPendingOp, op);
        QFETCH(bool, commit);
        QFETCH(bool, moves);
        MarrowTest::Env env;
        QVERIFY(env.started);
        op.account = env.addAccount(QStringLiteral("mark@example.com"));
        MailStore& store = MarrowCore::get()->store();
        const quint64 before = store.imapRenamesMark();
        // With no transaction open the mark is even.
        QCOMPARE(before % 2, quint64(0));
        quint64 inside = 0;
        qint64 id = -1;
        // Twice in one transaction, the second time inside an inner part: still one change.
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) {
            // An outer transaction is opened so that the mark can be read while the change is not
            // yet committed.
            if (!s.begin(w))
                return false;
            id = s.addImapOp(w, op);
            // The same op is added again inside a nested begin and commit, which must not end the
            // outer transaction.
            const bool inner = s.begin(w) && s.addImapOp(w, op) > 0 && s.commit(w);
            // Read before the outer transaction ends: odd for a rename, even for the rest.
            inside = s.imapRenamesMark();
            if (commit)
                return s.commit(w) && inner && id > 0;
            s.rollback(w);
            return inner && id > 0;
        }));
        const quint64 after = store.imapRenamesMark();
        // Once the transaction has either committed or rolled back, the mark is even again.
        QCOMPARE(after % 2, quint64(0));
        QCOMPARE(inside % 2, quint64(moves ? 1 : 0));
        QCOMPARE(after != before, moves);
        // A commit keeps both copies of the op; a rollback drops both.
        QCOMPARE(store.imapOps(op.account).size(), commit ? 2 : 0);
        // The queue's run dropping its rows moves nothing.
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) {
            // After a rollback the id names no row, and the removal still has to succeed.
            return s.begin(w) && s.removeImapOp(w, id) && s.commit(w);
        }));
        // Removing a queued row, even a rename, leaves the mark where it was.
        QCOMPARE(store.imapRenamesMark(), after);
    }

    // A folder renamed here takes the folders below it and the mails bound to them along, whatever letters
    // the names hold (one beyond the basic plane is two UTF-16 units); a folder whose name only starts
    // like the old one stays.
    void renameTakesWhatLiesBelow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("basic plane") << QStringLiteral("Akte") << QStringLiteral("Brief");
        // A letter beyond the basic plane is two UTF-16 units, so any length counted in letters
        // instead of units would cut such a path in the wrong place.
        QTest::newRow("old name beyond the basic plane") << QStringLiteral("Akte\U00020000") << QStringLiteral("Brief");
        QTest::newRow("new name beyond the basic plane") << QStringLiteral("Akte") << QStringLiteral("Brief\U0001F4F7");
        QTest::newRow("both, two such letters")
            << QStringLiteral("\U00020000\U00020000") << QStringLiteral("\U0001F4F7\U0001F4F7x");
    }
    void renameTakesWhatLiesBelow()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        MarrowTest::Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("rename@example.com"));
        const QString inbox = QStringLiteral("INBOX");
        const QString sub = QStringLiteral("Sub");
        auto path = [](const QStringList& parts) { return ImapSync::encodePath(parts); };
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) {
            bool ok = true;
            // Folders 100, 101 and 102 are the renamed folder, its child, and a sibling whose name
            // only starts with the old name.
            int folder = 100;
            for (const QString& p : {path({inbox, from}), path({inbox, from, sub}), path({inbox, from + sub})}) {
                ImapFolderRow r;
                r.account = account;
                r.folder = folder++;
                r.path = p;
                // ok stops further saves once one fails, and the callback then reports the
                // failure.
                ok = ok && s.saveImapFolder(w, r);
            }
            ImapBinding b;
            b.mail = 1;
            b.account = account;
            // The mail is bound to the child folder, so the rename has to rewrite the binding two
            // levels down.
            b.path = path({inbox, from, sub});
            b.uid = 7;
            return ok && s.bindImap(w, b);
        }));
        QVERIFY(EngineTest::written([&](MailStore& s, const StoreWrite& w) {
            // Renames the folder directly under INBOX; the rows and bindings below it must follow.
            return s.renameImapPath(w, account, path({inbox, from}), path({inbox, to}));
        }));
        MailStore& store = MarrowCore::get()->store();
        QHash<int, QString> rows;
        for (const ImapFolderRow& r : store.imapFolders(account))
            rows.insert(r.folder, r.path);
        QCOMPARE(rows.value(100), path({inbox, to}));
        QCOMPARE(rows.value(101), path({inbox, to, sub}));
        // The sibling whose name only begins with the old name keeps its path, so the match ends
        // at a path separator and not at any matching prefix of letters.
        QCOMPARE(rows.value(102), path({inbox, from + sub}));
        QCOMPARE(store.imapBinding(1).path, path({inbox, to, sub}));
    }
};


// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSyncSchema)
#include "tst_schema.moc"
