/*
 * A per-thread count of held engine locks, which slow calls check is zero.
 */
#include "EngineLocks.h"

#include "tessel/Log.h"

#include <atomic>

namespace EngineLocks {

namespace {
thread_local int t_held = 0;
std::atomic<int> g_reported{0};
}

int heldHere()
{
    return t_held;
}

void noteTaken()
{
    ++t_held;
}

void noteReleased()
{
    Q_ASSERT_X(t_held > 0, "EngineLocks::noteReleased", "a lock released that this thread did not take");
    --t_held;
}

void checkNoneHeld(const char* what)
{
    if (t_held == 0)
        return;
    // The counter is shared by all threads, so only the first ten offending calls of the run are
    // logged.
    if (g_reported.fetch_add(1) < 10)
        LOG_ERROR(1, "engine: %s called with %d engine lock(s) held", what, t_held);
    Q_ASSERT_X(false, what, "called with an engine lock held");
}

}
