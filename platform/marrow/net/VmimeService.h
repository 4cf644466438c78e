#pragma once
// One connection to one server through vmime: builds the vmime session and service with our certificate
// check, limits and time-outs, connects (login included) and turns vmime's exceptions into TransportError.
// Internal to the transport; the session classes own one each.
#include "net/ServerConfig.h"
#include "net/TransportError.h"

#include <memory>
#include <vmime/net/session.hpp>
#include <vmime/net/store.hpp>
#include <vmime/net/transport.hpp>

namespace marrow::net {

class OperationGuard;

class VmimeService {
public:
    VmimeService(const ServerConfig& config, Protocol protocol);
    ~VmimeService();

    TransportError connect();
    // Never throws. Not politely: the connection is given up after a failure, and nothing waits for the server
    // (a logout to a server that stalls would cost another idle bound).
    void disconnect(bool politely = true);
    bool isConnected() const;

    vmime::shared_ptr<vmime::net::store> store() const { return m_store; }
    vmime::shared_ptr<vmime::net::transport> transport() const { return m_transport; }
    const ServerConfig& config() const { return m_config; }
    Protocol protocol() const { return m_protocol; }
    OperationGuard& guard() { return *m_guard; }

    // Starts the byte and time limits of a new operation.
    void beginOperation();
    // Call only inside a catch block: maps the exception in flight to an error and logs it.
    TransportError errorFromCurrentException(const char* operation, bool connecting = false);

private:
    ServerConfig m_config;
    Protocol m_protocol;
    std::shared_ptr<OperationGuard> m_guard;
    vmime::shared_ptr<vmime::net::session> m_session;
    vmime::shared_ptr<vmime::net::service> m_service;
    vmime::shared_ptr<vmime::net::store> m_store;
    vmime::shared_ptr<vmime::net::transport> m_transport;
};

// vmime needs its platform handler once per process.
void ensureVmimePlatform();

// Resolves the host name before vmime does, so that "unknown host" is told apart from "refused".
bool hostResolves(const QString& host);

}
