#include "IMailReceiver.h"

#include "EngineEvents.h"
#include "MailTransport.h"
#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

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
    core->post([transport, a]() {
        QString error;
        if (transport->receive(a, &error) < 0) {
            LOG_ERROR(1, "receiving for account %d failed: %s", a.id, qPrintable(error));
            MarrowCore::toOwnerThread([error]() {
                QString t = error;
                ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &t);
            });
        }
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
