#include "CFTSStorage.h"

#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

bool CFTSStorage::InitMailContentTransferThread()
{
    MarrowCore* core = MarrowCore::get();
    if (!core || m_running.exchange(true))
        return false;
    m_stop = false;
    core->post([]() {
        if (!Singleton<CFTSStorage>::exists())
            return;
        CFTSStorage* self = Singleton<CFTSStorage>::instance();
        self->indexMissing();
        self->m_running = false;
    });
    return true;
}

int CFTSStorage::indexMissing()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    const QVector<int> missing = core->store().mailsWithoutText();
    int done = 0;
    for (int id : missing) {
        if (m_stop)
            break;
        // Reading the message again writes its index row; a message that cannot be read stays out.
        if (core->reparse(id))
            ++done;
        else
            LOG_ERROR(1, "text index: mail %d could not be indexed again", id);
    }
    if (!missing.isEmpty())
        LOG_INFO(1, "text index: %d of %d missing mail(s) indexed again", done, missing.size());
    return done;
}
