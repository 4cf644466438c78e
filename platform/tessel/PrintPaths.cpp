/*
 * Provides folders for print temporaries: a fixed print folder under the data root, and uniquely
 * named subfolders that stay on disk after the call.
 */
#include "PrintPaths.h"

#include "AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

QString PrintAppDataDir()
{
    const QString dir = GetDataRoot() + QStringLiteral("/print");
    QDir().mkpath(dir);
    return dir;
}

QString MakeUniqueDir(const QString& parent)
{
    // Returns an empty string when the parent is empty or cannot be created, so callers test the
    // result before use.
    if (parent.isEmpty() || !QDir().mkpath(parent))
        return QString();
    // QTemporaryDir picks a name nobody holds and creates it atomically (mode 0700).
    QTemporaryDir dir(parent + QStringLiteral("/") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-"))
                      + QStringLiteral("XXXXXX"));
    if (!dir.isValid())
        return QString();
    // Without this, the QTemporaryDir destructor would delete the folder before the caller could
    // use it.
    dir.setAutoRemove(false);
    return dir.path();
}
