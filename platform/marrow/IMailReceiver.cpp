#include "IMailReceiver.h"
#include "EngineTexts.h"
#include "WorkEvents.h"

#include "EngineEvents.h"
#include "ImapSync.h"
#include "MailTransport.h"
#include "MarrowCore.h"
#include "NetworkState.h"
#include "ReceiveScheduler.h"
#include "StoreRefusal.h"
#include "TransportMessages.h"
#include "net/TransportError.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SafeText.h"
#include "tessel/WorkInfo.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {
// Accounts whose receive is queued or running: a second request waits for the next turn instead.
QMutex g_busyLock;
QSet<int> g_busy;
QHash<int, int> g_historyWorks;   // folder -> work id of its running collection of older mail

// The work list's kind for collecting older mail.
constexpr int kHistoryWorkType = 7;
// The work list's kind for a store that did not take received mail: listed as failed, so that the status
// strip does not show all well while no mail can arrive.
constexpr int kStoreRefusedWorkType = 9;

// Tells the person that the store did not take received mail (see StoreRefusal): a failed work in the
// work list once per cause, and a warning at each refusal until a window showed one of its cause. On the
// owner's thread.
void tellStoreRefused(int accountId, const StoreRefusal::Finding& refusal, bool list, const QString& text)
{
    if (list) {
        QSharedPointer<WorkInfo> w(new WorkInfo());
        w->type = kStoreRefusedWorkType;
        w->accountID = accountId;
        w->setDescription(StoreRefusal::workText());
        w->addFailedDetail(text);
        w->status = WorkInfo::Fail;
        AddWorkInfo(w);
        raiseWorkEvent(WorkAdded, w);
        raiseWorkEvent(WorkFinished, w);
    }
    if (!StoreRefusal::untold(refusal))
        return;
    StoreRefusal::raised(refusal, text);
    QString t = text;
    ExecNotify(NOTIFY_RESULT, EV_OPT_RESULT_WARNING, &t);
}

bool claim(int accountId)
{
    QMutexLocker locker(&g_busyLock);
    if (g_busy.contains(accountId))
        return false;
    g_busy.insert(accountId);
    return true;
}

