/*
 * Starts the prepared task through the filter rules and keeps its work id so that Stop can reach
 * it. A type other than TaskFilterFolder gets -1 and fails.
 */
#include "CCommonAsyncWithProcess.h"

#include "IFilterRule.h"
#include "IWork.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

bool CCommonAsyncWithProcess::InitThread()
{
    const int type = m_type.load();
    const int folder = m_folder.load();
    const int work = type == TaskFilterFolder ? IFilterRule::getInstance()->startRunOnFolder(folder) : -1;
    m_workId = work;
    if (work < 0) {
        LOG_ERROR(1, "task %d on folder %d not started", type, folder);
        return false;
    }
    return true;
}

void CCommonAsyncWithProcess::Stop()
{
    const int work = m_workId.load();
    if (work >= 0)
        Singleton<IWork>::instance()->stop(work, false);
}
