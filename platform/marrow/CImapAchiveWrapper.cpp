/*
 * Runs one archive work per account. startNew picks the account's mails older than the cut-off
 * that lie in inbox, sent or user folders, groups them by source folder, registers a WorkInfo and
 * posts the moves to the engine's worker thread. The worker moves each folder's mail in slices of
 * 200, one store transaction per slice, and raises a work event after every slice and once at the
 * end. lastWork finds the account's latest archive work, which the status, resume and
 * failure-detail calls act on. Pausing and stopping are read from the work's paused and
 * stopRequested flags between slices.
 */
#include "CImapAchiveWrapper.h"
#include "EngineLocks.h"

#include "EngineTexts.h"
#include "IMailFolder.h"
#include "IWork.h"
#include "ImapSync.h"
#include "EngineEvents.h"
#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QHash>
#include <QReadLocker>
#include <QThread>

// Scans the whole work list and keeps the id of the matching entry at the highest index; -1 when
// the account has no archive work.
int CImapAchiveWrapper::lastWork(int accountId) const
{
    int id = -1;
    for (int i = 0; i < WorkInfoCount(); ++i)
        if (const auto w = WorkInfoAt(i))
            if (w->type == IWork::WorkArchive && w->accountID == accountId)
                id = w->id;
    return id;
}

bool CImapAchiveWrapper::IsAchiveFinishedOrUnExist(int accountId) const
{
    const auto w = WorkInfoById(lastWork(accountId));
    // A missing work counts as finished, and so does any status other than Working (Cancel as well
    // as Success).
    return !w || w->status.load() != WorkInfo::Working;
}

bool CImapAchiveWrapper::start(int accountId)
{
    const auto w = WorkInfoById(lastWork(accountId));
    // Only clears paused on a work that is still Working; a cancelled or ended work is not run
    // again here.
    if (!w || w->status.load() != WorkInfo::Working)
        return false;
    w->paused = false;
    return true;
}

