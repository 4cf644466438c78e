#include "NetworkState.h"

#include "EngineEvents.h"
#include "IMailSender.h"
#include "MarrowCore.h"
#include "net/RetryPolicy.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QAtomicInt>
#include <QHash>
#include <QMutex>

using marrow::net::TransportErrorCode;

namespace {
QAtomicInt g_state(-1);
// Per server key: whether its last operation reached it (see report()).
QMutex g_serversMutex;
QHash<QString, bool> g_reached;
// A retry of the sending servers not reached is on its way: one at a time, ended by a send's outcome.
bool g_retryPending = false;

void raise(bool online)
{
    LOG_INFO(1, "network state: %s", online ? "online" : "offline");
    MarrowCore::toOwnerThread([online]() {
        bool value = online;
        ExecNotify(NOTIFY_NETWORK, EV_NETWORK_STATE, &value);
        // Back online: mail that waited in the outbox while the servers were unreachable goes out now.
        if (online && MarrowCore::get()) {
            const int queued = Singleton<IMailSender>::instance()->resumeOutbox();
            if (queued > 0)
                LOG_INFO(1, "network back: %d queued mail(s) handed to the transport again", queued);
        }
    });
}

// A sending server could not be reached while the network answers: its mail is tried again, quietly (its
// failure was told once already).
void retrySendingServers()
{
    MarrowCore::toOwnerThread([]() {
        if (!MarrowCore::get())
            return;
        const int queued = Singleton<IMailSender>::instance()->resumeOutbox();
        if (queued > 0) {
            LOG_INFO(1, "a sending server was not reached: %d queued mail(s) tried again", queued);
        } else {
            QMutexLocker lock(&g_serversMutex);
            g_retryPending = false;
        }
    });
}
}

namespace NetworkState {

bool isConnectionFailure(int code)
{
    // The same failures the transport finds worth retrying: nothing answered, or the line broke.
    return marrow::net::isRetryable(TransportErrorCode(code));
}

QString sendServer(const QString& host, int port)
{
    return QStringLiteral("smtp:%1:%2").arg(host.trimmed().toLower()).arg(port);
}

void report(bool succeeded, int errorCode, const QString& server)
{
    if (!succeeded && !isConnectionFailure(errorCode))
        return;   // the server answered: a refused password or command says nothing about the network
    bool anyReached = false;
    bool retry = false;   // another sending server was not reached at its last try, and no retry is on its way
    {
        QMutexLocker lock(&g_serversMutex);
        g_reached.insert(server, succeeded);
        if (!server.isEmpty())
            g_retryPending = false;
        bool sendServerMissed = false;
        for (auto it = g_reached.cbegin(); it != g_reached.cend(); ++it) {
            anyReached = anyReached || it.value();
            if (!it.value() && it.key() != server && !it.key().isEmpty())
                sendServerMissed = true;
        }
        retry = succeeded && sendServerMissed && !g_retryPending;
        if (retry)
            g_retryPending = true;
    }
    // A first success only learns the state; a change after that is announced.
    const int now = anyReached ? 1 : 0;
    const int before = g_state.fetchAndStoreOrdered(now);
    if (before != now && (before == 0 || now == 0))
        raise(now == 1);   // back online resumes the whole outbox itself
    else if (retry)
        retrySendingServers();
}

int current()
{
    return g_state.loadAcquire();
}

void reset()
{
    g_state.storeRelease(-1);
    QMutexLocker lock(&g_serversMutex);
    g_reached.clear();
    g_retryPending = false;
}

}
