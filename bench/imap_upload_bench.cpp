// imap_upload_bench [N] [--folder NAME]: imports N generated realistic messages (see RealisticMail; 1,000 by
// default) into a folder that mirrors a server folder ("Work" of the test mailbox by default; "INBOX" for the
// inbox) and times how long after the import's end the server holds all of them. The server is the tests'
// Dovecot on loopback (BenchServers: throwaway config in a temporary folder, stopped by its pid at the end);
// the server is asked with STATUS every 100 ms. One line per figure; the load average goes
// next to each, since the machine may be busy with other work, and so does this process's CPU time over the
// same span (the engine's threads and the asking), which depends less on that load. Then three receives that
// find every mail known (the folder's states compared with the mirror), timed the same way.
#include "BenchServers.h"
#include "BenchTimes.h"
#include "RealisticMail.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IWork.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "net/ImapSession.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace marrow::net;
using bench::loadAverage;
using bench::processCpuMs;

namespace {

// Runs this thread's events until done says so or timeoutMs passed; false on timeout.
bool waitFor(const std::function<bool()>& done, qint64 timeoutMs, int stepMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, stepMs);
        QThread::msleep(stepMs);
    }
    return true;
}

// Waits until the worker and every account's thread ran what was posted so far.
bool drainEngine(qint64 timeoutMs)
{
    auto done = std::make_shared<QAtomicInt>(0);
    MarrowCore::get()->postBehindAll([done]() { done->storeRelease(1); });
    return waitFor([done]() { return done->loadAcquire() == 1; }, timeoutMs);
}

int folderNamed(int parent, const QString& name)
{
    for (int c : MarrowCore::get()->folder(parent).children)
        if (MarrowCore::get()->folder(c).row.name == name)
            return c;
    return -1;
}

// The server's message count of folder, on a connection of its own; -1 when it could not be read.
class ServerCount {
public:
    ServerCount(const ServerConfig& config, const QStringList& folder) : m_config(config), m_folder(folder) {}
    int read()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_session) {
                m_session = std::make_unique<ImapSession>(m_config);
                if (!m_session->connect().ok()) {
                    m_session.reset();
                    continue;
                }
            }
            FolderStatus status;
            if (m_session->folderStatus(m_folder, &status).ok())
                return status.messageCount;
            m_session.reset();
        }
        return -1;
    }

