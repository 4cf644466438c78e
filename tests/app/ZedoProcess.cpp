/*
 * Helpers that run the built Zedo program as a child process on a data root the test chooses, then
 * read back what it leaves there. start first stores one account through the engine in this
 * process, then startWithoutSeeding sets the child's environment and sends its output to numbered
 * files. runToEnd wraps both with a bounded wait. The log, guard-file and /proc readers let a test
 * check the child's work and kill only processes whose command line names Zedo.
 */
#include "ZedoProcess.h"

#include "marrow/AccountMgr.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/MailAccount.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <csignal>

namespace ZedoProcess {

QString binary()
{
#ifdef ZEDO_HOOKS_BINARY
    // Used when the build defines the hooks macro; otherwise the plain binary is run.
    return QStringLiteral(ZEDO_HOOKS_BINARY);   // the test build with the crash hook
#else
    return QStringLiteral(ZEDO_BINARY);
#endif
}

static QProcessEnvironment environmentFor(const QString& home, const QStringList& extraEnv)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEDO_HOME"), home);
    // offscreen lets the child run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An inherited crash switch is dropped, so the hook acts only when extraEnv sets it.
    env.remove(QStringLiteral("ZEDO_TEST_CRASH"));
    // extraEnv is applied last, so its entries override ZEDO_HOME and the platform too.
    for (const QString& kv : extraEnv) {
        const int eq = kv.indexOf(QLatin1Char('='));
        env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    return env;
}

bool seedAccount(const QString& home)
{
    QDir().mkpath(home);
    // An existing store counts as seeded; it is not checked for an account.
    if (QFile::exists(home + QStringLiteral("/marrow/store.db")))
        return true;
    // hadPrevious tells an unset variable from an empty one, so the variable is later restored
    // exactly, or unset again.
    const QByteArray previous = qgetenv("ZEDO_HOME");
    const bool hadPrevious = qEnvironmentVariableIsSet("ZEDO_HOME");
    qputenv("ZEDO_HOME", QFile::encodeName(home));
    // The same reset follows the restore below, so each change of ZEDO_HOME is followed by one.
    ResetDataRootForTests();
    bool ok = StartupMarrowEnv();
    if (ok) {
        // Store-only: no server is asked, the program just finds an account.
        MailAccount account;
        account.address = QStringLiteral("seed@example.com");
        account.protocol = QStringLiteral("IMAP");
        ok = AccountMgr::Instance()->addAccountUnchecked(account) > 0;
        ShutdownMarrowEnv();
    }
    if (hadPrevious)
        qputenv("ZEDO_HOME", previous);
    else
        qunsetenv("ZEDO_HOME");
    ResetDataRootForTests();
    return ok;
}

void start(QProcess& process, const QString& home, const QStringList& arguments, const QStringList& extraEnv,
           const QString& program)
{
    // A failed seed only warns; the child still starts and may stop at its first-account dialog.
    if (!seedAccount(home))
        qWarning("ZedoProcess: no account could be stored below %s", qPrintable(home));
    startWithoutSeeding(process, home, arguments, extraEnv, program);
}

void startWithoutSeeding(QProcess& process, const QString& home, const QStringList& arguments,
                         const QStringList& extraEnv, const QString& program)
{
    // Counts starts in this process, so each start gets files of its own; the third start writes
    // stdout-3.txt.
    static int n = 0;
    ++n;
    QDir().mkpath(home);
    process.setProcessEnvironment(environmentFor(home, extraEnv));
    // Files, not pipes: a program restarted after a crash keeps writing to them after its parent is gone.
    process.setStandardOutputFile(home + QStringLiteral("/stdout-%1.txt").arg(n), QIODevice::Append);
    process.setStandardErrorFile(home + QStringLiteral("/stderr-%1.txt").arg(n), QIODevice::Append);
    process.start(program, arguments);
    // The outcome of the start is left for the caller to check on process.
    process.waitForStarted(10000);
}

int runToEnd(const QString& home, const QStringList& arguments, const QString& program)
{
    QProcess p;
    start(p, home, arguments, {}, program);
    // After 30 s the child is killed, given 5 s to end, and -1000 is returned.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1000;
    }
    // A normal exit gives its code; any other exit status gives the code negated.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -p.exitCode();
}

QByteArray mainLog(const QString& home)
{
    QFile f(home + QStringLiteral("/log/main.log"));
    // Empty when the log is missing or unreadable, so countInLog then gives 0.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int countInLog(const QString& home, const QByteArray& needle)
{
    return mainLog(home).count(needle);
}

QList<qint64> guardHolders(const QString& home)
{
    QList<qint64> out;
    const QDir run(home + QStringLiteral("/run"));
    for (const QString& name : run.entryList({QStringLiteral("instance-*.lock")}, QDir::Files)) {
        QFile f(run.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            // The content is trimmed, so a trailing newline is fine; unparsable or non-positive
            // content is skipped.
            const qint64 pid = f.readAll().trimmed().toLongLong();
            if (pid > 0)
                out << pid;
        }
    }
    return out;
}

QByteArray commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc separates arguments with NUL bytes and ends with one: "Zedo\0--x\0" becomes "Zedo
    // --x".
    QByteArray line = f.readAll();
    if (line.endsWith('\0'))
        line.chop(1);
    line.replace('\0', ' ');
    return line;
}

bool isAlive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    // The line reads "pid (name) state ...". The name may contain ')', so the last one is used. In
    // "1234 (Zedo) S 1" it is at index 10 and the state 'S' at 12. A zombie, 'Z', counts as not
    // alive.
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z';
}

void killPid(qint64 pid)
{
    // Only our own Zedo: the id may have been reused by the time we get here.
    if (pid > 0 && isAlive(pid) && commandLineOf(pid).contains("Zedo"))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace ZedoProcess
