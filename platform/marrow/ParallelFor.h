#pragma once
// Runs fn(i) for every i in [0, n) on up to `threads` threads (the caller's among them) and returns when
// all are done. Each index runs exactly once; fn must not throw.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

template <class Fn>
void parallelFor(int n, int threads, const Fn& fn)
{
    threads = std::max(1, std::min(threads, n));
    std::atomic<int> next{0};
    auto run = [&]() {
        for (int i = next++; i < n; i = next++)
            fn(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (auto& t : pool)
        t.join();
}

// Threads for work that mostly computes: the cores, at most 8.
inline int computeThreads()
{
    return std::max(1, std::min(int(std::thread::hardware_concurrency()), 8));
}
