// Linked into every test program of a ThreadSanitizer build (scripts/tsan.sh), nowhere else.
//
// Qt's locks, semaphores and queued calls synchronise threads inside libQt5Core, which is not built with
// ThreadSanitizer: it sees no order between what one thread does before unlocking a QMutex or
// QReadWriteLock (or before queueing a call) and what the next thread does after locking it (or in the
// queued call), and reports every such pair as a data race. The definitions below take the place of
// Qt's for the program and our own libraries (libQt5Core binds its internal calls to itself): each calls
// Qt's own function and tells ThreadSanitizer about the order it establishes. Real races, such as two
// threads that touch the same data without taking the lock at all, are still reported.
//
// vmime resolves server names with glibc's getaddrinfo_a, whose helper thread glibc starts through its
// internal thread creation, which ThreadSanitizer does not see: the first allocation on that thread
// crashes the program. The look-up is done here at once on the calling thread instead (a look-up that
// hangs cannot be cut short then, which the tests on loopback never meet).
#if defined(__SANITIZE_THREAD__)

#include <QMutex>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QWaitCondition>
#include <QObject>

#include <dlfcn.h>
#include <netdb.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <typename Fn>
Fn qtOwn(const char* mangled)
{
    void* f = dlsym(RTLD_NEXT, mangled);
    if (!f) {
        std::fprintf(stderr, "ThreadSanitizerSupport: %s not found in Qt\n", mangled);
        std::abort();
    }
    return reinterpret_cast<Fn>(f);
}

#define QT_OWN(type, mangled) static const auto real = qtOwn<type>(mangled)

