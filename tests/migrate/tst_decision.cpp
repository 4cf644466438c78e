// The migration's start-up decision: nothing to migrate without the older store, and with it what the
// status database says (list recorded and all mail handled, mail still waiting, list never completed).
#include "FastDbFixtures.h"
#include "migrate/IFerrow.h"
#include "migrate/MigrateDecision.h"
#include "migrate/OrlenMigrate.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using MigrateDecision::Start;
// Registers Start with Qt's meta-type system so that addColumn<Start> and QTEST can carry it in
// the data rows of decide.
Q_DECLARE_METATYPE(MigrateDecision::Start)

namespace {

// Writes a status database as an earlier run would have left it.
bool writeStatusDb(const QString& path, int tables, int recordState, int pending, int handled)
{
    // Each step runs only while ok is still true, and &= keeps any earlier failure, so one false
    // from open or exec makes the whole call return false.
    bool ok = true;
    {
        // The connection, its query and the database handle live in this inner block so that they
        // are destroyed before removeDatabase below; Qt warns when a connection is removed while
        // handles to it still exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // tables chooses the shape of the fixture: 0 leaves the opened file with no tables, 1 adds
        // only sta_state, 2 adds message_progress as well, and 3 adds one more unrelated table.
        if (ok && tables >= 1) {
            ok &= q.exec(QStringLiteral("CREATE TABLE sta_state (id INTEGER PRIMARY KEY, accountMigrateState TEXT "
                                        "DEFAULT '', fastdbCrashNumberSta INTEGER DEFAULT 0, recordMessageState "
                                        "INTEGER DEFAULT 0);"));
            // sta_state holds a single row, id 1, and recordState goes into its recordMessageState
            // column.
            ok &= q.exec(QStringLiteral("INSERT INTO sta_state (id, recordMessageState) VALUES(1, %1);").arg(recordState));
        }
        if (ok && tables >= 2) {
            ok &= q.exec(QStringLiteral("CREATE TABLE message_progress (mailID INTEGER PRIMARY KEY, path TEXT "
                                        "DEFAULT '', state INTEGER DEFAULT 0);"));
            ok &= q.exec(QStringLiteral("CREATE INDEX state_index ON message_progress (state);"));
            // The id keeps counting across both loops, so pending 3 and handled 2 give mails 1 to
            // 3 with state 0, then 4 and 5 with state 1.
            int id = 1;
            for (int i = 0; i < pending; ++i, ++id)
                ok &= q.exec(QStringLiteral("INSERT INTO message_progress VALUES(%1, '/old/%1', 0);").arg(id));
            for (int i = 0; i < handled; ++i, ++id)
                ok &= q.exec(QStringLiteral("INSERT INTO message_progress VALUES(%1, '/old/%1', 1);").arg(id));
        }
        if (ok && tables >= 3)
            ok &= q.exec(QStringLiteral("CREATE TABLE extra (x INTEGER);"));
        db.close();
    }
    // Dropping the named connection lets the next call add "fixture" again without clashing with
    // this one.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// Locations in a test folder; Cistern is absent, so nothing of the older data can be read.
MigrateLocations locationsIn(const QString& oldFolder, const QString& status)
{
    MigrateLocations l;
    l.oldFolder = oldFolder;
    l.statusDatabase = status;
    // This path lies inside the test folder and is never created, so no Cistern program is there
    // to run.
    l.cisternProgram = oldFolder + QStringLiteral("/no-cistern");
    l.importFolder = oldFolder + QStringLiteral("/import");
    return l;
}

} // namespace

class TestDecision : public QObject {
    Q_OBJECT
private slots:
    // oldStore is weighed first: with it false the result is NothingToMigrate even when a status
    // database with two tables is open. With the store present, a closed database gives
    // StatusDbUnavailable; any table count but 2 gives FirstRun, even with recordState 1; with
    // exactly 2 tables, recordState 0 gives ListPending and 1 gives MessagesPending.
    void decide_data()
    {
        QTest::addColumn<bool>("oldStore");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("recordState");
        QTest::addColumn<Start>("expected");
        QTest::newRow("no old store") << false << false << 0 << 0 << Start::NothingToMigrate;
        QTest::newRow("no old store, database left") << false << true << 2 << 1 << Start::NothingToMigrate;
        QTest::newRow("database unavailable") << true << false << 0 << 0 << Start::StatusDbUnavailable;
        QTest::newRow("first run") << true << true << 0 << 0 << Start::FirstRun;
        QTest::newRow("one table") << true << true << 1 << 1 << Start::FirstRun;
        QTest::newRow("extra table") << true << true << 3 << 1 << Start::FirstRun;
        QTest::newRow("list pending") << true << true << 2 << 0 << Start::ListPending;
        QTest::newRow("list recorded") << true << true << 2 << 1 << Start::MessagesPending;
    }
    void decide()
    {
        QFETCH(bool, oldStore);
        QFETCH(bool, opened);
        QFETCH(int, tables);
        QFETCH(int, recordState);
        // decide takes the four columns directly, and QTEST compares its result with the
        // "expected" column.
        QTEST(MigrateDecision::decide(oldStore, opened, tables, recordState), "expected");
    }

