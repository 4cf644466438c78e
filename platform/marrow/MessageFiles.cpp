#include "MessageFiles.h"

#include "tessel/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace MessageFiles {

QString pathFor(const QString& mailRoot, int mailId)
{
    return QStringLiteral("%1/%2/%3.eml").arg(mailRoot).arg(mailId / 1000).arg(mailId);
}

bool writeAtomically(const QString& path, const QByteArray& data, bool durable, QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    const QString temp = path + QStringLiteral(".part");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(temp, f.errorString());
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(data) != data.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(temp, f.errorString());
        f.close();
        QFile::remove(temp);
        return false;
    }
    if (durable && ::fdatasync(f.handle()) != 0) {
        if (error)
            *error = QStringLiteral("cannot sync %1: %2").arg(temp, QString::fromLocal8Bit(strerror(errno)));
        f.close();
        QFile::remove(temp);
        return false;
    }
    f.close();
    // Tests stop here to prove that a crash before the rename keeps the old message.
    if (const char* pause = std::getenv("ZEDO_TEST_PAUSE_BEFORE_RENAME")) {
        if (*pause) {
            fprintf(stdout, "paused-before-rename\n");
            fflush(stdout);
            ::sleep(60);
        }
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot rename %1: %2").arg(temp, QString::fromLocal8Bit(strerror(errno)));
        QFile::remove(temp);
        return false;
    }
    return true;
}

QByteArray read(const QString& path, bool* ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return f.readAll();
}

bool remove(const QString& path)
{
    return !QFile::exists(path) || QFile::remove(path);
}

int removeStaleTemporaries(const QString& mailRoot)
{
    int n = 0;
    QDirIterator it(mailRoot, {QStringLiteral("*.part")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFile::remove(it.next()))
            ++n;
    }
    if (n)
        LOG_INFO(1, "store: removed %d unfinished message files", n);
    return n;
}

}
