#pragma once
// Runs fn(i) for every i in [0, n) on up to `threads` threads (the caller's among them) and returns when
// all are done. Each index runs exactly once; fn must not throw.
//
// The helpers come from one pool of threads that live as long as the process: an import calls this a few
// times per batch, and a thread started and ended each time costs more than the work it does (the end of
// a thread hands its stack back, which stops every core of the process for a moment). The caller works
// through the indexes itself as well, so a call finishes even when every pool thread is busy with other
// calls, and calls inside calls never wait for each other.
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace ParallelPool {
// Work that computes, and work that mostly waits for the disk (writes and syncs). Each has a pool of its
// own: a loop that waits for the disk must not queue behind parsing, nor hold threads parsing could use.
enum class Kind { Compute, Disk };
// Offers fn to up to `helpers` threads of the pool and runs it on the calling thread too; returns once fn
// has returned on every thread that took it (a helper that comes later leaves it alone).
void runShared(int helpers, const std::function<void()>& fn, Kind kind = Kind::Compute);
// Threads the pool has (they start with the first call that needs them).
int size(Kind kind = Kind::Compute);
}

template <class Fn>
void parallelFor(int n, int threads, const Fn& fn, ParallelPool::Kind kind = ParallelPool::Kind::Compute)
{
    threads = std::max(1, std::min(threads, n));
    if (threads == 1) {
        for (int i = 0; i < n; ++i)
            fn(i);
        return;
    }
    std::atomic<int> next{0};
    ParallelPool::runShared(
        threads - 1,
        [&]() {
            for (int i = next++; i < n; i = next++)
                fn(i);
        },
        kind);
}

// Threads for work that mostly computes: the cores, at most 8.
inline int computeThreads()
{
    return std::max(1, std::min(int(std::thread::hardware_concurrency()), 8));
}
