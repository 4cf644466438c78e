/*
 * Installs one handler for SIGTERM, SIGINT and SIGHUP that writes the signal number as a byte into
 * one end of a socket pair. A QSocketNotifier on the other end wakes the GUI thread, where
 * onReadable() reads the byte, sets m_requested and emits the Qt signal. The socket pair and the
 * watcher are process-wide; the destructor restores the default actions and clears the watcher.
 */
#include "ShutdownSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
ShutdownSignals* g_watcher = nullptr;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls here: the signal number goes down the pipe, the GUI thread does the rest.
extern "C" void onShutdownSignal(int signalNumber)
{
    // errno is restored because write can change it under the code the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    ssize_t written = ::write(g_pipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

} // namespace

ShutdownSignals* ShutdownSignals::install()
{
    if (g_watcher)
        return g_watcher;
    // SOCK_CLOEXEC keeps the descriptors out of child processes started with exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return nullptr;
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    g_watcher = new ShutdownSignals(g_pipe[0]);
    struct sigaction action = {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    return g_watcher;
}

ShutdownSignals::ShutdownSignals(int readFd)
    : m_readFd(readFd)
{
    m_notifier = new QSocketNotifier(readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::onReadable);
}

ShutdownSignals::~ShutdownSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    g_watcher = nullptr;
}

void ShutdownSignals::onReadable()
{
    unsigned char byte = 0;
    // One byte is read per activation; if more bytes remain, the notifier fires again.
    if (::read(m_readFd, &byte, 1) == 1) {
        m_requested = true;
        emit sigShutdownRequested(byte);
    }
}
