/*
 * Decides what happens to a folder's older mail on the server and drives archiving ("File Mail")
 * for an account. collectOldMail asks collectStep for one step, remembers folders whose count is
 * not known yet so collectOldMailIfPending can try them again, defers questions while the client
 * is locked, and fetches, tells or asks. History-receive results enable or trigger the File Mail
 * action, or restart receiving after m_retryMs. onFileMail starts a new archive, continues one or
 * restarts history receiving, then emits sigShowWorks.
 */
#include "OlderMailFlow.h"

#include "ClientLockState.h"
#include "SelArchiveTimeDlg.h"
#include "marrow/SettingsReaders.h"

#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/CImapAchiveWrapper.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "tessel/MailAccount.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QVariant>

OlderMailFlow::OlderMailFlow(QObject* parent)
    : QObject(parent)
{
    // The default archive-time asker. Server deletion is offered only for an account that
    // AccountMgr finds and that is IMAP. A cancelled dialog or an invalid cut-off gives false, so
    // onFileMail starts nothing.
    m_askArchiveTime = [](int accountId, QDateTime& cutOff, bool& deleteFromServer) {
        SelArchiveTimeDlg dialog;
        MailAccount account;
        dialog.offerServerDeletion(AccountMgr::Instance()->Get(accountId, account) && account.IsImap());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        cutOff = dialog.cutOffTime();
        qint64 unused = 0;
        dialog.getResult(deleteFromServer, unused);
        return cutOff.isValid();
    };
}

OlderMailFlow::Step OlderMailFlow::collectStep(int waiting, bool collecting,
                                               const std::function<bool(int waiting)>& asksUser)
{
    // Checked in order: a negative count (not known yet) is remembered, zero is forgotten, and a
    // running collection is reported before the setting is consulted. asksUser is called only when
    // waiting is positive and nothing is being collected.
    if (waiting < 0)
        return RememberFolder;
    if (waiting == 0)
        return ForgetFolder;
    if (collecting)
        return TellBusy;
    return asksUser(waiting) ? AskHowMany : FetchWithoutAsking;
}