int CImapAchiveWrapper::startNew(int accountId, int flags, const QDateTime& cutOff, bool deleteFromServer)
{
    Q_UNUSED(flags);
    MarrowCore* core = MarrowCore::get();
    // Refused (-1) when the engine is down, the account is unknown (negative id), the cut-off is
    // invalid, or the account's last archive work is still Working.
    if (!core || core->account(accountId).id < 0 || !cutOff.isValid() || !IsAchiveFinishedOrUnExist(accountId))
        return -1;
    // Only IMAP knows which server message a stored mail is; POP3 mail is not offered the choice.
    const bool dropServerCopies = deleteFromServer && core->account(accountId).IsImap();
    // Mail times are compared in milliseconds since the epoch; a mail stamped exactly at the
    // cut-off is not archived.
    const qint64 limit = cutOff.toMSecsSinceEpoch();
    // Archived: mail kept by the user (inbox, sent, own folders), not drafts, deleted or junk mail.
    QHash<int, QVector<int>> bySource;
    int total = 0;
    // The id list is taken before any lock, and the read lock is held for one mail at a time, so
    // writers can run between mails.
    for (int id : core->viewIds(accountId)) {
        EngineReadLocker lock(&core->lock());
        const MailRecord* r = core->mailUnlocked(id);
        const FolderNode* f = r ? core->folderUnlocked(r->folder) : nullptr;
        if (!r || !f || r->time >= limit)
            continue;
        if (f->row.type == MF_INBOX || f->row.type == MF_SENT || f->row.type == MF_USER) {
            bySource[r->folder].append(id);
            ++total;
        }
    }
    // totalProgress counts only the selected mails, so currentProgress reaches it once every slice
    // has been tried, whether it moved or failed.
    QSharedPointer<WorkInfo> w(new WorkInfo());
    w->type = IWork::WorkArchive;
    w->accountID = accountId;
    w->totalProgress = total;
    w->setDescription(EngineTexts::archivingBefore(cutOff.date()));
    AddWorkInfo(w);
    WorkEvent ev;
    ev.kind = WorkAdded;
    ev.workId = w->id;
    ev.type = w->type;
    ev.accountId = accountId;
    ev.workIndex = WorkInfoIndexOf(w->id);
    ExecNotify(NOTIFY_WORK, EV_WORK_CHANGED, &ev);
    // bySource and dropServerCopies are captured by value and w as a shared pointer, so the work
    // outlives this call.
    core->post([core, w, bySource, dropServerCopies]() {
        for (auto it = bySource.cbegin(); it != bySource.cend() && !w->stopRequested.load(); ++it) {
            // One archive folder per source folder; a negative id makes every slice of that folder
            // fail.
            const int target = IMailFolder::Instance()->creatArchiveFolder(it.key());
            const QVector<int>& ids = it.value();
            for (int i = 0; i < ids.size() && !w->stopRequested.load(); i += 200) {
                // A paused work sleeps in 50 ms steps between slices; a stop request ends both the
                // wait and the loops.
                while (w->paused.load() && !w->stopRequested.load())
                    QThread::msleep(50);
                const QVector<int> part = ids.mid(i, 200);
                // One commit: the move, and the server copies' deletes queued with the server's other pending
                // changes (an offline archive deletes later).
                const bool moved = target >= 0 && core->written([&](const StoreWrite& write) {
                    MailStore& store = core->store();
                    if (!store.begin(write))
                        return false;
                    if (!core->moveMails(write, part, target, nullptr)
                        || (dropServerCopies && !ImapSync::serverCopiesDropped(write, part))) {
                        store.rollback(write);
                        return false;
                    }
                    return store.commit(write);
                });
                // A failed slice is counted and described by its source folder's path, and it
                // still advances the progress.
                if (!moved) {
                    w->failMailNum += part.size();
                    w->addFailedDetail(EngineTexts::archiveFailedPart(part.size(), core->folderPath(it.key())));
                }
                w->currentProgress += part.size();
                WorkEvent ev;
                ev.kind = WorkProgress;
                ev.workId = w->id;
                ev.type = w->type;
                ev.accountId = w->accountID;
                ev.workIndex = WorkInfoIndexOf(w->id);
                ExecNotify(NOTIFY_WORK, EV_WORK_CHANGED, &ev);
            }
        }
        // The status is set before the final event so the event can carry it.
        w->status = w->stopRequested.load() ? WorkInfo::Cancel : WorkInfo::Success;
        w->touch();
        WorkEvent ev;
        ev.kind = WorkProgress;   // the work list announces a finished archive on a progress event with status success
        ev.workId = w->id;
        ev.status = w->status.load();
        ev.type = w->type;
        ev.accountId = w->accountID;
        ev.workIndex = WorkInfoIndexOf(w->id);
        ExecNotify(NOTIFY_WORK, EV_WORK_CHANGED, &ev);
        // The account id travels as an integer in the notification's pointer argument, not as an
        // address.
        if (w->stopRequested.load())
            ExecNotify(NOTIFY_ARCHIVE, EV_ARCHIVE_STOPPED, reinterpret_cast<void*>(quintptr(w->accountID)));
    });
    return w->id;
}

bool CImapAchiveWrapper::deleteAllArchive(int accountId, int folderId)
{
    MarrowCore* core = MarrowCore::get();
    // Only an archive folder that belongs to the given account is deleted.
    if (!core || core->accountOfFolder(folderId) != accountId || !IMailFolder::Instance()->isArchived(folderId))
        return false;
    return IMailFolder::Instance()->Delete(folderId);
}

void CImapAchiveWrapper::showFailedDetail(int accountId)
{
    const int id = lastWork(accountId);
    // Skips both the -1 of no work and an id of 0.
    if (id > 0)
        Singleton<IWork>::instance()->showFailedDetail(id);
}
