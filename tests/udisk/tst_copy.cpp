// The portable copy end to end: a store with two accounts onto a folder standing for a drive, exactly
// the chosen account's mail of the date range, the copied program started from the drive finding that
// mail, and the faults (cancel, full drive, no room, unplugged drive, a copy already there) leaving no
// half copy behind.
#include "../shared/BusRecord.h"
#include "../shared/EngineTestEnv.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/MarrowCore.h"
#include "marrow/MessageFiles.h"
#include "marrow/UDiskCopy.h"
#include "marrow/UDiskDrives.h"
#include "marrow/UDiskMail.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStorageInfo>
#include <QtTest>

#include <sys/mount.h>

using EngineTest::Env;

namespace {
QByteArray message(const QString& subject, const QDateTime& date)
{
    QString m;
    m += QStringLiteral("From: Sender <sender@example.org>\r\nTo: me@example.com\r\n");
    m += QStringLiteral("Subject: %1\r\nDate: %2\r\n").arg(subject, EngineTest::rfcDate(date));
    m += QStringLiteral("Message-ID: <%1@test>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n")
             .arg(subject.simplified().replace(QLatin1Char(' '), QLatin1Char('.')));
    m += QStringLiteral("Body of %1\r\n").arg(subject);
    return m.toUtf8();
}

// Events of the portable-drive channel, in order, and the kinds of its install progress; raised on the
// copy's thread.
EngineTest::BusRecord<int> g_events;
EngineTest::BusRecord<int> g_installKinds;
void record(int event, void* data, void*)
{
    g_events.add(event);
    if (event != EV_UDISK_INSTALL_PROGRESS)
        return;
    if (const UDiskMail::UDISK_INSTALL_PARAMS* progress = busPayload<EV_UDISK_INSTALL_PROGRESS>(data))
        g_installKinds.add(progress->kind);
}

// A small file system of its own (a full drive for real); only where this process may mount one.
struct SmallVolume {
    QTemporaryDir dir;
    bool mounted = false;
    explicit SmallVolume(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallVolume()
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
};

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

QStringList listAll(const QString& root)
{
    QStringList out;
    QDir dir(root);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        out << fi.fileName();
    out.sort();
    return out;
}
}

class TestCopy : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Env> m_env;
    int m_first = -1, m_second = -1;
    QVector<int> m_recentFirst;
    QTemporaryDir m_drives;

    UDiskCopy::Plan plan(const QString& root, int days = 7) const
    {
        UDiskCopy::Plan p;
        p.driveRoot = root;
        p.accounts.append({m_first, days});
        return p;
    }

private slots:
    void initTestCase()
    {
        qputenv("ZEDO_UDISK_DRIVES", QFile::encodeName(m_drives.path() + QStringLiteral("/stick")));
        QDir(m_drives.path()).mkpath(QStringLiteral("stick"));
        m_env.reset(new Env);
        QVERIFY(m_env->started);
        m_first = Env::addAccount(QStringLiteral("first@example.com"));
        m_second = Env::addAccount(QStringLiteral("second@example.com"), QStringLiteral("POP"));
        QVERIFY(m_first > 0 && m_second > 0);
        const QDateTime now = QDateTime::currentDateTime();
        m_recentFirst << Env::store(Env::inbox(m_first), message(QStringLiteral("first recent one"), now.addSecs(-3600)));
        m_recentFirst << Env::store(Env::inbox(m_first), message(QStringLiteral("first recent two"), now.addDays(-3)));
        QVERIFY(Env::store(Env::inbox(m_first), message(QStringLiteral("first old"), now.addDays(-20))) > 0);
        QVERIFY(Env::store(Env::inbox(m_second), message(QStringLiteral("second recent"), now.addSecs(-600))) > 0);
        std::sort(m_recentFirst.begin(), m_recentFirst.end());
        QVERIFY(m_recentFirst.first() > 0);
    }
    void cleanupTestCase()
    {
        m_env.reset();
    }

    void theFolderIsTheOnlyDrive()
    {
        std::vector<U_STORAGE> drives;
        QCOMPARE(UDiskMail::instance()->driverlist(drives), 1);
        QCOMPARE(drives.front().rootPath, m_drives.path() + QStringLiteral("/stick"));
        QVERIFY(drives.front().freeBytes > 0);
        QVERIFY(UDiskMail::isDrivePresent(drives.front().driveLetter));
        QVERIFY(UDiskMail::GetDiskSerialNo(drives.front().driveLetter) != 0);
    }

