/*
 * Stamps each login record with the monotonic clock's milliseconds, unaffected by changes to the
 * wall clock.
 */
#include "tagLoginInfo.h"

#include <chrono>

tagLoginInfo::tagLoginInfo()
    : createdTick(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count()))
{
}