void OlderMailFlow::collectOldMail(int folderId)
{
    const int account = Singleton<IMailList>::instance()->MailAccountIDByFolderID(folderId);
    // A folder with no account, or one whose account's archive is still running, is neither
    // remembered nor forgotten.
    if (account == -1)
        return;
    if (!Singleton<CImapAchiveWrapper>::instance()->IsAchiveFinishedOrUnExist(account))
        return;
    IMailReceiver* receiver = Singleton<IMailReceiver>::instance();
    const int waiting = receiver->unSyncOldNumber(folderId);
    const Step step = collectStep(waiting, receiver->isCollectingOld(folderId), SettingsReaders::olderMailAsksUser);
    if (step == RememberFolder) {
        m_pendingOldMailFolders.insert(folderId);
        return;
    }
    // Every step but RememberFolder drops the folder from the pending set, including the steps
    // deferred below.
    m_pendingOldMailFolders.remove(folderId);
    // Asking or telling waits while the client is locked; the next unlock looks at the folder again.
    if (step == TellBusy || step == AskHowMany) {
        QPointer<OlderMailFlow> self(this);
        // The QPointer keeps the deferred call from reaching a flow destroyed before the unlock;
        // the deferred call reruns the whole check.
        if (ClientLockState::holdWhileLocked(QStringLiteral("older mail %1").arg(folderId), [self, folderId] {
                if (self)
                    self->collectOldMail(folderId);
            }))
            return;
    }
    switch (step) {
    case TellBusy:
        Messagebox::information(tr("tip"), tr("Is being collected, please wait!"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    case FetchWithoutAsking:
        if (!receiver->syncOld(folderId, waiting, false))
            LOG_ERROR(0, "collecting %d older mails of folder %d was refused", waiting, folderId);
        return;
    case AskHowMany:
        break;
    default:
        return;
    }
    // With no asker set, the default Answer is not accepted and is handled like a cancel.
    const Answer answer = m_askCount ? m_askCount(folderId, waiting) : Answer();
    if (!answer.accepted) {
        // A cancelled question leads to a history-receive restart only for accounts set to receive
        // history mail automatically.
        if (AccountMgr::Instance()->isAutoReceiveHistoryMail(account))
            scheduleHistoryRetry(account);
        return;
    }
    // CollectNone fetches nothing, and so does CollectRecent with a number of 0 (an empty count
    // list).
    if (answer.choice == CollectAll)
        receiver->syncOld(folderId, -1, false);
    else if (answer.choice == CollectRecent && answer.number > 0)
        receiver->syncOld(folderId, answer.number, false);
}

void OlderMailFlow::collectOldMailIfPending(int folderId)
{
    if (m_pendingOldMailFolders.contains(folderId))
        collectOldMail(folderId);
}

void OlderMailFlow::onHistoryRecvFinished(HistoryReceiceFinishData hData)
{
    LOG_INFO(0, "onHistoryRecvFinished bAllFinished %d, nAccountID:%d", int(hData.bAllFinished), hData.nAccountID);
    // Once history receiving has finished, File Mail is enabled only when the finished account is
    // the list's current one.
    if (hData.bAllFinished) {
        QAction* fileMail = Action(ACTION_FILE_MAIL);
        if (hData.nAccountID == Singleton<IMailList>::instance()->currentMailAccountID())
            fileMail->setEnabled(true);
        if (!Singleton<CImapAchiveWrapper>::instance()->IsAchiveFinishedOrUnExist(hData.nAccountID)) {
            // An archive that has begun but not finished is continued: the "ID" property names
            // this account for onFileMail, which the trigger reaches.
            fileMail->setProperty("ID", hData.nAccountID);
            fileMail->trigger();
        }
        return;
    }
    // A download that did not finish is retried only when retry is asked, not forbidden, and the
    // account receives history mail automatically.
    if (!hData.bNoRetry && hData.bRetry && AccountMgr::Instance()->isAutoReceiveHistoryMail(hData.nAccountID))
        scheduleHistoryRetry(hData.nAccountID);
}

void OlderMailFlow::scheduleHistoryRetry(int accountId)
{
    LOG_INFO(0, "history receiving of account %d restarts in %d ms", accountId, m_retryMs);
    emit sigRetryScheduled(accountId);
    // The timer is bound to this object, so destroying the flow drops a pending restart; a
    // negative result from the restart is only logged.
    QTimer::singleShot(m_retryMs, this, [accountId] {
        if (Singleton<IMailList>::instance()->startAutoHistoryReceive(accountId, -1) < 0)
            LOG_ERROR(0, "history receiving of account %d could not restart", accountId);
    });
}

void OlderMailFlow::onFileMail()
{
    QAction* fileMail = Action(ACTION_FILE_MAIL);
    int account = Singleton<IMailList>::instance()->currentMailAccountID();
    // The named account is used once and reset to -1, so the next trigger falls back to the list's
    // current account.
    const QVariant named = fileMail->property("ID");
    if (named.isValid() && named.toInt() != -1) {
        account = named.toInt();
        fileMail->setProperty("ID", -1);
    }
    if (account == -1)
        return;
    CImapAchiveWrapper* archive = Singleton<CImapAchiveWrapper>::instance();
    // With no unfinished archive, a new one starts from the asked cut-off. An unfinished one is
    // continued if the account's history is complete; otherwise history receiving restarts first.
    if (archive->IsAchiveFinishedOrUnExist(account)) {
        QDateTime cutOff;
        bool deleteFromServer = false;
        if (!m_askArchiveTime || !m_askArchiveTime(account, cutOff, deleteFromServer))
            return;
        if (archive->startNew(account, 0, cutOff, deleteFromServer) < 0) {
            LOG_ERROR(0, "archiving of account %d was refused", account);
            return;
        }
    } else if (AccountMgr::Instance()->isAccountHistoryFinished(account)) {
        archive->start(account);
    } else {
        Singleton<IMailList>::instance()->startAutoHistoryReceive(account, -1);
    }
    // Reached only when something was started; a cancelled question or a refused new archive
    // returns before it.
    emit sigShowWorks();
}
