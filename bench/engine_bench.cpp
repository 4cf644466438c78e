// engine_bench [N] [--import DIR] [--keep DIR] [--root DIR] [--rounds R [--round-size M]]: imports N
// generated realistic messages (see RealisticMail; 100,000 by default), or every .eml file below DIR, into a
// temporary data root and times the engine's hot paths. One line per figure with its target; the load
// average and the CPU time go next to the import, the process's CPU time next to each timed call. While the import runs, the window's thread keeps
// changing a flag and searching: the longest wait of each is printed. --keep DIR keeps the generated .eml
// files there (and reuses them when they are present). --root DIR uses DIR as the data root and keeps it: a
// second run on a root that holds the mails already skips the import and times the rest on that store.
// At the end, R rounds (10 by default; 0: none) of "import M mails (10,000 by default), delete them for
// good" print the word index's size after each: it must stay flat.
#include "BenchTimes.h"
#include "RealisticMail.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/IWork.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MarrowTypes.h"
#include "marrow/WordIndex.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <time.h>
#include <functional>

using bench::loadAverage;
using bench::processCpuMs;

namespace {
double cpuSeconds()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}


// The first number on the line of /proc/self/<file> that starts with key; -1 when there is none.
qint64 procNumber(const char* file, const QByteArray& key)
{
    QFile f(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Bytes this process has sent to the disk so far (its page cache writes included).
qint64 writtenBytes()
{
    return procNumber("io", "write_bytes:");
}

qint64 peakRssKb()
{
    return procNumber("status", "VmHWM:");
}

void figure(const char* name, double value, const char* unit, const char* target)
{
    std::printf("%-34s %12.3f %-8s (target %s)\n", name, value, unit, target);
    std::fflush(stdout);
}

// The word index's files with their write-ahead logs.
qint64 wordIndexBytes()
{
    qint64 n = 0;
    QDirIterator it(DataPath(QStringLiteral("marrow/words")), {QStringLiteral("*.db"), QStringLiteral("*.db-wal")},
                    QDir::Files);
    while (it.hasNext())
        n += QFileInfo(it.next()).size();
    return n;
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// Every .eml file below dir, in a stable order.
QStringList emlFiles(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, {QStringLiteral("*.eml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

void hits(const char* what, int found, int expected)
{
    if (expected < 0)
        std::printf("  %s hits %d\n", what, found);
    else
        std::printf("  %s hits %d (expected %d)%s\n", what, found, expected, found == expected ? "" : "  WRONG");
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int n = 100000;
    QString importDir;
    QString keepDir;
    QString rootDir;
    int rounds = 10;
    int roundSize = 10000;
    for (int a = 1; a < argc; ++a) {
        const QByteArray arg = argv[a];
        if (arg == "--import" && a + 1 < argc)
            importDir = QString::fromLocal8Bit(argv[++a]);
        else if (arg == "--keep" && a + 1 < argc)
            keepDir = QString::fromLocal8Bit(argv[++a]);
        else if (arg == "--root" && a + 1 < argc)
            rootDir = QString::fromLocal8Bit(argv[++a]);
        else if (arg == "--rounds" && a + 1 < argc)
            rounds = std::max(0, QByteArray(argv[++a]).toInt());
        else if (arg == "--round-size" && a + 1 < argc)
            roundSize = std::max(1, QByteArray(argv[++a]).toInt());
        else if (arg.toInt() > 0)
            n = arg.toInt();
        else {
            std::fprintf(stderr, "usage: engine_bench [N] [--import DIR] [--keep DIR] [--root DIR] [--rounds R] [--round-size M]\n");
            return 2;
        }
    }
    QTemporaryDir temporaryRoot;
    const QString rootPath = rootDir.isEmpty() ? temporaryRoot.path() : QDir(rootDir).absolutePath();
    QDir().mkpath(rootPath);
    qputenv("ZEDO_HOME", rootPath.toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    int id = -1;
    std::vector<MailAccount> existing;
    AccountMgr::Instance()->GetAllBySeq(existing);
    for (const MailAccount& a : existing)
        if (a.address == QLatin1String("me@example.com"))
            id = a.id;
    const bool reused = id > 0;
    if (!reused) {
        MailAccount account;
        account.address = QStringLiteral("me@example.com");
        id = AccountMgr::Instance()->addAccountUnchecked(account);
    }
    const int inbox = IMailFolder::Instance()->inboxID(id);

    const bool generated = importDir.isEmpty();
    if (reused) {
        n = IMailFolder::Instance()->mailNumber(inbox);
        std::printf("store reused: %d mails in %s; no import\n", n, qPrintable(rootPath));
    } else {
        // Messages as files, like an import from disk.
        QStringList files;
        qint64 bytes = 0;
        if (generated) {
            const QString gen = keepDir.isEmpty() ? rootPath + QStringLiteral("/generated") : keepDir;
            QDir().mkpath(gen);
            RealisticMail corpus;
            for (int i = 0; i < n; ++i) {
                const QString path = QStringLiteral("%1/%2.eml").arg(gen).arg(i, 6, 10, QLatin1Char('0'));
                files << path;
                if (!keepDir.isEmpty() && QFileInfo::exists(path)) {
                    bytes += fileSize(path);
                    continue;
                }
                QFile f(path);
                const QByteArray m = corpus.message(i);
                if (!f.open(QIODevice::WriteOnly) || f.write(m) != m.size()) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    return 1;
                }
                bytes += m.size();
            }
        } else {
            files = emlFiles(importDir);
            n = files.size();
            for (const QString& f : qAsConst(files))
                bytes += fileSize(f);
        }
        std::printf("messages                           %12d          (%.1f MB, %.1f KB on average, %s)\n", n,
                    bytes / 1048576.0, bytes / 1024.0 / std::max(1, n),
                    generated ? "generated: 40% plain, 30% alternative, 10% HTML, 20% attachments" : qPrintable(importDir));
        std::printf("load average before the import %.1f on %d cores\n", loadAverage(), QThread::idealThreadCount());
        std::fflush(stdout);

        // The window's thread keeps changing a flag while the import runs: how long does it wait?
        MarrowCore* core = MarrowCore::get();
        const int probe = core->storeMessage(IMailFolder::Instance()->GetAccountSystemFolderID(id, MF_DRAFTS),
                                             RealisticMail(1).message(0), 0, nullptr);
        QVector<double> waits;
        QVector<double> searchWaits;
        QTimer poke;
        bool star = false;
        // The list shows the inbox the import fills; every other tick searches it (and ends the search).
        IMailList* shown = Singleton<IMailList>::instance();
        shown->setCurrentMailFolder(inbox);
        int tick = 0;
        QObject::connect(&poke, &QTimer::timeout, [&]() {
            QElapsedTimer w;
            w.start();
            core->setFlags({probe}, MAIL_STAR, star = !star);
            waits << w.nsecsElapsed() / 1e6;
            w.restart();
            if (tick++ % 2 == 0) {
                shown->search({qMakePair(RealisticMail::bodyMarker(), SEARCH_TEXT)});
                searchWaits << w.nsecsElapsed() / 1e6;
            } else {
                shown->search({});
            }
        });

        QElapsedTimer t;
        const double cpuBefore = cpuSeconds();
        const qint64 writtenBefore = writtenBytes();
        const qint64 mailBytes = bytes;
        t.start();
        poke.start(20);
        Singleton<IWork>::instance()->startImport(files, inbox);
        Singleton<IWork>::instance()->waitForIdle(24 * 3600 * 1000);
        poke.stop();
        const double importS = t.nsecsElapsed() / 1e9;
        const double cpuS = cpuSeconds() - cpuBefore;
        const int stored = IMailFolder::Instance()->mailNumber(inbox);
        figure("import rate", stored / importS, "mails/s", ">= 3000");
        std::printf("  wall %.1f s, CPU %.1f s (%.0f us per mail, %.2f cores busy), load average %.1f\n", importS, cpuS,
                    cpuS * 1e6 / std::max(1, stored), cpuS / importS, loadAverage());
        std::printf("  written to the disk %.0f MB (%.1f x the mail bytes)\n", (writtenBytes() - writtenBefore) / 1e6,
                    double(writtenBytes() - writtenBefore) / std::max<qint64>(1, mailBytes));
        if (stored != n)
            std::printf("  only %d of %d stored\n", stored, n);
        std::sort(waits.begin(), waits.end());
        if (!waits.isEmpty())
            std::printf("%-34s %12.3f ms       (median %.3f ms of %d calls; target < 50 ms)\n",
                        "longest flag change during import", waits.last(), waits[waits.size() / 2], int(waits.size()));
        std::sort(searchWaits.begin(), searchWaits.end());
        if (!searchWaits.isEmpty())
            std::printf("%-34s %12.3f ms       (median %.3f ms of %d searches of the inbox; target < 50 ms)\n",
                        "longest search during import", searchWaits.last(), searchWaits[searchWaits.size() / 2],
                        int(searchWaits.size()));
        shown->search({});
        figure("peak RSS during import", peakRssKb() / 1024.0, "MB", "<= 200 MB");
        // The store and the word index's files beside it, with their write-ahead logs.
        qint64 index = 0;
        QDirIterator dbFiles(DataPath(QStringLiteral("marrow")), {QStringLiteral("*.db"), QStringLiteral("*.db-wal")},
                             QDir::Files, QDirIterator::Subdirectories);
        while (dbFiles.hasNext())
            index += fileSize(dbFiles.next());
        figure("index size (store and words)", index / 1048576.0, "MB", "<= 0.8 x the mail bytes");
        std::printf("  %.2f x the mail bytes\n", double(index) / std::max<qint64>(1, bytes));
        // Once the words stop coming, the word index merges its segments (in the background; searches never
        // wait for it): the figures below are of the index as it is from then on.
        int segments = 0;
        for (const WordIndex::ShardStats& st : core->store().words().stats(true))
            segments = std::max(segments, st.segments);
        const qint64 writtenBeforeTidy = writtenBytes();
        t.restart();
        core->store().words().settle();
        int segmentsAfter = 0;
        for (const WordIndex::ShardStats& st : core->store().words().stats(true))
            segmentsAfter = std::max(segmentsAfter, st.segments);
        std::printf("word index tidied after the import   %9.1f s    (segments per file %d -> %d, %.0f MB written, "
                    "word index %.1f MB)\n",
                    t.nsecsElapsed() / 1e9, segments, segmentsAfter, (writtenBytes() - writtenBeforeTidy) / 1e6,
                    wordIndexBytes() / 1048576.0);

    }
    IMailList* list = Singleton<IMailList>::instance();
    const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(id, MF_DRAFTS);
    // The machine may be busy: each figure is measured several times; median and best are printed, and the
    // median CPU time of the process (all its threads): a wall time well above it was spent waiting for a
    // core. Both still move with the machine's load by a third or more; two builds are compared by
    // interleaved runs, or by instruction counts: valgrind --tool=callgrind --collect-atstart=no
    // --toggle-collect='IMailList::askText*' on copies of the program and libtessel.so stripped of their
    // debug information (objcopy --strip-debug; valgrind 3.19 cannot read its compressed form).
    auto measure = [&](const char* name, const char* target, int runs, const std::function<void()>& before,
                       const std::function<void()>& op) {
        QVector<double> ms;
        QVector<double> cpuMs;
        for (int r = 0; r < runs; ++r) {
            if (before)
                before();
            QElapsedTimer timer;
            const double cpuStart = processCpuMs();
            timer.start();
            op();
            ms << timer.nsecsElapsed() / 1e6;
            cpuMs << processCpuMs() - cpuStart;
        }
        std::sort(ms.begin(), ms.end());
        std::sort(cpuMs.begin(), cpuMs.end());
        std::printf("%-34s %12.3f ms       (best %.3f ms, CPU %.3f ms; target %s)\n", name, ms[ms.size() / 2],
                    ms.first(), cpuMs[cpuMs.size() / 2], target);
        std::fflush(stdout);
    };
    measure("folder switch (inbox), median", "<= 50 ms", 7, [&]() { list->setCurrentMailFolder(drafts); },
            [&]() { list->setCurrentMailFolder(inbox); });
    for (int sortId : {5, 3, 7, 6}) {
        const QByteArray name = "sort by id " + QByteArray::number(sortId) + " (toggle), median";
        measure(name.constData(), "<= 50 ms", 7, nullptr, [&]() { list->sortBy(sortId); });
    }
    // Each call here changes the column (subject, sender, subject, ...): a full sort, never a reversal.
    int nextColumn = 0;
    measure("sort by another column, median", "<= 50 ms", 7, nullptr,
            [&]() { list->sortBy(nextColumn++ % 2 == 0 ? 5 : 3); });
    struct Search {
        const char* name;
        QString key;
        SearchScope_e scope;
        int expected;
    };
    const Search searches[] = {
        {"body word search, median", RealisticMail::bodyMarker(), SEARCH_TEXT, RealisticMail::bodyHits(n)},
        {"subject word search, median", RealisticMail::subjectMarker(), SEARCH_SUBJECT, RealisticMail::subjectHits(n)},
        {"sender address search, median", RealisticMail::senderMarker(), SEARCH_SENDER, RealisticMail::senderHits(n)},
        {"CJK word in body search, median", RealisticMail::cjkMarker(), SEARCH_TEXT, RealisticMail::cjkHits(n)},
        {"accented word search, median", RealisticMail::accentMarker(), SEARCH_TEXT, RealisticMail::accentHits(n)},
        // A common word of the attachments' names (about one mail in twenty): its count is printed, not known.
        {"attachment name search, median", QStringLiteral("pdf"), SEARCH_ATTACHMENT, -1},
    };
    for (const Search& s : searches) {
        // A search takes about a millisecond: a few more runs keep one scheduling hiccup out of the median.
        measure(s.name, "<= 10 ms", 21, [&]() { list->search({}); }, [&]() { list->search({qMakePair(s.key, s.scope)}); });
        hits(qPrintable(s.key), list->totalMailNumber(), generated ? s.expected : -1);
    }
    list->search({});
    if (list->sortingColumn() != 6 || !list->sortingOrder())
        list->sortBy(6);

    const QVector<int> ids = list->allMails();
    IMail* mail = Singleton<IMail>::instance();
    qint64 sink = 0;
    const int calls = 1000000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < calls && !ids.isEmpty(); ++i) {
        const int mid = ids[i % ids.size()];
        switch (i % 5) {
        case 0: sink += mail->Subject(mid).size(); break;
        case 1: sink += mail->Sender(mid).size(); break;
        case 2: sink += mail->isReaded(mid); break;
        case 3: sink += mail->Size(mid); break;
        default: sink += mail->Time(mid).isValid(); break;
        }
    }
    figure("accessor call", t.nsecsElapsed() / 1e3 / calls, "us", "<= 1 us");
    figure("peak RSS", peakRssKb() / 1024.0, "MB", "<= 200 MB");
    std::printf("(checksum %lld)\n", sink);

    // Rounds of "import, delete for good": the word index keeps no words of mail that is gone.
    if (rounds > 0) {
        const QString gen = rootPath + QStringLiteral("/rounds");
        QDir().mkpath(gen);
        QStringList files;
        RealisticMail corpus(7);
        for (int i = 0; i < roundSize; ++i) {
            const QString path = QStringLiteral("%1/%2.eml").arg(gen).arg(i, 6, 10, QLatin1Char('0'));
            QFile f(path);
            const QByteArray m = corpus.message(i);
            if (!f.open(QIODevice::WriteOnly) || f.write(m) != m.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            files << path;
        }
        MarrowCore* core = MarrowCore::get();
        core->store().words().flush();
        std::printf("word index before the rounds          %9.1f MB\n", wordIndexBytes() / 1048576.0);
        for (int round = 1; round <= rounds; ++round) {
            QSet<int> before;
            core->forEachInView(inbox, [&](const MailRecord& r) { before.insert(r.id); });
            Singleton<IWork>::instance()->startImport(files, inbox);
            Singleton<IWork>::instance()->waitForIdle(24 * 3600 * 1000);
            QVector<int> added;
            core->forEachInView(inbox, [&](const MailRecord& r) {
                if (!before.contains(r.id))
                    added << r.id;
            });
            core->removeMails(added);
            // Waits for the words' removal and for any rebuild it called for.
            core->store().words().flush();
            qint64 live = 0, orphans = 0;
            for (const WordIndex::ShardStats& st : core->store().words().stats()) {
                live += st.live;
                orphans += st.orphans;
            }
            std::printf("word index after round %2d (+%d -%d)  %9.1f MB  (%lld mails, %lld orphan documents)\n", round,
                        int(added.size()), int(added.size()), wordIndexBytes() / 1048576.0, live, orphans);
            std::fflush(stdout);
        }
        QDir(gen).removeRecursively();
    }

    // Start-up on this store: the engine's share of the time to a ready window.
    ShutdownMarrowEnv();
    t.restart();
    const bool restarted = StartupMarrowEnv();
    const double startMs = t.nsecsElapsed() / 1e6;
    if (!restarted) {
        std::fprintf(stderr, "engine not restarted: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    figure("engine start on this store", startMs, "ms", "<= 1000 ms with the window");
    std::printf("  mails after restart %d\n", IMailFolder::Instance()->mailNumber(inbox));
    ShutdownMarrowEnv();
    std::printf("load average at the end %.1f\n", loadAverage());
    return 0;
}