    // The older store is the only copy of what could not be read or moved: it goes only after a run that
    // moved every mail and met nothing wrong.
    void olderStoreRemoval_data()
    {
        // -1 here stands for a record of moved mails that could not be read, which is told apart
        // from a positive count of unmoved mails.
        QTest::addColumn<int>("notKnownMoved");
        QTest::addColumn<bool>("damage");
        QTest::addColumn<qint64>("rowsNotRead");
        QTest::addColumn<bool>("cisternFailed");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("reason");
        // Only when all four findings are clear is removal allowed, and only then is the reason
        // empty.
        QTest::newRow("everything moved") << 0 << false << qint64(0) << false << true << QString();
        QTest::newRow("a mail not moved") << 1 << false << qint64(0) << false << false
                                          << QStringLiteral("1 older mail(s) not known to be moved");
        QTest::newRow("record of moved mails unreadable") << -1 << false << qint64(0) << false << false
                                                          << QStringLiteral("the record of moved mails cannot be read");
        QTest::newRow("every mail moved, a list not whole")
            << 0 << true << qint64(0) << false << false << QStringLiteral("the older store is damaged");
        QTest::newRow("every mail moved, label references lost")
            << 0 << true << qint64(519) << false << false
            << QStringLiteral("the older store is damaged; 519 row(s) of its lists could not be read");
        QTest::newRow("every mail moved, Cistern ended once") << 0 << false << qint64(0) << true << false
                                                              << QStringLiteral("Cistern failed while reading it");
        // A count of lost rows that no store file can hold is kept as "some rows", never as none.
        QTest::newRow("every mail moved, rows lost, how many not known")
            << 0 << true << MigrateDecision::kRowsNotCounted << false << false
            << QStringLiteral("the older store is damaged; rows of its lists could not be read (how many is not known)");
        // kRowsNotCounted still keeps the store when damageMet is false; the reason then carries
        // just the rows part, with no word of damage.
        QTest::newRow("rows lost, how many not known (an earlier start)")
            << 0 << false << MigrateDecision::kRowsNotCounted << false << false
            << QStringLiteral("rows of its lists could not be read (how many is not known)");
        // The store lists no mail, yet 727 message files lie beside it: none is known to be moved.
        QTest::newRow("nothing listed beside 727 message files")
            << 727 << true << qint64(0) << false << false
            << QStringLiteral("727 older mail(s) not known to be moved; the older store is damaged");
    }

