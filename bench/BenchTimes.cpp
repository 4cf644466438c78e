/*
 * Reads the process CPU clock in ms and the one-minute load average; a failed system call gives 0
 * and -1.
 */
#include "BenchTimes.h"

#include <cstdlib>
#include <time.h>

namespace bench {
double processCpuMs()
{
    timespec t;
    return clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0 ? t.tv_sec * 1e3 + t.tv_nsec / 1e6 : 0;
}

double loadAverage()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}
}
