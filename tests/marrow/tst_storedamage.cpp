// A store whose table of mails has a damaged page (as a bad sector leaves it): the next start removes no
// message file of a stored mail, reads every row the damage spares, and says the store is damaged. The
// files an import cut off by a kill left behind still go, and only those: a store older than its message
// files (put back from a backup) keeps and tells every newer file. Accounts or labels not read whole are
// told and nothing is made or dropped for them; a deleted folder's mail goes to the deleted folder even
// where memory does not hold it.
#include "MarrowTestEnv.h"
#include "StorePages.h"

#include "marrow/MessageFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <sqlite3.h>
#include <algorithm>
#include <cctype>
#include <limits>
#include <signal.h>

using namespace MarrowTest;

namespace {

enum class Damage { None, Leaf, Root, RootEnd };

using StorePages::TablePages;
using StorePages::checkpointAndList;
using StorePages::zeroSector;

quint64 varint(const uchar* p, int* used)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *used = i + 1;
            return v;
        }
    }
    *used = 9;
    return (v << 8) | p[8];
}

// The ids the cells of a table leaf page hold, read from the file's bytes.
QSet<int> idsOnLeaf(const QByteArray& page, bool first)
{
    const uchar* p = reinterpret_cast<const uchar*>(page.constData());
    const int header = first ? 100 : 0;
    QSet<int> ids;
    if (p[header] != 0x0d)
        return ids;
    const int cells = (p[header + 3] << 8) | p[header + 4];
    for (int i = 0; i < cells; ++i) {
        const int at = (p[header + 8 + 2 * i] << 8) | p[header + 9 + 2 * i];
        int used = 0;
        varint(p + at, &used);   // the payload's size
        int usedId = 0;
        ids.insert(int(varint(p + at + used, &usedId)));
    }
    return ids;
}

QByteArray readPage(const QString& file, int page, int size)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(page - 1) * size))
        return {};
    return f.read(size);
}


