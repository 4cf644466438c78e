// pop3_receive_bench [N]: receives N generated realistic messages (see RealisticMail; 1,000 by default, about
// 19 KB each) from the maildrop of the tests' Dovecot on loopback over POP3 with "delete on the server", the way
// a receive does: one Pop3Session, fetchNew of every message not known (LIST, UIDL, then RETR one by one, each
// checked against its size), DELE of each one handed over, QUIT. The servers are started and stopped by
// tests/marrow_net/servers.sh in a temporary folder (stopped by their pid at the end); the mail is put into the
// maildir as files before the clock starts. One round: the maildrop is empty after it. Prints wall and CPU time
// and the messages and bytes received. Under callgrind, --toggle-collect=receiveAll counts only the receiving:
//   valgrind --tool=callgrind --toggle-collect=receiveAll build/bin/pop3_receive_bench 1000
#include "RealisticMail.h"

#include "net/Pop3Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <time.h>

using namespace marrow::net;

namespace {

double processCpuMs()
{
    timespec t;
    return clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0 ? t.tv_sec * 1e3 + t.tv_nsec / 1e6 : 0;
}

double loadAverage()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

bool runScript(const QString& script, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{script} + args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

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
    const QString script = QStringLiteral(ZEDO_SOURCE_DIR "/tests/marrow_net/servers.sh");
    QTemporaryDir state;
    QTemporaryDir mail;
    if (!state.isValid() || !mail.isValid())
        return 1;
    if (!runScript(script, {QStringLiteral("start"), state.path(), QStringLiteral("dovecot-only")})) {
        std::fprintf(stderr, "the test servers did not start\n");
        runScript(script, {QStringLiteral("stop"), state.path()});
        return 1;
    }
    int status = 1;
    [&]() {
        RealisticMail corpus;
        QStringList files;
        qint64 corpusBytes = 0;
        for (int i = 0; i < n; ++i) {
            const QString path = mail.filePath(QStringLiteral("%1.eml").arg(i, 6, 10, QLatin1Char('0')));
            QFile f(path);
            const QByteArray raw = corpus.message(i);
            corpusBytes += raw.size();
            if (!f.open(QIODevice::WriteOnly) || f.write(raw) != raw.size())
                return;
            files << path;
        }
        // alice's own inbox: the seed mail of the tests and the corpus.
        if (!runScript(script, QStringList{QStringLiteral("add-mail"), state.path(), QStringLiteral("alice"),
                                           QStringLiteral("INBOX")} + files)) {
            std::fprintf(stderr, "the mail could not be put on the server\n");
            return;
        }
        ServerConfig config;
        config.host = QStringLiteral("127.0.0.1");
        config.port = readText(state.filePath(QStringLiteral("ports/pop3s"))).toInt();
        config.security = Security::ImplicitTls;
        config.user = QStringLiteral("alice");
        config.password = readText(state.filePath(QStringLiteral("password")));
        config.extraTrustedCertFile = state.filePath(QStringLiteral("ca.pem"));
        config.timeoutSeconds = 120;
        std::printf("%d messages, %.1f MB of corpus; load average %.2f\n", n, corpusBytes / 1e6, loadAverage());
        {
            Pop3Session session(config);
            const TransportError e = session.connect();
            if (!e.ok()) {
                std::fprintf(stderr, "connect failed: %s\n", qPrintable(e.message));
                return;
            }
            Received got;
            QElapsedTimer wall;
            wall.start();
            const double cpu = processCpuMs();
            if (receiveAll(&session, &got) != 0)
                return;
            std::printf("%d messages (%d unavailable), %.1f MB in %lld ms wall, %.0f ms CPU; load %.2f\n",
                        got.messages, got.unavailable, got.bytes / 1e6, static_cast<long long>(wall.elapsed()),
                        processCpuMs() - cpu, loadAverage());
            if (got.messages < n || got.unavailable > 0) {
                std::fprintf(stderr, "not every message came\n");
                return;
            }
        }
        // The maildrop is empty: every message was deleted at QUIT.
        Pop3Session check(config);
        Pop3Listing left;
        if (!check.connect().ok() || !check.listMessages(&left).ok() || !left.rows.isEmpty()) {
            std::fprintf(stderr, "%d message(s) left on the server\n", int(left.rows.size()));
            return;
        }
        status = 0;
    }();
    runScript(script, {QStringLiteral("stop"), state.path()});
    return status;
}
