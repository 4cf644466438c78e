#pragma once
// Mounted drives as the engine sees them, and the comparison of two looks at them: the pure part of
// the drive watcher, so that it can be checked without plugging anything in.
#include <QString>
#include <QVector>

struct MountedDrive {
    QString rootPath;      // where it is mounted
    QString device;        // e.g. "/dev/sdb1"
    QString label;
    bool removable = false;
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
};

namespace DriveWatch {

// The drives mounted now (ready, valid file systems only).
QVector<MountedDrive> currentDrives();
// Whether a device is a removable one: the kernel says so for its disk, or it is mounted where the
// desktop mounts media ("/media/...", "/run/media/...").
bool isRemovable(const QString& device, const QString& rootPath);
// Drives of before that are gone in after (compared by mount point and device).
QVector<MountedDrive> removed(const QVector<MountedDrive>& before, const QVector<MountedDrive>& after);
// Drives of after that were not in before.
QVector<MountedDrive> added(const QVector<MountedDrive>& before, const QVector<MountedDrive>& after);
// Whether a change calls for the drive-removed event: a removable drive went away.
bool removableDriveRemoved(const QVector<MountedDrive>& before, const QVector<MountedDrive>& after);

}
