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

class EngineReadLocker {
public:
    explicit EngineReadLocker(QReadWriteLock* lock) : m_lock(lock) { relock(); }
    ~EngineReadLocker() { unlock(); }
    EngineReadLocker(const EngineReadLocker&) = delete;
    EngineReadLocker& operator=(const EngineReadLocker&) = delete;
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
            m_lock->lockForRead();
            m_held = true;
            EngineLocks::noteTaken();
        }
    }

private:
    QReadWriteLock* m_lock;
    bool m_held = false;
};

class EngineWriteLocker {
public:
    explicit EngineWriteLocker(QReadWriteLock* lock) : m_lock(lock) { relock(); }
    ~EngineWriteLocker() { unlock(); }
    EngineWriteLocker(const EngineWriteLocker&) = delete;
    EngineWriteLocker& operator=(const EngineWriteLocker&) = delete;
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
            m_lock->lockForWrite();
            m_held = true;
            EngineLocks::noteTaken();
        }
    }

private:
    QReadWriteLock* m_lock;
    bool m_held = false;
};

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
