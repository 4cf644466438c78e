// The engine's parallel loops share pools of threads: every index runs once, loops inside loops and
// loops started from several threads at once all finish, also when there are more of them than threads.
// Loops that wait for the disk have a pool of their own.
#include "marrow/ParallelFor.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class TestParallel : public QObject {
    Q_OBJECT
private slots:
    void everyIndexOnce_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("callers");   // threads that each run such a loop at the same time
        QTest::addColumn<int>("inner");     // each index runs a loop of this many itself (0: none)
        QTest::newRow("nothing to do") << 0 << 8 << 1 << 0;
        QTest::newRow("fewer indexes than threads") << 3 << 8 << 1 << 0;
        QTest::newRow("one thread") << 1000 << 1 << 1 << 0;
        QTest::newRow("many indexes") << 100000 << 8 << 1 << 0;
        QTest::newRow("loops inside loops") << 64 << 8 << 1 << 64;
        QTest::newRow("callers beyond the pool's bound") << 2000 << 8 << 24 << 0;
        QTest::newRow("many callers, loops inside") << 200 << 4 << 12 << 16;
    }
    void everyIndexOnce()
    {
        QFETCH(int, n);
        QFETCH(int, threads);
        QFETCH(int, callers);
        QFETCH(int, inner);
        std::vector<std::vector<std::atomic<int>>> runs(static_cast<size_t>(callers));
        std::atomic<long> innerRuns{0};
        for (auto& r : runs)
            r = std::vector<std::atomic<int>>(static_cast<size_t>(n));
        auto loop = [&](int caller) {
            parallelFor(n, threads, [&](int i) {
                runs[size_t(caller)][size_t(i)]++;
                if (inner > 0)
                    parallelFor(inner, threads, [&](int) { innerRuns++; });
            });
        };
        std::vector<std::thread> others;
        for (int c = 1; c < callers; ++c)
            others.emplace_back(loop, c);
        loop(0);
        for (auto& t : others)
            t.join();
        for (int c = 0; c < callers; ++c)
            for (int i = 0; i < n; ++i)
                QCOMPARE(runs[size_t(c)][size_t(i)].load(), 1);
        QCOMPARE(innerRuns.load(), long(callers) * n * inner);
        QVERIFY(ParallelPool::size() <= 16);
    }

    // The pool's threads stay: a second loop starts none.
    void threadsAreKept()
    {
        parallelFor(1000, 4, [](int) {});
        const int before = ParallelPool::size();
        QVERIFY(before >= 1);
        for (int k = 0; k < 50; ++k)
            parallelFor(1000, 4, [](int) {});
        QCOMPARE(ParallelPool::size(), before);
    }

    // A loop that waits for the disk gets its threads while every computing thread is busy: the writes of
    // an import's files must not queue behind the parsing of its next batch.
    void diskLoopsDoNotWaitForComputing()
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool release = false;
        int computing = 0;
        // Holds all 16 threads of the computing pool (and this helper thread) until released.
        std::thread busy([&]() {
            parallelFor(17, 17, [&](int) {
                std::unique_lock<std::mutex> lock(mutex);
                ++computing;
                changed.notify_all();
                changed.wait(lock, [&]() { return release; });
            });
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            QVERIFY(changed.wait_for(lock, std::chrono::seconds(10), [&]() { return computing == 17; }));
        }
        // Four writers that only go on once all four are in at the same time.
        int inside = 0;
        bool allInside = true;
        parallelFor(4, 4, [&](int) {
            std::unique_lock<std::mutex> lock(mutex);
            ++inside;
            changed.notify_all();
            if (!changed.wait_for(lock, std::chrono::seconds(10), [&]() { return inside == 4; }))
                allInside = false;
        }, ParallelPool::Kind::Disk);
        {
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
            changed.notify_all();
        }
        busy.join();
        QVERIFY(allInside);
        QVERIFY(ParallelPool::size(ParallelPool::Kind::Disk) <= 16);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