// The message files the start moved out of the mail folder ("kept files/<date>/<id>.eml"), by id.
QHash<int, QByteArray> keptFiles(const QString& home)
{
    QHash<int, QByteArray> out;
    QDirIterator it(home + QStringLiteral("/kept files"), {QStringLiteral("*.eml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QFileInfo(path).completeBaseName().section(QLatin1Char('-'), 0, 0).toInt(), MessageFiles::read(path));
    }
    return out;
}

QHash<int, QByteArray> messageFiles(const QString& home)
{
    QHash<int, QByteArray> out;
    QDirIterator it(home + QStringLiteral("/marrow/mails"), {QStringLiteral("*.eml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QFileInfo(path).completeBaseName().toInt(), MessageFiles::read(path));
    }
    return out;
}

// Runs the import child on `source` and kills it once the first files of its first batch are on disk,
// before their rows; the number of files it left.
int killImportBetweenFilesAndRows(const QString& home, int inbox, const QString& source, int before)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEDO_HOME"), home);
    env.insert(QStringLiteral("ZEDO_TEST_PAUSE_BEFORE_ROWS"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(MARROW_IMPORT_CHILD), {home, QString::number(inbox), source});
    if (!child.waitForStarted())
        return -1;
    // The child says so once its batch's files are written and synced: it waits there.
    QByteArray output;
    while (!output.contains("paused-before-rows") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        output += child.readAll();
    }
    if (!output.contains("paused-before-rows")) {
        qWarning("import child: %s", output.constData());
        return -1;
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(120000);
    return messageFiles(home).size() - before;
}

// Runs statements on the store file through a connection of its own (the engine may hold another).
bool execOn(const QString& file, const QStringList& statements)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    for (const QString& sql : statements) {
        char* error = nullptr;
        if (ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qWarning("%s: %s", qPrintable(sql), error ? error : "?");
            ok = false;
        }
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return ok;
}

// The first column of each row a query answers on the store file; empty when it cannot be read.
QVector<qint64> queryOn(const QString& file, const QString& sql, bool* ok = nullptr)
{
    QVector<qint64> out;
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    bool fine = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (fine && (rc = sqlite3_step(s)) == SQLITE_ROW)
        out.append(sqlite3_column_int64(s, 0));
    fine = fine && rc == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (ok)
        *ok = fine;
    return out;
}

// The root pages of a table and of its indexes (after the log went into the file).
QVector<int> rootPagesOf(const QString& file, const QString& table, int* pageSize)
{
    if (!execOn(file, {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}))
        return {};
    const QVector<qint64> size = queryOn(file, QStringLiteral("PRAGMA page_size"));
    *pageSize = size.isEmpty() ? 0 : int(size.first());
    QVector<int> out;
    for (qint64 page : queryOn(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE tbl_name='%1' AND "
                                                    "rootpage > 0")
                                          .arg(table)))
        out.append(int(page));
    return out;
}

// Puts a message file's bytes under another id, as a file no row and no batch names.
bool copyMessageFile(const QString& mailRoot, int from, int to)
{
    const QString target = MessageFiles::pathFor(mailRoot, to);
    QDir().mkpath(QFileInfo(target).path());
    return QFile::copy(MessageFiles::pathFor(mailRoot, from), target);
}

QList<QByteArray> numberedMails(const QString& subject, int count, const QDateTime& when)
{
    QList<QByteArray> raws;
    for (int i = 0; i < count; ++i)
        raws << makeMail(subject.arg(i), QStringLiteral("a@example.com"), QStringLiteral("me@example.com"),
                         when.addSecs(i), QString(200, QLatin1Char('x')));
    return raws;
}

enum class Older { BackupPutBack, LoweredSequenceLastLeaf, KilledImportAndStrayFile };
enum class Unread { AccountsPage, AccountRowGone, LabelsPage, LabelRefsPages };

} // namespace

class TestStoreDamage : public QObject {
    Q_OBJECT

private slots:
    void damagedMailsTable_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("importKilled");
        QTest::newRow("a leaf") << int(Damage::Leaf) << false;
        QTest::newRow("the root's header") << int(Damage::Root) << false;
        QTest::newRow("the root's cells") << int(Damage::RootEnd) << false;
        QTest::newRow("a leaf, an import killed before its rows") << int(Damage::Leaf) << true;
        QTest::newRow("no damage, an import killed before its rows") << int(Damage::None) << true;
    }

    void damagedMailsTable()
    {
        QFETCH(int, damage);
        QFETCH(bool, importKilled);
        const int total = 400;
        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString home = env->path();
        const QString storeFile = home + QStringLiteral("/marrow/store.db");
        const QDateTime when(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        QList<QByteArray> raws;
        for (int i = 0; i < total; ++i)
            raws << makeMail(QStringLiteral("Mail number %1").arg(i), QStringLiteral("a@example.com"),
                             QStringLiteral("me@example.com"), when.addSecs(i), QString(200, QLatin1Char('x')));
        const QVector<int> ids = MarrowCore::get()->storeMessages(inbox, raws, 0, nullptr);
        QCOMPARE(ids.size(), total);
        QHash<int, QByteArray> written;   // id -> the message as handed over
        for (int i = 0; i < total; ++i) {
            QVERIFY(ids[i] > 0);
            written.insert(ids[i], raws[i]);
        }
        ShutdownMarrowEnv();

        int leftovers = 0;
        if (importKilled) {
            QTemporaryDir source;
            for (int i = 0; i < 300; ++i) {
                QFile f(source.filePath(QStringLiteral("%1.eml").arg(i, 4, 10, QLatin1Char('0'))));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(makeMail(QStringLiteral("Imported %1").arg(i), QStringLiteral("b@example.com"),
                                 QStringLiteral("me@example.com"), when.addDays(1).addSecs(i), QStringLiteral("y")));
            }
            leftovers = killImportBetweenFilesAndRows(home, inbox, source.path(), total);
            QVERIFY2(leftovers > 0, "the killed import left no file");
        }

        TablePages pages;
        QVERIFY(checkpointAndList(storeFile, &pages));
        QVERIFY2(pages.leavesInOrder.size() >= 4, qPrintable(QString::number(pages.leavesInOrder.size())));
        // The ids the damage hides, from the damaged page's own bytes; the root's damage hides an unknown part.
        QSet<int> hidden;
        if (damage == int(Damage::Leaf)) {
            const int leaf = pages.leavesInOrder.at(pages.leavesInOrder.size() / 2);
            hidden = idsOnLeaf(readPage(storeFile, leaf, pages.pageSize), leaf == 1);
            QVERIFY(!hidden.isEmpty());
            QVERIFY(zeroSector(storeFile, leaf, pages.pageSize, 0));
        } else if (damage == int(Damage::Root)) {
            QVERIFY(zeroSector(storeFile, pages.root, pages.pageSize, 0));
        } else if (damage == int(Damage::RootEnd)) {
            QVERIFY(zeroSector(storeFile, pages.root, pages.pageSize, pages.pageSize - 512));
        }

        env->restart();
        QVERIFY(env->started);
        MarrowCore* core = MarrowCore::get();
        const MarrowCore::StoreDamage told = core->storeDamage();
        // Every message file of a stored mail is there as it was written; the killed import's are gone.
        const QHash<int, QByteArray> files = messageFiles(home);
        QCOMPARE(files.size(), total);
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QVERIFY2(files.value(it.key()) == it.value(), qPrintable(QStringLiteral("file of mail %1").arg(it.key())));
        // Every row the damage spares is read, each the mail it was.
        QSet<int> shown;
        for (int id : core->viewIds(inbox)) {
            shown.insert(id);
            QVERIFY2(written.contains(id), qPrintable(QStringLiteral("mail %1 was never stored").arg(id)));
            QCOMPARE(core->mail(id).subject, QStringLiteral("Mail number %1").arg(ids.indexOf(id)));
        }
        if (damage == int(Damage::Root) || damage == int(Damage::RootEnd)) {
            qInfo("%d of %d mails read past the root's damage", int(shown.size()), total);
            QVERIFY(shown.size() < total);
        } else {
            QSet<int> expected(ids.cbegin(), ids.cend());
            expected -= hidden;
            QCOMPARE(shown, expected);
        }
        // The person is told what was read and what was kept.
        QCOMPARE(told.damaged(), damage != int(Damage::None));
        QCOMPARE(told.mailsWhole, damage == int(Damage::None));
        QCOMPARE(told.mailsRead, shown.size());
        QCOMPARE(told.filesKept, total - shown.size());

        // New mail takes no id of a file that stays.
        const int fresh = env->store(inbox, makeMail(QStringLiteral("After the start"), QStringLiteral("c@example.com"),
                                                     QStringLiteral("me@example.com"), when.addDays(2), QStringLiteral("z")));
        if (fresh > 0)
            QVERIFY2(!written.contains(fresh), qPrintable(QStringLiteral("new mail took id %1").arg(fresh)));
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QVERIFY(MessageFiles::read(MessageFiles::pathFor(core->mailRoot(), it.key())) == it.value());

        // The next start finds the same and removes nothing either.
        env->restart();
        QVERIFY(env->started);
        QCOMPARE(MarrowCore::get()->storeDamage().mailsRead, told.mailsRead + (fresh > 0 ? 1 : 0));
        QCOMPARE(messageFiles(home).size(), total + (fresh > 0 ? 1 : 0));
    }

    // Message files whose rows the store does not hold: only a cut-off batch's go.
    void filesWithoutRows_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("the store put back from a backup") << int(Older::BackupPutBack);
        QTest::newRow("a lowered sequence, the last leaf unreadable") << int(Older::LoweredSequenceLastLeaf);
        QTest::newRow("an import killed, and a file no batch names") << int(Older::KilledImportAndStrayFile);
    }

    void filesWithoutRows()
    {
        QFETCH(int, how);
        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString home = env->path();
        const QString storeFile = home + QStringLiteral("/marrow/store.db");
        const QString mailRoot = MarrowCore::get()->mailRoot();
        const QDateTime when(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        const int first = how == int(Older::LoweredSequenceLastLeaf) ? 400 : 150;
        QCOMPARE(MarrowCore::get()->storeMessages(inbox, numberedMails(QStringLiteral("First %1"), first, when), 0,
                                                  nullptr).size(),
                 first);
        ShutdownMarrowEnv();

        int killedBatchFiles = 0;
        QByteArray strayBytes;
        if (how == int(Older::BackupPutBack)) {
            // A backup of the data root's store, then more mail, then the backup put back.
            const QString backup = home + QStringLiteral("/store.db.backup");
            QVERIFY(QFile::copy(storeFile, backup));
            QVERIFY(!QFile::exists(storeFile + QStringLiteral("-wal")) || QFileInfo(storeFile + QStringLiteral("-wal")).size() == 0);
            env->restart();
            QVERIFY(env->started);
            QCOMPARE(MarrowCore::get()->storeMessages(inbox, numberedMails(QStringLiteral("Later %1"), 70, when.addDays(1)),
                                                      0, nullptr).size(),
                     70);
            QVERIFY(env->store(inbox, makeMail(QStringLiteral("One more"), QStringLiteral("b@example.com"),
                                               QStringLiteral("me@example.com"), when.addDays(2), QStringLiteral("y")))
                    > 0);
            ShutdownMarrowEnv();
            QFile::remove(storeFile + QStringLiteral("-wal"));
            QFile::remove(storeFile + QStringLiteral("-shm"));
            QVERIFY(QFile::remove(storeFile));
            QVERIFY(QFile::copy(backup, storeFile));
        } else if (how == int(Older::LoweredSequenceLastLeaf)) {
            // The sequence as an older store had it: just above the rows before the last leaf, which is lost.
            TablePages pages;
            QVERIFY(checkpointAndList(storeFile, &pages));
            QVERIFY(pages.leavesInOrder.size() >= 4);
            const int last = pages.leavesInOrder.last();
            const QSet<int> onLast = idsOnLeaf(readPage(storeFile, last, pages.pageSize), last == 1);
            QVERIFY(!onLast.isEmpty());
            const int below = *std::min_element(onLast.cbegin(), onLast.cend()) - 1;
            QVERIFY(execOn(storeFile, {QStringLiteral("UPDATE sqlite_sequence SET seq=%1 WHERE name='mails'").arg(below),
                                       QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
            QVERIFY(zeroSector(storeFile, last, pages.pageSize, 0));
        } else {
            // A file without a row that no batch names (a mail the store lost), then an import killed between
            // its files and their rows.
            const int stray = first + 1000;
            strayBytes = messageFiles(home).values().first();
            QVERIFY(copyMessageFile(mailRoot, messageFiles(home).keys().first(), stray));
            QTemporaryDir source;
            for (int i = 0; i < 300; ++i) {
                QFile f(source.filePath(QStringLiteral("%1.eml").arg(i, 4, 10, QLatin1Char('0'))));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(makeMail(QStringLiteral("Imported %1").arg(i), QStringLiteral("b@example.com"),
                                 QStringLiteral("me@example.com"), when.addDays(1).addSecs(i), QStringLiteral("y")));
            }
            // The import's own start moves the stray file aside before the import writes (see below).
            killedBatchFiles = killImportBetweenFilesAndRows(home, inbox, source.path(), first);
            QVERIFY2(killedBatchFiles > 0, "the killed import left no file");
        }
        const QHash<int, QByteArray> before = messageFiles(home);
        // The rows the store holds, counted on the store's own file; -1 when its read stops short.
        bool rowsRead = false;
        const QVector<qint64> rows = queryOn(storeFile, QStringLiteral("SELECT id FROM mails"), &rowsRead);

        env->restart();
        QVERIFY(env->started);
        MarrowCore* core = MarrowCore::get();
        const MarrowCore::StoreDamage told = core->storeDamage();
        const QHash<int, QByteArray> after = messageFiles(home);
        // Files without a row, on a whole read, left the mail folder for the folder the person is told of.
        const QHash<int, QByteArray> moved = keptFiles(home);
        if (how == int(Older::KilledImportAndStrayFile)) {
            // The import's own start found the stray file (a whole read, no row, no record) and moved it
            // aside, told there; this start finds the killed batch's files, which go, and nothing to tell.
            QVERIFY(!told.damaged());
            QCOMPARE(after.size(), before.size() - killedBatchFiles);
            QCOMPARE(moved.size(), 1);
            QCOMPARE(moved.value(first + 1000), strayBytes);
            QVERIFY(!after.contains(first + 1000));
        } else {
            QVERIFY(told.damaged());
            QCOMPARE(moved.size(), told.filesMoved);
            // Not one file went; each is as it was, in the mail folder or moved.
            QCOMPARE(after.size() + moved.size(), before.size());
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                QVERIFY2(after.value(it.key(), moved.value(it.key())) == it.value(),
                         qPrintable(QStringLiteral("file %1").arg(it.key())));
        }
        if (how == int(Older::BackupPutBack)) {
            QVERIFY(rowsRead);
            QVERIFY(rows.size() < before.size());
            QCOMPARE(told.filesKept, before.size() - rows.size());
            QCOMPARE(told.filesMoved, told.filesKept);
            QVERIFY(told.onlyFilesWithoutMail());
            QCOMPARE(told.mailsRead, rows.size());
        } else if (how == int(Older::LoweredSequenceLastLeaf)) {
            QVERIFY(!told.mailsWhole);
            QCOMPARE(told.mailsRead + told.filesKept, before.size());
            QCOMPARE(told.filesMoved, 0);   // not read whole: nothing leaves the mail folder
        }
        // New mail takes no id of a file that stays (a store whose last leaf is lost takes none).
        const int fresh = env->store(inbox, makeMail(QStringLiteral("After the start"), QStringLiteral("c@example.com"),
                                                     QStringLiteral("me@example.com"), when.addDays(3), QStringLiteral("z")));
        QVERIFY(fresh > 0 || how == int(Older::LoweredSequenceLastLeaf));
        QVERIFY2(!after.contains(fresh), qPrintable(QStringLiteral("new mail took id %1").arg(fresh)));
        // The next start removes nothing; files moved are not told again, files left in place are.
        env->restart();
        QVERIFY(env->started);
        QCOMPARE(messageFiles(home).size(), after.size() + (fresh > 0 ? 1 : 0));
        QCOMPARE(keptFiles(home), moved);
        QCOMPARE(MarrowCore::get()->storeDamage().filesKept, told.filesKept - told.filesMoved);
    }

    // Accounts or labels that were not read whole are told, and nothing is made again or dropped for them.
    void startReadsNotWhole_data()
    {
        QTest::addColumn<int>("unread");
        QTest::newRow("the accounts' page zeroed") << int(Unread::AccountsPage);
        QTest::newRow("an account's row gone") << int(Unread::AccountRowGone);
        QTest::newRow("the labels' page zeroed") << int(Unread::LabelsPage);
        QTest::newRow("the pages of which mail has which label zeroed") << int(Unread::LabelRefsPages);
    }

    void startReadsNotWhole()
    {
        QFETCH(int, unread);
        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString storeFile = env->path() + QStringLiteral("/marrow/store.db");
        const QDateTime when(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        MarrowCore* core = MarrowCore::get();
        const QVector<int> ids = core->storeMessages(inbox, numberedMails(QStringLiteral("Mail %1"), 40, when), 0, nullptr);
        QCOMPARE(ids.size(), 40);
        for (int k = 0; k < 3; ++k) {
            const int label = core->addLabel(QStringLiteral("Label %1").arg(k), QStringLiteral("#ff0000"));
            QVERIFY(label > 0);
            QVERIFY(core->attachLabel(ids.mid(k * 10, 10), label));
        }
        ShutdownMarrowEnv();
        const QString accountsSql = QStringLiteral("SELECT id FROM folders WHERE type=%1").arg(int(MF_ACCOUNT));
        const int accountFolders = queryOn(storeFile, accountsSql).size();
        const int labelRows = queryOn(storeFile, QStringLiteral("SELECT id FROM labels")).size();
        const int refRows = queryOn(storeFile, QStringLiteral("SELECT mail FROM label_refs")).size();
        QCOMPARE(labelRows, 3);
        QCOMPARE(refRows, 30);

        int pageSize = 0;
        if (unread == int(Unread::AccountRowGone)) {
            QVERIFY(execOn(storeFile, {QStringLiteral("DELETE FROM accounts")}));
        } else {
            const QString table = unread == int(Unread::AccountsPage) ? QStringLiteral("accounts")
                                  : unread == int(Unread::LabelsPage)  ? QStringLiteral("labels")
                                                                       : QStringLiteral("label_refs");
            const QVector<int> roots = rootPagesOf(storeFile, table, &pageSize);
            QVERIFY(!roots.isEmpty() && pageSize > 0);
            for (int page : roots)
                QVERIFY(zeroSector(storeFile, page, pageSize, 0));
        }

        env->restart();
        QVERIFY(env->started);
        core = MarrowCore::get();
        const MarrowCore::StoreDamage told = core->storeDamage();
        QVERIFY(told.damaged());
        const bool accounts = unread == int(Unread::AccountsPage) || unread == int(Unread::AccountRowGone);
        QCOMPARE(told.accountsWhole, !accounts);
        QCOMPARE(told.labelsWhole, accounts);
        QVERIFY(told.mailsWhole);
        // Every mail is read and shown all the same.
        QCOMPARE(core->viewIds(inbox).size(), 40);
        QCOMPARE(told.filesKept, 0);
        // The account the read missed is not made again (its mail would come a second time).
        if (accounts)
            QCOMPARE(Env::addAccount(QStringLiteral("me@example.com")), -1);
        ShutdownMarrowEnv();
        // Nothing was made again or dropped: the store holds what it held.
        QCOMPARE(queryOn(storeFile, accountsSql).size(), accountFolders);
        if (unread != int(Unread::LabelsPage))
            QCOMPARE(queryOn(storeFile, QStringLiteral("SELECT id FROM labels")).size(), labelRows);
        if (unread != int(Unread::LabelRefsPages))
            QCOMPARE(queryOn(storeFile, QStringLiteral("SELECT mail FROM label_refs")).size(), refRows);
        // It is told again at the next start.
        env->restart();
        QVERIFY(env->started);
        QVERIFY(MarrowCore::get()->storeDamage().damaged());
    }

    // A folder deleted while the store holds mail of it that memory does not: every row goes to the deleted
    // folder, none with the folder's row.
    void deletedFolderMovesRowsMemoryLacks()
    {
        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString storeFile = env->path() + QStringLiteral("/marrow/store.db");
        MarrowCore* core = MarrowCore::get();
        QString error;
        const int folder = core->addFolder(account, QStringLiteral("Projects"), MF_USER, QString(), &error);
        QVERIFY2(folder > 0, qPrintable(error));
        const int child = core->addFolder(folder, QStringLiteral("Old"), MF_USER, QString(), &error);
        QVERIFY2(child > 0, qPrintable(error));
        const int deleted = Env::folder(account, MF_DELETED);
        QVERIFY(deleted > 0);
        const QDateTime when(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        QCOMPARE(core->storeMessages(folder, numberedMails(QStringLiteral("Known %1"), 5, when), 0, nullptr).size(), 5);
        // Rows memory never read: written beside the engine, in the folder and in its child.
        QVERIFY(execOn(storeFile, {QStringLiteral("INSERT INTO mails(id, folder, account, subject) VALUES(900001, %1, %2, "
                                                  "'unknown 1')").arg(folder).arg(account),
                                   QStringLiteral("INSERT INTO mails(id, folder, account, subject) VALUES(900002, %1, %2, "
                                                  "'unknown 2')").arg(child).arg(account)}));
        QVERIFY(!core->hasMail(900001));
        const int rowsBefore = queryOn(storeFile, QStringLiteral("SELECT id FROM mails")).size();
        QCOMPARE(rowsBefore, 7);

        QVERIFY(core->deleteFolder(folder));
        QCOMPARE(queryOn(storeFile, QStringLiteral("SELECT id FROM mails")).size(), rowsBefore);
        QCOMPARE(queryOn(storeFile, QStringLiteral("SELECT id FROM mails WHERE folder=%1").arg(deleted)).size(),
                 rowsBefore);
        QCOMPARE(queryOn(storeFile, QStringLiteral("SELECT id FROM folders WHERE id IN (%1,%2)").arg(folder).arg(child))
                     .size(),
                 0);
    }

    // Mail removed for good: its files go after its rows, named in a record until then. A crash between
    // the two leaves files the next start removes, untold; a file no record names stays, told.
    void removedMailsFiles()
    {
        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString home = env->path();
        const QString storeFile = home + QStringLiteral("/marrow/store.db");
        const QString batches = home + QStringLiteral("/marrow/batches");
        MarrowCore* core = MarrowCore::get();
        const QVector<int> ids = core->storeMessages(
            inbox, numberedMails(QStringLiteral("Mail %1"), 6, QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)), 0,
            nullptr);
        QCOMPARE(ids.size(), 6);
        QVERIFY(core->removeMails({ids[0], ids[1]}));
        QCOMPARE(messageFiles(home).size(), 4);
        QVERIFY(QDir(batches).entryList({QStringLiteral("*.batch")}, QDir::Files).isEmpty());
        ShutdownMarrowEnv();
        // As a crash leaves it: the rows of two mails removed, their record written, their files still there;
        // and one more row gone that no record names.
        QVERIFY(execOn(storeFile, {QStringLiteral("DELETE FROM mails WHERE id IN (%1,%2,%3)").arg(ids[2]).arg(ids[3]).arg(ids[4])}));
        QVERIFY(!MessageFiles::recordBatch(batches, {ids[2], ids[3]}, false, nullptr).isEmpty());
        env->restart();
        QVERIFY(env->started);
        const QHash<int, QByteArray> files = messageFiles(home);
        QCOMPARE(QSet<int>(files.keyBegin(), files.keyEnd()), (QSet<int>{ids[5]}));
        // The file no record names stays, moved where the person is told to look.
        const QHash<int, QByteArray> moved = keptFiles(home);
        QCOMPARE(QSet<int>(moved.keyBegin(), moved.keyEnd()), (QSet<int>{ids[4]}));
        QCOMPARE(MarrowCore::get()->storeDamage().filesKept, 1);
        QCOMPARE(MarrowCore::get()->storeDamage().filesMoved, 1);
        QVERIFY(QDir(batches).entryList({QStringLiteral("*.batch")}, QDir::Files).isEmpty());
    }

    // The record of a mail stored alone is written over in place: a crash in the middle of a write leaves
    // the start of one record over the end of the other. Such a record names the mail it was written for or
    // nothing, never an id its digits happen to spell: the file of that id stays.
    void tornSingleRecordNamesNothing_data()
    {
        QTest::addColumn<bool>("newFirst");   // the torn record starts with the new record's bytes
        QTest::newRow("the new record's start over the cleared one") << true;
        QTest::newRow("the cleared record's start under the new one's end") << false;
    }
    void tornSingleRecordNamesNothing()
    {
        QFETCH(bool, newFirst);
        // The two records as the engine writes them into one slot: naming mail 1000123, then cleared.
        const int named = 1000123;
        QTemporaryDir scratch;
        QString why;
        const int slot = MessageFiles::recordSingle(scratch.path(), named, &why);
        QVERIFY2(slot >= 0, qPrintable(why));
        const QStringList slotFiles = QDir(scratch.path()).entryList({QStringLiteral("*.batch")}, QDir::Files);
        QCOMPARE(slotFiles.size(), 1);
        auto slotBytes = [&] {
            QFile f(scratch.filePath(slotFiles.first()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray naming = slotBytes();
        MessageFiles::releaseSingle(slot);
        const QByteArray cleared = slotBytes();
        MessageFiles::forgetSingles(scratch.path());
        QCOMPARE(naming.size(), cleared.size());
        auto torn = [&](int at) { return newFirst ? naming.left(at) + cleared.mid(at) : cleared.left(at) + naming.mid(at); };

        // Torn anywhere: the record names the mail it was written for, or nothing.
        const QString probe = scratch.filePath(QStringLiteral("probe.batch"));
        QVERIFY(QFile::remove(scratch.filePath(slotFiles.first())));
        for (int at = 0; at <= naming.size(); ++at) {
            QFile f(probe);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(torn(at));
            f.close();
            const std::vector<MessageFiles::BatchRecord> records = MessageFiles::batchRecords(scratch.path());
            QCOMPARE(records.size(), size_t(1));
            const std::vector<int>& ids = records.front().ids;
            QVERIFY2(ids.empty() || ids == std::vector<int>{named},
                     qPrintable(QStringLiteral("torn at %1 names %2").arg(at).arg(ids.empty() ? 0 : ids.front())));
        }

        // Torn in the middle of the id's digits, the digits spell another id; a file of that id that no row
        // names is not removed at the next start.
        const int digitsAt = naming.indexOf(QByteArray::number(named));
        QVERIFY(digitsAt > 0);
        const QByteArray record = torn(digitsAt + 4);
        int from = digitsAt, to = digitsAt;
        while (from > 0 && std::isdigit(uchar(record[from - 1])))
            --from;
        while (to < record.size() && std::isdigit(uchar(record[to])))
            ++to;
        const int spelled = record.mid(from, to - from).toInt();
        QVERIFY2(spelled > 0 && spelled != named, record.constData());

        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString home = env->path();
        const QString mailRoot = MarrowCore::get()->mailRoot();
        QVERIFY(env->store(inbox, makeMail(QStringLiteral("Stored"), QStringLiteral("a@example.com"),
                                           QStringLiteral("me@example.com"), QDateTime::currentDateTimeUtc(),
                                           QStringLiteral("x")))
                > 0);
        ShutdownMarrowEnv();
        QVERIFY(copyMessageFile(mailRoot, messageFiles(home).keys().first(), spelled));
        QFile f(home + QStringLiteral("/marrow/batches/single-torn.batch"));
        QVERIFY(QDir().mkpath(QFileInfo(f).path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(record);
        f.close();
        const QByteArray kept = messageFiles(home).value(spelled);
        env->restart();
        QVERIFY(env->started);
        // Kept, not removed: moved where the person is told to look, bytes as they were.
        QVERIFY(!messageFiles(home).contains(spelled));
        QCOMPARE(keptFiles(home).value(spelled), kept);
        QCOMPARE(MarrowCore::get()->storeDamage().filesKept, 1);
        QCOMPARE(MarrowCore::get()->storeDamage().filesMoved, 1);
    }

    // Ids are ints: the largest is taken once, and past it a mail is refused with a clear reason, also when a
    // record names the largest id.
    void idsEndAtTheLargest_data()
    {
        QTest::addColumn<bool>("recorded");   // a record left by a crash names the largest id
        QTest::newRow("the sequence one below the largest") << false;
        QTest::newRow("a record naming the largest") << true;
    }
    void idsEndAtTheLargest()
    {
        QFETCH(bool, recorded);
        const int largest = std::numeric_limits<int>::max();
        std::unique_ptr<Env> env;
        int account = -1;
        int inbox = -1;
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        const QString home = env->path();
        const QString storeFile = home + QStringLiteral("/marrow/store.db");
        QVERIFY(env->store(inbox, makeMail(QStringLiteral("First"), QStringLiteral("a@example.com"),
                                           QStringLiteral("me@example.com"), QDateTime::currentDateTimeUtc(),
                                           QStringLiteral("x")))
                > 0);
        ShutdownMarrowEnv();
        if (recorded)
            QVERIFY(!MessageFiles::recordBatch(home + QStringLiteral("/marrow/batches"), {largest}, false, nullptr).isEmpty());
        else
            QVERIFY(execOn(storeFile, {QStringLiteral("UPDATE sqlite_sequence SET seq=%1 WHERE name='mails'").arg(largest - 1)}));
        env->restart();
        QVERIFY(env->started);
        auto storeOne = [&](const QString& subject, QString* error) {
            return MarrowCore::get()->storeMessage(inbox, makeMail(subject, QStringLiteral("b@example.com"),
                                                                   QStringLiteral("me@example.com"),
                                                                   QDateTime::currentDateTimeUtc(), QStringLiteral("y")),
                                                   0, error);
        };
        QString error;
        if (!recorded)
            QCOMPARE(storeOne(QStringLiteral("The largest"), &error), largest);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(storeOne(QStringLiteral("Past the largest"), &error), -1);
            QVERIFY2(error.contains(QStringLiteral("mail id")), qPrintable(error));
        }
        // What was stored is all there at the next start.
        env->restart();
        QVERIFY(env->started);
        QCOMPARE(MarrowCore::get()->viewIds(inbox).size(), recorded ? 1 : 2);
    }
};

QTEST_GUILESS_MAIN(TestStoreDamage)
#include "tst_storedamage.moc"
