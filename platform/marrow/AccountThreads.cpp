/*
 * Keeps one lane per account id: a thread and an object living on it, made by the first post for
 * that account. Work is queued to the object, so each lane's event loop runs it one at a time in
 * posting order. Stop takes the lanes out under the mutex, then quits and waits on them without
 * holding it.
 */
#include "AccountThreads.h"

#include "tessel/Log.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

AccountThreads::AccountThreads(std::function<void()> atThreadEnd)
    : m_atThreadEnd(std::move(atThreadEnd))
{
}

AccountThreads::~AccountThreads()
{
    // A negative wait has no limit, so destruction returns only once every lane's thread has
    // ended.
    stop(-1);
}

bool AccountThreads::post(int accountId, const std::function<void()>& fn)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopped)
        return false;
    auto it = m_lanes.find(accountId);
    if (it == m_lanes.end()) {
        Lane lane;
        lane.thread = new QThread();
        lane.thread->setObjectName(QStringLiteral("marrow-account-%1").arg(accountId));
        lane.object = new QObject();
        lane.object->moveToThread(lane.thread);
        // With a direct connection, atThreadEnd runs on the ending thread itself, after its event
        // loop has stopped.
        if (m_atThreadEnd)
            QObject::connect(lane.thread, &QThread::finished, lane.object, m_atThreadEnd, Qt::DirectConnection);
        lane.thread->start();
        it = m_lanes.insert(accountId, lane);
    }
    QMetaObject::invokeMethod(it->object, fn, Qt::QueuedConnection);
    return true;
}

bool AccountThreads::stop(int waitMs)
{
    QHash<int, Lane> lanes;
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        // Swapping empties m_lanes, so threadCount reads 0 afterwards and a second stop has
        // nothing to wait for.
        lanes.swap(m_lanes);
    }
    for (const Lane& lane : qAsConst(lanes))
        lane.thread->quit();
    const QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    bool allEnded = true;
    for (auto it = lanes.cbegin(); it != lanes.cend(); ++it) {
        // One deadline is shared by all lanes, so waitMs bounds the whole stop: with 500 and three
        // stuck threads the wait is about 500 ms in all.
        if (!it->thread->wait(deadline)) {
            // Its work is stuck in a call that does not see the stop request: the thread and its object
            // stay (never deleted under a running work).
            LOG_ERROR(1, "network work of account %d did not stop in time", it.key());
            allEnded = false;
            continue;
        }
        delete it->object;
        delete it->thread;
    }
    return allEnded;
}

void AccountThreads::postToAll(const std::function<void()>& fn, const std::function<void()>& beforePost)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopped)
        return;
    for (const Lane& lane : qAsConst(m_lanes)) {
        beforePost();
        QMetaObject::invokeMethod(lane.object, fn, Qt::QueuedConnection);
    }
}

int AccountThreads::threadCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_lanes.size());
}
