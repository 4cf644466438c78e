#include "ProgramStart.h"

#include "tessel/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace ProgramStart {

bool start(const QString& program, const QStringList& arguments, QObject* context,
           const std::function<void(Outcome)>& done)
{
    if (program.isEmpty())
        return false;
    std::vector<QByteArray> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: closing the terminal or stopping this program does not take the viewer along.
    // Signals this program ignores or blocks (a broken pipe) are the program's own business again.
    sigset_t none;
    sigemptyset(&none);
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &brokenPipe);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // The spawn returns only after the program's exec: a program that cannot run is an error here.
    const int error = posix_spawn(&pid, argv.front(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        LOG_ERROR(0, "ProgramStart: %s cannot be started: %s", storage.front().constData(), std::strerror(error));
        return false;
    }

    QPointer<QObject> target(context);
    const QByteArray name = storage.front();
    // The waiting thread also reaps the program when it ends, however late.
    std::thread([pid, target, done, name] {
        QElapsedTimer watch;
        watch.start();
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(pid, &status, 0);
        } while (got < 0 && errno == EINTR);
        if (got != pid || watch.elapsed() >= kWatchMs)
            return;   // it ran on: nothing to tell
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!clean)
            LOG_ERROR(0, "ProgramStart: %s ended at once with %s %d", name.constData(),
                      WIFEXITED(status) ? "exit code" : "signal",
                      WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        QCoreApplication* app = QCoreApplication::instance();
        if (!done || !app)
            return;
        const Outcome outcome = clean ? Outcome::EndedCleanly : Outcome::Failed;
        // Through the application object, which outlives the context; the context is checked on its thread.
        QMetaObject::invokeMethod(app, [target, done, outcome] {
            if (target)
                done(outcome);
        }, Qt::QueuedConnection);
    }).detach();
    return true;
}

} // namespace ProgramStart
