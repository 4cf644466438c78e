#include "IMailReceiver.h"

#include "EngineEvents.h"
#include "MailTransport.h"
#include "MarrowCore.h"
#include "NetworkState.h"
#include "ReceiveScheduler.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {
// Accounts whose receive is queued or running: a second request waits for the next turn instead.
QMutex g_busyLock;
QSet<int> g_busy;

bool claim(int accountId)
{
    QMutexLocker locker(&g_busyLock);
    if (g_busy.contains(accountId))
        return false;
    g_busy.insert(accountId);
    return true;
}

void release(int accountId)
{
    QMutexLocker locker(&g_busyLock);
    g_busy.remove(accountId);
}
}

void IMailReceiver::forgetReceives()
{
    QMutexLocker locker(&g_busyLock);
    g_busy.clear();
}

bool IMailReceiver::isReceiving(int accountId) const
{
    QMutexLocker locker(&g_busyLock);
    return g_busy.contains(accountId);
}

bool IMailReceiver::runReceive(int accountId)
{
    MarrowCore* core = MarrowCore::get();
    std::shared_ptr<MailTransport> transport = MailTransportRegistry::current();
    if (!core)
        return false;
    if (!transport) {
        LOG_INFO(1, "receive for account %d not started: no mail transport", accountId);
        return false;
    }
    const MailAccount a = core->account(accountId);
    if (a.id < 0)
        return false;
    if (!claim(a.id)) {
        LOG_DEBUG(1, "receive for account %d not started: one is under way", a.id);
        return false;
    }
    core->post([transport, a]() {
        QString error;
        int code = 0;
        const bool ok = transport->receive(a, &error, &code) >= 0;
        NetworkState::report(ok, code);
        release(a.id);
        const bool retryable = !ok && NetworkState::isConnectionFailure(code);
        if (!ok)
            LOG_ERROR(1, "receiving for account %d failed: %s", a.id, qPrintable(error));
        const int accountId = a.id;
        MarrowCore::toOwnerThread([ok, retryable, error, accountId]() {
            if (ReceiveScheduler* scheduler = ReceiveScheduler::get())
                scheduler->receiveEnded(accountId, ok, retryable);
            if (!ok) {
                QString t = error;
                ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &t);
            }
        });
    });
    return true;
}

bool IMailReceiver::receiveMail()
{
    return syncAllAccount(-1);
}

bool IMailReceiver::syncAccount(int accountId, int folderId)
{
    Q_UNUSED(folderId);
    return runReceive(accountId);
}

bool IMailReceiver::syncAllAccount(int flag)
{
    Q_UNUSED(flag);
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    bool any = false;
    for (const MailAccount& a : core->accounts())
        any = runReceive(a.id) || any;
    return any;
}

bool IMailReceiver::syncOld(int folderId, int count, bool all)
{
    Q_UNUSED(count);
    Q_UNUSED(all);
    LOG_INFO(1, "older mail of folder %d not fetched: no mail transport", folderId);
    return false;
}

int IMailReceiver::unSyncOldNumber(int folderId) const
{
    Q_UNUSED(folderId);
    return 0;
}

QString IMailReceiver::workInfo(int accountId) const
{
    Q_UNUSED(accountId);
    return QString();
}
