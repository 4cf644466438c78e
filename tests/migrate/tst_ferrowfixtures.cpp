// The whole migration of stores the older client's FastDB library wrote (tests/data/migrate): each store
// with what the older client kept beside it (message files, config.ini, the folder-number table), the
// real Cistern reading it, the real engine holding the result. What must arrive is worked out from the
// rows the store is known to hold.
#include "DamagedStore.h"
#include "EarlierDescriptor.h"
#include "FastDbFixtures.h"
#include "FerrowTestEnv.h"

#include "marrow/IFilterRule.h"
#include "marrow/MailRecord.h"
#include "marrow/MailStore.h"
#include "marrow/MigrationImport.h"
#include "migrate/OrlenMigrate.h"
#include "tessel/TextUtil.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>

using namespace FerrowTest;

namespace {

enum OlderProtocol { OlderPop = 1, OlderImap = 2 };

// A row list of the older store broken as a bad sector or a torn write leaves it.
enum class ListDamage {
    SkipForward,      // a mail row's next link leads past half the rows
    SkipBack,         // a mail row's next link leads back to an earlier row
    IntoOtherTable,   // a mail row's next link leads to a row of another table
    CountDisagrees,   // the mail table says it has more rows than its list holds
    LabelRefsSkip,    // a label reference's next link leads past half the references
    StaleDescriptor,  // the mail table's descriptor stands a twentieth of its rows back, count agreeing
    RenamedTable,     // the mail table's name lost its last letter: the table list holds no mail table
    IdOverwritten,    // a POP mail row's id overwritten with an id no message file has
    LastEntryBeyond,  // the mail descriptor one row back, the last row's index entry beyond the file
    LastEntryZero,    // ... that entry 0
    LastEntryFlagged, // ... that entry tagged as an object of the library's own
    DirtyLinkAstray   // a dirty file, the descriptor one row back naming a row of another table as next,
                      // the last row's entry tagged as the library's own
};

// Where a table descriptor keeps its row count (the older store's format).
constexpr int kDescriptorRowCountAt = 32;
enum OlderDeleteFlag { OlderDeletedForGood = 2 };
enum OlderMailType { OlderMailNotKept = 3 };

// How a mail's message file is written beside an IMAP mail: as long as the older store says, or cut off
// (the older client's download ended early) at the last length still taken or the first one refused.
enum class FileLength { AsStored, ShortestKept, TooShort };

std::uint32_t u32(const QJsonObject& row, const char* column)
{
    return std::uint32_t(row.value(QLatin1String(column)).toDouble());
}
qint64 i64(const QJsonObject& row, const char* column) { return qint64(row.value(QLatin1String(column)).toDouble()); }
QString str(const QJsonObject& row, const char* column) { return row.value(QLatin1String(column)).toString(); }
std::string bytes(const QJsonObject& row, const char* column) { return str(row, column).toStdString(); }

// The rows of one store by table; in "large" without the mails removed again.
struct OlderRows {
    QMap<QString, QList<QJsonObject>> tables;

    explicit OlderRows(const QString& kind)
    {
        for (const QJsonObject& row : FastDbFixtures::expectedRows(kind))
            if (kind != QLatin1String("large") || !FastDbFixtures::removedFromLarge(row))
                tables[row.value(QStringLiteral("table")).toString()].append(row);
    }
    const QList<QJsonObject>& of(const char* table) const
    {
        static const QList<QJsonObject> none;
        auto it = tables.constFind(QLatin1String(table));
        return it == tables.cend() ? none : *it;
    }
    // The folder row of an id (the last one read when there are several); null when none.
    const QJsonObject* folder(std::uint32_t id) const
    {
        const QJsonObject* found = nullptr;
        for (const QJsonObject& f : of("CMailFolderInfo"))
            if (u32(f, "uFolderId") == id)
                found = &f;
        return found;
    }
    const QJsonObject* label(std::uint32_t id) const
    {
        const QJsonObject* found = nullptr;
        for (const QJsonObject& l : of("CMailLabel"))
            if (u32(l, "uLabelID") == id)
                found = &l;
        return found;
    }
};

QString pathOf(const QJsonObject& folder) { return str(folder, "sLocalPath"); }
QString accountAddress(const QJsonObject& folder) { return pathOf(folder).section(QLatin1Char('/'), 0, 0); }

// The engine's account of an older folder's account: its address and protocol.
int accountOfFolder(const QJsonObject& folder)
{
    const int protocol = int(u32(folder, "iProtocol"));
    if (protocol != OlderPop && protocol != OlderImap)
        return -1;
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    for (const MailAccount& a : accounts)
        if (a.address.compare(accountAddress(folder), Qt::CaseInsensitive) == 0 &&
            a.IsImap() == (protocol == OlderImap))
            return a.id;
    return -1;
}

// The engine folder an older path names: below the account's node, one folder of each name in turn.
int folderAt(int account, const QString& path)
{
    if (account <= 0)
        return -1;
    const QStringList parts = path.split(QLatin1Char('/'));
    int folder = account;
    for (int i = 1; i < parts.size(); ++i) {
        int found = -1;
        const int count = IMailFolder::Instance()->ChildNumber(folder);
        for (int row = 0; row < count; ++row) {
            const int child = IMailFolder::Instance()->ChildAt(folder, row);
            if (IMailFolder::Instance()->GetName(child).compare(parts.at(i), Qt::CaseInsensitive) == 0) {
                if (found != -1)
                    return -2;   // two folders of that name
                found = child;
            }
        }
        if (found < 0)
            return found;
        folder = found;
    }
    return folder;
}

// The IMAP server path of an older IMAP folder: its names after the account's.
QString serverPath(const QString& olderPath)
{
    return olderPath.section(QLatin1Char('/'), 1).split(QLatin1Char('/')).join(ImapFolderRow::kPathSep);
}

bool runToEnd(OrlenMigrate& migrate, int limitMs)
{
    if (!migrate.waitForStage(limitMs) || !migrate.isInitFinished())
        return false;
    if (!migrate.startMigrate())
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs && !migrate.waitForStage(20))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return migrate.isMigrateFinished();
}

