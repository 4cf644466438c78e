// The drive watcher as pure logic over lists of mounts, the event it raises, and the serial number
// of a volume as read from its file-system UUID.
#include "marrow/DriveWatch.h"
#include "marrow/EngineEvents.h"
#include "marrow/ITaskInterface.h"
#include "marrow/UDiskMail.h"
#include "tessel/Notify.h"

#include <QtTest>

Q_DECLARE_METATYPE(QVector<MountedDrive>)

namespace {
// Builds a mount entry from its path, device and removable flag, the three values the watcher
// compares.
MountedDrive drive(const QString& root, const QString& device, bool removable)
{
    MountedDrive d;
    d.rootPath = root;
    d.device = device;
    d.removable = removable;
    return d;
}

// A plain int, since the test that reads it calls onDrives on its own thread and compares right
// after.
int g_removedEvents = 0;
void countRemoved(int event, void*, void*)
{
    if (event == EV_UDISK_REMOVED)
        ++g_removedEvents;
}
}

class TestDrives : public QObject {
    Q_OBJECT
private slots:
    // The event is raised only when a removable drive disappears. Unmounting the fixed share or
    // plugging a stick raises nothing. A stick that moves from STICK to STICK1 on the same device
    // counts as one removed plus one added, and it raises.
    void changes_data()
    {
        QTest::addColumn<QVector<MountedDrive>>("before");
        QTest::addColumn<QVector<MountedDrive>>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("raise");
        const MountedDrive root = drive(QStringLiteral("/"), QStringLiteral("/dev/sda1"), false);
        const MountedDrive stick = drive(QStringLiteral("/media/u/STICK"), QStringLiteral("/dev/sdb1"), true);
        const MountedDrive other = drive(QStringLiteral("/media/u/CARD"), QStringLiteral("/dev/sdc1"), true);
        const MountedDrive net = drive(QStringLiteral("/mnt/share"), QStringLiteral("//server/share"), false);
        QTest::newRow("nothing changed") << QVector<MountedDrive>{root, stick} << QVector<MountedDrive>{root, stick} << 0 << 0 << false;
        QTest::newRow("stick pulled") << QVector<MountedDrive>{root, stick} << QVector<MountedDrive>{root} << 1 << 0 << true;
        QTest::newRow("stick plugged") << QVector<MountedDrive>{root} << QVector<MountedDrive>{root, stick} << 0 << 1 << false;
        QTest::newRow("fixed share unmounted") << QVector<MountedDrive>{root, net} << QVector<MountedDrive>{root} << 1 << 0 << false;
        QTest::newRow("one of two sticks pulled") << QVector<MountedDrive>{root, stick, other} << QVector<MountedDrive>{root, other} << 1 << 0 << true;
        QTest::newRow("stick remounted elsewhere")
            << QVector<MountedDrive>{root, stick}
            << QVector<MountedDrive>{root, drive(QStringLiteral("/media/u/STICK1"), QStringLiteral("/dev/sdb1"), true)} << 1 << 1 << true;
        // The lists are compared as sets, so a change of order alone is neither a removal nor an
        // addition.
        QTest::newRow("order does not matter") << QVector<MountedDrive>{stick, root} << QVector<MountedDrive>{root, stick} << 0 << 0 << false;
        QTest::newRow("from nothing") << QVector<MountedDrive>{} << QVector<MountedDrive>{root} << 0 << 1 << false;
    }
    void changes()
    {
        QFETCH(QVector<MountedDrive>, before);
        QFETCH(QVector<MountedDrive>, after);
        QFETCH(int, removed);
        QFETCH(int, added);
        QFETCH(bool, raise);
        // All three functions are checked on the same pair of lists, so removal, addition and the
        // event agree with each other.
        QCOMPARE(DriveWatch::removed(before, after).size(), removed);
        QCOMPARE(DriveWatch::added(before, after).size(), added);
        QCOMPARE(DriveWatch::removableDriveRemoved(before, after), raise);
    }

