/*
 * Resolves the program folder and a data root that is computed once and cached under a mutex. The
 * other path helpers build on that root and create folders as needed.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex g_mutex;
QString g_root;
}

// Without a QCoreApplication, the folder comes from the /proc/self/exe link. Trailing slashes are
// chopped, but a lone "/" is kept.
QString GetAppPath()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    return dir;
}

QString GetDataRoot()
{
    QMutexLocker lock(&g_mutex);
    // The first call fixes the root for the process until ResetDataRootForTests clears it.
    if (!g_root.isEmpty())
        return g_root;
    QString root = QString::fromLocal8Bit(qgetenv("ZEDO_HOME"));
    if (root.isEmpty()) {
        const QString app = GetAppPath();
        if (QFileInfo::exists(app + '/' + PortableMarkerName()))
            root = app;
    }
    if (root.isEmpty()) {
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (root.isEmpty())
            root = QDir::homePath() + QStringLiteral("/.local/share");
        root += QStringLiteral("/Zedo");
    }
    // The root is made absolute and cleaned, so a relative ZEDO_HOME is resolved against the
    // current directory at the first call.
    root = QDir::cleanPath(QDir(root).absolutePath());
    QDir().mkpath(root);
    g_root = root;
    return g_root;
}

void ResetDataRootForTests()
{
    QMutexLocker lock(&g_mutex);
    g_root.clear();
}

QString GetTarvikAppDataPath()
{
    return GetDataRoot() + '/';
}

void GetTarvikAppDataPath(std::string& path)
{
    path = GetTarvikAppDataPath().toStdString();
}

QString DataPath(const QString& relative)
{
    // Backslashes become slashes and leading slashes are dropped, so "\log\a.txt" and "/log/a.txt"
    // both give "<root>/log/a.txt".
    QString rel = relative;
    rel.replace('\\', '/');
    while (rel.startsWith('/'))
        rel.remove(0, 1);
    const QString full = GetDataRoot() + '/' + rel;
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

QString FindProgram(const QString& name)
{
    const QString local = GetAppPath() + '/' + name;
    QFileInfo fi(local);
    if (fi.isFile() && fi.isExecutable())
        return local;
    return QStandardPaths::findExecutable(name);
}
