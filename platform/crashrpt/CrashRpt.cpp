/*
 * Installs handlers for five fatal signals and prepares all that they read in advance. The cr*
 * calls change g_state under g_mutex, and after each change build a fresh fixed-size Snapshot of
 * plain char buffers, which they publish through an atomic pointer. On a crash onFatalSignal
 * admits one thread. That thread writes a report folder from the snapshot and the current picture,
 * may fork a child that waits for the parent to exit and then runs the program again, and
 * re-raises the signal with its default action. Pictures come from crSetScreenshot through two
 * buffers and are read without a lock.
 */
#include "CrashRpt.h"

#include "SignalSafe.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Limits both how many files crAddFile accepts and the fixed array in a snapshot.
constexpr int kMaxFiles = 16;
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// previous in State keeps one old action per entry, in this order.
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);

struct AttachedFile {
    char source[PATH_MAX];
    char target[NAME_MAX + 1];
};

// Everything the handler reads, prepared outside it. A published snapshot is never changed or freed,
// so a handler running on another thread always sees a whole one.
struct Snapshot {
    char reportRoot[PATH_MAX];
    char exePath[PATH_MAX];
    char restartArg[256];
    // The argv entries point at this snapshot's own exePath and restartArg, so execv gets
    // arguments that live as long as the snapshot.
    char* restartArgv[3];
    bool restart;
    bool startedFromCrash;
    time_t installTime;
    long minSecondsBeforeRestartAgain;
    // The first lines of crash.txt, already formatted; text that does not fit makes publishLocked
    // fail and the caller undo its change.
    char header[16384];
    std::size_t headerLength;
    char message[8192];
    std::size_t messageLength;
    AttachedFile files[kMaxFiles];
    int fileCount;
};

struct State {
    CrInstallInfo info;
    struct File {
        QString source;
        QString target;   // name of the copy inside the report folder
        QString description;
    };
    QList<File> files;
    QList<QPair<QString, QString>> properties;  // name, value
    time_t installTime = 0;
    QString exePath;
    // Filled only by the first install, so a second crInstall does not record this file's own
    // handler as the one to restore.
    struct sigaction previous[kSignalCount];
    bool installed = false;
};

// The last picture of the window: two buffers, the one published is never written. The handler reads
// the published one as it is (a crash while the next one is being published can at worst tear a picture).
struct Picture {
    QByteArray bytes;
};
Picture g_pictures[2];
std::atomic<const Picture*> g_picture{nullptr};
// Index of the buffer the next picture goes into; the other one is the one published last.
int g_nextPicture = 0;

std::mutex g_mutex;
State g_state;
std::atomic<Snapshot*> g_snapshot{nullptr};
// Kernel thread id of the thread writing a report, 0 while none. It is never reset, so once a
// handler has started crSetScreenshot refuses every call.
std::atomic<long> g_handlerThread{0};
// A single static buffer is enough because only the one admitted handler thread copies files.
char g_copyBuffer[64 * 1024];
void* g_altStack = nullptr;

bool copyInto(char* dst, std::size_t size, const QByteArray& src)
{
    // One byte is kept for the terminating NUL: a 10-byte source needs a size of at least 11. Too
    // long, and dst is not touched.
    if (static_cast<std::size_t>(src.size()) + 1 > size)
        return false;
    std::memcpy(dst, src.constData(), static_cast<std::size_t>(src.size()));
    dst[src.size()] = '\0';
    return true;
}

