/*
 * Gives attachments an icon from their name's suffix, opens files with the desktop's program after
 * a warning for runnable ones, and copies files to places the user picks. A single save asks for a
 * file name and removes an existing target only after that dialog. A save of several files asks
 * for a folder and goes through CopyFilesTo, where one FreeFileNames hands out free numbered names
 * so that no existing file is overwritten. The folder of the last save of this run is kept in
 * lastSaveDir by RememberSaveFolder, and SaveStartFolder offers it first. Failures are logged, and
 * the save paths also show them to the user in a message box.
 */
#include "FileHelpers.h"
#include "FreeFileNames.h"
#include "GantryResources.h"

#include "Messagebox.h"
#include "tessel/Log.h"
#include "tessel/SafeText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The last part of a name that may carry folders (either kind of slash), as text only.
QString lastNamePart(const QString& name)
{
    // qMax picks whichever kind of slash comes later. With no slash both indexes are -1, so mid(0)
    // returns the whole name. For example, "a/b\c.pdf" gives 3 and returns "c.pdf".
    const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(slash + 1);
}
}

QIcon FileIcon(const QString& fileName)
{
    // The resources must be registered before the ":/image/file_default.png" fallback below can
    // load.
    InitGantryResources();
    // By the name's suffix alone: a name from a mail is no path, and nothing on disk (least of all a
    // file of that name in the working folder) may decide or even be asked about.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(lastNamePart(fileName), QMimeDatabase::MatchExtension);
    // Tries the type's specific theme icon first, then its generic one, then the program's own
    // file image.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/image/file_default.png"));
    return icon;
}

