#include "FoldersResources.h"

#include <QtGlobal>
#include <mutex>

static void initFoldersQrc()
{
    Q_INIT_RESOURCE(folders);
}

void InitFoldersResources()
{
    static std::once_flag once;
    // The resources live in a static library: nothing else would pull their object file in.
    std::call_once(once, initFoldersQrc);
}
