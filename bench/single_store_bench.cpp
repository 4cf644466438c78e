// single_store_bench [N]: stores N generated realistic messages (see RealisticMail; 1,000 by default, about
// 19 KB each) one at a time, the way a receive (IMAP, POP3) or a draft hands them over: MarrowCore::storeMessage
// on a thread that is not the window's, into a fresh temporary data root. Prints wall and CPU time. Under
// callgrind, --toggle-collect=storeAll counts only the stores:
//   valgrind --tool=callgrind --toggle-collect=storeAll build/bin/single_store_bench 300
#include "RealisticMail.h"

#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>
#include <time.h>

namespace {
double processCpuMs()
{
    timespec t;
    return clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0 ? t.tv_sec * 1e3 + t.tv_nsec / 1e6 : 0;
}

// Kept out of line: callgrind counts from its entry to its return.
__attribute__((noinline)) int storeAll(int folder, const QVector<QByteArray>& raws)
{
    int stored = 0;
    for (const QByteArray& raw : raws)
        if (MarrowCore::get()->storeMessage(folder, raw, 0, nullptr, true, -1, true) > 0)
            ++stored;
    return stored;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    QTemporaryDir home;
    qputenv("ZEDO_HOME", home.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::printf("engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 1;
    }
    MailAccount me;
    me.address = QStringLiteral("me@example.com");
    me.password = QStringLiteral("secret");
    const int account = AccountMgr::Instance()->addAccountUnchecked(me);
    const int inbox = IMailFolder::Instance()->inboxID(account);
    RealisticMail gen;
    QVector<QByteArray> raws;
    qint64 bytes = 0;
    for (int i = 0; i < n; ++i) {
        raws.append(gen.message(i));
        bytes += raws.last().size();
    }
    int stored = 0;
    QElapsedTimer t;
    const double cpu0 = processCpuMs();
    t.start();
    // A receive runs on its account's thread.
    std::thread receive([&]() { stored = storeAll(inbox, raws); });
    receive.join();
    const qint64 wall = t.elapsed();
    std::printf("stored %d of %d mails (%lld bytes) one at a time: %lld ms wall, %.0f ms CPU\n", stored, n,
                static_cast<long long>(bytes), static_cast<long long>(wall), processCpuMs() - cpu0);
    ShutdownMarrowEnv();
    return stored == n ? 0 : 2;
}
