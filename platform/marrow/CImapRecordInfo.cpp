/*
 * The start account lives in memory behind a mutex; the migration flag is a store setting written
 * as the text "true" or "false", so it outlives the run.
 */
#include "CImapRecordInfo.h"

#include "MarrowCore.h"
#include "tessel/Log.h"

#include <QMutexLocker>

namespace {
const char* const kMigrateFinishedKey = "record/migrateFinished";
}

void CImapRecordInfo::setAccountIDAtStart(int accountId)
{
    QMutexLocker lock(&m_mutex);
    m_accountAtStart = accountId;
}

int CImapRecordInfo::accountIDAtStart() const
{
    QMutexLocker lock(&m_mutex);
    return m_accountAtStart;
}

void CImapRecordInfo::SetMigrateFinished(bool finished)
{
    MarrowCore* core = MarrowCore::get();
    // A missing engine or a failed write is only logged; the caller is not told.
    if (!core || !core->setSetting(QString::fromLatin1(kMigrateFinishedKey),
                                   finished ? QStringLiteral("true") : QStringLiteral("false")))
        LOG_ERROR(1, "the end of the migration (%s) could not be recorded", finished ? "true" : "false");
}

bool CImapRecordInfo::isMigrateFinished() const
{
    MarrowCore* core = MarrowCore::get();
    // Any stored value other than exactly "true", no setting at all, or no engine reads as not
    // finished.
    return core && core->store().setting(QString::fromLatin1(kMigrateFinishedKey)) == QLatin1String("true");
}