// A queued call's own slot object, wrapped: the wrapper is made after the call's functor was copied, so
// the release before queueing covers that copy too; the receiving thread acquires before it reads any of it.
class OrderedSlot : public QtPrivate::QSlotObjectBase {
public:
    OrderedSlot(QtPrivate::QSlotObjectBase* inner, void* blockingToken)
        : QSlotObjectBase(&impl), m_inner(inner), m_blockingToken(blockingToken)
    {
    }

private:
    static void impl(int which, QSlotObjectBase* base, QObject* receiver, void** args, bool* ret)
    {
        auto* self = static_cast<OrderedSlot*>(base);
        __tsan_acquire(self);
        switch (which) {
        case Destroy:
            self->m_inner->destroyIfLastRef();
            delete self;
            break;
        case Call:
            self->m_inner->call(receiver, args);
            // The last of the caller and the queued event frees the slot object, on either thread.
            __tsan_release(self);
            // A blocking call's caller reads what the call wrote once it returns.
            if (self->m_blockingToken)
                __tsan_release(self->m_blockingToken);
            break;
        case Compare:
            if (ret)
                *ret = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_inner;
    void* m_blockingToken;
};

}

// ---- QMutex, QRecursiveMutex (QMutexLocker calls these) and QBasicMutex's slow path

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(void (*)(QMutex*), "_ZN6QMutex4lockEv");
    real(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(bool (*)(QMutex*, int), "_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    QT_OWN(void (*)(QMutex*), "_ZN6QMutex6unlockEv");
    __tsan_release(this);
    real(this);
}

// QBasicMutex's inline fast path is compiled into our code (ThreadSanitizer sees its atomics); its slow
// path is Qt's.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(void (*)(QBasicMutex*), "_ZN11QBasicMutex12lockInternalEv");
    real(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(bool (*)(QBasicMutex*, int), "_ZN11QBasicMutex12lockInternalEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    QT_OWN(void (*)(QBasicMutex*), "_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    real(this);
}

// ---- QReadWriteLock (the engine's in-memory index)

void QReadWriteLock::lockForRead()
{
    QT_OWN(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock11lockForReadEv");
    real(this);
    __tsan_acquire(this);
}

void QReadWriteLock::lockForWrite()
{
    QT_OWN(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock12lockForWriteEv");
    real(this);
    __tsan_acquire(this);
}

bool QReadWriteLock::tryLockForRead()
{
    QT_OWN(bool (*)(QReadWriteLock*), "_ZN14QReadWriteLock14tryLockForReadEv");
    const bool locked = real(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    QT_OWN(bool (*)(QReadWriteLock*, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    QT_OWN(bool (*)(QReadWriteLock*), "_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool locked = real(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    QT_OWN(bool (*)(QReadWriteLock*, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

// Readers release too: a writer after them is ordered after their reads. (Two readers are then ordered
// as well, which hides a write made under a read lock racing with another reader's; the engine's own
// debug checks look for writes under read locks.)
void QReadWriteLock::unlock()
{
    QT_OWN(void (*)(QReadWriteLock*), "_ZN14QReadWriteLock6unlockEv");
    __tsan_release(this);
    real(this);
}

// ---- QWaitCondition: the lock is given up while waiting and taken again before the wait returns

bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    QT_OWN(bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer), "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(lockedMutex);
    const bool woken = real(this, lockedMutex, deadline);
    __tsan_acquire(lockedMutex);
    __tsan_acquire(this);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    QT_OWN(bool (*)(QWaitCondition*, QMutex*, unsigned long), "_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(lockedMutex);
    const bool woken = real(this, lockedMutex, time);
    __tsan_acquire(lockedMutex);
    __tsan_acquire(this);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lockedReadWriteLock, QDeadlineTimer deadline)
{
    QT_OWN(bool (*)(QWaitCondition*, QReadWriteLock*, QDeadlineTimer),
           "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    __tsan_release(lockedReadWriteLock);
    const bool woken = real(this, lockedReadWriteLock, deadline);
    __tsan_acquire(lockedReadWriteLock);
    __tsan_acquire(this);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lockedReadWriteLock, unsigned long time)
{
    QT_OWN(bool (*)(QWaitCondition*, QReadWriteLock*, unsigned long), "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    __tsan_release(lockedReadWriteLock);
    const bool woken = real(this, lockedReadWriteLock, time);
    __tsan_acquire(lockedReadWriteLock);
    __tsan_acquire(this);
    return woken;
}

void QWaitCondition::wakeOne()
{
    QT_OWN(void (*)(QWaitCondition*), "_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(this);
    real(this);
}

void QWaitCondition::wakeAll()
{
    QT_OWN(void (*)(QWaitCondition*), "_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(this);
    real(this);
}

// ---- QSemaphore

void QSemaphore::acquire(int n)
{
    QT_OWN(void (*)(QSemaphore*, int), "_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    QT_OWN(bool (*)(QSemaphore*, int), "_ZN10QSemaphore10tryAcquireEi");
    const bool got = real(this, n);
    if (got)
        __tsan_acquire(this);
    return got;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    QT_OWN(bool (*)(QSemaphore*, int, int), "_ZN10QSemaphore10tryAcquireEii");
    const bool got = real(this, n, timeout);
    if (got)
        __tsan_acquire(this);
    return got;
}

void QSemaphore::release(int n)
{
    QT_OWN(void (*)(QSemaphore*, int), "_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}

// ---- QMetaObject::invokeMethod with a functor (every queued call of the engine's threads)

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    QT_OWN(bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*),
           "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    char blockingToken = 0;
    auto* ordered = new OrderedSlot(slot, type == Qt::BlockingQueuedConnection ? &blockingToken : nullptr);
    __tsan_release(ordered);
    const bool queued = real(object, ordered, type, ret);
    if (type == Qt::BlockingQueuedConnection)
        __tsan_acquire(&blockingToken);
    return queued;
}

// ---- glibc's asynchronous name look-up, as vmime uses it

extern "C" {

int getaddrinfo_a(int, struct gaicb* list[], int count, struct sigevent*)
{
    for (int i = 0; i < count; ++i) {
        if (!list[i])
            continue;
        list[i]->ar_result = nullptr;
        list[i]->__return =
            getaddrinfo(list[i]->ar_name, list[i]->ar_service, list[i]->ar_request, &list[i]->ar_result);
    }
    return 0;
}

int gai_suspend(const struct gaicb* const[], int, const struct timespec*)
{
    return 0;   // every request is done when getaddrinfo_a returns
}

int gai_error(struct gaicb* request) noexcept
{
    return request->__return;
}

int gai_cancel(struct gaicb*) noexcept
{
    return EAI_ALLDONE;
}

}

#endif