    // Every row is a record with a 12-byte header: a store file of N bytes holds at most N / 12 rows, and a
    // count of lost rows beyond that was read from damaged bytes.
    void believableRows_data()
    {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<qint64>("believed");
        // 8 MiB is 8388608 bytes; divided by 12 this is 699050 rows, the most this file can hold.
        const qint64 small = 8 * 1024 * 1024;   // the older client's 8 MiB store
        QTest::newRow("none") << qint64(0) << small << qint64(0);
        QTest::newRow("519 label references") << qint64(519) << small << qint64(519);
        // A count equal to the limit is returned unchanged; one row more, 699051, is no longer
        // believed.
        QTest::newRow("as many as the file holds") << small / 12 << small << small / 12;
        QTest::newRow("one more than the file holds") << small / 12 + 1 << small << MigrateDecision::kRowsNotCounted;
        QTest::newRow("the highest int, a damaged count") << qint64(2147483647) << small << MigrateDecision::kRowsNotCounted;
        // 4294967295 far exceeds the 11184810 rows that 134217728 bytes can hold, so it comes back
        // as kRowsNotCounted.
        QTest::newRow("an unsigned count gone round") << qint64(4294967295LL) << qint64(128) * 1024 * 1024
                                                      << MigrateDecision::kRowsNotCounted;
        QTest::newRow("a negative count") << qint64(-5) << small << MigrateDecision::kRowsNotCounted;
        // A file of zero bytes holds no rows, so even a count of 1 is not believed.
        QTest::newRow("no file") << qint64(1) << qint64(0) << MigrateDecision::kRowsNotCounted;
    }
    void believableRows()
    {
        QFETCH(qint64, rows);
        QFETCH(qint64, fileBytes);
        QTEST(MigrateDecision::believableRows(rows, fileBytes), "believed");
    }
    // Both calls are made on the same findings, and the rows pair a true result only with an empty
    // reason.
    void olderStoreRemoval()
    {
        QFETCH(int, notKnownMoved);
        QFETCH(bool, damage);
        QFETCH(qint64, rowsNotRead);
        QFETCH(bool, cisternFailed);
        MigrateDecision::StoreFindings f;
        f.mailsNotKnownMoved = notKnownMoved;
        f.damageMet = damage;
        f.listRowsNotRead = rowsNotRead;
        f.cisternFailed = cisternFailed;
        QTEST(MigrateDecision::mayRemoveOlderStore(f), "removed");
        QTEST(MigrateDecision::olderStoreKeptBecause(f), "reason");
    }

    void olderClientStore_data()
    {
        // A value beginning with "mailDb-" names a packed fixture that is unpacked to the store
        // path; any other value except "-" is written to the file as raw bytes.
        QTest::addColumn<QByteArray>("content");   // "-": no file
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("why");
        // The explicit length keeps the bytes that follow the embedded NUL, which a constructor
        // reading a C string would cut off; 4096 zero bytes are then appended after the header.
        QByteArray sqlite("SQLite format 3\0\x10\x00", 19);
        sqlite.append(4096, '\0');
        // For the accepted stores why is empty, which any reason contains, so these rows check
        // only the returned bool.
        QTest::newRow("older client's store (4-byte offsets)") << QByteArray("mailDb-32-small") << true << QString();
        QTest::newRow("older client's store (8-byte offsets)") << QByteArray("mailDb-40-small") << true << QString();
        QTest::newRow("older client's store, left dirty") << QByteArray("mailDb-32-dirty") << true << QString();
        QTest::newRow("SQLite database") << sqlite << false << QStringLiteral("SQLite");
        QTest::newRow("empty file") << QByteArray() << false << QStringLiteral("empty");
        QTest::newRow("zeros") << QByteArray(8192, '\0') << false << QStringLiteral("no FastDB store header");
        QTest::newRow("text") << QByteArray("not a database at all\n") << false << QStringLiteral("header");
        QTest::newRow("no file") << QByteArray("-") << false << QStringLiteral("cannot open");
    }
    void olderClientStore()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mailDb.fdb"));
        if (content.startsWith("mailDb-")) {
            QVERIFY(FastDbFixtures::unpack(QString::fromLatin1(content) + QStringLiteral(".fdb"), path));
        } else if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // why is matched as a substring, so each rejecting row names only one word or phrase that
        // the reason must hold.
        QString reason;
        QTEST(MigrateDecision::isOlderClientStore(path, &reason), "store");
        QVERIFY2(reason.contains(why), qPrintable(reason));
    }