QString oneLine(QString text)
{
    // CR and LF would start a new "Key: value" line and a tab would add a field to a "File:" line,
    // which load splits on tabs.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

QByteArray headerText(const State& s)
{
    QString text;
    text += QStringLiteral("Application: ") + oneLine(s.info.appName) + QLatin1Char('\n');
    text += QStringLiteral("Version: ") + oneLine(s.info.appVersion) + QLatin1Char('\n');
    text += QStringLiteral("Subject: ") + oneLine(s.info.emailSubject) + QLatin1Char('\n');
    text += QStringLiteral("InstallTime: ") + QString::number(static_cast<qlonglong>(s.installTime)) + QLatin1Char('\n');
    for (const auto& p : s.properties)
        text += QStringLiteral("Property-") + oneLine(p.first) + QStringLiteral(": ") + oneLine(p.second) + QLatin1Char('\n');
    for (const auto& f : s.files)
        text += QStringLiteral("File: ") + oneLine(f.source) + QLatin1Char('\t') + f.target + QLatin1Char('\t')
            + oneLine(f.description) + QLatin1Char('\n');
    return text.toUtf8();
}

// Builds a fresh snapshot from the state and publishes it (caller holds g_mutex).
bool publishLocked()
{
    auto* snap = new Snapshot();
    // Zeroing also sets fileCount to 0 and leaves every string empty for the parts that follow.
    std::memset(snap, 0, sizeof(Snapshot));
    const State& s = g_state;
    bool ok = copyInto(snap->reportRoot, sizeof snap->reportRoot, QFile::encodeName(s.info.reportFolder))
        && copyInto(snap->exePath, sizeof snap->exePath, QFile::encodeName(s.exePath))
        && copyInto(snap->restartArg, sizeof snap->restartArg, s.info.restartArgument.toLocal8Bit());
    const QByteArray header = headerText(s);
    const QByteArray message = s.info.emailText.toUtf8();
    ok = ok && copyInto(snap->header, sizeof snap->header, header)
        && copyInto(snap->message, sizeof snap->message, message);
    if (!ok) {
        delete snap;
        return false;
    }
    snap->headerLength = static_cast<std::size_t>(header.size());
    snap->messageLength = static_cast<std::size_t>(message.size());
    // Restart needs both a restart argument and a known executable path.
    snap->restart = !s.info.restartArgument.isEmpty() && !s.exePath.isEmpty();
    snap->restartArgv[0] = snap->exePath;
    snap->restartArgv[1] = snap->restartArg;
    snap->restartArgv[2] = nullptr;
    snap->startedFromCrash = s.info.startedFromCrash;
    snap->installTime = s.installTime;
    snap->minSecondsBeforeRestartAgain = s.info.minSecondsBeforeRestartAgain;
    for (const auto& f : s.files) {
        // crAddFile already refuses a 17th file; this keeps the fixed array in bounds regardless.
        if (snap->fileCount >= kMaxFiles)
            break;
        AttachedFile& af = snap->files[snap->fileCount];
        // A file whose path or copy name does not fit is left out without an error and is not
        // counted.
        if (copyInto(af.source, sizeof af.source, QFile::encodeName(f.source))
            && copyInto(af.target, sizeof af.target, QFile::encodeName(f.target)))
            ++snap->fileCount;
    }
    // The old snapshot stays allocated: a handler on another thread may be reading it.
    g_snapshot.store(snap, std::memory_order_release);
    return true;
}

// ---- signal handler side: only async-signal-safe calls from here to the end of the namespace ----

void writeText(int fd, const char* text)
{
    SignalSafe::writeAll(fd, text, SignalSafe::length(text));
}

void writeNumberLine(int fd, const char* key, long long value)
{
    char num[32];
    // Writes the digits into a local buffer; a line such as "ProcessId: 4242" is key, digits,
    // newline.
    SignalSafe::formatDecimal(num, sizeof num, value);
    writeText(fd, key);
    writeText(fd, num);
    writeText(fd, "\n");
}

void copyTail(const char* source, const char* target)
{
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    struct stat st;
    // Only the tail of a large file is copied: for a 10 MiB log the read starts 4 MiB before the
    // end. When fstat fails the copy starts at the beginning, still capped by left.
    if (::fstat(in, &st) == 0 && st.st_size > crMaxCopiedBytes())
        ::lseek(in, st.st_size - crMaxCopiedBytes(), SEEK_SET);
    // O_EXCL never overwrites an existing file, and 0600 keeps the copy readable by the owner
    // only.
    const int out = ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out >= 0) {
        long left = crMaxCopiedBytes();
        while (left > 0) {
            const ssize_t n = ::read(in, g_copyBuffer, sizeof g_copyBuffer);
            // A read interrupted by another signal is retried rather than ending the copy.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (!SignalSafe::writeAll(out, g_copyBuffer, static_cast<std::size_t>(n)))
                break;
            // The cap is checked before each read, so when reads return less than a full buffer
            // the copy can pass it by less than 64 KiB.
            left -= n;
        }
        ::close(out);
    }
    ::close(in);
}

