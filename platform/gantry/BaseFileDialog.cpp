/*
 * File dialogs that remember one folder per path kind. Each picker starts in the caller's folder
 * or, when that is empty, in the folder stored under the kind's settings key, and a non-empty
 * choice is stored back for that kind. Open pickers use OpenPath; the directory and save pickers
 * use SavePath. Helpers also expand picked folders into their files, turn local paths into file
 * URL text and start a user-chosen program on a file.
 */
#include "BaseFileDialog.h"

#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {
QString keyFor(int kind)
{
    return QStringLiteral("FileDialog/path%1").arg(kind);
}

QString startIn(const QString& dir, int kind)
{
    return dir.isEmpty() ? BaseFileDialog::getOpenFilePath(kind) : dir;
}
} // namespace

QString BaseFileDialog::getOpenFilePath(int kind)
{
    QString path = Singleton<SettingsSingleton>::instance()->getValue(keyFor(kind)).toString();
    // A stored folder that no longer exists or is not a directory falls back to the home folder.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        path = QDir::homePath();
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

void BaseFileDialog::saveFilePath(const QString& path, int kind)
{
    if (path.isEmpty())
        return;
    QString p = path;
    p.replace('\\', '/');
    const QFileInfo info(p);
    // "/tmp/out/a.eml" stores "/tmp/out", while a folder path stores the folder itself;
    // backslashes were turned into slashes first, so both separators are read the same way.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    Singleton<SettingsSingleton>::instance()->setValue(keyFor(kind), folder);
}

QString BaseFileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                        QString* selectedFilter, QFileDialog::Options options)
{
    const QString file = QFileDialog::getOpenFileName(parent, caption, startIn(dir, OpenPath), filter, selectedFilter, options);
    if (!file.isEmpty())
        saveFilePath(file, OpenPath);
    return file;
}

QStringList BaseFileDialog::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                             const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    const QStringList files = QFileDialog::getOpenFileNames(parent, caption, startIn(dir, OpenPath), filter, selectedFilter, options);
    if (!files.isEmpty())
        saveFilePath(files.first(), OpenPath);
    return files;
}

QString BaseFileDialog::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                             QFileDialog::Options options)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, caption, startIn(dir, SavePath), options);
    if (!folder.isEmpty())
        saveFilePath(folder, SavePath);
    return folder;
}

QString BaseFileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                        QString* selectedFilter, QFileDialog::Options options)
{
    const QString file = QFileDialog::getSaveFileName(parent, caption, startIn(dir, SavePath), filter, selectedFilter, options);
    if (!file.isEmpty())
        saveFilePath(file, SavePath);
    return file;
}

QStringList BaseFileDialog::getAllFileNames(const QStringList& items)
{
    QStringList files;
    for (QString item : items) {
        item.replace('\\', '/');
        const QFileInfo info(item);
        if (info.isFile()) {
            files << info.absoluteFilePath();
        } else if (info.isDir()) {
            QStringList below;
            // Walks every subfolder, hidden files included; each folder's files are sorted before
            // they join the list, while the items themselves keep the order given and anything
            // neither file nor folder is skipped.
            QDirIterator it(info.absoluteFilePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                below << it.next();
            below.sort();
            files << below;
        }
    }
    return files;
}

bool ParsePath(QString& path)
{
    // A scheme here is a letter followed by at least one more letter, digit, '+', '.' or '-', then
    // a colon, as in "mailto:".
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]+:"));
    // A drive letter ("C:") is no scheme.
    if (scheme.match(path).hasMatch() && !QRegularExpression(QStringLiteral("^[a-zA-Z]:[\\\\/]")).match(path).hasMatch())
        return true;
    QString local = path;
    local.replace('\\', '/');
    const QFileInfo info(local);
    path = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    return info.exists();
}

bool OpenFileBySelectDefault(const QString& path)
{
    if (!QFileInfo(path).exists())
        return false;
    const QString program = QFileDialog::getOpenFileName(nullptr, QCoreApplication::translate("Gantry", "Select Default Program"),
                                                         QStringLiteral("/usr/bin"));
    if (program.isEmpty())
        return false;
    if (!QFileInfo(program).isExecutable()) {
        LOG_ERROR(0, "OpenFileBySelectDefault: %s is no program", qPrintable(program));
        return false;
    }
    // Started detached with the file's absolute path as its only argument; false when the program
    // could not be started.
    return QProcess::startDetached(program, {QFileInfo(path).absoluteFilePath()});
}
