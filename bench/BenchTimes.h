#pragma once
// What the benchmarks print beside a wall time: the CPU time it took and how busy the machine was.

namespace bench {
// CPU time of the whole process (every thread), in ms.
double processCpuMs();
// The system's load average over the last minute; -1 when unknown.
double loadAverage();
}