private:
    ServerConfig m_config;
    QStringList m_folder;
    std::unique_ptr<ImapSession> m_session;
};

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int n = 1000;
    QString folderName = QStringLiteral("Work");
    for (int a = 1; a < argc; ++a) {
        const QByteArray arg = argv[a];
        if (arg == "--folder" && a + 1 < argc)
            folderName = QString::fromUtf8(argv[++a]);
        else if (arg.toInt() > 0)
            n = arg.toInt();
        else {
            std::fprintf(stderr, "usage: imap_upload_bench [N] [--folder NAME]\n");
            return 2;
        }
    }
    std::printf("load average at the start: %.2f\n", loadAverage());

    BenchServers servers;
    if (!servers.start())
        return 1;
    const QString user = QStringLiteral("alice");
    const ServerConfig config = servers.config(QStringLiteral("imaps"), user);

    QTemporaryDir root;
    qputenv("ZEDO_HOME", root.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    int status = 1;
    [&]() {
        MailAccount a;
        a.address = user + QStringLiteral("@example.com");
        a.password = servers.password();
        a.protocol = QStringLiteral("IMAP");
        a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
        a.recvPort = servers.port(QStringLiteral("imaps"));
        a.sendPort = 1;
        a.recvSSL = a.sendSSL = true;
        a.recvInterval = 0;
        QString error;
        const int account = AccountMgr::Instance()->addAccountUnchecked(a, &error);
        if (account < 0) {
            std::fprintf(stderr, "account not created: %s\n", qPrintable(error));
            return;
        }
        NetTransport::setLoginUser(account, user);
        NetTransport::setExtraCaFile(account, servers.caFile());
        if (!Singleton<IMailReceiver>::instance()->syncAccount(account) || !drainEngine(300000)) {
            std::fprintf(stderr, "the account's first receive did not end\n");
            return;
        }
        MarrowCore* core = MarrowCore::get();
        const bool inbox = folderName.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0;
        const int target = inbox ? core->systemFolder(account, MF_INBOX) : folderNamed(account, folderName);
        if (target <= 0) {
            std::fprintf(stderr, "no folder %s mirrored from the server\n", qPrintable(folderName));
            return;
        }
        const QStringList serverFolder{inbox ? QStringLiteral("INBOX") : folderName};
        ServerCount serverCount(config, serverFolder);
        const int before = serverCount.read();
        if (before < 0) {
            std::fprintf(stderr, "the server's folder %s cannot be read\n", qPrintable(folderName));
            return;
        }

        // The messages as files, like an import from disk (not timed).
        QTemporaryDir files;
        QStringList paths;
        qint64 bytes = 0;
        RealisticMail gen;
        for (int i = 0; i < n; ++i) {
            const QString path = files.filePath(QStringLiteral("m%1.eml").arg(i, 6, 10, QLatin1Char('0')));
            QFile f(path);
            const QByteArray raw = gen.message(i);
            if (!f.open(QIODevice::WriteOnly) || f.write(raw) != raw.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return;
            }
            bytes += raw.size();
            paths << path;
        }
        std::printf("%d messages, %.1f KB on average, into %s (the server holds %d)\n", n, bytes / 1024.0 / n,
                    qPrintable(folderName), before);

        IWork* works = Singleton<IWork>::instance();
        QElapsedTimer clock;
        clock.start();
        const int work = works->startImport(paths, target);
        if (work < 0) {
            std::fprintf(stderr, "the import did not start\n");
            return;
        }
        if (!waitFor([&]() { return works->currentWorkStatus(work) != 1; }, 3600000)) {
            std::fprintf(stderr, "the import did not end within an hour\n");
            return;
        }
        const qint64 importEnd = clock.elapsed();
        const double cpuAtImportEnd = processCpuMs();
        const int atImportEnd = serverCount.read();
        std::printf("import: %.2f s (%.0f mails/s); the server held %d of %d at its end; load %.2f\n",
                    importEnd / 1000.0, n * 1000.0 / std::max<qint64>(1, importEnd), atImportEnd - before, n,
                    loadAverage());
        int held = atImportEnd;
        const bool all = waitFor(
            [&]() {
                held = serverCount.read();
                return held >= before + n;
            },
            3600000, 100);
        const qint64 end = clock.elapsed();
        const double cpu = processCpuMs() - cpuAtImportEnd;
        if (!all) {
            std::fprintf(stderr, "the server held %d of %d after an hour\n", held - before, n);
            return;
        }
        const qint64 after = end - importEnd;
        std::printf("server holds all %d: %.2f s after the import's end (%.2f ms a mail), %.2f s after its start"
                    " (%.2f ms a mail); load %.2f\n",
                    n, after / 1000.0, double(after) / n, end / 1000.0, double(end) / n, loadAverage());
        std::printf("CPU time of this process from the import's end until then: %.2f s (%.2f ms a mail)\n",
                    cpu / 1000.0, cpu / n);
        if (!drainEngine(600000))
            return;
        // A receive that finds every mail known: the folder's states compared with what is here.
        for (int round = 1; round <= 3; ++round) {
            const double cpuBefore = processCpuMs();
            QElapsedTimer receiveClock;
            receiveClock.start();
            if (!Singleton<IMailReceiver>::instance()->syncAccount(account) || !drainEngine(600000)) {
                std::fprintf(stderr, "a receive did not end\n");
                return;
            }
            std::printf("receive %d with all %d known: %.3f s, CPU %.3f s; load %.2f\n", round, before + n,
                        receiveClock.elapsed() / 1000.0, (processCpuMs() - cpuBefore) / 1000.0, loadAverage());
        }
        status = 0;
    }();
    ShutdownMarrowEnv();
    return status;
}
