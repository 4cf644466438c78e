// A store whose table of mails has a damaged page (as a bad sector leaves it): the next start removes no
// message file of a stored mail, reads every row the damage spares, and says the store is damaged. The
// files an import cut off by a kill left behind still go.
#include "MarrowTestEnv.h"

#include "marrow/MessageFiles.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <sqlite3.h>
#include <signal.h>

using namespace MarrowTest;

namespace {

enum class Damage { None, Leaf, Root, RootEnd };

// The pages of the mails table as SQLite's own page census lists them.
struct TablePages {
    int pageSize = 0;
    int root = 0;
    QVector<int> leavesInOrder;   // in the order of their ids
};

bool checkpointAndList(const QString& file, TablePages* out)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // The log's pages go into the file first: the damage is made where a bad sector makes it.
    ok = ok && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* s = nullptr;
    if (ok && sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out->pageSize = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    s = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='mails'", -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW)
        out->root = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    s = nullptr;
    // The census walks the tree: its paths sort the leaves in the order of the keys.
    if (ok && sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name='mails' AND pagetype='leaf' ORDER BY path",
                                 -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW)
            out->leavesInOrder.append(sqlite3_column_int(s, 0));
    } else {
        ok = false;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok && out->pageSize > 0 && out->root > 0;
}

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

// One sector of 512 bytes of the page overwritten with zeros, at `offset` into the page.
bool zeroSector(const QString& file, int page, int size, int offset)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * size + offset)
           && f.write(QByteArray(512, '\0')) == 512;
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
};

QTEST_GUILESS_MAIN(TestStoreDamage)
#include "tst_storedamage.moc"