// Makes <root>/<time>-<pid>[-n] and leaves its path in dir.
bool makeReportDir(const Snapshot* s, char* dir, std::size_t size)
{
    ::mkdir(s->reportRoot, 0700);
    char num[32];
    // Each try reads the clock again, and from the second try on adds "-<try>", as in
    // "<root>/1000-42-1". Only an existing folder leads to another try; any other mkdir error
    // gives up, and so do 100 taken names.
    for (int attempt = 0; attempt < 100; ++attempt) {
        dir[0] = '\0';
        SignalSafe::append(dir, size, s->reportRoot);
        SignalSafe::append(dir, size, "/");
        SignalSafe::formatDecimal(num, sizeof num, static_cast<long long>(::time(nullptr)));
        SignalSafe::append(dir, size, num);
        SignalSafe::append(dir, size, "-");
        SignalSafe::formatDecimal(num, sizeof num, static_cast<long long>(::getpid()));
        SignalSafe::append(dir, size, num);
        if (attempt > 0) {
            SignalSafe::append(dir, size, "-");
            SignalSafe::formatDecimal(num, sizeof num, attempt);
            SignalSafe::append(dir, size, num);
        }
        if (::mkdir(dir, 0700) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void pathIn(char* out, std::size_t size, const char* dir, const char* name)
{
    out[0] = '\0';
    SignalSafe::append(out, size, dir);
    SignalSafe::append(out, size, "/");
    SignalSafe::append(out, size, name);
}

void writeReport(const Snapshot* s, int sig, const siginfo_t* info)
{
    // Static, so these two PATH_MAX buffers do not take room on the signal stack; only the
    // admitted handler thread uses them.
    static char dir[PATH_MAX];
    static char path[PATH_MAX];
    if (!makeReportDir(s, dir, sizeof dir))
        return;
    pathIn(path, sizeof path, dir, crReportFileName());
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The order matches what load parses: the prepared header, the runtime "Key: value" lines,
        // then "Backtrace:" with one frame per line and "End".
        SignalSafe::writeAll(fd, s->header, s->headerLength);
        writeNumberLine(fd, "ProcessId: ", ::getpid());
        writeNumberLine(fd, "CrashTime: ", static_cast<long long>(::time(nullptr)));
        writeText(fd, "Signal: ");
        writeText(fd, SignalSafe::signalName(sig));
        // The key is a single space, so the line reads "Signal: <name> <number>".
        writeNumberLine(fd, " ", sig);
        if (info && info->si_code > 0) {   // a fault raised by the kernel, not by kill() or raise()
            char hex[24];
            SignalSafe::formatHex(hex, sizeof hex, reinterpret_cast<unsigned long long>(info->si_addr));
            writeText(fd, "FaultAddress: ");
            writeText(fd, hex);
            writeText(fd, "\n");
        }
        writeText(fd, "Backtrace:\n");
        void* frames[128];
        // At most 128 frames are recorded; deeper frames are cut off.
        const int n = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, n, fd);
        writeText(fd, "End\n");
        ::close(fd);
    }
    // message.txt and the file copies are still written when crash.txt could not be created.
    pathIn(path, sizeof path, dir, crMessageFileName());
    const int mfd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (mfd >= 0) {
        SignalSafe::writeAll(mfd, s->message, s->messageLength);
        ::close(mfd);
    }
    for (int i = 0; i < s->fileCount; ++i) {
        pathIn(path, sizeof path, dir, s->files[i].target);
        copyTail(s->files[i].source, path);
    }
    // Acquire pairs with the release store in crSetScreenshot, so the bytes of the picture are
    // visible here.
    const Picture* picture = g_picture.load(std::memory_order_acquire);
    if (picture && !picture->bytes.isEmpty()) {
        pathIn(path, sizeof path, dir, crScreenshotFileName());
        const int pfd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (pfd >= 0) {
            SignalSafe::writeAll(pfd, picture->bytes.constData(), static_cast<std::size_t>(picture->bytes.size()));
            ::close(pfd);
        }
    }
}

void restartProgram(const Snapshot* s)
{
    if (!s->restart)
        return;
    // A crash restart that crashes 30 seconds after install with a minimum of 60 is not restarted;
    // at 90 seconds it is.
    if (!crRestartAllowed(s->startedFromCrash, static_cast<long>(::time(nullptr) - s->installTime),
                          s->minSecondsBeforeRestartAgain))
        return;
    const pid_t parent = ::getpid();
    // The parent, and a failed fork that returns -1, go back to the handler, which then dies of
    // the signal.
    const pid_t child = ::_Fork();
    if (child != 0)
        return;
    // The child inherits the handler's mask with the crashing signal blocked, and execv would pass
    // that mask on to the new program.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Start the new copy only once this one is gone, so it finds the instance guard free.
    struct timespec pauseTime = {0, 50 * 1000 * 1000};
    // Polls every 50 ms, at most 400 times (20 seconds), until the parent is gone and getppid
    // changes; then it runs the program anyway.
    for (int i = 0; i < 400 && ::getppid() == parent; ++i)
        ::nanosleep(&pauseTime, nullptr);
    ::execv(s->exePath, s->restartArgv);
    ::_exit(127);
}

// The default action is restored and the signal unblocked (the handler runs with it blocked) so
// that raise ends the process by the signal itself; _exit with 128 plus the number runs only when
// raise returns.
[[noreturn]] void dieOf(int sig)
{
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void onFatalSignal(int sig, siginfo_t* info, void*)
{
    // The kernel thread id, read through syscall, tells a second signal on the same thread apart
    // from one on another thread.
    const long self = ::syscall(SYS_gettid);
    long expected = 0;
    // The first thread to swap 0 for its id writes the report. Any later thread pauses until the
    // process dies, and the writer's own second signal goes straight to dieOf.
    if (!g_handlerThread.compare_exchange_strong(expected, self)) {
        if (expected == self)
            dieOf(sig);   // the report itself crashed
        for (;;)
            ::pause();    // another thread writes the report and ends the process
    }
    const Snapshot* s = g_snapshot.load(std::memory_order_acquire);
    // With no snapshot published nothing is written, but the process still dies of the signal.
    if (s) {
        writeReport(s, sig, info);
        restartProgram(s);
    }
    dieOf(sig);
}

// ---- end of the signal handler side ----

QString uniqueTarget(const QString& source)
{
    // The copy keeps the file's name, with a counter in front when that name is reserved or taken:
    // a second "app.log" becomes "1-app.log", a third "2-app.log". A path with no file name
    // becomes "file".
    QString base = QFileInfo(source).fileName();
    if (base.isEmpty())
        base = QStringLiteral("file");
    QString name = base;
    int n = 1;
    auto taken = [&](const QString& candidate) {
        if (candidate == QLatin1String(crReportFileName()) || candidate == QLatin1String(crMessageFileName())
            || candidate == QLatin1String(crScreenshotFileName()))
            return true;
        for (const auto& f : g_state.files)
            if (f.target == candidate)
                return true;
        return false;
    };
    while (taken(name))
        name = QString::number(n++) + QLatin1Char('-') + base;
    return name;
}

} // namespace

bool crRestartAllowed(bool startedFromCrash, long secondsSinceInstall, long minSeconds)
{
    // A normal start always restarts; only a crash restart is held to the minimum time.
    return !startedFromCrash || secondsSinceInstall >= minSeconds;
}

int crInstall(const CrInstallInfo& info)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Return codes: 1 empty folder, 2 folder cannot be made, 3 snapshot does not fit.
    if (info.reportFolder.isEmpty())
        return 1;
    if (!QDir().mkpath(info.reportFolder))
        return 2;
    // Owner-only access, as the reports hold copies of the program's files.
    QFile::setPermissions(info.reportFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    g_state.info = info;
    // Absolute, so the paths the handler builds do not depend on the working directory at crash
    // time.
    g_state.info.reportFolder = QDir(info.reportFolder).absolutePath();
    // A new install starts without files or properties; the caller has to add them again.
    g_state.files.clear();
    g_state.properties.clear();
    g_state.installTime = ::time(nullptr);
    // When the link cannot be read the path stays empty and publishLocked turns restart off.
    g_state.exePath = info.executable.isEmpty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : info.executable;
    if (!publishLocked())
        return 3;

    // backtrace() loads its unwinder on first use; do that now rather than inside the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    // A stack overflow leaves no stack for the handler: give this thread a spare one.
    if (!g_altStack) {
        // Allocated once and kept for the process; when malloc fails the handler runs on the
        // normal stack.
        const std::size_t size = 256 * 1024;
        g_altStack = ::malloc(size);
        if (g_altStack) {
            stack_t ss;
            ss.ss_sp = g_altStack;
            ss.ss_size = size;
            ss.ss_flags = 0;
            ::sigaltstack(&ss, nullptr);
        }
    }

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onFatalSignal;
    // An empty sa_mask blocks only the signal being handled while the handler runs; SA_ONSTACK
    // uses the spare stack on a thread that has one.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction old;
        ::sigaction(kFatalSignals[i], &sa, &old);
        // The same array as State::previous: only the first install stores the old actions.
        if (!g_state.installed)
            g_state.previous[i] = old;
    }
    g_state.installed = true;
    return 0;
}

