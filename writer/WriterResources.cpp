#include "WriterResources.h"

#include <QtGlobal>
#include <mutex>

static void initWriterQrc()
{
    Q_INIT_RESOURCE(writer);
}

void InitWriterResources()
{
    static std::once_flag once;
    // The resources live in a static library: nothing else would pull their object file in.
    std::call_once(once, initWriterQrc);
}
