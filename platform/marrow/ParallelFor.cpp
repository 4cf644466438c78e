#include "ParallelFor.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace ParallelPool {
namespace {

// One call of runShared as the helpers see it. Offers stay queued after the call returned (no helper took
// them): they find the call closed and leave fn alone, which lived on the caller's stack.
struct Call {
    const std::function<void()>* fn = nullptr;
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;       // helpers inside fn
    bool closed = false;   // the caller finished its share: no helper starts any more
};

class Pool {
public:
    static Pool& instance(Kind kind)
    {
        // Never destroyed: their threads may still wait for work while the process ends.
        static Pool* compute = new Pool("marrow-helper");
        static Pool* disk = new Pool("marrow-disk");
        return kind == Kind::Disk ? *disk : *compute;
    }

    void offer(const std::shared_ptr<Call>& call, int helpers)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Calls from several threads at once each get their helpers, up to a bound.
        grow(helpers + int(m_offers.size()) - m_idle);
        for (int i = 0; i < helpers; ++i)
            m_offers.push_back(call);
        m_wake.notify_all();
    }

    int size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_threads);
    }

private:
    static constexpr int kMaxThreads = 16;

    explicit Pool(const char* name) : m_name(name) {}

    // Under m_mutex: `more` threads beyond those idle now.
    void grow(int more)
    {
        const size_t target = std::min(m_threads + size_t(std::max(more, 0)), size_t(kMaxThreads));
        while (m_threads < target) {
            std::thread([this]() { work(); }).detach();
            ++m_threads;
        }
    }

    void work()
    {
        pthread_setname_np(pthread_self(), m_name);
        for (;;) {
            std::shared_ptr<Call> call;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [&]() { return !m_offers.empty(); });
                --m_idle;
                call = std::move(m_offers.front());
                m_offers.pop_front();
            }
            {
                std::lock_guard<std::mutex> lock(call->mutex);
                if (call->closed)
                    continue;
                ++call->running;
            }
            (*call->fn)();
            std::lock_guard<std::mutex> lock(call->mutex);
            if (--call->running == 0)
                call->done.notify_all();
        }
    }

    const char* const m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Call>> m_offers;
    size_t m_threads = 0;
    int m_idle = 0;        // threads waiting for an offer
};

}

void runShared(int helpers, const std::function<void()>& fn, Kind kind)
{
    if (helpers <= 0) {
        fn();
        return;
    }
    auto call = std::make_shared<Call>();
    call->fn = &fn;
    Pool::instance(kind).offer(call, helpers);
    fn();
    std::unique_lock<std::mutex> lock(call->mutex);
    call->closed = true;
    call->done.wait(lock, [&]() { return call->running == 0; });
}

int size(Kind kind)
{
    return Pool::instance(kind).size();
}

}
