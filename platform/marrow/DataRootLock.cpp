/*
 * Process-wide state behind g_mutex: the lock's descriptor, its hold count and its root. The first
 * acquire opens the lock file, takes a non-blocking exclusive flock and writes the holder line;
 * later acquires for the same root only count a hold. release counts down and closes the
 * descriptor at zero, which lets go of the lock.
 */
#include "DataRootLock.h"

#include "tessel/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DataRootLock {

namespace {
QMutex g_mutex;
int g_fd = -1;
int g_holds = 0;
QString g_root;
}

QString lockFile(const QString& dataRoot)
{
    return dataRoot + QStringLiteral("/marrow/engine.lock");
}

Outcome acquire(const QString& dataRoot, QString* error)
{
    QMutexLocker lock(&g_mutex);
    if (g_fd >= 0) {
        // Roots are compared with QDir equality, so two spellings of one folder count as the same
        // root.
        if (QDir(g_root) != QDir(dataRoot)) {
            // One process serves one data root; a second root would be a second engine's.
            if (error)
                *error = QStringLiteral("this process holds the data folder %1 already").arg(g_root);
            return Outcome::Failed;
        }
        ++g_holds;
        return Outcome::Held;
    }
    // The lock's folder is the only thing made under the root before the lock is held.
    QDir().mkpath(dataRoot + QStringLiteral("/marrow"));
    const QByteArray path = QFile::encodeName(lockFile(dataRoot));
    // O_NOFOLLOW refuses a symbolic link at the lock path, and O_CLOEXEC keeps started programs
    // from inheriting the descriptor and with it the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno)));
        return Outcome::Failed;
    }
    int rc;
    // LOCK_NB makes a held lock fail at once rather than wait; only an interrupted call is
    // retried.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is saved because close may change it.
        const int why = errno;
        ::close(fd);
        // InUse leaves error untouched; holder can name the other process.
        if (why == EWOULDBLOCK)
            return Outcome::InUse;
        if (error)
            *error = QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(why)));
        return Outcome::Failed;
    }
    g_fd = fd;
    g_holds = 1;
    g_root = dataRoot;
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QByteArray who = QByteArray::number(static_cast<qlonglong>(::getpid())) + ' ' + program.toUtf8() + '\n';
    // Truncating first keeps a longer line from an earlier holder from remaining; a failed write
    // still leaves the lock held.
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, who.constData(), static_cast<size_t>(who.size()), 0);
    return Outcome::Held;
}

void release()
{
    QMutexLocker lock(&g_mutex);
    // A release without a hold does nothing; otherwise only the last hold closes the descriptor.
    if (g_fd < 0 || --g_holds > 0)
        return;
    ::close(g_fd);   // lets go of the lock
    g_fd = -1;
    g_holds = 0;
    g_root.clear();
}

bool held()
{
    QMutexLocker lock(&g_mutex);
    return g_fd >= 0;
}

QString holder(const QString& dataRoot)
{
    QFile f(lockFile(dataRoot));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // At most 4096 bytes are read.
    return QString::fromUtf8(f.read(4096)).trimmed();
}

}
