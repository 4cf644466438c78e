#pragma once
// The drives a portable copy can go onto: removable, mounted, writable volumes, each with a letter that
// stays the same for the same mount point while the program runs (the wizard and its dialogs name drives
// by letter). The environment variable ZEDO_UDISK_DRIVES (folders separated by ':') replaces the search
// with those folders, each standing for one removable drive: a drive without hardware, for trials and
// tests.
#include <QString>
#include <QVector>

struct UDiskDrive {
    char letter = 0;
    QString rootPath;
    QString label;
    QString device;
    bool removable = false;
    bool readOnly = false;
    quint64 totalBytes = 0;
    quint64 freeBytes = 0;
};

namespace UDiskDrives {

// Whether a drive may receive a copy: removable and writable.
bool installable(bool removable, bool readOnly);
// The installable drives present now, in mount order.
QVector<UDiskDrive> list();
// The drive of a letter handed out by list(); letter 0 when it is not present now.
UDiskDrive find(char letter);
// The root path a letter was given to (present or not); empty for a letter never handed out.
QString rootOf(char letter);
// Whether the drive of that letter is still there (its root exists and is the same mount as before).
bool present(char letter);
// Free bytes of the volume holding path, 0 when unknown.
quint64 freeBytesAt(const QString& path);
// The serial number of the volume holding path: the file system's UUID read as hex; for a folder
// standing for a drive (ZEDO_UDISK_DRIVES), a number derived from the folder's path. 0 when unknown.
unsigned long serialOf(const QString& path);
// The folder standing for a drive that holds path; empty when path lies on no such folder.
QString standInRootOf(const QString& path);
// Forgets the letters given so far (tests).
void resetForTests();

}
