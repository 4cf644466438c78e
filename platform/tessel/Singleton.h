#pragma once
// Process-wide objects created on first use; never freed until clear() is called.
#include <atomic>
#include <mutex>

template <typename T>
class Singleton {
public:
    static T* instance()
    {
        T* p = s_instance.load(std::memory_order_acquire);
        if (!p) {
            std::lock_guard<std::mutex> lock(s_mutex);
            p = s_instance.load(std::memory_order_relaxed);
            if (!p) {
                p = new T();
                s_instance.store(p, std::memory_order_release);
            }
        }
        return p;
    }

    // Deletes the instance; a later instance() builds a fresh one. Calling it twice is harmless.
    static void clear()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        T* p = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        delete p;
    }

    static bool exists() { return s_instance.load(std::memory_order_acquire) != nullptr; }

private:
    static inline std::atomic<T*> s_instance{nullptr};
    static inline std::mutex s_mutex;
};
