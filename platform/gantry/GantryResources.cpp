#include "GantryResources.h"

#include <QtGlobal>
#include <mutex>

void InitGantryResources()
{
    static std::once_flag once;
    // The resources live in a static library: register them explicitly, since nothing else
    // would pull their object file into the program.
    std::call_once(once, []() { Q_INIT_RESOURCE(gantry); });
}

namespace {
struct RegisterAtStart {
    RegisterAtStart() { InitGantryResources(); }
} registerAtStart;
} // namespace