    void removableByMountPoint_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("removable");
        // A mount under /media/ or /run/media/ is removable. "/mediafake" shares the prefix but
        // not the directory, so it is not.
        QTest::newRow("media") << "/media/user/STICK" << true;
        QTest::newRow("run media") << "/run/media/user/STICK" << true;
        QTest::newRow("root") << "/" << false;
        QTest::newRow("mediafake") << "/mediafake" << false;
    }
    void removableByMountPoint()
    {
        QFETCH(QString, root);
        QFETCH(bool, removable);
        // a device name the kernel does not know leaves only the mount point to decide
        QCOMPARE(DriveWatch::isRemovable(QStringLiteral("/dev/zedo-no-such-disk"), root), removable);
    }

    // The first call only records the list and raises nothing. Dropping the stick raises one
    // event, and repeating the same list raises none. Losing the fixed root raises none either.
    // lastDrives holds the latest list, here empty.
    void watcherRaisesOnlyForRemovableDrives()
    {
        ITaskInterface tasks;
        g_removedEvents = 0;
        AddNotify(NOTIFY_UDISK, countRemoved, this);
        const MountedDrive root = drive(QStringLiteral("/"), QStringLiteral("/dev/sda1"), false);
        const MountedDrive stick = drive(QStringLiteral("/media/u/S"), QStringLiteral("/dev/sdb1"), true);
        tasks.onDrives({root, stick});   // the first look only learns
        QCOMPARE(g_removedEvents, 0);
        tasks.onDrives({root});
        QCOMPARE(g_removedEvents, 1);
        tasks.onDrives({root});
        QCOMPARE(g_removedEvents, 1);
        tasks.onDrives({});
        QCOMPARE(g_removedEvents, 1);
        QCOMPARE(tasks.lastDrives().size(), 0);
        DeleteNotify(countRemoved, this);
    }

    void watcherThreadStartsAndStops()
    {
        ITaskInterface tasks;
        QVERIFY(!tasks.isWatching());
        // The second start must not add a second watcher; isWatching is true either way.
        tasks.startUdiskThreadWinLoop();
        tasks.startUdiskThreadWinLoop();
        QVERIFY(tasks.isWatching());
        // The watcher thread fills lastDrives by itself, so the check waits with QTRY.
        QTRY_VERIFY(!tasks.lastDrives().isEmpty());   // this machine has at least its root mounted
        tasks.stopUdiskThread();
        QVERIFY(!tasks.isWatching());
        // initLibCurl succeeds again when called a second time.
        QVERIFY(tasks.initLibCurl());
        QVERIFY(tasks.initLibCurl());
    }

    void serialFromUuid_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<qulonglong>("serial");
        // The serial is the first eight hex digits with dashes skipped. "ABCD-1234" gives
        // 0xABCD1234, case is ignored, the ext4 UUID gives 0x3E6BE9DE and the 16-digit NTFS one
        // its first half, 0x5A4C2A7B. Empty or non-hex text gives 0.
        QTest::newRow("fat") << "ABCD-1234" << qulonglong(0xABCD1234u);
        QTest::newRow("fat lower") << "0a1b-2c3d" << qulonglong(0x0A1B2C3Du);
        QTest::newRow("ext4") << "3e6be9de-8139-11d1-9106-a43f08d823a6" << qulonglong(0x3E6BE9DEu);
        QTest::newRow("ntfs") << "5A4C2A7B4C2A51B3" << qulonglong(0x5A4C2A7Bu);
        QTest::newRow("empty") << "" << qulonglong(0);
        QTest::newRow("not hex") << "../../etc" << qulonglong(0);
    }
    void serialFromUuid()
    {
        QFETCH(QString, uuid);
        QFETCH(qulonglong, serial);
        QCOMPARE(qulonglong(UDiskMail::serialFromUuid(uuid)), serial);
    }

    void serialOfUnknownPlaceIsZero()
    {
        // An unknown path gives serial 0 and an unknown device an empty UUID, rather than an
        // error.
        QCOMPARE(UDiskMail::GetDiskSerialNo(QStringLiteral("/zedo/no/such/path")), 0ul);
        QCOMPARE(UDiskMail::uuidOfDevice(QStringLiteral("/dev/zedo-no-such-disk")), QString());
    }
};

QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
