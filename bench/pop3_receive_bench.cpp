// pop3_receive_bench [N]: receives N generated realistic messages (see RealisticMail; 1,000 by default, about
// 19 KB each) from the maildrop of the tests' Dovecot on loopback over POP3 with "delete on the server", the way
// a receive does: one Pop3Session, fetchNew of every message not known (LIST, UIDL, then RETR one by one, each
// checked against its size), DELE of each one handed over, QUIT. The server is started and stopped by
// BenchServers (tests/marrow_net/servers.sh in a temporary folder); the mail is put into the maildir as files
// before the clock starts. One round: the maildrop is empty after it. Prints wall and CPU time
// and the messages and bytes received. Under callgrind, --toggle-collect=receiveAll counts only the receiving:
//   valgrind --tool=callgrind --toggle-collect=receiveAll build/bin/pop3_receive_bench 1000
#include "BenchServers.h"
#include "BenchTimes.h"

#include "net/Pop3Session.h"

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
};

}

// The measured part: one receive of the whole maildrop, each message deleted on the server.
extern "C" __attribute__((noinline)) int receiveAll(Pop3Session* session, Received* got)
{
    QStringList stored;
    TransportError e = session->fetchNew({}, [&](const FetchedMessage& m) {
        ++got->messages;
        got->bytes += m.raw.size();
        if (m.unavailable)
            ++got->unavailable;
        else
            stored << m.uidl;
        return true;
    });
    // DELE takes the proof of the session's listing (the one fetchNew read).
    Pop3Listing listed;
    if (e.ok())
        e = session->listMessages(&listed);
    if (e.ok())
        e = session->deleteMessages(*listed.proof(), stored);
    if (e.ok())
        e = session->disconnect();
    if (!e.ok())
        std::fprintf(stderr, "receive failed: %s\n", qPrintable(e.message));
    return e.ok() ? 0 : 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int n = 1000;
    for (int a = 1; a < argc; ++a) {
        const QByteArray arg = argv[a];
        if (arg.toInt() > 0)
            n = arg.toInt();
        else {
            std::fprintf(stderr, "usage: pop3_receive_bench [N]\n");
            return 2;
        }
    }
    BenchServers servers;
    if (!servers.startWithCorpus(n))
        return 1;
    ServerConfig config = servers.config(QStringLiteral("pop3s"));
    config.timeoutSeconds = 120;
    {
        Pop3Session session(config);
        const TransportError e = session.connect();
        if (!e.ok()) {
            std::fprintf(stderr, "connect failed: %s\n", qPrintable(e.message));
            return 1;
        }
        Received got;
        QElapsedTimer wall;
        wall.start();
        const double cpu = processCpuMs();
        if (receiveAll(&session, &got) != 0)
            return 1;
        std::printf("%d messages (%d unavailable), %.1f MB in %lld ms wall, %.0f ms CPU; load %.2f\n", got.messages,
                    got.unavailable, got.bytes / 1e6, static_cast<long long>(wall.elapsed()), processCpuMs() - cpu,
                    loadAverage());
        if (got.messages < n || got.unavailable > 0) {
            std::fprintf(stderr, "not every message came\n");
            return 1;
        }
    }
    // The maildrop is empty: every message was deleted at QUIT.
    Pop3Session check(config);
    Pop3Listing left;
    if (!check.connect().ok() || !check.listMessages(&left).ok() || !left.rows.isEmpty()) {
        std::fprintf(stderr, "%d message(s) left on the server\n", int(left.rows.size()));
        return 1;
    }
    return 0;
}
