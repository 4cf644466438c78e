// startup_bench ROOT [RUNS]: starts the program (its test build, which reports the moments of its
// start-up) RUNS times (3 by default) on the data root ROOT, for instance one that engine_bench filled
// with --root, and prints how long each start took until the shown main window had nothing left to do.
// The window is offscreen unless QT_QPA_PLATFORM says otherwise. Run by hand, not by ctest.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Sums user and system CPU time of the children that have ended and been waited for; each run
// takes the difference before and after, since waitForFinished reaps the child.
double childCpuSeconds()
{
    struct rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in kilobytes, and for RUSAGE_CHILDREN it is the largest peak of any one
// child, not a sum over runs.
long childPeakRssKb()
{
    struct rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_maxrss;
}

// Gives the 1, 5 and 15 minute load averages, or "?" where /proc/loadavg cannot be read.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Returns -1 when the store cannot be opened, prepared or stepped. sqlite3_finalize and
// sqlite3_close accept null, so every path ends with the same two calls.
qint64 mailCount(const QString& root)
{
    sqlite3* db = nullptr;
    qint64 n = -1;
    const QByteArray path = QFile::encodeName(root + QStringLiteral("/marrow/store.db"));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM mails", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Times written by the program into the ready file. They are subtracted from the start time taken
// with QDateTime::currentMSecsSinceEpoch, so they must be on that clock.
struct Moments {
    qint64 main = 0, engine = 0, window = 0, ready = 0;
};

// Reads lines of the form "name value" and skips lines without exactly two space-separated fields;
// unknown names are ignored and a repeated name keeps its last value. Succeeds only if "ready" is
// positive.
bool readMoments(const QString& path, Moments* m)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const qint64 v = parts[1].toLongLong();
        if (parts[0] == "main")
            m->main = v;
        else if (parts[0] == "engine")
            m->engine = v;
        else if (parts[0] == "window")
            m->window = v;
        else if (parts[0] == "ready")
            m->ready = v;
    }
    return m->ready > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench ROOT [RUNS]\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString program = QStringLiteral(ZEDO_HOOKS_PROGRAM);
    if (!QFileInfo(root + QStringLiteral("/marrow/store.db")).isFile()) {
        std::fprintf(stderr, "no store in %s (fill one with engine_bench N --root %s)\n", qPrintable(root),
                     qPrintable(root));
        return 2;
    }
    std::printf("store: %lld mails in %s\n", static_cast<long long>(mailCount(root)), qPrintable(root));
    QTemporaryDir scratch;
    // The file is removed before each run, so a run is never judged by the file of the one before.
    const QString readyFile = scratch.filePath(QStringLiteral("ready"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEDO_HOME"), root);
    env.insert(QStringLiteral("ZEDO_TEST_READY"), readyFile);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    qint64 worst = 0;
    for (int run = 1; run <= runs; ++run) {
        QFile::remove(readyFile);
        QProcess process;
        process.setProcessEnvironment(env);
        // The program's error output reaches this terminal, and its standard output is discarded.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        // Both readings come just before the start, so "to main" includes launching the process.
        const double cpuBefore = childCpuSeconds();
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        process.start(program, QStringList());
        // A program that hangs is killed and waited for, and the benchmark stops with status 1.
        if (!process.waitForFinished(120000)) {
            std::fprintf(stderr, "run %d: the program did not end within 120 s\n", run);
            process.kill();
            process.waitForFinished();
            return 1;
        }
        Moments m;
        if (!readMoments(readyFile, &m)) {
            std::fprintf(stderr, "run %d: the program ended (exit %d) without reaching a ready window\n", run,
                         process.exitCode());
            return 1;
        }
        // For example, a start at 1000 and "ready" at 1850 gives 850 ms, within the 1000 ms
        // target.
        const qint64 total = m.ready - started;
        worst = std::max(worst, total);
        std::printf("run %d: to main %lld ms, engine start %lld ms, window built %lld ms, window ready %lld ms; "
                    "start to ready %lld ms (target <= 1000 ms); process CPU %.2f s\n",
                    run, static_cast<long long>(m.main - started), static_cast<long long>(m.engine - m.main),
                    static_cast<long long>(m.window - m.engine), static_cast<long long>(m.ready - m.window),
                    static_cast<long long>(total), childCpuSeconds() - cpuBefore);
        std::fflush(stdout);
    }
    // The peak is the largest of any single run, over all runs.
    std::printf("slowest start to ready %lld ms (target <= 1000 ms); peak RSS %ld MB; load average %s\n",
                static_cast<long long>(worst), childPeakRssKb() / 1024, qPrintable(loadAverage()));
    return 0;
}
