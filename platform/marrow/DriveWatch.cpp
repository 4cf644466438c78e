/*
 * Snapshots mounted volumes through QStorageInfo, marks each removable by mount point or by the
 * kernel's flag for its disk, and diffs two snapshots. Drives match by mount point and device
 * only, so a changed label or free space counts as neither removed nor added.
 */
#include "DriveWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace DriveWatch {

namespace {
bool sameDrive(const MountedDrive& a, const MountedDrive& b)
{
    return a.rootPath == b.rootPath && a.device == b.device;
}

QVector<MountedDrive> missingFrom(const QVector<MountedDrive>& from, const QVector<MountedDrive>& in)
{
    // Keeps the order of from; the cost grows with the product of both sizes.
    QVector<MountedDrive> out;
    for (const MountedDrive& d : from) {
        bool found = false;
        for (const MountedDrive& e : in)
            if (sameDrive(d, e)) {
                found = true;
                break;
            }
        if (!found)
            out.append(d);
    }
    return out;
}

// "/dev/sdb1" -> "sdb"; "/dev/mmcblk0p1" -> "mmcblk0"; via sysfs, which knows the parent disk.
QString diskOf(const QString& device)
{
    // Resolves links to the real device node; a device that does not exist gives an empty name and
    // so no disk.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return QString();
    const QString sys = QStringLiteral("/sys/class/block/") + name;
    // Only partitions have this file; a partition's sysfs entry resolves inside its disk's
    // directory, whose name is the parent disk.
    if (QFile::exists(sys + QStringLiteral("/partition"))) {
        const QString parent = QFileInfo(QFileInfo(sys).canonicalFilePath()).dir().dirName();
        return parent;
    }
    return name;
}
}

bool isRemovable(const QString& device, const QString& rootPath)
{
    if (rootPath.startsWith(QLatin1String("/media/")) || rootPath.startsWith(QLatin1String("/run/media/")))
        return true;
    // Devices outside /dev, such as network or virtual file systems, count as not removable.
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString disk = diskOf(device);
    if (disk.isEmpty())
        return false;
    QFile f(QStringLiteral("/sys/block/") + disk + QStringLiteral("/removable"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.readAll().trimmed() == "1";
}

QVector<MountedDrive> currentDrives()
{
    QVector<MountedDrive> out;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        // A volume that turns unready drops out of the snapshot and so shows as removed.
        if (!s.isValid() || !s.isReady())
            continue;
        MountedDrive d;
        d.rootPath = s.rootPath();
        d.device = QString::fromLocal8Bit(s.device());
        d.label = s.name();
        d.totalBytes = s.bytesTotal();
        d.freeBytes = s.bytesAvailable();
        d.removable = isRemovable(d.device, d.rootPath);
        out.append(d);
    }
    return out;
}

QVector<MountedDrive> removed(const QVector<MountedDrive>& before, const QVector<MountedDrive>& after)
{
    return missingFrom(before, after);
}

QVector<MountedDrive> added(const QVector<MountedDrive>& before, const QVector<MountedDrive>& after)
{
    return missingFrom(after, before);
}

bool removableDriveRemoved(const QVector<MountedDrive>& before, const QVector<MountedDrive>& after)
{
    // Uses the flag stored in before, since the drive that went away cannot be checked any more.
    for (const MountedDrive& d : removed(before, after))
        if (d.removable)
            return true;
    return false;
}

}
