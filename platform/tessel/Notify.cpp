/*
 * Keeps a process-wide list of callbacks keyed by notification type and calls them synchronously
 * on the raising thread. ExecNotify copies the matching subscriptions under the bus mutex and
 * calls each one without holding it, so callbacks may add or remove subscriptions. Deletes mark
 * and unlink subscriptions, then block until no other thread is still inside a removed callback.
 */
#include "Notify.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Subscription {
    NotifyType type;
    NotifyCallback callback;
    void* context;
    bool removed = false;
    // Threads currently inside this callback; a thread appears once per nested call.
    std::vector<std::thread::id> runningOn;
};

struct Bus {
    std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::shared_ptr<Subscription>> subs;
};

Bus& bus()
{
    static Bus* b = new Bus;  // never destroyed: events may still be raised during static teardown
    return *b;
}

// Subscriptions are flagged and unlinked under the lock, and the shared pointers in victims keep
// them alive. The wait releases the lock while sleeping and rechecks on each notify from
// ExecNotify.
void removeWhere(const std::function<bool(const Subscription&)>& match)
{
    Bus& b = bus();
    std::unique_lock<std::mutex> lock(b.mutex);
    std::vector<std::shared_ptr<Subscription>> victims;
    for (auto it = b.subs.begin(); it != b.subs.end();) {
        if (match(**it)) {
            (*it)->removed = true;
            victims.push_back(*it);
            it = b.subs.erase(it);
        } else {
            ++it;
        }
    }
    const auto self = std::this_thread::get_id();
    // Wait until deliveries on other threads have left the callback; a callback removing itself
    // from inside its own call must not wait for itself.
    b.idle.wait(lock, [&] {
        for (const auto& s : victims) {
            for (const auto& id : s->runningOn)
                if (id != self)
                    return false;
        }
        return true;
    });
}

} // namespace

void AddNotify(NotifyType type, NotifyCallback callback, void* context)
{
    if (!callback)
        return;
    Bus& b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    // The same type, callback and context registered twice count once.
    for (const auto& s : b.subs)
        if (s->type == type && s->callback == callback && s->context == context)
            return;
    auto s = std::make_shared<Subscription>();
    s->type = type;
    s->callback = callback;
    s->context = context;
    b.subs.push_back(std::move(s));
}

void DeleteNotify(NotifyCallback callback, void* context)
{
    removeWhere([&](const Subscription& s) { return s.callback == callback && s.context == context; });
}

void DeleteAllNotify()
{
    removeWhere([](const Subscription&) { return true; });
}

void ExecNotify(NotifyType type, int event, void* data)
{
    Bus& b = bus();
    std::vector<std::shared_ptr<Subscription>> targets;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        for (const auto& s : b.subs)
            if (s->type == type)
                targets.push_back(s);
    }
    const auto self = std::this_thread::get_id();
    for (const auto& s : targets) {
        {
            std::lock_guard<std::mutex> lock(b.mutex);
            // The removed check and the runningOn entry share one lock, so a remover either sees
            // this thread registered and waits, or this call is skipped.
            if (s->removed)
                continue;
            s->runningOn.push_back(self);
        }
        s->callback(event, data, s->context);
        {
            std::lock_guard<std::mutex> lock(b.mutex);
            // Only one entry for this thread is erased, which leaves an outer nested call of the
            // same callback registered.
            for (auto it = s->runningOn.begin(); it != s->runningOn.end(); ++it)
                if (*it == self) {
                    s->runningOn.erase(it);
                    break;
                }
        }
        // Wakes any remover that is waiting for this callback to finish.
        b.idle.notify_all();
    }
}