void crUninstall()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_state.installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &g_state.previous[i], nullptr);
    g_state.installed = false;
    // The snapshots are unpublished but not freed, for the same reason as in publishLocked.
    g_snapshot.store(nullptr, std::memory_order_release);
    g_picture.store(nullptr, std::memory_order_release);
}

bool crIsInstalled()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state.installed;
}

int crAddFile(const QString& path, const QString& description)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // 1 when not installed, when the path is empty, or when 16 files are already attached.
    if (!g_state.installed || path.isEmpty() || g_state.files.size() >= kMaxFiles)
        return 1;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    g_state.files.append({absolute, uniqueTarget(absolute), description});
    // When the new snapshot does not fit the file is taken back out, so g_state and the published
    // snapshot agree.
    if (!publishLocked()) {
        g_state.files.removeLast();
        return 2;
    }
    return 0;
}

int crAddProperty(const QString& name, const QString& value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_state.installed || name.isEmpty())
        return 1;
    g_state.properties.append(qMakePair(name, value));
    // Same rollback as in crAddFile.
    if (!publishLocked()) {
        g_state.properties.removeLast();
        return 2;
    }
    return 0;
}

int crSetScreenshot(const QByteArray& jpeg)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // While a handler writes a report the buffers stay as they are.
    if (!g_state.installed || g_handlerThread.load() != 0)
        return 1;
    if (jpeg.isEmpty()) {
        g_picture.store(nullptr, std::memory_order_release);
        return 0;
    }
    // The buffer written is never the one published now: the first picture goes into buffer 0, the
    // second into 1, the third back into 0.
    Picture& next = g_pictures[g_nextPicture];
    next.bytes = jpeg;
    next.bytes.detach();   // its own memory, which only this buffer frees
    g_picture.store(&next, std::memory_order_release);
    g_nextPicture ^= 1;
    return 0;
}
