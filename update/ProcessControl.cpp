/*
 * Linux process control for the updater. It finds and ends a program by executable name through
 * /proc, starts an installer detached from this process, and asks this program to quit. For
 * quitting, a handler registered with setQuitHandler comes first, then the Qt application's quit,
 * and std::exit only when neither exists.
 */
#include "ProcessControl.h"

#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {
QMutex g_quitMutex;
std::function<void()> g_quitHandler;

// The process is gone, or only a zombie waiting for its parent.
bool processEnded(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself contain ')', so the state letter is taken after
    // the last one. An unreadable or truncated stat line counts as ended.
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    // A zombie counts as ended: it no longer runs, even though its entry stays until its parent
    // reaps it.
    return state == 'Z' || state == 'X';
}

QString exeNameOf(const QString& pidDir)
{
    QString target = QFile::symLinkTarget(pidDir + QStringLiteral("/exe"));
    if (target.isEmpty())
        return QString();
    // A replaced binary reads as "<path> (deleted)".
    const QString deleted = QStringLiteral(" (deleted)");
    // Stripping the suffix lets a process whose binary was replaced on disk still match by name.
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}
}

namespace ProcessControl {

QString executablePath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString moduleDir()
{
    return GetAppPath();
}

int killProcessByName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        return 0;
    std::fputs("****************开始列举进程****************/n", stdout);
    std::fflush(stdout);

    const pid_t self = getpid();
    const uid_t user = getuid();
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&numeric));
        if (!numeric || pid <= 0 || pid == self)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        struct stat st;
        // Only processes owned by the same user as this one are considered.
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != user)
            continue;
        if (exeNameOf(dir) != name)
            continue;

        LOG_INFO(0, "ending process %d (%s) before the installation", static_cast<int>(pid), qPrintable(name));
        if (::kill(pid, SIGTERM) != 0) {
            LOG_ERROR(0, "cannot end process %d: errno %d", static_cast<int>(pid), errno);
            return 0;
        }
        // Polls every 50 ms for up to 10 s (200 checks), then sends SIGKILL without waiting again.
        for (int waited = 0; waited < 10000 && !processEnded(pid); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!processEnded(pid)) {
            LOG_ERROR(0, "process %d ignored SIGTERM for 10 s; killing it", static_cast<int>(pid));
            ::kill(pid, SIGKILL);
        }
        // Returns after the first matching process, so at most one process is ended per call. 0
        // means none matched or SIGTERM could not be sent.
        return static_cast<int>(pid);
    }
    return 0;
}

bool SetPrivilege(const char* privilegeName, bool enable)
{
    // Only logs; no privilege is changed and the result is always false.
    LOG_DEBUG(0, "%s(%d):  privilege %s (%s) is not raised on this system", "SetPrivilege", __LINE__,
              privilegeName ? privilegeName : "", enable ? "enable" : "disable");
    return false;
}

bool startInstaller(const QString& installer, const QString& programFolder)
{
    QFile file(installer);
    // The installer is given owner read and execute permission before it is started.
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner)) {
        LOG_ERROR(0, "cannot make %s executable", qPrintable(installer));
        return false;
    }
    const QStringList arguments{QStringLiteral("/D=") + programFolder};
    // startDetached lets the installer keep running after this program quits.
    return QProcess::startDetached(installer, arguments);
}

void requestProgramQuit()
{
    std::function<void()> handler;
    {
        QMutexLocker lock(&g_quitMutex);
        handler = g_quitHandler;
    }
    // The handler is copied out under the lock and called outside it, so it may itself call
    // setQuitHandler without deadlock.
    if (handler) {
        handler();
        return;
    }
    if (QCoreApplication::instance()) {
        // Queued, so quit runs later from the event loop rather than inside the caller's stack.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
        return;
    }
    std::exit(0);
}

void setQuitHandler(std::function<void()> handler)
{
    QMutexLocker lock(&g_quitMutex);
    g_quitHandler = std::move(handler);
}

}
