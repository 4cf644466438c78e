/*
 * Turns server copy outcomes into work list entries: a refused draft or sent copy becomes one
 * quiet failed entry, and an import upload becomes an entry counting its mails. Uploads need
 * startUpload, then one uploadStep per mail, then finishUpload; each change raises a work event.
 */
#include "ServerCopyWork.h"

#include "EngineTexts.h"
#include "IWork.h"
#include "WorkEvents.h"
#include "tessel/Log.h"
#include "tessel/WorkInfo.h"

namespace ServerCopyWork {

void refused(ServerCopyKind kind, int accountId, int mailId, const QString& subject, const QString& reason)
{
    const QString description = kind == ServerCopyKind::Draft ? EngineTexts::draftNotOnServer(subject)
                                                              : EngineTexts::sentCopyNotOnServer(subject);
    LOG_ERROR(1, "account %d: the server did not take the %s of mail %d: %s", accountId,
              kind == ServerCopyKind::Draft ? "draft" : "sent copy", mailId, qPrintable(reason));
    // A failed entry for this mail, account and text already exists: a repeated refusal only
    // refreshes it and reports progress, adding no duplicate.
    for (int i = 0; i < WorkInfoCount(); ++i) {
        const QSharedPointer<WorkInfo> w = WorkInfoAt(i);
        if (w && w->mailId == mailId && w->accountID == accountId && w->status.load() == WorkInfo::Fail
            && w->getDescription(false) == description) {
            w->touch();
            raiseWorkEvent(WorkProgress, w);
            return;
        }
    }
    // A new entry is complete at once: one of one mail failed, so added and finished events follow
    // together.
    QSharedPointer<WorkInfo> w(new WorkInfo());
    w->type = IWork::WorkQuiet;
    w->mailId = mailId;
    w->accountID = accountId;
    w->totalProgress = 1;
    w->failMailNum = 1;
    w->setDescription(description);
    w->addFailedDetail(EngineTexts::copyKeptHereOnly());
    w->status = WorkInfo::Fail;
    AddWorkInfo(w);
    raiseWorkEvent(WorkAdded, w);
    raiseWorkEvent(WorkFinished, w);
}

QSharedPointer<WorkInfo> startUpload(int accountId, int total)
{
    QSharedPointer<WorkInfo> w(new WorkInfo());
    w->type = IWork::WorkQuiet;
    w->accountID = accountId;
    w->totalProgress = total;
    w->setDescription(EngineTexts::storingImportedMail());
    AddWorkInfo(w);
    raiseWorkEvent(WorkAdded, w);
    return w;
}

void uploadStep(const QSharedPointer<WorkInfo>& work, bool failed, const QString& subject)
{
    if (failed) {
        work->failMailNum++;
        work->addFailedDetail(subject);
    }
    work->currentProgress++;
    work->touch();
    raiseWorkEvent(WorkProgress, work);
}

void finishUpload(const QSharedPointer<WorkInfo>& work, bool finished)
{
    const int failed = work->failMailNum.load();
    // Unfinished: Cancel if a stop was asked, else Fail. Finished: Fail only when every mail
    // failed, e.g. 5 of 5; 3 of 5 is Success.
    work->status = !finished ? (work->stopRequested.load() ? WorkInfo::Cancel : WorkInfo::Fail)
        : failed > 0 && failed == work->totalProgress.load() ? WorkInfo::Fail
                                                             : WorkInfo::Success;
    work->touch();
    raiseWorkEvent(WorkFinished, work);
}

}
