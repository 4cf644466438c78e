#pragma once
// The network work of each account (receiving, sending, writing local changes to the server) on a thread of
// its own, made when the account first needs one: a slow server or a long sync delays only its own
// account. The works of one account run one at a time, in the order they were posted.
#include <QHash>
#include <QMutex>
#include <functional>

class QObject;
class QThread;

class AccountThreads {
public:
    // atThreadEnd runs on each thread as it ends (the store closes that thread's connection there).
    explicit AccountThreads(std::function<void()> atThreadEnd);
    ~AccountThreads();
    AccountThreads(const AccountThreads&) = delete;
    AccountThreads& operator=(const AccountThreads&) = delete;

    // Queues fn on the account's thread; false (fn dropped) once stop was called.
    bool post(int accountId, const std::function<void()>& fn);
    // Ends every thread once its running work returns; works still queued are dropped. False when a thread
    // still runs after waitMs (its work is stuck): the caller must then keep what that work may use.
    bool stop(int waitMs);
    int threadCount() const;
    // Posts fn to every account's thread; before each post, beforePost runs (under the lock, so that a thread
    // cannot run fn before it was counted).
    void postToAll(const std::function<void()>& fn, const std::function<void()>& beforePost);

private:
    struct Lane {
        QThread* thread = nullptr;
        QObject* object = nullptr;
    };
    mutable QMutex m_mutex;
    QHash<int, Lane> m_lanes;
    bool m_stopped = false;
    std::function<void()> m_atThreadEnd;
};
