// imap_receive_bench [N] [--rounds R] [--later-only]: receives N generated realistic messages (see RealisticMail;
// 1,000 by default, about 19 KB each) from the inbox of the tests' Dovecot on loopback the way a receive does: one
// ImapSession, fetchNewSince from UID 0 (the folder's states, then each message's body, handed over one by one).
// The server is started and stopped by BenchServers (tests/marrow_net/servers.sh in a temporary folder); the mail
// is put into the maildir as files before the clock starts. Prints wall and CPU time per round and the messages
// and bytes received. Each round then makes a later receive as the engine's next one does with nothing new: the
// states of the whole folder (listMessagesIn), then fetchNewSince above the last UID. --later-only leaves the
// first receive out (one listing outside the measured call lets the server index the folder first): the later
// receive of a 100,000-message folder without the first receive's hour under callgrind.
// Under callgrind, --toggle-collect=receiveAll counts only the first receive, --toggle-collect=receiveLater only
// the later one:
//   valgrind --tool=callgrind --toggle-collect=receiveAll build/bin/imap_receive_bench 1000
#include "BenchServers.h"
#include "BenchTimes.h"

#include "net/ImapSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace marrow::net;
using bench::loadAverage;
using bench::processCpuMs;

namespace {

struct Received {
    int messages = 0;
    qint64 bytes = 0;
    int unavailable = 0;
    int states = 0;   // a later receive's listing
};

}

// The measured part: one receive of the whole inbox.
extern "C" __attribute__((noinline)) int receiveAll(ImapSession* session, Received* got)
{
    const TransportError e = session->fetchNewSince({QStringLiteral("INBOX")}, 0, [got](const FetchedMessage& m) {
        ++got->messages;
        got->bytes += m.raw.size();
        if (m.unavailable)
            ++got->unavailable;
        return true;
    });
    if (!e.ok())
        std::fprintf(stderr, "receive failed: %s\n", qPrintable(e.message));
    return e.ok() ? 0 : 1;
}

// The measured later receive: every message's state, then the mail above the newest (none).
extern "C" __attribute__((noinline)) int receiveLater(ImapSession* session, Received* got)
{
    QList<MessageState> states;
    TransportError e = session->listMessagesIn({QStringLiteral("INBOX")}, 1, 0, &states);
    if (e.ok() && !states.isEmpty())
        e = session->fetchNewSince({QStringLiteral("INBOX")}, states.last().uid, [got](const FetchedMessage&) {
            ++got->messages;
            return true;
        });
    if (!e.ok())
        std::fprintf(stderr, "later receive failed: %s\n", qPrintable(e.message));
    got->states = states.size();
    return e.ok() ? 0 : 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int n = 1000;
    int rounds = 1;
    bool laterOnly = false;
    for (int a = 1; a < argc; ++a) {
        const QByteArray arg = argv[a];
        if (arg == "--rounds" && a + 1 < argc)
            rounds = std::max(1, QByteArray(argv[++a]).toInt());
        else if (arg == "--later-only")
            laterOnly = true;
        else if (arg.toInt() > 0)
            n = arg.toInt();
        else {
            std::fprintf(stderr, "usage: imap_receive_bench [N] [--rounds R] [--later-only]\n");
            return 2;
        }
    }
    BenchServers servers;
    if (!servers.startWithCorpus(n))
        return 1;
    ServerConfig config = servers.config(QStringLiteral("imaps"));
    config.timeoutSeconds = 120;
    for (int r = 0; r < rounds; ++r) {
        ImapSession session(config);
        const TransportError e = session.connect();
        if (!e.ok()) {
            std::fprintf(stderr, "connect failed: %s\n", qPrintable(e.message));
            return 1;
        }
        QElapsedTimer wall;
        if (laterOnly) {
            QList<MessageState> states;
            wall.start();
            const TransportError listed = session.listMessagesIn({QStringLiteral("INBOX")}, 1, 0, &states);
            std::printf("round %d: the folder listed first (not measured): %d states in %lld ms wall\n", r + 1,
                        int(states.size()), static_cast<long long>(wall.elapsed()));
            if (!listed.ok()) {
                std::fprintf(stderr, "listing failed: %s\n", qPrintable(listed.message));
                return 1;
            }
        } else {
            Received got;
            wall.start();
            const double cpu = processCpuMs();
            if (receiveAll(&session, &got) != 0)
                return 1;
            std::printf("round %d: %d messages (%d unavailable), %.1f MB in %lld ms wall, %.0f ms CPU; load %.2f\n",
                        r + 1, got.messages, got.unavailable, got.bytes / 1e6, static_cast<long long>(wall.elapsed()),
                        processCpuMs() - cpu, loadAverage());
            if (got.messages < n || got.unavailable > 0) {
                std::fprintf(stderr, "not every message came\n");
                return 1;
            }
        }
        Received later;
        wall.restart();
        const double laterCpu = processCpuMs();
        if (receiveLater(&session, &later) != 0)
            return 1;
        std::printf("round %d, later receive: %d states, %d new in %lld ms wall, %.0f ms CPU; load %.2f\n", r + 1,
                    later.states, later.messages, static_cast<long long>(wall.elapsed()), processCpuMs() - laterCpu,
                    loadAverage());
        if (later.states < n || later.messages != 0) {
            std::fprintf(stderr, "the later receive did not list every message once\n");
            return 1;
        }
    }
    return 0;
}