    void startUp_data()
    {
        QTest::addColumn<bool>("oldStore");
        // tables -1 makes startUp write no status file at all; 0 and up go to writeStatusDb as its
        // table count.
        QTest::addColumn<int>("tables");     // -1: no status database file
        QTest::addColumn<int>("recordState");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("handled");
        QTest::addColumn<bool>("initFinished");
        QTest::addColumn<bool>("migrateFinished");
        QTest::addColumn<int>("total");
        QTest::newRow("no old data") << false << -1 << 0 << 0 << 0 << true << true << 0;
        QTest::newRow("old data, all mail moved") << true << 2 << 1 << 0 << 5 << true << true << 0;
        // total matches the pending rows alone (3); the 2 handled rows are not counted, and
        // migration is not finished while any row waits.
        QTest::newRow("old data, mail waiting") << true << 2 << 1 << 3 << 2 << true << false << 3;
    }
    void startUp()
    {
        QFETCH(bool, oldStore);
        QFETCH(int, tables);
        QFETCH(int, recordState);
        QFETCH(int, pending);
        QFETCH(int, handled);
        QFETCH(bool, initFinished);
        QFETCH(bool, migrateFinished);
        QFETCH(int, total);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The store goes into an "old" subfolder, and that same subfolder is handed to locationsIn
        // as oldFolder.
        const QString store = dir.filePath(QStringLiteral("old/mailDb.fdb"));
        const QString status = dir.filePath(QStringLiteral("orlenmigrate.db"));
        if (oldStore) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("old"))));
            QVERIFY(FastDbFixtures::unpack(QStringLiteral("mailDb-32-small.fdb"), store));
        }
        if (tables >= 0)
            QVERIFY(writeStatusDb(status, tables, recordState, pending, handled));

        // The counts are checked right after construction, with no start call made before them.
        OrlenMigrate migrate(locationsIn(dir.filePath(QStringLiteral("old")), status));
        QCOMPARE(migrate.isInitFinished(), initFinished);
        QCOMPARE(migrate.isMigrateFinished(), migrateFinished);
        QCOMPARE(migrate.totalCount(), total);
        // finishedCount is 0 here even in the row with 5 handled mails in the database.
        QCOMPARE(migrate.finishedCount(), 0);
        QCOMPARE(migrate.progressText(), QString());
        // With no older store the status path is checked to still be absent after construction.
        if (!oldStore)
            QVERIFY2(!QFile::exists(status), "nothing to migrate creates no status database");
        // A start is refused only while the list of older mail is unfinished.
        QCOMPARE(migrate.startMigrate(), initFinished);
        // Waits up to 60000 ms for the stage to end, before migrate and the temporary folder go
        // out of scope.
        QVERIFY(migrate.waitForStage(60000));
    }

    // A folder at the status path keeps the database from opening. The decision is then
    // StatusDbUnavailable, migration is not finished and a start is refused.
    void unopenableStatusDatabase()
    {
        QTemporaryDir dir;
        QVERIFY(FastDbFixtures::unpack(QStringLiteral("mailDb-32-small.fdb"), dir.filePath(QStringLiteral("mailDb.fdb"))));
        // A folder where the database file should be.
        const QString status = dir.filePath(QStringLiteral("orlenmigrate.db"));
        QVERIFY(QDir().mkpath(status));
        OrlenMigrate migrate(locationsIn(dir.path(), status));
        QCOMPARE(migrate.startDecision(), Start::StatusDbUnavailable);
        QVERIFY(!migrate.isMigrateFinished());
        QVERIFY(!migrate.startMigrate());
    }

    void firstRunWithoutCistern()
    {
        // Without Cistern nothing of the older store can be read: the tables are made, the failures
        // counted, and the list ends empty; the next start does not begin again.
        QTemporaryDir dir;
        QVERIFY(FastDbFixtures::unpack(QStringLiteral("mailDb-32-small.fdb"), dir.filePath(QStringLiteral("mailDb.fdb"))));
        const QString status = dir.filePath(QStringLiteral("orlenmigrate.db"));
        {
            // first lives in its own block so that it is destroyed before second is built on the
            // same status database.
            OrlenMigrate first(locationsIn(dir.path(), status));
            QCOMPARE(first.startDecision(), Start::FirstRun);
            QVERIFY(first.waitForStage(60000));
            QVERIFY(first.isInitFinished());
            QCOMPARE(first.totalCount(), 0);
        }
        OrlenMigrate second(locationsIn(dir.path(), status));
        // After the first run the list counts as recorded, so the second start gives
        // MessagesPending, and with an empty list migration is already finished.
        QCOMPARE(second.startDecision(), Start::MessagesPending);
        QVERIFY(second.isMigrateFinished());
        // The older store is still on disk after both runs.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("mailDb.fdb"))));
    }

    // A passing cause that held at several starts in a row: tried at every start until it is told, then
    // 1, 2, 4, 8, 16 and 32 starts later, then every 32nd start.
    void triesAtStart_data()
    {
        QTest::addColumn<QList<int>>("tried");   // the starts (counted from 0) at which the store is tried
        QTest::newRow("the first 80 starts")
            << QList<int>{0, 1, 2, 3, 4, 6, 10, 18, 34, 66};
    }
    void triesAtStart()
    {
        QFETCH(QList<int>, tried);
        QList<int> seen;
        // The loop runs from 0 to 80 inclusive, so seen must match tried exactly over that range.
        for (int starts = 0; starts <= 80; ++starts)
            if (MigrateDecision::triesAtStart(starts))
                seen << starts;
        QCOMPARE(seen, tried);
    }

    void oldFolder_data()
    {
        QTest::addColumn<bool>("storeInRoot");
        QTest::addColumn<bool>("storeInProgram");
        QTest::addColumn<bool>("expectProgram");
        QTest::newRow("nowhere") << false << false << false;
        QTest::newRow("data root") << true << false << false;
        QTest::newRow("older portable copy") << false << true << true;
        QTest::newRow("both: the data root wins") << true << true << false;
    }
    void oldFolder()
    {
        QFETCH(bool, storeInRoot);
        QFETCH(bool, storeInProgram);
        // Each store file is created empty by opening it for writing; only its presence matters,
        // and the temporary QFile closes it at the end of the statement.
        QTemporaryDir root, program;
        if (storeInRoot)
            QVERIFY(QFile(root.filePath(QStringLiteral("mailDb.fdb"))).open(QIODevice::WriteOnly));
        if (storeInProgram)
            QVERIFY(QFile(program.filePath(QStringLiteral("mailDb.fdb"))).open(QIODevice::WriteOnly));
        QFETCH(bool, expectProgram);
        // The program folder is chosen only when the store lies there and not in the data root; in
        // every other row the data root is returned, even when neither holds a store.
        QCOMPARE(MigratePaths::chooseOldFolder(root.path(), program.path()), expectProgram ? program.path() : root.path());
    }

    void removeAccount()
    {
        QTemporaryDir dir;
        // The "none" folder is never created, so there is no older store and no account waits to
        // be migrated.
        OrlenMigrate migrate(locationsIn(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("s.db"))));
        QVERIFY(!migrate.isAccountToMigrate(7));
        // Removing an account that was never listed leaves nothing changed and raises no failure.
        migrate.removeAccount(7);   // absent: nothing changes
        QVERIFY(!migrate.isAccountToMigrate(7));
        QVERIFY(migrate.stopMigrate());
        // Both stop and start succeed, since nothing waits to be moved.
        QVERIFY(migrate.startMigrate());   // nothing waits
    }

    void instanceOnAFreshUser()
    {
        QTemporaryDir home;
        QTemporaryDir xdg;
        // Both variables point at fresh empty folders, and ResetDataRootForTests makes the data
        // root be worked out again from them.
        qputenv("ZEDO_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
        ResetDataRootForTests();
        IFerrow* migrate = IFerrow::instance();
        QVERIFY(migrate);
        QVERIFY(migrate->isInitFinished());
        QVERIFY(migrate->isMigrateFinished());
        QCOMPARE(migrate->totalCount(), 0);
        // With nothing to migrate, instance() writes no status database into the home folder.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("orlenmigrate.db"))));
        // A second call returns the same object, and the home folder stays completely empty
        // afterwards.
        QCOMPARE(IFerrow::instance(), migrate);
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

// Runs the tests under a QCoreApplication, with no GUI; the moc include that follows is needed
// because TestDecision uses Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TestDecision)
#include "tst_decision.moc"
