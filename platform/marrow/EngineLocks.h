#pragma once
// The engine's locks (the in-memory index's read-write lock, the store's write mutex) taken through
// lockers that count what the calling thread holds, so that a slow call (the keyring) can check that it
// runs with no engine lock held.
#include <QMutex>
#include <QReadWriteLock>
#include <QRecursiveMutex>

namespace EngineLocks {

// Engine locks the calling thread holds now.
int heldHere();
void noteTaken();
void noteReleased();
// A slow call (what names it) made while this thread holds an engine lock: stops a debug build, is
// logged in any build.
void checkNoneHeld(const char* what);

}

// Holds the in-memory index's lock for reading or for writing (Write) until it goes or unlock() is called;
// relock() takes it again.
template <bool Write>
class EngineLocker {
public:
    explicit EngineLocker(QReadWriteLock* lock) : m_lock(lock) { relock(); }
    ~EngineLocker() { unlock(); }
    EngineLocker(const EngineLocker&) = delete;
    EngineLocker& operator=(const EngineLocker&) = delete;
    void unlock()
    {
        if (m_held) {
            m_held = false;
            m_lock->unlock();
            EngineLocks::noteReleased();
        }
    }
    void relock()
    {
        if (!m_held) {
            if (Write)
                m_lock->lockForWrite();
            else
                m_lock->lockForRead();
            m_held = true;
            EngineLocks::noteTaken();
        }
    }

private:
    QReadWriteLock* m_lock;
    bool m_held = false;
};

using EngineReadLocker = EngineLocker<false>;
using EngineWriteLocker = EngineLocker<true>;

// The store's write mutex (recursive: a store method may call another inside one transaction).
class StoreWriteLocker {
public:
    explicit StoreWriteLocker(QRecursiveMutex* mutex) : m_mutex(mutex)
    {
        m_mutex->lock();
        EngineLocks::noteTaken();
    }
    ~StoreWriteLocker()
    {
        m_mutex->unlock();
        EngineLocks::noteReleased();
    }
    StoreWriteLocker(const StoreWriteLocker&) = delete;
    StoreWriteLocker& operator=(const StoreWriteLocker&) = delete;

private:
    QRecursiveMutex* m_mutex;
};