// Breaks the store's bytes as `damage` says; the table it breaks in `table`.
// A mail row of a POP folder that the older client keeps (not deleted, not of type 3), from the middle of
// the list on; -1 offset when there is none.
DamagedStore::Place keptPopMail(const QByteArray& store, qint64* idAt)
{
    using namespace DamagedStore;
    FastDbFile file;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return Place();
    const FastDbFile::Table* folders = file.table("CMailFolderInfo");
    const FastDbFile::Table* mails = file.table("CMailInfo");
    if (!folders || !mails)
        return Place();
    QSet<quint32> pop;
    for (const Place& f : rowsOf(store, "CMailFolderInfo"))
        if (store.at(int(f.offset + folders->column("iProtocol")->offset)) == 1)
            pop.insert(get32(store, f.offset + folders->column("uFolderId")->offset));
    const std::vector<Place> rows = rowsOf(store, "CMailInfo");
    auto u16 = [&](const Place& r, const char* column) {
        return get32(store, r.offset + mails->column(column)->offset) & 0xffffu;
    };
    for (std::size_t i = rows.size() / 2; i < rows.size(); ++i) {
        const Place& r = rows[i];
        if (pop.contains(get32(store, r.offset + mails->column("uFolderID")->offset)) &&
            u16(r, "iDelFalg") != OlderDeletedForGood && u16(r, "iMailType") != OlderMailNotKept) {
            *idAt = r.offset + mails->column("uDbMailUid")->offset;
            return r;
        }
    }
    return Place();
}

