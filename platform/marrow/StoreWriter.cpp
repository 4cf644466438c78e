#include "StoreWriter.h"

#include "tessel/Log.h"

#include <pthread.h>

struct StoreWriter::Command {
    std::function<void()> fn;
    bool wait = false;
    bool keep = false;
    bool done = false;
    std::vector<std::function<void()>> handOvers;
};

namespace {
// The command running on this thread when it is a writer: where its hand-overs go.
thread_local std::vector<std::function<void()>>* t_handOvers = nullptr;
}

StoreWriter::StoreWriter() = default;

StoreWriter::~StoreWriter()
{
    stop();
}

void StoreWriter::start(std::function<void()> atStart, std::function<void()> atEnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    m_stopping = false;
    m_atEnd = std::move(atEnd);
    m_thread = std::thread([this, atStart]() {
        pthread_setname_np(pthread_self(), "marrow-writer");
        if (atStart)
            atStart();
        loop();
    });
    m_id = m_thread.get_id();
}

void StoreWriter::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_stopped = true;
    m_id = std::thread::id();
}

bool StoreWriter::isCurrent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running && std::this_thread::get_id() == m_id;
}

bool StoreWriter::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running && !m_stopping;
}

void StoreWriter::loop()
{
    for (;;) {
        std::shared_ptr<Command> c;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this]() { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                break;   // stopping, and everything queued ran
            c = m_queue.front();
            m_queue.pop_front();
        }
        t_handOvers = c->keep ? &c->handOvers : nullptr;
        c->fn();
        t_handOvers = nullptr;
        if (c->wait) {
            std::lock_guard<std::mutex> lock(m_mutex);
            c->done = true;
            m_wake.notify_all();
        }
    }
    if (m_atEnd)
        m_atEnd();
}

bool StoreWriter::call(const std::function<void()>& fn, bool keepHandOvers)
{
    auto c = std::make_shared<Command>();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_stopped || (m_stopping && std::this_thread::get_id() != m_id)) {
            lock.unlock();
            refused();
            return false;
        }
        if (!m_running || std::this_thread::get_id() == m_id) {
            lock.unlock();
            fn();
            return true;
        }
        c->fn = fn;
        c->wait = true;
        c->keep = keepHandOvers;
        m_queue.push_back(c);
    }
    m_wake.notify_all();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [&c]() { return c->done; });
    }
    for (const auto& h : c->handOvers)
        h();
    return true;
}

void StoreWriter::refused()
{
    LOG_ERROR(1, "store: a change came after the engine's writer stopped and was refused");
}

bool StoreWriter::post(std::function<void()> fn)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // While it stops, the writer's own commands may still queue follow-ups: it runs them before it ends.
        if (m_running && (!m_stopping || std::this_thread::get_id() == m_id)) {
            auto c = std::make_shared<Command>();
            c->fn = std::move(fn);
            m_queue.push_back(c);
            lock.unlock();
            m_wake.notify_all();
            return true;
        }
        if (m_stopped || m_stopping) {
            lock.unlock();
            refused();
            return false;
        }
    }
    fn();
    return true;
}

bool StoreWriter::deferToWaitingCaller(const std::function<void()>& fn)
{
    if (!t_handOvers)
        return false;
    t_handOvers->push_back(fn);
    return true;
}
