/*
 * Keeps the text files that show a mail's source in one private folder under the data root.
 * folder() makes the folder and checks that it is no symbolic link and that only the owner can
 * reach it. write() puts each text into a new, uniquely named file there, remove() deletes one
 * such file only when it lies directly in that folder, and removeLeftovers() empties the folder.
 * write() goes through folder() first, so no file is made in a folder that failed those checks.
 */
#include "SourceViewFiles.h"

#include "tessel/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace SourceViewFiles {

namespace {
const QFileDevice::Permissions kOwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Any access for the group or for others.
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Built again on each call from the data root. folder() checks this path; remove() and
// removeLeftovers() only compare against it or list it.
QString folderPath()
{
    return GetDataRoot() + QStringLiteral("/tmp/source");
}
}

QString folder(QString* error)
{
    const QString path = folderPath();
    const QFileInfo info(path);
    // A link at this path is refused before mkpath and setPermissions, which would otherwise act
    // on the link's target.
    if (info.isSymLink()) {
        if (error)
            *error = QStringLiteral("%1 is a symbolic link").arg(path);
        return QString();
    }
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, kOwnerOnlyFolder)) {
        if (error)
            *error = QStringLiteral("cannot make %1 private").arg(path);
        return QString();
    }
    // The mode is read back after being set, so a file system that keeps group or other bits fails
    // here instead of leaving the text readable.
    if (QFileInfo(path).permissions() & kOthers) {
        if (error)
            *error = QStringLiteral("%1 stays readable by others").arg(path);
        return QString();
    }
    return path;
}

QString write(const QString& text, QString* error)
{
    const QString dir = folder(error);
    if (dir.isEmpty())
        return QString();
    // The file is made new and exclusive, readable by its owner only; the ".txt" lets the desktop
    // pick its text viewer whatever the mail holds.
    QTemporaryFile file(dir + QStringLiteral("/mail-XXXXXX.txt"));
    // The file must outlive this object because the viewer opens it after write() returns;
    // remove() or removeLeftovers() deletes it later.
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    const QString path = file.fileName();
    const QByteArray bytes = text.toUtf8();
    // On any failure the half-written file is closed and deleted, so an empty returned path never
    // leaves a file behind.
    if (!file.setPermissions(kOwnerOnlyFile) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.close();
        QFile::remove(path);
        return QString();
    }
    file.close();
    return path;
}

bool remove(const QString& path)
{
    // Compared with links and ".." resolved: a name that leads out of the folder is not removed.
    const QString where = QFileInfo(path).canonicalPath();
    // canonicalPath() is the folder that holds the file once links and ".." are resolved, and it
    // must equal the folder's own canonical path, so a file in a subfolder is refused. A file that
    // does not exist has an empty canonical path and gives false.
    if (path.isEmpty() || where.isEmpty() || where != QFileInfo(folderPath()).canonicalFilePath())
        return false;
    return QFile::remove(path);
}

int removeLeftovers()
{
    QDir dir(folderPath());
    // Nothing is removed when the folder is absent or is a symbolic link. Only files, hidden ones
    // included, are removed; subfolders stay.
    if (!dir.exists() || QFileInfo(dir.path()).isSymLink())
        return 0;
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (dir.remove(name))
            ++removed;
    }
    return removed;
}

} // namespace SourceViewFiles