    void mailOfTheRangeAndTheAccount()
    {
        QCOMPARE(UDiskCopy::mailsOf(m_first, 7), m_recentFirst);
        QCOMPARE(UDiskCopy::mailsOf(m_first, 30).size(), 3);
        QCOMPARE(UDiskCopy::mailsOf(m_second, 1).size(), 1);
    }

    // The whole install through the service, as the wizard starts it, and the copy started from there.
    void copyThenStartTheCopiedProgram()
    {
        std::vector<U_STORAGE> drives;
        UDiskMail* udisk = UDiskMail::instance();
        QCOMPARE(udisk->driverlist(drives), 1);
        const char letter = drives.front().driveLetter;
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = letter;
        UMIAL_EXPORT e;
        e.accountId = m_first;
        e.days = 7;
        order.copyList = order.downloadList = {e};
        order.loginAccountId = m_first;
        udisk->calculateCopyFileSize(order.copyList, false);
        QVERIFY(udisk->getCopyFileSize() > 0);
        g_events.clear();
        g_installKinds.clear();
        AddNotify(NOTIFY_UDISK, record, this);
        udisk->resetThreadAndTask();
        udisk->setup(order, false);
        QVERIFY(udisk->waitIdle(120000));
        DeleteNotify(record, this);
        QCOMPARE(int(udisk->lastOutcome()), int(UDiskMail::Finished));
        QCOMPARE(g_installKinds.last(), int(UDISK_INSTALL_FINISHED));
        QVERIFY(!g_events.contains(EV_UDISK_INSTALL_FAILED));

        const QString folder = UDiskMail::copyFolder(letter);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/") + QString::fromLatin1(PortableMarkerName())));
        QVERIFY(QFileInfo(UDiskMail::copyProgram(letter)).isExecutable());
        QVERIFY(!QFileInfo::exists(m_drives.path() + QStringLiteral("/stick/.NimboRadud.partial")));

        // The copied program, started from the drive without a forced data root, reads its own store.
        QProcess copied;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ZEDO_HOME"));
        copied.setProcessEnvironment(env);
        copied.start(UDiskMail::copyProgram(letter), {QStringLiteral("--report-portable")});
        QVERIFY(copied.waitForFinished(60000));
        const QString report = QString::fromUtf8(copied.readAllStandardOutput());
        QVERIFY2(copied.exitCode() == 0, qPrintable(report + QString::fromUtf8(copied.readAllStandardError())));
        QStringList lines = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.takeFirst(), QDir(folder).canonicalPath());
        QCOMPARE(lines.takeFirst(), QStringLiteral("accounts first@example.com"));
        lines.sort();
        QCOMPARE(lines, QStringList({QStringLiteral("mail first recent one"), QStringLiteral("mail first recent two")}));
    }

    void noPasswordOnTheDrive()
    {
        const QString store = m_drives.path() + QStringLiteral("/stick/NimboRadud/marrow/store.db");
        QFile f(store);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("secret"));
    }

    void aCopyAlreadyThereIsKeptAside()
    {
        const QString root = m_drives.path() + QStringLiteral("/stick");
        QFile mark(root + QStringLiteral("/NimboRadud/received-on-the-road.txt"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.write("kept");
        mark.close();
        UDiskCopy copy(plan(root));
        QString error;
        QCOMPARE(int(copy.run(nullptr, nullptr, &error)), int(UDiskCopy::Finished));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/NimboRadud.bak/received-on-the-road.txt")));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/NimboRadud/received-on-the-road.txt")));
    }

    // Mail received on the road lives in the copy on the drive (its only home when POP3 deleted it on the
    // server). The next copy keeps that copy as the backup; the one after would remove the backup: one that
    // holds mail this computer lacks stays under a name of its own instead, and is told. A backup of mail
    // this computer has goes as before.
    void roadMailInAnOlderCopyIsKept_data()
    {
        QTest::addColumn<QString>("road");   // what the copy on the drive received on the road
        QTest::addColumn<int>("lacking");    // of it, what this computer lacks
        QTest::newRow("nothing") << "" << 0;
        QTest::newRow("a new mail") << "new" << 1;
        QTest::newRow("a mail without a Message-ID under an id taken here") << "no id, id taken" << 1;
        QTest::newRow("a mail this computer has, under another id") << "known" << 0;
    }
    void roadMailInAnOlderCopyIsKept()
    {
        QFETCH(QString, road);
        QFETCH(int, lacking);
        QTemporaryDir dir;
        const QString root = dir.path();
        QString error;
        QCOMPARE(int(UDiskCopy(plan(root)).run(nullptr, nullptr, &error)), int(UDiskCopy::Finished));
        // The copied program stores mail as the engine does: a message file under the mail's id.
        const QString mails = root + QStringLiteral("/NimboRadud/marrow/mails");
        QByteArray raw;
        int id = 0;
        if (road == QLatin1String("new")) {
            raw = message(QStringLiteral("received on the road"), QDateTime::currentDateTime());
            id = 900001;
        } else if (road == QLatin1String("no id, id taken")) {
            raw = "From: a@example.org\r\nTo: me@example.com\r\nSubject: no id\r\n\r\nfrom the road\r\n";
            id = m_recentFirst.first();
        } else if (road == QLatin1String("known")) {
            raw = contentOf(MarrowCore::get()->rawPath(m_recentFirst.first()));
            id = 900002;
        }
        const QString roadFile = MessageFiles::pathFor(mails, id);
        if (id)
            QVERIFY(writeFile(roadFile, raw));
        QCOMPARE(UDiskCopy::mailsOnlyIn(root + QStringLiteral("/NimboRadud")), lacking);
        // The next copy keeps it as the backup; the one after that would replace the backup.
        QCOMPARE(int(UDiskCopy(plan(root)).run(nullptr, nullptr, &error)), int(UDiskCopy::Finished));
        UDiskCopy third(plan(root));
        QCOMPARE(int(third.run(nullptr, nullptr, &error)), int(UDiskCopy::Finished));
        QStringList expected{QStringLiteral("NimboRadud"), QStringLiteral("NimboRadud.bak")};
        if (!lacking) {
            QCOMPARE(listAll(root), expected);
            QVERIFY(third.keptCopies().isEmpty());
            return;
        }
        QCOMPARE(third.keptCopies().size(), 1);
        const UDiskCopy::KeptCopy kept = third.keptCopies().first();
        QCOMPARE(kept.mails, lacking);
        QCOMPARE(QFileInfo(kept.path).dir().path(), root);
        expected << QFileInfo(kept.path).fileName();
        QVERIFY2(QFileInfo(kept.path).fileName().startsWith(QStringLiteral("NimboRadud.kept-")), qPrintable(kept.path));
        QCOMPARE(listAll(root), expected);
        QCOMPARE(contentOf(MessageFiles::pathFor(kept.path + QStringLiteral("/marrow/mails"), id)), raw);
        // The kept copy is left alone by later copies too.
        QCOMPARE(int(UDiskCopy(plan(root)).run(nullptr, nullptr, &error)), int(UDiskCopy::Finished));
        QCOMPARE(contentOf(MessageFiles::pathFor(kept.path + QStringLiteral("/marrow/mails"), id)), raw);
    }

    // A copy that is not whole changes nothing on the drive: the copy there and its backup stay as they
    // were, and the outcome says the copy was not whole.
    void aShortCopyLeavesTheDriveAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a message file vanishes during the copy") << "vanish";
        QTest::newRow("a message file that is a folder") << "folder";
        QTest::newRow("a written file changes on the drive before the end") << "tamper";
    }
    void aShortCopyLeavesTheDriveAsItWas()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(writeFile(root + QStringLiteral("/NimboRadud/received-on-the-road.txt"), "road"));
        QVERIFY(writeFile(root + QStringLiteral("/NimboRadud.bak/older.txt"), "older"));
        const QString raw = MarrowCore::get()->rawPath(m_recentFirst.last());
        const QByteArray rawBytes = contentOf(raw);
        QVERIFY(!rawBytes.isEmpty());
        // The message file comes back whatever the test does.
        struct Restore {
            QString path;
            QByteArray bytes;
            ~Restore()
            {
                if (QFileInfo(path).isDir())
                    QDir(path).removeRecursively();
                writeFile(path, bytes);
            }
        } restore{raw, rawBytes};
        if (fault == QLatin1String("folder")) {
            QVERIFY(QFile::remove(raw));
            QVERIFY(QDir().mkpath(raw));
        }
        const QString written = root + QStringLiteral("/.NimboRadud.partial/marrow/mails");
        bool acted = false;
        // Asked before each file: the fault happens once the copy is under way.
        auto gone = [&]() {
            if (acted)
                return false;
            if (fault == QLatin1String("vanish"))
                acted = QFile::remove(raw);
            if (fault == QLatin1String("tamper")) {
                QDirIterator it(written, QDir::Files, QDirIterator::Subdirectories);
                if (it.hasNext()) {
                    QFile f(it.next());
                    acted = f.resize(f.size() - 1);
                }
            }
            return false;
        };
        UDiskCopy copy(plan(root));
        QString error;
        QCOMPARE(int(copy.run(nullptr, gone, &error)), int(UDiskCopy::Incomplete));
        QVERIFY(acted || fault == QLatin1String("folder"));
        QVERIFY(!error.isEmpty());
        QCOMPARE(listAll(root), QStringList({QStringLiteral("NimboRadud"), QStringLiteral("NimboRadud.bak")}));
        QCOMPARE(listAll(root + QStringLiteral("/NimboRadud")), QStringList{QStringLiteral("received-on-the-road.txt")});
        QCOMPARE(contentOf(root + QStringLiteral("/NimboRadud/received-on-the-road.txt")), QByteArray("road"));
        QCOMPARE(listAll(root + QStringLiteral("/NimboRadud.bak")), QStringList{QStringLiteral("older.txt")});
        QCOMPARE(contentOf(root + QStringLiteral("/NimboRadud.bak/older.txt")), QByteArray("older"));
    }

    // A whole copy takes the place of the one there, which becomes the backup; the older backup is gone.
    void aWholeCopyReplacesTheOlderBackup()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(writeFile(root + QStringLiteral("/NimboRadud/received-on-the-road.txt"), "road"));
        QVERIFY(writeFile(root + QStringLiteral("/NimboRadud.bak/older.txt"), "older"));
        UDiskCopy copy(plan(root));
        QString error;
        QCOMPARE(int(copy.run(nullptr, nullptr, &error)), int(UDiskCopy::Finished));
        QCOMPARE(listAll(root), QStringList({QStringLiteral("NimboRadud"), QStringLiteral("NimboRadud.bak")}));
        QCOMPARE(listAll(root + QStringLiteral("/NimboRadud.bak")), QStringList{QStringLiteral("received-on-the-road.txt")});
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/NimboRadud/") + QString::fromLatin1(PortableMarkerName())));
        // Each chosen mail's message file on the drive holds the bytes of the one here.
        for (int id : m_recentFirst) {
            const QString here = MarrowCore::get()->rawPath(id);
            QDirIterator it(root + QStringLiteral("/NimboRadud/marrow/mails"), {QFileInfo(here).fileName()}, QDir::Files,
                            QDirIterator::Subdirectories);
            QVERIFY2(it.hasNext(), qPrintable(QFileInfo(here).fileName()));
            QCOMPARE(contentOf(it.next()), contentOf(here));
        }
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("outcome");
        QTest::newRow("cancel") << "cancel" << int(UDiskCopy::Cancelled);
        QTest::newRow("unplugged") << "unplug" << int(UDiskCopy::DriveRemoved);
        QTest::newRow("drive fills up") << "fill" << int(UDiskCopy::DiskFull);
        QTest::newRow("no room from the start") << "small" << int(UDiskCopy::NotEnoughSpace);
    }
    // Each fault leaves the drive as it was: no copy, no staging folder.
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(int, outcome);
        const quint64 needed = UDiskCopy::plannedBytes(plan(QString()));
        std::unique_ptr<SmallVolume> volume;
        QTemporaryDir plain;
        QString root = plain.path() + QStringLiteral("/drive");
        if (fault == QLatin1String("fill") || fault == QLatin1String("small")) {
            volume.reset(new SmallVolume(fault == QLatin1String("small") ? qint64(needed / 2) : qint64(needed * 2 + 4 * 1024 * 1024)));
            if (!volume->mounted)
                QSKIP("a small volume needs the right to mount one");
            root = volume->dir.path() + QStringLiteral("/drive");
        }
        QVERIFY(QDir().mkpath(root));
        const QString gone = root + QStringLiteral(".gone");
        UDiskCopy copy(plan(root, 30));
        bool acted = false;
        bool unplugged = false;
        auto progress = [&](int, int) {
            if (acted)
                return;
            acted = true;
            if (fault == QLatin1String("cancel"))
                copy.cancel();
            if (fault == QLatin1String("unplug"))
                unplugged = QDir().rename(root, gone);
            if (fault == QLatin1String("fill")) {
                // Something else takes the room left while the copy runs.
                QFile filler(volume->dir.path() + QStringLiteral("/filler"));
                QVERIFY(filler.open(QIODevice::WriteOnly));
                const QByteArray block(64 * 1024, 'x');
                while (filler.write(block) == block.size()) {
                }
            }
        };
        QString error;
        const UDiskCopy::Outcome result = copy.run(progress, [&]() { return !QFileInfo(root).isDir(); }, &error);
        QCOMPARE(int(result), outcome);
        if (fault == QLatin1String("unplug")) {
            QVERIFY(unplugged);
            QVERIFY(!QFileInfo::exists(gone + QStringLiteral("/NimboRadud")));
            return;
        }
        QCOMPARE(listAll(root), QStringList());
        QVERIFY(!error.isEmpty() || fault == QLatin1String("cancel"));
    }

    void spaceRule_data()
    {
        QTest::addColumn<qulonglong>("free");
        QTest::addColumn<qulonglong>("needed");
        QTest::addColumn<bool>("enough");
        QTest::newRow("plenty") << qulonglong(100 << 20) << qulonglong(10 << 20) << true;
        QTest::newRow("exactly the bytes") << qulonglong(10 << 20) << qulonglong(10 << 20) << false;
        QTest::newRow("bytes and margin") << qulonglong(11 << 20) << qulonglong(10 << 20) << true;
        QTest::newRow("nothing to copy") << qulonglong(1 << 20) << qulonglong(0) << true;
        QTest::newRow("full drive") << qulonglong(0) << qulonglong(1) << false;
    }
    void spaceRule()
    {
        QFETCH(qulonglong, free);
        QFETCH(qulonglong, needed);
        QFETCH(bool, enough);
        QCOMPARE(UDiskCopy::enoughSpace(free, needed), enough);
    }

    // A drive pulled out during the install is reported as removed, never as a finished copy.
    void unpluggedDriveIsNoSuccess()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/pulled");
        QVERIFY(QDir().mkpath(root));
        qputenv("ZEDO_UDISK_DRIVES", QFile::encodeName(root));
        std::vector<U_STORAGE> drives;
        UDiskMail* udisk = UDiskMail::instance();
        QCOMPARE(udisk->driverlist(drives), 1);
        UDiskMail::UDISK_PARAMS order;
        order.driveLetter = drives.front().driveLetter;
        UMIAL_EXPORT e;
        e.accountId = m_first;
        e.days = 30;
        order.copyList = {e};
        g_events.clear();
        g_installKinds.clear();
        // The drive goes as soon as the copy reports its first step.
        static QString pulled;
        pulled = root;
        auto pull = [](int event, void*, void*) {
            if (event == EV_UDISK_INSTALL_PROGRESS && QFileInfo(pulled).isDir())
                QDir().rename(pulled, pulled + QStringLiteral(".gone"));
        };
        AddNotify(NOTIFY_UDISK, pull, this);
        AddNotify(NOTIFY_UDISK, record, this);
        udisk->resetThreadAndTask();
        udisk->setup(order, false);
        QVERIFY(udisk->waitIdle(60000));
        DeleteNotify(pull, this);
        DeleteNotify(record, this);
        QCOMPARE(int(udisk->lastOutcome()), int(UDiskMail::DriveRemoved));
        QVERIFY(g_events.contains(EV_UDISK_REMOVED));
        QVERIFY(g_installKinds.last() != int(UDISK_INSTALL_FINISHED));
        qputenv("ZEDO_UDISK_DRIVES", QFile::encodeName(m_drives.path() + QStringLiteral("/stick")));
    }
};

// Started as the copied program: reports the data root it found and the mail of its store.
static int reportPortable(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ResetDataRootForTests();
    if (!StartupMarrowEnv())
        return 2;
    QTextStream out(stdout);
    out << QDir(GetDataRoot()).canonicalPath() << '\n';
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    QStringList names;
    for (const MailAccount& a : accounts)
        names << a.address;
    out << "accounts " << names.join(QLatin1Char(',')) << '\n';
    for (const MailAccount& a : accounts)
        for (int id : MarrowCore::get()->viewIds(a.id))
            out << "mail " << MarrowCore::get()->mail(id).subject << '\n';
    out.flush();
    ShutdownMarrowEnv();
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--report-portable") == 0)
        return reportPortable(argc, argv);
    QCoreApplication app(argc, argv);
    TestCopy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_copy.moc"
