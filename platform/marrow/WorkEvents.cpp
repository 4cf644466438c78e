/*
 * Copies a work's fields, with its status read once, into a WorkEvent and sends it to NOTIFY_WORK
 * as EV_WORK_CHANGED.
 */
#include "WorkEvents.h"

#include "EngineEvents.h"
#include "tessel/Notify.h"

void raiseWorkEvent(WorkEventKind kind, const QSharedPointer<WorkInfo>& work)
{
    WorkEvent ev;
    ev.kind = kind;
    ev.workId = work->id;
    ev.status = work->status.load();
    ev.type = work->type;
    ev.accountId = work->accountID;
    ev.workIndex = WorkInfoIndexOf(work->id);
    ExecNotify(NOTIFY_WORK, EV_WORK_CHANGED, &ev);
}
