#include "AccountSecrets.h"

#include "EngineLocks.h"
#include "tessel/Log.h"

#include <QEventLoop>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace AccountSecrets {

namespace {

const char* const kService = "Zedo";
// A keyring may ask the person to unlock it: that may take a while, but never for ever.
constexpr int kWaitMs = 60000;

std::atomic<int> g_available{-1};   // -1 not asked yet; written on the keyring's thread only

QString keyFor(const QString& storePath, int accountId, Field field)
{
    return QStringLiteral("%1 account %2 %3")
        .arg(storePath)
        .arg(accountId)
        .arg(field == Field::Password ? QLatin1String("password") : QLatin1String("member password"));
}

// The keyring is spoken to on a thread of its own, whose event loop the keyring's replies need; the
// callers wait for it without running an event loop of their own, so nothing else runs in their middle.
QThread* g_thread = nullptr;

QObject* keyringContext()
{
    static QObject* context = [] {
        g_thread = new QThread;   // both live until the process ends
        g_thread->setObjectName(QStringLiteral("keyring"));
        g_thread->start();
        auto* c = new QObject;
        c->moveToThread(g_thread);
        return c;
    }();
    return context;
}

bool onKeyringThreadNow()
{
    keyringContext();
    return QThread::currentThread() == g_thread;
}

// Runs work on the keyring thread and waits for it at most waitMs (or until cancelled); false when it
// did not finish in time (it then still runs later, and its outcome is dropped).
bool onKeyringThread(const std::function<void()>& work, int waitMs, const std::function<bool()>& cancelled,
                     const char* what)
{
    EngineLocks::checkNoneHeld(what);
    if (onKeyringThreadNow()) {
        work();
        return true;
    }
    struct Wait {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>();
    // The work writes only into what it shares with the caller, which may have stopped waiting.
    auto result = std::make_shared<std::function<void()>>(work);
    QMetaObject::invokeMethod(keyringContext(), [wait, result]() {
        (*result)();
        std::lock_guard<std::mutex> l(wait->m);
        wait->done = true;
        wait->cv.notify_all();
    }, Qt::QueuedConnection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::unique_lock<std::mutex> l(wait->m);
    while (!wait->done) {
        if (std::chrono::steady_clock::now() >= deadline || (cancelled && cancelled()))
            return false;
        wait->cv.wait_for(l, std::chrono::milliseconds(100));
    }
    return true;
}

// Runs a job to its end on the keyring thread; its error afterwards.
QKeychain::Error run(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    // Never the insecure fallback: without a keyring the store keeps the secret, as the caller decides.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

bool keyringAvailable()
{
    if (g_available >= 0)
        return g_available == 1;
    if (!onKeyringThreadNow()) {
        // Asked on the keyring's thread, where every question to it runs in turn: no lock is held while
        // the caller waits.
        onKeyringThread([]() { keyringAvailable(); }, 2 * kWaitMs, nullptr, "keyring probe");
        return g_available == 1;
    }
    QKeychain::Error e = QKeychain::OtherError;
    {
        QKeychain::ReadPasswordJob probe{QString::fromLatin1(kService)};
        probe.setKey(QStringLiteral("availability probe"));
        e = run(probe);
    }
    // Not found is the good answer: a keyring that was asked and replied.
    g_available = (e == QKeychain::NoError || e == QKeychain::EntryNotFound) ? 1 : 0;
    LOG_INFO(1, "desktop keyring %s", g_available ? "available: account passwords are kept there"
                                                  : "not available: account passwords stay in the store");
    return g_available == 1;
}

Availability knownAvailability()
{
    const int a = g_available;
    return a < 0 ? Availability::Unknown : a == 1 ? Availability::Yes : Availability::No;
}

void forgetAvailabilityForTests()
{
    g_available = -1;
}

bool write(const QString& storePath, int accountId, Field field, const QString& secret)
{
    struct Out {
        std::mutex m;
        QKeychain::Error e = QKeychain::OtherError;
        QString why;
    };
    auto out = std::make_shared<Out>();
    const QString key = keyFor(storePath, accountId, field);
    const bool done = onKeyringThread([out, key, secret]() {
        QKeychain::WritePasswordJob job{QString::fromLatin1(kService)};
        job.setKey(key);
        job.setTextData(secret);
        const QKeychain::Error e = run(job);
        std::lock_guard<std::mutex> l(out->m);
        out->e = e;
        out->why = job.errorString();
    }, 2 * kWaitMs, nullptr, "keyring write");
    std::lock_guard<std::mutex> l(out->m);
    if (!done || out->e != QKeychain::NoError) {
        LOG_ERROR(1, "keyring: the password of account %d was not stored: %s", accountId,
                  qPrintable(done ? out->why : QStringLiteral("no answer in time")));
        return false;
    }
    return true;
}

QString read(const QString& storePath, int accountId, Field field, bool* ok, const std::function<bool()>& cancelled,
             bool* answered)
{
    struct Out {
        std::mutex m;
        QKeychain::Error e = QKeychain::OtherError;
        QString why = QStringLiteral("the keyring did not answer in time");
        QString secret;
    };
    auto out = std::make_shared<Out>();
    const QString key = keyFor(storePath, accountId, field);
    const bool done = onKeyringThread([out, key]() {
        QKeychain::ReadPasswordJob job{QString::fromLatin1(kService)};
        job.setKey(key);
        const QKeychain::Error e = run(job);
        std::lock_guard<std::mutex> l(out->m);
        out->e = e;
        out->why = job.errorString();
        out->secret = job.textData();
    }, kWaitMs, cancelled, "keyring read");
    std::lock_guard<std::mutex> l(out->m);
    const QKeychain::Error e = done ? out->e : QKeychain::OtherError;
    if (ok)
        *ok = e == QKeychain::NoError;
    if (answered)
        *answered = e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    if (e != QKeychain::NoError) {
        if (e != QKeychain::EntryNotFound)
            LOG_ERROR(1, "keyring: the password of account %d could not be read: %s", accountId,
                      qPrintable(done ? out->why : QStringLiteral("no answer in time")));
        return QString();
    }
    return out->secret;
}

void remove(const QString& storePath, int accountId)
{
    const QStringList list{keyFor(storePath, accountId, Field::Password),
                           keyFor(storePath, accountId, Field::MemberPassword)};
    onKeyringThread([list]() {
        for (const QString& key : list) {
            QKeychain::DeletePasswordJob job{QString::fromLatin1(kService)};
            job.setKey(key);
            run(job);
        }
    }, 2 * kWaitMs, nullptr, "keyring remove");
}

void queue(std::function<void()> job)
{
    QMetaObject::invokeMethod(keyringContext(), std::move(job), Qt::QueuedConnection);
}

}