bool IsRunnableFile(const QString& path)
{
    // The list is built once. The suffix is lowercased before the lookup, so "SETUP.EXE" matches
    // "exe".
    static const QStringList runnable = {
        QStringLiteral("desktop"), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("zsh"),
        QStringLiteral("csh"), QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("appimage"),
        QStringLiteral("exe"), QStringLiteral("msi"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("com"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("vbs"),
        QStringLiteral("js"), QStringLiteral("jar"), QStringLiteral("py"), QStringLiteral("pl"),
        QStringLiteral("rb"), QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("ps1"),
        QStringLiteral("lnk"), QStringLiteral("hta"), QStringLiteral("wsf"), QStringLiteral("reg")};
    const QFileInfo info(path);
    // suffix() is the text after the last dot, so "notes.tar.sh" is checked as "sh".
    if (runnable.contains(info.suffix().toLower()))
        return true;
    // Otherwise only an existing regular file with the executable bit counts. A missing file whose
    // suffix is not listed gives false.
    return info.isFile() && info.isExecutable();
}

bool OpenFileByDeskEnv(const QString& path)
{
    const QFileInfo info(path);
    // An empty path or a missing file gets a warning box and false, and nothing is opened.
    if (path.isEmpty() || !info.exists()) {
        LOG_ERROR(0, "OpenFileByDeskEnv: no such file: %s", qPrintable(path));
        Messagebox::warning(QCoreApplication::translate("Gantry", "tips"),
                            QCoreApplication::translate("Gantry", "The file does not exist."), QMessageBox::Ok,
                            QMessageBox::Ok, nullptr);
        return false;
    }
    // Cancel is the box's default button, and any answer other than Ok returns false without
    // opening.
    if (IsRunnableFile(path)) {
        const auto answer = Messagebox::warning(
            QCoreApplication::translate("Gantry", "tips"),
            QCoreApplication::translate("Gantry", "\"%1\" can run programs on this computer. Open it only when you trust "
                                                  "its sender. Open it anyway?")
                .arg(info.fileName()),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, nullptr);
        if (answer != QMessageBox::Ok)
            return false;
    }
    // The absolute path turns a relative path into a complete local file URL.
    const bool ok = QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    if (!ok)
        LOG_ERROR(0, "OpenFileByDeskEnv: the desktop could not open %s", qPrintable(path));
    return ok;
}

QString UniqueFilePath(const QString& dir, const QString& name)
{
    // A fresh FreeFileNames is made on each call, so a returned name counts as taken only once the
    // caller creates the file. Two calls made before that can return the same path.
    return FreeFileNames(dir).take(name);
}

QStringList CopyFilesTo(const QStringList& paths, const QString& dir)
{
    // Each file keeps its own file name, which the other overload then makes safe and unique.
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return CopyFilesTo(paths, names, dir);
}

QStringList CopyFilesTo(const QStringList& paths, const QStringList& names, const QString& dir)
{
    QStringList written;
    // canonicalFilePath is empty for a folder that does not exist, and it resolves links, so the
    // check below compares resolved paths.
    const QString folder = QFileInfo(dir).canonicalFilePath();
    // Lists of different lengths also return an empty list, and nothing is copied.
    if (folder.isEmpty() || names.size() != paths.size()) {
        LOG_ERROR(0, "SaveAs: no such folder: %s", qPrintable(dir));
        return written;
    }
    // One FreeFileNames serves the whole run, so two sources both named "a.txt" land as "a.txt"
    // and "a (1).txt".
    FreeFileNames free(dir);
    for (int i = 0; i < paths.size(); ++i) {
        const QString target = free.take(names[i]);
        // The safe name has no path parts; checked again so that nothing lands outside the folder.
        if (QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() != folder) {
            LOG_ERROR(0, "SaveAs: refused a name outside the folder: %s", qPrintable(names[i]));
            continue;
        }
        // QFile::copy never replaces an existing file.
        if (QFile::copy(paths[i], target))
            written << target;
        else
            LOG_ERROR(0, "SaveAs: cannot copy %s to %s", qPrintable(paths[i]), qPrintable(target));
    }
    // Only the copies that succeeded are listed. The SaveAs overload for a list treats a shorter
    // result as a failure.
    return written;
}

namespace {
// Held only in memory for this run, and empty until the first save.
QString lastSaveDir;

QString startDir()
{
    return SaveStartFolder();
}

void tellFailure()
{
    Messagebox::critical(QCoreApplication::translate("Gantry", "tips"),
                         QCoreApplication::translate("Gantry", "Saving the file failed."), QMessageBox::Ok,
                         QMessageBox::Ok, nullptr);
}
} // namespace

QString SaveStartFolder()
{
    // The remembered folder is used only while it still is a directory.
    if (!lastSaveDir.isEmpty() && QFileInfo(lastSaveDir).isDir())
        return lastSaveDir;
    // A Downloads folder that does not exist would make the file dialog fall back to the working folder.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return QDir::homePath();
}

void RememberSaveFolder(const QString& folder)
{
    // An empty folder is ignored. Others are stored as absolute paths.
    if (!folder.isEmpty())
        lastSaveDir = QFileInfo(folder).absoluteFilePath();
}

bool SaveAs(const QString& path, QWidget* parent)
{
    // The suggestion is the start folder plus the safe form of the file's own name.
    const QString proposed = startDir() + '/' + SafeFileName(QFileInfo(path).fileName());
    const QString target = QFileDialog::getSaveFileName(parent, QCoreApplication::translate("Gantry", "Save As"), proposed);
    // An empty result means the user cancelled the dialog.
    if (target.isEmpty())
        return false;
    // The folder is remembered even if the copy below fails.
    RememberSaveFolder(QFileInfo(target).absolutePath());
    // Saving the file onto itself counts as done. Without this check, the remove below would
    // delete the source.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return true;
    // The dialog has asked before overwriting; replace the old file only after that.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        tellFailure();
        return false;
    }
    // A failed copy is logged and shown to the user.
    if (!QFile::copy(path, target)) {
        LOG_ERROR(0, "SaveAs: cannot copy %s to %s", qPrintable(path), qPrintable(target));
        tellFailure();
        return false;
    }
    return true;
}

bool SaveAs(const QStringList& paths, QWidget* parent)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return SaveAs(paths, names, parent);
}

bool SaveAs(const QStringList& paths, const QStringList& names, QWidget* parent)
{
    // Empty or mismatched lists return false without asking anything.
    if (paths.isEmpty() || paths.size() != names.size())
        return false;
    const QString dir = QFileDialog::getExistingDirectory(parent, QCoreApplication::translate("Gantry", "Save All Attachment"), startDir());
    if (dir.isEmpty())
        return false;
    RememberSaveFolder(dir);
    // Any file that was skipped or not copied makes the whole save report failure. The files
    // already copied stay in the folder.
    if (CopyFilesTo(paths, names, dir).size() != paths.size()) {
        tellFailure();
        return false;
    }
    return true;
}
