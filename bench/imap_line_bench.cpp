// A hostile IMAP server's LIST line without an end: what reading it costs as it grows. The line comes in
// pieces of the size a TLS record holds (16 KiB), as a socket hands them over, and the reader of IMAP
// answers (ResponseSplitter) is asked for the next answer after each piece, as a session asks. Read in linear
// time, a line of 32 MiB costs about 8 times one of 4 MiB; the quadratic reading this guards against searched
// the whole line again for its end at every piece (17.8 s of CPU at 32 MiB, 3.4 times as much per doubling).
// Measured with the line's bound lifted (so the scan itself is timed); the bound a session reads with is shown
// apart. Exits non-zero when 32 MiB costs more than 8.5 times 4 MiB.
// Then a UID FETCH states answer that carries EXPUNGEs (RFC 3501 7.4.1: another client expunged while the server
// answered), as readFetchAnswers reads it: 10,000 and 100,000 lines with 1,000 EXPUNGEs after them, and 100,000
// with 10,000. Read by renumbering every message read so far at each EXPUNGE, 10,000 lines cost 17.8 s and
// 100,000 282 s; read in about n log n, 100,000 lines cost about ten times 10,000. Exits non-zero when
// 100,000 lines with 1,000 EXPUNGEs cost more than 20 times 10,000 with 1,000.
//   imap_line_bench [largest MiB, default 32]      (imap_line_bench expunges: the second part alone)
#include "net/ImapResponses.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <type_traits>

using marrow::net::FetchItems;
using marrow::net::ResponseSplitter;

namespace {

constexpr int kPiece = 16 * 1024;
constexpr qint64 kUnbounded = qint64(1) << 40;

// The reader with no bound but memory's (where it has a line bound), or as it is (where it has none).
template <typename Splitter>
Splitter unboundedSplitter()
{
    if constexpr (std::is_constructible_v<Splitter, qint64, qint64>)
        return Splitter(kUnbounded, kUnbounded);
    else
        return Splitter(kUnbounded);
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Feeds `bytes` of the line in pieces; how many answers the reader gave (0: it waited for the end throughout)
// and how it ended.
struct Fed {
    int answers = 0;
    bool broken = false;
    qint64 readBeforeBroken = 0;
};

template <typename Splitter>
Fed feed(Splitter& splitter, qint64 bytes)
{
    Fed out;
    const QByteArray head("* LIST (\\HasNoChildren) \"/\" \"");
    const QByteArray filler(kPiece, 'a');
    splitter.add(head);
    qint64 sent = head.size();
    while (sent < bytes) {
        const int n = int(std::min<qint64>(kPiece, bytes - sent));
        splitter.add(n == kPiece ? filler : filler.left(n));
        sent += n;
        QByteArray answer;
        const auto next = splitter.next(&answer);
        if (next == Splitter::Next::Response)
            ++out.answers;
        if (next == Splitter::Next::Broken) {
            out.broken = true;
            out.readBeforeBroken = sent;
            break;
        }
    }
    return out;
}

// CPU seconds to read a line of `mib` MiB without an end; the best of `runs`.
double timed(qint64 mib, int runs)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        auto splitter = unboundedSplitter<ResponseSplitter>();
        const double start = cpuSeconds();
        const Fed fed = feed(splitter, mib * 1024 * 1024);
        best = std::min(best, cpuSeconds() - start);
        if (fed.answers != 0 || fed.broken) {
            std::fprintf(stderr, "a line without an end gave an answer or broke the stream\n");
            std::exit(2);
        }
    }
    return best;
}

// A states answer of `lines` messages, then `expunges` EXPUNGEs spread over the folder, lowest first (each
// names the number its message has once the ones before it went): what Dovecot sends when another client
// expunged while it answered.
QList<QByteArray> statesWithExpunges(int lines, int expunges)
{
    QList<QByteArray> out;
    out.reserve(lines + expunges);
    for (int i = 1; i <= lines; ++i)
        out << "* " + QByteArray::number(i) + " FETCH (UID " + QByteArray::number(1000 + i)
                   + " FLAGS (\\Seen) RFC822.SIZE 1234)";
    const int step = lines / expunges;
    for (int j = 0; j < expunges; ++j)
        out << "* " + QByteArray::number(1 + j * step - j) + " EXPUNGE";
    return out;
}