// A folder of an account as the folder list shows it: its parents' names and its own below the account, a
// system folder by its type's name in the person's language.
QString shownFolderPath(int folderId)
{
    MarrowCore* core = MarrowCore::get();
    QStringList parts;
    int guard = 0;
    for (int id = folderId; core && id > 1 && guard < 64; ++guard) {
        const FolderRow row = core->folder(id).row;
        if (row.id < 0 || row.type == MF_ACCOUNT)
            break;
        QString name;
        switch (row.type) {
        case MF_INBOX: name = QCoreApplication::translate("MailFolderModel", "Inbox"); break;
        case MF_DRAFTS: name = QCoreApplication::translate("MailFolderModel", "Drafts"); break;
        case MF_SENT: name = QCoreApplication::translate("MailFolderModel", "Sent"); break;
        case MF_DELETED: name = QCoreApplication::translate("MailFolderModel", "Deleted"); break;
        case MF_JUNK: name = QCoreApplication::translate("MailFolderModel", "Junk"); break;
        default: name = row.name; break;
        }
        parts.prepend(SafeDisplayText(name));
        id = row.parent;
    }
    return parts.join(QLatin1Char('/'));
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
    g_historyWorks.clear();
    StoreRefusal::cleared();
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
    // The end is reported to the scheduler of this run of the engine: after a restart, the new scheduler's
    // first receive of the account must not be put off by a receive of the old run that ended late.
    const int generation = ReceiveScheduler::currentGeneration();
    core->postForAccount(a.id, [transport, a, generation]() {
        QString error;
        int code = 0;
        QVector<int> failedFolders;
        const int received = transport->receive(a, &error, &code, &failedFolders);
        const bool ok = received >= 0;
        NetworkState::report(ok, code);
        release(a.id);
        const bool retryable = !ok && NetworkState::isConnectionFailure(code);
        if (!ok)
            LOG_ERROR(1, "receiving for account %d failed: %s", a.id, qPrintable(error));
        const int accountId = a.id;
        // A receive stopped by the engine's shut-down is no failure to show; an untrusted certificate
        // (EV_CERTIFICATE_REFUSED) and a refused password (EV_LOGIN_FAILED, whose dialog shows the
        // server's reason) are asked about rather than reported.
        const bool stopped = !ok && code == int(marrow::net::TransportErrorCode::Stopped);
        const bool askedAbout = code == int(marrow::net::TransportErrorCode::UntrustedCertificate)
            || code == int(marrow::net::TransportErrorCode::WrongPassword);
        // A store that does not take new mail fails every receive the same way: told once per cause once a
        // window showed it, and again once it took mail and refuses anew.
        const bool storeRefused = !ok && code == int(marrow::net::TransportErrorCode::StoreRefused);
        if (received > 0)
            StoreRefusal::cleared();
        const StoreRefusal::Finding refusal = storeRefused ? StoreRefusal::last() : StoreRefusal::Finding();
        const bool listRefusal = storeRefused && StoreRefusal::firstOfItsCause(refusal);
        // The person reads which account and server failed and how, in their language; the transport's
        // own wording (library and system texts) stays in the log line above.
        QString shown = ok ? QString()
            : storeRefused ? StoreRefusal::receiveText(a.address, refusal)
                           : TransportMessages::failure(TransportMessages::Work::Receive, a, code);
        // A folder that failed while the others received is named, as the folder list shows it.
        if (!ok && !storeRefused && !failedFolders.isEmpty()) {
            QStringList names;
            for (int folder : qAsConst(failedFolders))
                names << shownFolderPath(folder);
            shown += QLatin1Char('\n') + TransportMessages::foldersNotReceived(names);
        }
        MarrowCore::toOwnerThread(
            [ok, retryable, stopped, askedAbout, storeRefused, refusal, listRefusal, shown, accountId, generation]() {
                ReceiveScheduler* scheduler = ReceiveScheduler::get();
                if (scheduler && scheduler->generation() == generation)
                    scheduler->receiveEnded(accountId, ok, retryable);
                if (storeRefused) {
                    tellStoreRefused(accountId, refusal, listRefusal, shown);
                } else if (!ok && !stopped && !askedAbout) {
                    QString t = shown;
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
    Q_UNUSED(all);   // the count alone decides: -1 is every older mail
    MarrowCore* core = MarrowCore::get();
    std::shared_ptr<MailTransport> transport = MailTransportRegistry::current();
    if (!core || count == 0 || count < -1)
        return false;
    if (!transport) {
        LOG_INFO(1, "older mail of folder %d not fetched: no mail transport", folderId);
        return false;
    }
    const MailAccount a = core->account(core->accountOfFolder(folderId));
    if (a.id < 0 || !a.IsImap()) {
        LOG_INFO(1, "older mail of folder %d not fetched: not a folder of an IMAP account", folderId);
        return false;
    }
    if (ImapSync::olderCount(folderId) < 0) {
        LOG_INFO(1, "older mail of folder %d not fetched: the folder was not received yet", folderId);
        return false;
    }
    {
        QMutexLocker locker(&g_busyLock);
        if (g_historyWorks.contains(folderId))
            return false;   // one collection per folder at a time
    }
    QSharedPointer<WorkInfo> w(new WorkInfo());
    w->type = kHistoryWorkType;
    w->accountID = a.id;
    w->setDescription(EngineTexts::collectingOlderMail(core->folder(folderId).row.name));
    AddWorkInfo(w);
    {
        QMutexLocker locker(&g_busyLock);
        g_historyWorks.insert(folderId, w->id);
    }
    raiseWorkEvent(WorkAdded, w);
    core->postForAccount(a.id, [a, folderId, count, w]() {
        QString error;
        int code = 0;
        const int n = ImapSync::syncOld(a, folderId, count,
                                        [w](int done, int total) {
                                            w->totalProgress = total;
                                            w->currentProgress = done;
                                            w->touch();
                                            raiseWorkEvent(WorkProgress, w);
                                            return !w->stopRequested.load();
                                        },
                                        &error, &code);
        NetworkState::report(n >= 0, code);
        const bool stopped = w->stopRequested.load();
        w->status = stopped ? WorkInfo::Cancel : (n >= 0 ? WorkInfo::Success : WorkInfo::Fail);
        if (n < 0) {
            w->addFailedDetail(TransportMessages::failure(TransportMessages::Work::Receive, a, code));
            LOG_ERROR(1, "older mail of folder %d: %s", folderId, qPrintable(error));
        }
        w->touch();
        raiseWorkEvent(WorkFinished, w);
        {
            QMutexLocker locker(&g_busyLock);
            g_historyWorks.remove(folderId);
        }
        HistoryReceiceFinishData d;
        d.nAccountID = a.id;
        d.bAllFinished = ImapSync::historyComplete(a.id);
        // A broken connection is worth another try; a refusal or a stop by the user is not.
        d.bRetry = n < 0 && NetworkState::isConnectionFailure(code);
        d.bNoRetry = !d.bAllFinished && !d.bRetry;
        MarrowCore::toOwnerThread([d]() mutable { ExecNotify(NOTIFY_HISTORY, EV_HISTORY_RECV_FINISHED, &d); });
    });
    return true;
}

int IMailReceiver::unSyncOldNumber(int folderId) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    const MailAccount a = core->account(core->accountOfFolder(folderId));
    // POP3 keeps no older mail apart: everything on the server is fetched as new. Without a transport
    // there is no server to collect from.
    if (a.id < 0 || !a.IsImap() || !MailTransportRegistry::current())
        return 0;
    return ImapSync::olderCount(folderId);
}

bool IMailReceiver::isCollectingOld(int folderId) const
{
    QMutexLocker locker(&g_busyLock);
    return g_historyWorks.contains(folderId);
}

QString IMailReceiver::workInfo(int accountId) const
{
    if (isReceiving(accountId))
        return EngineTexts::receivingMail();
    QMutexLocker locker(&g_busyLock);
    for (auto it = g_historyWorks.cbegin(); it != g_historyWorks.cend(); ++it) {
        const QSharedPointer<WorkInfo> w = WorkInfoById(it.value());
        if (w && w->accountID == accountId)
            return w->getDescription(true);
    }
    return QString();
}
