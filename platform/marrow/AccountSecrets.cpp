#include "AccountSecrets.h"

#include "tessel/Log.h"

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <functional>

namespace AccountSecrets {

namespace {

const char* const kService = "Zedo";
// A keyring may ask the person to unlock it: that may take a while, but never for ever.
constexpr int kWaitMs = 60000;

QMutex g_availabilityLock;
int g_available = -1;   // -1 not asked yet

QString keyFor(const QString& storePath, int accountId, Field field)
{
    return QStringLiteral("%1 account %2 %3")
        .arg(storePath)
        .arg(accountId)
        .arg(field == Field::Password ? QLatin1String("password") : QLatin1String("member password"));
}

// The keyring is spoken to on a thread of its own: the caller (holding engine locks, or the GUI thread)
// waits without running an event loop of its own, so nothing else runs in its middle.
QObject* keyringContext()
{
    static QObject* context = [] {
        auto* thread = new QThread;   // both live until the process ends
        thread->setObjectName(QStringLiteral("keyring"));
        thread->start();
        auto* c = new QObject;
        c->moveToThread(thread);
        return c;
    }();
    return context;
}

void onKeyringThread(const std::function<void()>& work)
{
    QMetaObject::invokeMethod(keyringContext(), work, Qt::BlockingQueuedConnection);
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
    QMutexLocker locker(&g_availabilityLock);
    if (g_available >= 0)
        return g_available == 1;
    QKeychain::Error e = QKeychain::OtherError;
    onKeyringThread([&e]() {
        QKeychain::ReadPasswordJob probe{QString::fromLatin1(kService)};
        probe.setKey(QStringLiteral("availability probe"));
        e = run(probe);
    });
    // Not found is the good answer: a keyring that was asked and replied.
    g_available = (e == QKeychain::NoError || e == QKeychain::EntryNotFound) ? 1 : 0;
    LOG_INFO(1, "desktop keyring %s", g_available ? "available: account passwords are kept there"
                                                   : "not available: account passwords stay in the store");
    return g_available == 1;
}

void forgetAvailabilityForTests()
{
    QMutexLocker locker(&g_availabilityLock);
    g_available = -1;
}

bool write(const QString& storePath, int accountId, Field field, const QString& secret)
{
    QKeychain::Error e = QKeychain::OtherError;
    QString why;
    onKeyringThread([&]() {
        QKeychain::WritePasswordJob job{QString::fromLatin1(kService)};
        job.setKey(keyFor(storePath, accountId, field));
        job.setTextData(secret);
        e = run(job);
        why = job.errorString();
    });
    if (e != QKeychain::NoError) {
        LOG_ERROR(1, "keyring: the password of account %d was not stored: %s", accountId, qPrintable(why));
        return false;
    }
    return true;
}

QString read(const QString& storePath, int accountId, Field field, bool* ok)
{
    QKeychain::Error e = QKeychain::OtherError;
    QString why;
    QString secret;
    onKeyringThread([&]() {
        QKeychain::ReadPasswordJob job{QString::fromLatin1(kService)};
        job.setKey(keyFor(storePath, accountId, field));
        e = run(job);
        why = job.errorString();
        secret = job.textData();
    });
    if (ok)
        *ok = e == QKeychain::NoError;
    if (e != QKeychain::NoError) {
        if (e != QKeychain::EntryNotFound)
            LOG_ERROR(1, "keyring: the password of account %d could not be read: %s", accountId, qPrintable(why));
        return QString();
    }
    return secret;
}

void remove(const QString& storePath, int accountId)
{
    onKeyringThread([&]() {
        for (Field field : {Field::Password, Field::MemberPassword}) {
            QKeychain::DeletePasswordJob job{QString::fromLatin1(kService)};
            job.setKey(keyFor(storePath, accountId, field));
            run(job);
        }
    });
}

}