// CPU seconds to read it (best of runs); exits when the reading is wrong.
double timedExpunges(int lines, int expunges, int runs)
{
    const QList<QByteArray> answer = statesWithExpunges(lines, expunges);
    double best = 1e18;
    for (int r = 0; r < runs; ++r) {
        QVector<FetchItems> fetches;
        QByteArray unreadable;
        const double start = cpuSeconds();
        const bool read = marrow::net::readFetchAnswers(answer, &fetches, &unreadable);
        best = std::min(best, cpuSeconds() - start);
        // Every message is read; the expunged ones are marked, the others numbered 1 to lines - expunges in order.
        int gone = 0;
        quint32 next = 1;
        bool ordered = read && fetches.size() == lines;
        for (const FetchItems& f : qAsConst(fetches)) {
            if (f.expunged)
                ++gone;
            else if (f.number != next++)
                ordered = false;
        }
        if (!ordered || gone != expunges) {
            std::fprintf(stderr, "%d lines with %d EXPUNGEs read wrong (read %d, %d messages, %d expunged)\n", lines,
                         expunges, int(read), int(fetches.size()), gone);
            std::exit(2);
        }
    }
    return best;
}

int expungeBench()
{
    std::printf("UID FETCH states answer with EXPUNGEs after its lines; CPU seconds (best of runs)\n");
    const double small = timedExpunges(10000, 1000, 3);
    std::printf("   10,000 lines,  1,000 EXPUNGEs: %9.4f s\n", small);
    std::fflush(stdout);
    const double large = timedExpunges(100000, 1000, 2);
    std::printf("  100,000 lines,  1,000 EXPUNGEs: %9.4f s  (x%.2f of 10,000)\n", large, small > 0 ? large / small : 0.0);
    std::fflush(stdout);
    const double many = timedExpunges(100000, 10000, 2);
    std::printf("  100,000 lines, 10,000 EXPUNGEs: %9.4f s\n", many);
    return large <= 20 * std::max(small, 0.001) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "expunges") == 0)
        return expungeBench();
    const qint64 largest = argc > 1 ? std::max(4, std::atoi(argv[1])) : 32;
    // Every line's buffer from fresh pages, as a session's is: left to itself, the allocator keeps the memory
    // of the smaller lines from one run to the next (below its limit of 32 MiB) and not that of the larger.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    std::printf("LIST line without an end, in %d-byte pieces; CPU seconds (best of runs)\n", kPiece);
    double first = 0;
    double last = 0;
    for (qint64 mib = 4; mib <= largest; mib *= 2) {
        const double s = timed(mib, mib <= 8 ? 3 : 2);
        if (mib == 4)
            first = s;
        last = s;
        std::printf("  %3lld MiB: %9.4f s  (x%.2f of 4 MiB)\n", static_cast<long long>(mib), s, first > 0 ? s / first : 0.0);
        std::fflush(stdout);
    }
    // As a session reads: the line's bound ends the read.
    ResponseSplitter bounded(64 * 1024);
    const double start = cpuSeconds();
    const Fed fed = feed(bounded, largest * 1024 * 1024);
    const double boundedSeconds = cpuSeconds() - start;
    if (fed.broken)
        std::printf("with the bound a session reads with: refused after %lld bytes, %.4f s\n",
                    static_cast<long long>(fed.readBeforeBroken), boundedSeconds);
    else
        std::printf("with the bound a session reads with: no bound, %lld MiB read, %.4f s\n",
                    static_cast<long long>(largest), boundedSeconds);
    const double ratio = first > 0 ? last / first : 0;
    const double allowed = 8.5 * double(largest) / 32.0;
    std::printf("%lld MiB / 4 MiB: x%.2f (at most x%.1f)\n\n", static_cast<long long>(largest), ratio, allowed);
    std::fflush(stdout);
    const int expunges = expungeBench();
    return ratio <= allowed && expunges == 0 ? 0 : 1;
}
