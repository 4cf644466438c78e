#include "UDiskDrives.h"

#include "DriveWatch.h"
#include "UDiskMail.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStorageInfo>

namespace UDiskDrives {

namespace {
// Both hashes are touched only under g_mutex. The keys of g_devices are exactly the letters in
// use, since a letter is given and recorded in both hashes at once.
QMutex g_mutex;
QHash<QString, char> g_letters;   // root path -> letter
QHash<char, QString> g_devices;   // letter -> device seen when the letter was given

// Splits on ':' dropping empty parts and makes each part absolute and clean, so standInRootOf can
// compare by prefix: 'a::/mnt/x' gives two folders, the first below the current directory.
QStringList standInFolders()
{
    const QString value = QString::fromLocal8Bit(qgetenv("ZEDO_UDISK_DRIVES"));
    QStringList out;
    for (const QString& part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out.append(QDir::cleanPath(QDir(part).absolutePath()));
    return out;
}

// The next free letter from D on (A-C are the letters users know as fixed disks); 0 when all are used.
char letterFor(const QString& root, const QString& device)
{
    // A root seen before keeps its letter and only refreshes its device, which present compares
    // later. A new root takes the first letter that has no device. Nothing here takes a letter
    // back before resetForTests, so after 23 roots any new root gets 0 and list() leaves it out.
    QMutexLocker lock(&g_mutex);
    auto it = g_letters.constFind(root);
    if (it != g_letters.constEnd()) {
        g_devices.insert(*it, device);
        return *it;
    }
    for (char c = 'D'; c <= 'Z'; ++c) {
        if (!g_devices.contains(c)) {
            g_letters.insert(root, c);
            g_devices.insert(c, device);
            return c;
        }
    }
    return 0;
}

UDiskDrive fromStandIn(const QString& folder)
{
    UDiskDrive d;
    const QFileInfo fi(folder);
    if (!fi.isDir())
        return d;
    const QStorageInfo volume(folder);
    d.rootPath = folder;
    d.label = fi.fileName();
    d.device = QStringLiteral("folder:") + folder;
    d.removable = true;
    d.readOnly = !fi.isWritable() || volume.isReadOnly();
    d.totalBytes = quint64(qMax<qint64>(0, volume.bytesTotal()));
    d.freeBytes = quint64(qMax<qint64>(0, volume.bytesAvailable()));
    return d;
}
}

bool installable(bool removable, bool readOnly)
{
    return removable && !readOnly;
}

QVector<UDiskDrive> list()
{
    QVector<UDiskDrive> out;
    const QStringList folders = standInFolders();
    if (!folders.isEmpty()) {
        for (const QString& folder : folders) {
            UDiskDrive d = fromStandIn(folder);
            if (d.rootPath.isEmpty() || !installable(d.removable, d.readOnly))
                continue;
            d.letter = letterFor(d.rootPath, d.device);
            if (d.letter)
                out.append(d);
        }
        return out;
    }
    for (const MountedDrive& m : DriveWatch::currentDrives()) {
        const QStorageInfo volume(m.rootPath);
        UDiskDrive d;
        d.rootPath = m.rootPath;
        d.label = m.label.isEmpty() ? QFileInfo(m.rootPath).fileName() : m.label;
        d.device = m.device;
        d.removable = m.removable;
        d.readOnly = volume.isReadOnly() || !QFileInfo(m.rootPath).isWritable();
        d.totalBytes = quint64(qMax<qint64>(0, m.totalBytes));
        d.freeBytes = quint64(qMax<qint64>(0, m.freeBytes));
        if (!installable(d.removable, d.readOnly))
            continue;
        d.letter = letterFor(d.rootPath, d.device);
        if (d.letter)
            out.append(d);
    }
    return out;
}

UDiskDrive find(char letter)
{
    for (const UDiskDrive& d : list())
        if (d.letter == letter)
            return d;
    return UDiskDrive();
}

QString rootOf(char letter)
{
    QMutexLocker lock(&g_mutex);
    for (auto it = g_letters.cbegin(); it != g_letters.cend(); ++it)
        if (it.value() == letter)
            return it.key();
    return QString();
}

bool present(char letter)
{
    const QString root = rootOf(letter);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    QString device;
    {
        QMutexLocker lock(&g_mutex);
        device = g_devices.value(letter);
    }
    if (device.startsWith(QLatin1String("folder:")))
        return true;
    // A real drive: its mount point must still be a mount of the same device (an unplugged stick leaves
    // the empty mount folder behind, or the folder of the volume below).
    const QStorageInfo volume(root);
    return volume.isValid() && volume.isReady() && volume.rootPath() == root
        && QString::fromLocal8Bit(volume.device()) == device;
}

quint64 freeBytesAt(const QString& path)
{
    const QStorageInfo volume(path);
    if (!volume.isValid())
        return 0;
    return quint64(qMax<qint64>(0, volume.bytesAvailable()));
}

QString standInRootOf(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    for (const QString& folder : standInFolders())
        if (clean == folder || clean.startsWith(folder + QLatin1Char('/')))
            return folder;
    return QString();
}

unsigned long serialOf(const QString& path)
{
    const QString standIn = standInRootOf(path);
    if (!standIn.isEmpty()) {
        const QByteArray h = QCryptographicHash::hash(standIn.toUtf8(), QCryptographicHash::Sha1);
        const unsigned long v = (quint32(quint8(h[0])) << 24) | (quint32(quint8(h[1])) << 16)
            | (quint32(quint8(h[2])) << 8) | quint32(quint8(h[3]));
        // The first four hash bytes are read big-endian. Since 0 means unknown, a hash that starts
        // with four zero bytes becomes 1.
        return v ? v : 1;
    }
    return UDiskMail::volumeSerial(path);
}

void resetForTests()
{
    QMutexLocker lock(&g_mutex);
    g_letters.clear();
    g_devices.clear();
}

}
