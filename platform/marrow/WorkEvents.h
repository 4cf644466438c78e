#pragma once
// Tells the work list (NOTIFY_WORK) that one of the engine's works started, moved on or ended.
#include "tessel/WorkInfo.h"

#include <QSharedPointer>

void raiseWorkEvent(WorkEventKind kind, const QSharedPointer<WorkInfo>& work);