bool damageList(QByteArray& store, ListDamage damage, QString* table)
{
    using namespace DamagedStore;
    const char* name = damage == ListDamage::LabelRefsSkip ? "CMailLabelRef" : "CMailInfo";
    *table = QLatin1String(name);
    const std::vector<Place> rows = rowsOf(store, name);
    if (rows.size() < 8)
        return false;
    const Place& quarter = rows[rows.size() / 4];
    const Place& threeQuarters = rows[rows.size() * 3 / 4];
    switch (damage) {
    case ListDamage::SkipForward:
    case ListDamage::LabelRefsSkip:
        return loopNext(store, quarter, threeQuarters);
    case ListDamage::SkipBack:
        return loopNext(store, threeQuarters, quarter);
    case ListDamage::IntoOtherTable: {
        const std::vector<Place> other = rowsOf(store, "CAttachmentInfo");
        return !other.empty() && loopNext(store, quarter, other[other.size() / 2]);
    }
    case ListDamage::CountDisagrees: {
        const Place d = descriptorOf(store, name);
        if (d.offset < 0)
            return false;
        put32(store, d.offset + kDescriptorRowCountAt, get32(store, d.offset + kDescriptorRowCountAt) + 7);
        return true;
    }
    case ListDamage::StaleDescriptor:
        return EarlierDescriptor::rewind(store, name, std::max(1, int(rows.size() / 20)));
    case ListDamage::RenamedTable:
        return renameTable(store, name);
    case ListDamage::IdOverwritten: {
        qint64 idAt = -1;
        if (keptPopMail(store, &idAt).offset < 0)
            return false;
        put32(store, idAt, 77777);
        return true;
    }
    case ListDamage::LastEntryBeyond:
    case ListDamage::LastEntryZero:
    case ListDamage::LastEntryFlagged:
    case ListDamage::DirtyLinkAstray: {
        if (!EarlierDescriptor::rewind(store, name, 1))
            return false;
        if (damage == ListDamage::DirtyLinkAstray) {
            const std::vector<Place> other = rowsOf(store, "CAttachmentInfo");
            if (other.empty() || !markDirty(store))
                return false;
            put32(store, rows[rows.size() - 2].offset + 4, other[other.size() / 2].oid);
        }
        return spoilIndexEntry(store, rows.back().oid,
                               damage == ListDamage::LastEntryBeyond ? SpoiledEntry::PastTheEnd
                               : damage == ListDamage::LastEntryZero ? SpoiledEntry::Zero
                                                                      : SpoiledEntry::FlagBits);
    }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(ListDamage)

class TestFerrowFixtures : public QObject {
    Q_OBJECT

private slots:
    void storeArrivesWhole_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("rows");
        QTest::newRow("4-byte offsets") << QStringLiteral("mailDb-32-small.fdb") << QStringLiteral("small");
        QTest::newRow("8-byte offsets") << QStringLiteral("mailDb-40-small.fdb") << QStringLiteral("small");
        // Killed before its last commit: exactly what the committed store holds arrives.
        QTest::newRow("not closed cleanly") << QStringLiteral("mailDb-32-dirty.fdb") << QStringLiteral("small");
        QTest::newRow("3,000 mails with holes") << QStringLiteral("mailDb-32-large.fdb") << QStringLiteral("large");
    }

    void storeArrivesWhole()
    {
        QFETCH(QString, store);
        QFETCH(QString, rows);
        QElapsedTimer clock;
        clock.start();
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString storeFile = home.filePath(QStringLiteral("mailDb.fdb"));
        QVERIFY(FastDbFixtures::unpack(store, storeFile));
        const OlderRows older(rows);
        QVERIFY(!older.of("CMailInfo").isEmpty());

        QSet<std::uint32_t> expected;
        std::map<int, int> folderNumbers;
        int notMoved = 0;
        prepareHome(older, home.path(), rows == QLatin1String("large"), &expected, &folderNumbers, &notMoved);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(expected.size() < older.of("CMailInfo").size());   // some IMAP files were cut off
        QStringList messageFiles;
        for (QDirIterator it(home.filePath(QStringLiteral("storage")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            messageFiles << it.next();
        QVERIFY(!messageFiles.isEmpty());

        const QByteArray storeHash = fileHash(storeFile);
        QVERIFY(!storeHash.isEmpty());
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        const qint64 preparedMs = clock.elapsed();
        {
            OrlenMigrate migrate(MigratePaths::standard());
            QCOMPARE(migrate.startDecision(), MigrateDecision::Start::FirstRun);
            // The older store is read, never written: as it was at the end of the message stage.
            QMutex hashLock;
            QByteArray hashAtEnd;
            connect(&migrate, &IFerrow::sigMigrateFinished, &migrate, [&] {
                const QByteArray hash = fileHash(storeFile);
                QMutexLocker lock(&hashLock);
                hashAtEnd = hash;
            }, Qt::DirectConnection);
            const int limitMs = rows == QLatin1String("large") ? 900000 : 120000;
            QVERIFY(migrate.waitForStage(limitMs));
            QCOMPARE(fileHash(storeFile), storeHash);
            QVERIFY(runToEnd(migrate, limitMs));
            // An IMAP file cut off, or a message file whose row was removed, is no word of the store that
            // the mail was deleted (an overwritten size or id word looks the same): not moved, and told.
            QVERIFY(notMoved > 0);
            QCOMPARE(migrate.failedCount(), notMoved);
            QMutexLocker lock(&hashLock);
            QCOMPARE(hashAtEnd, storeHash);
        }
        const qint64 migratedMs = clock.elapsed();
        // Every other mail moved; the older store stays as it was, for the mails not moved (an IMAP file cut
        // off, a row removed while its file stayed). The older folder keeps every message file.
        QCOMPARE(fileHash(storeFile), storeHash);
        for (const QString& file : messageFiles)
            QVERIFY2(QFile::exists(file), qPrintable(file));

        verifyFolders(older);
        verifyMails(older, expected);
        verifyRules(older);
        verifyLabels(older);
        verifyImapState(older, folderNumbers);
        qInfo("%s: %d of %d mails moved; prepared in %lld ms, migrated in %lld ms, checked in %lld ms",
              qPrintable(store), int(expected.size()), int(older.of("CMailInfo").size()), preparedMs,
              migratedMs - preparedMs, clock.elapsed() - migratedMs);
    }

    // A store the FastDB library wrote, damaged afterwards: the migration moves every mail whose rows can
    // still be read, ends, tells once how many mails could not be moved, and keeps the older store and the
    // message files of those mails as they were.
    void damagedStoreMovesWhatItCan_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("damage");
        QTest::newRow("one mail row broken, 4-byte") << QStringLiteral("mailDb-32-small.fdb") << QStringLiteral("small")
                                                     << QStringLiteral("mail row");
        QTest::newRow("one mail row broken, 3,000 mails") << QStringLiteral("mailDb-32-large.fdb")
                                                          << QStringLiteral("large") << QStringLiteral("mail row");
        QTest::newRow("cut 50 KB before the end of the rows") << QStringLiteral("mailDb-32-large.fdb")
                                                              << QStringLiteral("large") << QStringLiteral("cut");
    }
    void damagedStoreMovesWhatItCan()
    {
        QFETCH(QString, store);
        QFETCH(QString, rows);
        QFETCH(QString, damage);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString storeFile = home.filePath(QStringLiteral("mailDb.fdb"));
        QVERIFY(FastDbFixtures::unpack(store, storeFile));
        const OlderRows older(rows);
        QSet<std::uint32_t> expected;
        std::map<int, int> folderNumbers;
        int notMoved = 0;
        prepareHome(older, home.path(), rows == QLatin1String("large"), &expected, &folderNumbers, &notMoved);
        if (QTest::currentTestFailed())
            return;

        // The mails that must still arrive: every expected one whose rows all lie before the damage.
        QSet<std::uint32_t> arrive;
        if (damage == QLatin1String("mail row")) {
            QList<std::uint32_t> ids = expected.values();
            std::sort(ids.begin(), ids.end());
            const std::uint32_t broken = ids.at(ids.size() / 2);
            QVERIFY(breakRowHeader(storeFile, "CMailInfo", "uDbMailUid", broken));
            arrive = expected;
            arrive.remove(broken);
        } else {
            // A mail arrives when its row and its folder's row can still be reached along their lists.
            const std::uint64_t cut = lastRowEnd(storeFile) - 50 * 1024;
            const std::set<std::uint64_t> mails = reachableKeys(storeFile, "CMailInfo", "uDbMailUid", cut);
            const std::set<std::uint64_t> folders = reachableKeys(storeFile, "CMailFolderInfo", "uFolderId", cut);
            for (const QJsonObject& m : older.of("CMailInfo")) {
                const std::uint32_t id = u32(m, "uDbMailUid");
                if (expected.contains(id) && mails.count(id) && folders.count(u32(m, "uFolderID")))
                    arrive.insert(id);
            }
            QVERIFY(QFile::resize(storeFile, qint64(cut)));
        }
        QVERIFY(arrive.size() < expected.size());
        QVERIFY(!arrive.isEmpty());

        const QByteArray storeHash = fileHash(storeFile);
        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QElapsedTimer clock;
        clock.start();
        QSet<int> stored;
        {
            OrlenMigrate migrate(MigratePaths::standard());
            NotMovedReports reports(migrate);
            QVERIFY2(runToEnd(migrate, 600000), "the migration did not end");
            const int offset = std::max(0, MigrationImport::mailIdOffset());
            for (int id : storedMails())
                stored.insert(id - offset);
            const QList<int> told = reports.told();
            QCOMPARE(told.size(), 1);   // told once
            QCOMPARE(told.first(), migrate.failedCount());
            // Every mail that should have arrived and did not is counted.
            int missing = 0;
            for (std::uint32_t id : expected)
                missing += stored.contains(int(id)) ? 0 : 1;
            QVERIFY2(migrate.failedCount() >= missing,
                     qPrintable(QStringLiteral("%1 counted, %2 missing").arg(migrate.failedCount()).arg(missing)));
        }
        qInfo("%s, %s: %d of %d expected mails moved in %lld ms", qPrintable(store), qPrintable(damage),
              int(stored.size()), int(expected.size()), clock.elapsed());
        for (int id : stored)
            QVERIFY2(expected.contains(std::uint32_t(id)), qPrintable(QString::number(id)));
        for (std::uint32_t id : arrive)
            QVERIFY2(stored.contains(int(id)), qPrintable(QStringLiteral("mail %1 did not arrive").arg(id)));
        // The older store and the message files of the mails not moved stay as they were.
        QCOMPARE(fileHash(storeFile), storeHash);
        for (std::uint32_t id : expected)
            if (!stored.contains(int(id)))
                QVERIFY2(QFile::exists(home.filePath(QStringLiteral("storage/") + QString::fromStdString(
                                                         MailFileStore::getMailRelativePath("all", int(id))))),
                         qPrintable(QStringLiteral("the message file of mail %1 is gone").arg(id)));
    }

    // A broken row list never makes a mail look deleted: no message file of a mail the whole store dumps is
    // removed, the migration ends, the older store stays byte for byte, the count of mails not moved is told
    // once, and main.log names each break once. Labels a broken reference list could not give are counted.
    void brokenRowListLosesNoMail_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<ListDamage>("damage");
        const QString small = QStringLiteral("small"), large = QStringLiteral("large");
        QTest::newRow("link skips forward, 4-byte") << QStringLiteral("mailDb-32-large.fdb") << large << ListDamage::SkipForward;
        QTest::newRow("link skips forward, 8-byte") << QStringLiteral("mailDb-40-large.fdb") << large << ListDamage::SkipForward;
        QTest::newRow("link skips back, 4-byte") << QStringLiteral("mailDb-32-small.fdb") << small << ListDamage::SkipBack;
        QTest::newRow("link skips back, 8-byte") << QStringLiteral("mailDb-40-large.fdb") << large << ListDamage::SkipBack;
        QTest::newRow("link into another table, 4-byte") << QStringLiteral("mailDb-32-large.fdb") << large << ListDamage::IntoOtherTable;
        QTest::newRow("link into another table, 8-byte") << QStringLiteral("mailDb-40-small.fdb") << small << ListDamage::IntoOtherTable;
        QTest::newRow("count disagrees, 4-byte") << QStringLiteral("mailDb-32-small.fdb") << small << ListDamage::CountDisagrees;
        QTest::newRow("count disagrees, 8-byte") << QStringLiteral("mailDb-40-large.fdb") << large << ListDamage::CountDisagrees;
        QTest::newRow("label references skip, 4-byte") << QStringLiteral("mailDb-32-large.fdb") << large << ListDamage::LabelRefsSkip;
        QTest::newRow("label references skip, 8-byte") << QStringLiteral("mailDb-40-small.fdb") << small << ListDamage::LabelRefsSkip;
        QTest::newRow("mail descriptor in an earlier state, 4-byte") << QStringLiteral("mailDb-32-large.fdb") << large
                                                                     << ListDamage::StaleDescriptor;
        QTest::newRow("mail descriptor in an earlier state, 8-byte") << QStringLiteral("mailDb-40-small.fdb") << small
                                                                     << ListDamage::StaleDescriptor;
        QTest::newRow("mail table renamed, 4-byte") << QStringLiteral("mailDb-32-small.fdb") << small << ListDamage::RenamedTable;
        QTest::newRow("mail table renamed, 8-byte") << QStringLiteral("mailDb-40-large.fdb") << large << ListDamage::RenamedTable;
        QTest::newRow("a mail row's id overwritten, 4-byte") << QStringLiteral("mailDb-32-large.fdb") << large
                                                             << ListDamage::IdOverwritten;
        QTest::newRow("a mail row's id overwritten, 8-byte") << QStringLiteral("mailDb-40-small.fdb") << small
                                                             << ListDamage::IdOverwritten;
        QTest::newRow("last mail row's index entry beyond the file, 4-byte")
            << QStringLiteral("mailDb-32-small.fdb") << small << ListDamage::LastEntryBeyond;
        QTest::newRow("last mail row's index entry 0, 8-byte") << QStringLiteral("mailDb-40-large.fdb") << large
                                                                << ListDamage::LastEntryZero;
        QTest::newRow("last mail row's index entry with flag bits, 4-byte")
            << QStringLiteral("mailDb-32-large.fdb") << large << ListDamage::LastEntryFlagged;
        QTest::newRow("dirty file, last committed mail row's next astray, 8-byte")
            << QStringLiteral("mailDb-40-small.fdb") << small << ListDamage::DirtyLinkAstray;
    }
    void brokenRowListLosesNoMail()
    {
        QFETCH(QString, store);
        QFETCH(QString, rows);
        QFETCH(ListDamage, damage);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString storeFile = home.filePath(QStringLiteral("mailDb.fdb"));
        QVERIFY(FastDbFixtures::unpack(store, storeFile));
        const OlderRows older(rows);
        QSet<std::uint32_t> expected;
        std::map<int, int> folderNumbers;
        int notMoved = 0;
        prepareHome(older, home.path(), rows == QLatin1String("large"), &expected, &folderNumbers, &notMoved);
        if (QTest::currentTestFailed())
            return;
        QByteArray bytes;
        {
            QFile f(storeFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        QString table;
        QVERIFY(damageList(bytes, damage, &table));
        {
            QFile f(storeFile);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        const QByteArray storeHash = fileHash(storeFile);
        auto messageFile = [&](std::uint32_t id) {
            return home.filePath(QStringLiteral("storage/") +
                                 QString::fromStdString(MailFileStore::getMailRelativePath("all", int(id))));
        };
        for (std::uint32_t id : expected)
            QVERIFY(QFile::exists(messageFile(id)));

        QVERIFY(startEngine(home.path()));
        EngineStop stop;
        QVERIFY(startLog());
        QElapsedTimer clock;
        clock.start();
        QSet<int> stored;
        int failed = -1;
        qint64 rowsNotRead = -1;
        QList<int> told;
        {
            OrlenMigrate migrate(MigratePaths::standard());
            NotMovedReports reports(migrate);
            QVERIFY2(runToEnd(migrate, 600000), "the migration did not end");
            const int offset = std::max(0, MigrationImport::mailIdOffset());
            for (int id : storedMails())
                stored.insert(id - offset);
            failed = migrate.failedCount();
            rowsNotRead = migrate.olderRowsNotRead();
            told = reports.told();
            // The person is told the older store was kept.
            QVERIFY(migrate.olderStoreKept());
        }
        qInfo("%s: %d of %d expected mails moved, %d not moved, %lld list row(s) not read, in %lld ms",
              QTest::currentDataTag(), int(stored.size()), int(expected.size()), failed,
              static_cast<long long>(rowsNotRead), clock.elapsed());
        // No mail the whole store dumps lost its message file, and none was taken for deleted.
        for (std::uint32_t id : expected)
            QVERIFY2(QFile::exists(messageFile(id)), qPrintable(QStringLiteral("the message file of mail %1 is gone").arg(id)));
        static const QRegularExpression deleted(QStringLiteral("older mail (\\d+) not moved: the older store has it deleted"));
        for (const QString& line : logLines(home.path(), QStringLiteral("not moved: the older store has it deleted"))) {
            const std::uint32_t id = deleted.match(line).captured(1).toUInt();
            QVERIFY2(!expected.contains(id), qPrintable(line));
        }
        // The older store is kept as it was.
        QCOMPARE(fileHash(storeFile), storeHash);
        // The count is told once, and covers every mail that should have arrived and did not.
        QCOMPARE(told, QList<int>{failed});
        int missing = 0;
        for (std::uint32_t id : expected)
            missing += stored.contains(int(id)) ? 0 : 1;
        QVERIFY2(failed >= missing, qPrintable(QStringLiteral("%1 counted, %2 missing").arg(failed).arg(missing)));
        for (int id : stored)
            QVERIFY2(expected.contains(std::uint32_t(id)), qPrintable(QString::number(id)));
        // Each break reaches the log once, naming its table.
        const QStringList damageLines = logLines(home.path(), QStringLiteral("the older store is damaged: "));
        QVERIFY2(damageLines.filter(QStringLiteral("table ") + table).size() > 0, qPrintable(damageLines.join('\n')));
        QCOMPARE(QSet<QString>(damageLines.cbegin(), damageLines.cend()).size(), damageLines.size());
        // Labels the references could not give are counted, not dropped quietly.
        if (damage == ListDamage::LabelRefsSkip) {
            int labelsMissing = 0;
            const int offset = std::max(0, MigrationImport::mailIdOffset());
            QMap<std::uint32_t, QSet<QString>> labelsOf;
            for (const QJsonObject& ref : older.of("CMailLabelRef"))
                if (const QJsonObject* l = older.label(u32(ref, "uLabelID")))
                    labelsOf[u32(ref, "rAdudID")].insert(str(*l, "sLabelName"));
            for (int id : stored) {
                QSet<QString> has;
                for (int l : MarrowCore::get()->mail(id + offset).labels)
                    has.insert(labelName(l));
                for (const QString& wanted : labelsOf.value(std::uint32_t(id)))
                    labelsMissing += has.contains(wanted) ? 0 : 1;
            }
            QVERIFY2(rowsNotRead >= labelsMissing,
                     qPrintable(QStringLiteral("%1 label(s) missing, %2 row(s) counted").arg(labelsMissing).arg(rowsNotRead)));
        }
    }

private:
    // The older client's files beside a store whose rows `older` names, in `home`: config.ini with the
    // accounts of its folders, the folder-number table and a message file for every mail; `expected`: the
    // mails that must arrive.
    // notMoved: the message files of mails that cannot move (an IMAP file cut off, a file whose row was removed).
    void prepareHome(const OlderRows& older, const QString& home, bool large, QSet<std::uint32_t>* expected,
                     std::map<int, int>* folderNumbers, int* notMoved = nullptr)
    {
        // The accounts the folders belong to, as the older client's config.ini named them.
        std::vector<OldStoreFixture::OldAccount> accounts;
        QSet<QString> accountKeys;
        for (const QJsonObject& f : older.of("CMailFolderInfo")) {
            const int protocol = int(u32(f, "iProtocol"));
            if (protocol != OlderPop && protocol != OlderImap)
                continue;
            const QString key = accountAddress(f) + (protocol == OlderImap ? QStringLiteral("_IMAP") : QStringLiteral("_POP"));
            if (accountKeys.contains(key))
                continue;
            accountKeys.insert(key);
            OldStoreFixture::OldAccount a;
            a.name = accountAddress(f).toStdString();
            a.imap = protocol == OlderImap;
            a.uid = int(u32(f, "uAccountId"));
            a.password = "older-secret";
            accounts.push_back(a);
        }
        QCOMPARE(accountKeys.size(), 2);
        QString error;
        QVERIFY2(OldStoreFixture::writeAccounts(home, accounts, &error), qPrintable(error));
        // The engine's folder-number table holds the IMAP folders.
        for (const QJsonObject& f : older.of("CMailFolderInfo"))
            if (u32(f, "iProtocol") == OlderImap && pathOf(f).contains(QLatin1Char('/')))
                (*folderNumbers)[int(u32(f, "uFolderId"))] = int(u32(f, "uFolderId")) * 3 + 1;
        QVERIFY(!folderNumbers->empty());
        QVERIFY2(OldStoreFixture::writeFolderNumbers(home, *folderNumbers, &error), qPrintable(error));

        // A message file for every mail, the removed ones of "large" too (the older client left them).
        QMap<std::uint32_t, qint64> fileSizes;
        auto writeFile = [&](const QJsonObject& m) -> bool {
            const std::uint32_t id = u32(m, "uDbMailUid");
            std::vector<std::pair<std::string, std::uint32_t>> attached;
            for (const QJsonObject& a : older.of("CAttachmentInfo"))
                if (u32(a, "uDbMailUid") == id)
                    attached.push_back({bytes(a, "sAttachmentName"), u32(a, "uAttachmentSize")});
            const QJsonObject* f = older.folder(u32(m, "uFolderID"));
            const bool imap = f && u32(*f, "iProtocol") == OlderImap;
            const std::uint32_t stored = u32(m, "rAdudSize");
            // A size the older store cannot have meant (beyond 1 MB here) is not written out.
            const std::size_t size = imap && stored <= 1024 * 1024 ? stored : 0;
            std::string message = OldStoreFixture::messageOfSize(int(id), bytes(m, "sSender"), bytes(m, "sReceiver"),
                                                                 bytes(m, "sSubject"), i64(m, "cMailTime"), attached, size);
            // About one IMAP mail in nine of each cut-off kind, spread over the folders.
            const FileLength length = !imap || size == 0  ? FileLength::AsStored
                                      : (id / 2) % 9 == 3 ? FileLength::TooShort
                                      : (id / 2) % 9 == 6 ? FileLength::ShortestKept
                                                          : FileLength::AsStored;
            if (length == FileLength::ShortestKept)
                message.resize(std::max<std::size_t>(stored, 6) - 6);
            else if (length == FileLength::TooShort)
                message.resize(std::max<std::size_t>(stored, 7) - 7);
            fileSizes[id] = qint64(message.size());
            return OldStoreFixture::writeMessageFile(home, id, message, &error);
        };
        for (const QJsonObject& m : older.of("CMailInfo"))
            QVERIFY2(writeFile(m), qPrintable(error));
        int removedFiles = 0;
        if (large)
            for (const QJsonObject& m : FastDbFixtures::expectedRows(QStringLiteral("large")))
                if (FastDbFixtures::removedFromLarge(m)) {
                    QVERIFY2(writeFile(m), qPrintable(error));
                    ++removedFiles;
                }
        if (notMoved)
            *notMoved = removedFiles;

        // The mails that must arrive: not deleted for good nor of the kind never kept, in a folder of an
        // account, and an IMAP mail only with its whole message file (up to the 14 bytes the older client's
        // count may differ by).
        for (const QJsonObject& m : older.of("CMailInfo")) {
            const QJsonObject* f = older.folder(u32(m, "uFolderID"));
            if (u32(m, "iDelFalg") == OlderDeletedForGood || u32(m, "iMailType") == OlderMailNotKept || !f ||
                !pathOf(*f).contains(QLatin1Char('/')))
                continue;
            if (u32(*f, "iProtocol") == OlderImap && fileSizes.value(u32(m, "uDbMailUid")) - 4 < i64(m, "rAdudSize") - 10) {
                if (notMoved)
                    ++*notMoved;
                continue;
            }
            expected->insert(u32(m, "uDbMailUid"));
        }
    }

    // Every older folder below an account is there, once, under its account.
    void verifyFolders(const OlderRows& older)
    {
        for (const QJsonObject& f : older.of("CMailFolderInfo")) {
            if (!pathOf(f).contains(QLatin1Char('/')))
                continue;
            const int account = accountOfFolder(f);
            QVERIFY2(account > 0, qPrintable(pathOf(f)));
            const int folder = folderAt(account, pathOf(f));
            QVERIFY2(folder > 0, qPrintable(pathOf(f)));
            QCOMPARE(IMailFolder::Instance()->firstLevelMailFolder(folder), account);
        }
    }

    // Each mail that must arrive is there once, under its older id, in the folder of its path, with its
    // flags, time, labels and attachments; no other mail is.
    void verifyMails(const OlderRows& older, const QSet<std::uint32_t>& expected)
    {
        const int offset = std::max(0, MigrationImport::mailIdOffset());
        QSet<int> wanted;
        for (std::uint32_t id : expected)
            wanted.insert(int(id) + offset);
        QCOMPARE(storedMails(), wanted);
        QMap<std::uint32_t, QStringList> labelsOf;
        for (const QJsonObject& ref : older.of("CMailLabelRef"))
            if (const QJsonObject* l = older.label(u32(ref, "uLabelID")))
                if (!labelsOf[u32(ref, "rAdudID")].contains(str(*l, "sLabelName")))
                    labelsOf[u32(ref, "rAdudID")] << str(*l, "sLabelName");
        QMap<std::uint32_t, QStringList> attachmentsOf;
        for (const QJsonObject& a : older.of("CAttachmentInfo"))
            attachmentsOf[u32(a, "uDbMailUid")] << str(a, "sAttachmentName");
        for (const QJsonObject& m : older.of("CMailInfo")) {
            const std::uint32_t oldId = u32(m, "uDbMailUid");
            if (!expected.contains(oldId))
                continue;
            const int id = int(oldId) + offset;
            const QByteArray what = QByteArray("mail ") + QByteArray::number(oldId);
            const MailRecord r = MarrowCore::get()->mail(id);
            QCOMPARE(r.id, id);
            const QJsonObject* f = older.folder(u32(m, "uFolderID"));
            QVERIFY2(f, what.constData());
            QCOMPARE(r.account, accountOfFolder(*f));
            QVERIFY2(r.folder > 0 && r.folder == folderAt(r.account, pathOf(*f)), what.constData());
            QVERIFY2(r.has(MAIL_READ) == (u32(m, "iMailStatus") != 0), what.constData());
            QVERIFY2(r.has(MAIL_STAR) == (u32(m, "rAdudStar") != 0), what.constData());
            // A time stamp of 0 is none: the message's own date stands (here the same).
            QCOMPARE(r.time, i64(m, "cMailTime") * 1000);
            QStringList labels;
            for (int l : r.labels)
                labels << labelName(l);
            labels.sort();
            QStringList wantedLabels = labelsOf.value(oldId);
            wantedLabels.sort();
            QVERIFY2(labels == wantedLabels,
                     qPrintable(QStringLiteral("mail %1: %2 / %3").arg(oldId).arg(labels.join(','), wantedLabels.join(','))));
            QStringList attached;
            for (const AttachmentRecord& a : MarrowCore::get()->store().attachments(id))
                if (!a.isInline)
                    attached << a.name;
            attached.sort();
            QStringList wantedAttached = attachmentsOf.value(oldId);
            wantedAttached.sort();
            QVERIFY2(attached == wantedAttached,
                     qPrintable(QStringLiteral("mail %1: %2 / %3").arg(oldId).arg(attached.join(','), wantedAttached.join(','))));
        }
    }

    // Each rule is kept under the account of its account folder, with its conditions and move target, the
    // rules of an account in their older order.
    void verifyRules(const OlderRows& older)
    {
        QList<QJsonObject> bySequence = older.of("CRuleInfo");
        std::stable_sort(bySequence.begin(), bySequence.end(),
                         [](const QJsonObject& a, const QJsonObject& b) { return u32(a, "uSeqNum") < u32(b, "uSeqNum"); });
        QMap<int, int> lastPosition;
        for (const QJsonObject& rule : bySequence) {
            const QJsonObject* accountFolder = older.folder(u32(rule, "uAccountID"));
            QVERIFY(accountFolder);
            const int account = accountOfFolder(*accountFolder);
            QVERIFY(account > 0);
            QList<MailFiterBase> kept;
            IFilterRule::getInstance()->all(account, kept);
            const auto it = std::find_if(kept.cbegin(), kept.cend(),
                                         [&](const MailFiterBase& r) { return r.name == str(rule, "sRuleName"); });
            QVERIFY2(it != kept.cend(), qPrintable(str(rule, "sRuleName")));
            QCOMPARE(int(std::count_if(kept.cbegin(), kept.cend(), [&](const MailFiterBase& r) { return r.name == it->name; })), 1);
            QCOMPARE(it->enabled, u32(rule, "uEnableRule") != 0);
            const int position = int(it - kept.cbegin());
            QVERIFY2(position > lastPosition.value(account, -1), qPrintable(it->name));
            lastPosition[account] = position;
            QCOMPARE(it->senderKeys, str(rule, "sSenderRule"));
            QCOMPARE(it->recipientKeys, str(rule, "sRecipentRule"));
            QCOMPARE(it->subjectKeys, str(rule, "sSubjectRule"));
            QCOMPARE(it->size, qint64(u32(rule, "uSize")));
            QCOMPARE(it->sizeLess, u32(rule, "uSizeLess") != 0);
            QCOMPARE(it->useSender, u32(rule, "uEnableSender") != 0);
            QCOMPARE(it->useRecipients, u32(rule, "uEnableRecipent") != 0);
            QCOMPARE(it->useSubject, u32(rule, "uEnableSubject") != 0);
            QCOMPARE(it->useSize, u32(rule, "uEnableSize") != 0);
            QCOMPARE(it->matchAny, int(u32(rule, "uRuleType")));
            const QJsonObject* target = u32(rule, "uMoveFolderID") > 1 ? older.folder(u32(rule, "uMoveFolderID")) : nullptr;
            const int targetFolder = target ? folderAt(account, pathOf(*target)) : -1;
            const bool moves = u32(rule, "uHasMove") != 0 && targetFolder > 0;
            QCOMPARE(it->moveToFolder, moves);
            if (moves)
                QCOMPARE(it->folderId, targetFolder);
            else
                QCOMPARE(it->deleteMail, int(u32(rule, "uResultType")));
        }
    }

    // Each label once, with its colour (one that is no colour gets one), in the older order.
    void verifyLabels(const OlderRows& older)
    {
        static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        const QList<MailLabel> all = IMailLabel().allMailLabels();
        QList<QJsonObject> bySequence = older.of("CMailLabel");
        std::stable_sort(bySequence.begin(), bySequence.end(),
                         [](const QJsonObject& a, const QJsonObject& b) { return u32(a, "uLabelSeq") < u32(b, "uLabelSeq"); });
        int lastOrder = -1;
        for (const QJsonObject& row : bySequence) {
            QList<MailLabel> named;
            for (const MailLabel& l : all)
                if (l.name == str(row, "sLabelName"))
                    named << l;
            QCOMPARE(named.size(), 1);
            const QString olderColour = str(row, "sLabelColor");
            if (colour.match(olderColour).hasMatch())
                QCOMPARE(named.first().color.toLower(), olderColour.toLower());
            else
                QVERIFY2(colour.match(named.first().color).hasMatch(), qPrintable(named.first().color));
            const int order = int(all.indexOf(named.first()));
            QVERIFY2(order > lastOrder, qPrintable(named.first().name));
            lastOrder = order;
        }
    }

    // The UID range of every IMAP folder the older version numbered, and its queued server changes.
    void verifyImapState(const OlderRows& older, const std::map<int, int>& folderNumbers)
    {
        int numbered = 0;
        for (const QJsonObject& n : older.of("CImapNumContol")) {
            const std::uint32_t folderId = u32(n, "uFolderID");
            if (folderNumbers.count(int(folderId)) == 0)
                continue;
            const QJsonObject* f = older.folder(folderId);
            QVERIFY(f && u32(*f, "iProtocol") == OlderImap);
            // The folder's mails: by their account folder for the older folder type 1, else by folder.
            const char* column = u32(*f, "iFolderType") == 1 ? "uAccountFolderID" : "uFolderID";
            std::vector<std::uint32_t> uids;
            for (const QJsonObject& m : older.of("CMailInfo"))
                if (u32(m, column) == folderId)
                    uids.push_back(std::uint32_t(CTrans::STOI(bytes(m, "sMailUid"))));
            const std::uint32_t known = u32(n, "uImapID");
            std::uint32_t highest = known + 1, lowest = known + 1;
            if (!uids.empty()) {
                highest = std::max(*std::max_element(uids.begin(), uids.end()), known);
                lowest = std::min(*std::min_element(uids.begin(), uids.end()), known);
            }
            const int account = accountOfFolder(*f);
            const int folder = folderAt(account, pathOf(*f));
            QVERIFY(folder > 0);
            const QVector<ImapFolderRow> kept = MarrowCore::get()->store().imapFolders(account);
            const auto row = std::find_if(kept.cbegin(), kept.cend(), [&](const ImapFolderRow& r) { return r.folder == folder; });
            QVERIFY2(row != kept.cend(), qPrintable(pathOf(*f)));
            QCOMPARE(row->path, serverPath(pathOf(*f)));
            QCOMPARE(row->lastUid, highest);
            QCOMPARE(row->firstUid, std::max<std::uint32_t>(lowest, 1));   // UIDs count from 1
            ++numbered;
        }
        QVERIFY(numbered > 0);

        const int offset = std::max(0, MigrationImport::mailIdOffset());
        const QVector<ImapCommandBase> kept = MarrowCore::get()->store().olderImapCommands();
        const QList<QJsonObject>& commands = older.of("CImapCommand");
        QCOMPARE(kept.size(), commands.size());
        for (int i = 0; i < commands.size(); ++i) {
            const QJsonObject& c = commands.at(i);
            const QJsonObject* source = older.folder(u32(c, "uSrcFolderID"));
            const QJsonObject* target = older.folder(u32(c, "uDesFolderID"));
            const int account = source ? accountOfFolder(*source) : -1;
            QCOMPARE(kept[i].mailId, int(u32(c, "uDbMailUid")) + offset);
            QCOMPARE(kept[i].type, int(u32(c, "iType")));
            QCOMPARE(kept[i].status, int(u32(c, "iStatus")));
            QCOMPARE(kept[i].uid, str(c, "sMailUid"));
            QCOMPARE(kept[i].accountId, account);
            QCOMPARE(kept[i].sourceFolderId, source ? folderAt(account, pathOf(*source)) : -1);
            QCOMPARE(kept[i].targetFolderId, target ? folderAt(account, pathOf(*target)) : -1);
            QCOMPARE(kept[i].size, int(u32(c, "uSize")));
        }
    }
};

QTEST_GUILESS_MAIN(TestFerrowFixtures)
#include "tst_ferrowfixtures.moc"
