#include "NetworkState.h"

#include "EngineEvents.h"
#include "IMailSender.h"
#include "MarrowCore.h"
#include "net/RetryPolicy.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QAtomicInt>

using marrow::net::TransportErrorCode;

namespace {
QAtomicInt g_state(-1);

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
}

namespace NetworkState {

bool isConnectionFailure(int code)
{
    // The same failures the transport finds worth retrying: nothing answered, or the line broke.
    return marrow::net::isRetryable(TransportErrorCode(code));
}

void report(bool succeeded, int errorCode)
{
    if (succeeded) {
        // The first success only learns the state; a success after being offline announces the return.
        const int before = g_state.fetchAndStoreOrdered(1);
        if (before == 0)
            raise(true);
        return;
    }
    if (!isConnectionFailure(errorCode))
        return;   // the server answered: a refused password or command says nothing about the network
    if (g_state.fetchAndStoreOrdered(0) != 0)
        raise(false);
}

int current()
{
    return g_state.loadAcquire();
}

void reset()
{
    g_state.storeRelease(-1);
}

}
