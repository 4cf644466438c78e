#include "StoreWriter.h"

#include "tessel/Log.h"

#include <pthread.h>

struct StoreWriter::Command {
    Fn fn;
    bool wait = false;
    bool keep = false;
    bool done = false;
    std::vector<std::function<void()>> handOvers;
};

namespace {
// The command running on this thread when it is a writer: where its hand-overs go.
thread_local std::vector<std::function<void()>>* t_handOvers = nullptr;
// The proof of the command running on this thread when it is a writer: a call made inside it runs at once
// with it.
thread_local const StoreWrite* t_write = nullptr;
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
        {
            const StoreWrite write;
            t_write = &write;
            c->fn(write);
            t_write = nullptr;
        }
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

bool StoreWriter::call(const Fn& fn, bool keepHandOvers)
{
    auto c = std::make_shared<Command>();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_running || (m_stopping && std::this_thread::get_id() != m_id)) {
            const bool stopped = m_stopped || m_stopping;
            lock.unlock();
            refused(stopped ? "after the engine's writer stopped" : "before the engine's writer started");
            return false;
        }
        if (std::this_thread::get_id() == m_id) {
            lock.unlock();
            if (t_write) {
                fn(*t_write);
            } else {
                // On the writer, outside a command (its start and end): still the writer.
                const StoreWrite write;
                fn(write);
            }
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

void StoreWriter::refused(const char* why)
{
    LOG_ERROR(1, "store: a change came %s and was refused", why);
}

bool StoreWriter::post(Fn fn)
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
        const bool stopped = m_stopped || m_stopping;
        lock.unlock();
        refused(stopped ? "after the engine's writer stopped" : "before the engine's writer started");
        return false;
    }
}

bool StoreWriter::deferToWaitingCaller(const std::function<void()>& fn)
{
    if (!t_handOvers)
        return false;
    t_handOvers->push_back(fn);
    return true;
}
