#include "CCommonAsyncWithProcess.h"

#include "EngineEvents.h"
#include "IFilterRule.h"
#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

bool CCommonAsyncWithProcess::InitThread()
{
    MarrowCore* core = MarrowCore::get();
    if (!core || m_type != 6 || !core->folderExists(m_folder)) {
        LOG_ERROR(1, "task %d on folder %d not started", m_type, m_folder);
        return false;
    }
    m_stop = false;
    const int folder = m_folder;
    core->post([this, folder]() {
        QString text = QStringLiteral("Running the rules...");
        ExecNotify(NOTIFY_MAIL, EV_IMPORT_PROGRESS, &text);
        const int n = m_stop.load() ? 0 : IFilterRule::getInstance()->runOnFolder(folder);
        QString done = QStringLiteral("%1 mails filtered").arg(n);
        ExecNotify(NOTIFY_MAIL, EV_IMPORT_FINISHED, &done);
    });
    return true;
}
