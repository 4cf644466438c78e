#include "MailListResources.h"

#include <QtGlobal>
#include <mutex>

static void initMailListQrc()
{
    Q_INIT_RESOURCE(maillist);
}

void InitMailListResources()
{
    static std::once_flag once;
    // The resources live in a static library: nothing else would pull their object file in.
    std::call_once(once, initMailListQrc);
}
