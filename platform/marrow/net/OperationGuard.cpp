/*
 * Wraps vmime's platform sockets and time-out handlers so that every read, write and wait of a
 * connection reports to one shared OperationGuard. The socket factory wraps each socket the
 * platform makes: received bytes count against the byte limit, socket exceptions are noted before
 * they are rethrown, and waits are capped at half a second. Each time-out handler the other
 * factory makes checks the guard's stop, abandon, deadline and idle state whenever vmime asks it.
 * beginOperation must run before each operation, since it resets the counters, the flags and the
 * start time the deadline is measured from.
 */
#include "net/OperationGuard.h"

#include <vmime/vmime.hpp>
#include <vmime/platform.hpp>
#include <vmime/net/socket.hpp>
#include <vmime/net/timeoutHandler.hpp>

#include <algorithm>

namespace marrow::net {

namespace {

using Clock = std::chrono::steady_clock;

// vmime waits up to 30 s between time-out checks; shorter waits let idle limits and stop requests act promptly.
constexpr int kMaxWaitMsecs = 500;

class GuardedSocket : public vmime::net::socket {
public:
    GuardedSocket(vmime::shared_ptr<vmime::net::socket> inner, std::shared_ptr<OperationGuard> guard)
        : m_inner(std::move(inner)), m_guard(std::move(guard)) {}

    void connect(const vmime::string& address, const vmime::port_t port) override { m_inner->connect(address, port); }
    void disconnect() override { m_inner->disconnect(); }
    bool isConnected() const override { return m_inner->isConnected(); }
    // A shorter wait that vmime asks for is kept as it is; a 30000 ms request becomes 500 ms.
    bool waitForRead(const int msecs) override { return m_inner->waitForRead(std::min(msecs, kMaxWaitMsecs)); }
    bool waitForWrite(const int msecs) override { return m_inner->waitForWrite(std::min(msecs, kMaxWaitMsecs)); }
    void receive(vmime::string& buffer) override
    {
        noted([&] { m_inner->receive(buffer); });
        // The bytes are counted after the read returns, so the chunk that crosses the limit is
        // already in buffer when addReceived throws.
        m_guard->addReceived(buffer.size());
    }
    size_t receiveRaw(vmime::byte_t* buffer, const size_t count) override
    {
        size_t n = 0;
        noted([&] { n = m_inner->receiveRaw(buffer, count); });
        m_guard->addReceived(n);
        return n;
    }
    // Sent bytes are not counted: the byte limit applies only to what the server sends.
    void send(const vmime::string& buffer) override { noted([&] { m_inner->send(buffer); }); }
    void send(const char* str) override { noted([&] { m_inner->send(str); }); }
    void sendRaw(const vmime::byte_t* buffer, const size_t count) override
    {
        noted([&] { m_inner->sendRaw(buffer, count); });
    }
    size_t sendRawNonBlocking(const vmime::byte_t* buffer, const size_t count) override
    {
        size_t n = 0;
        noted([&] { n = m_inner->sendRawNonBlocking(buffer, count); });
        return n;
    }
    size_t getBlockSize() const override { return m_inner->getBlockSize(); }
    unsigned int getStatus() const override { return m_inner->getStatus(); }
    const vmime::string getPeerName() const override { return m_inner->getPeerName(); }
    const vmime::string getPeerAddress() const override { return m_inner->getPeerAddress(); }
    vmime::shared_ptr<vmime::net::timeoutHandler> getTimeoutHandler() override { return m_inner->getTimeoutHandler(); }
    void setTracer(vmime::shared_ptr<vmime::net::tracer> tracer) override { m_inner->setTracer(tracer); }
    vmime::shared_ptr<vmime::net::tracer> getTracer() override { return m_inner->getTracer(); }

private:
    // A failure of the socket is noted before it travels up through vmime's layers, which may rethrow it
    // under another type.
    template <class F>
    void noted(F&& io)
    {
        try {
            io();
        } catch (const vmime::exceptions::socket_exception&) {
            m_guard->noteSocketFailure();
            throw;
        }
    }

    vmime::shared_ptr<vmime::net::socket> m_inner;
    std::shared_ptr<OperationGuard> m_guard;
};

class GuardedSocketFactory : public vmime::net::socketFactory {
public:
    explicit GuardedSocketFactory(std::shared_ptr<OperationGuard> guard)
        : m_inner(vmime::platform::getHandler()->getSocketFactory()), m_guard(std::move(guard)) {}

    vmime::shared_ptr<vmime::net::socket> create() override
    {
        // Every socket from this factory, with or without a time-out handler, holds the same
        // guard, so all its connections count against one limit and one stop request.
        return std::make_shared<GuardedSocket>(m_inner->create(), m_guard);
    }
    vmime::shared_ptr<vmime::net::socket> create(vmime::shared_ptr<vmime::net::timeoutHandler> th) override
    {
        return std::make_shared<GuardedSocket>(m_inner->create(th), m_guard);
    }

private:
    vmime::shared_ptr<vmime::net::socketFactory> m_inner;
    std::shared_ptr<OperationGuard> m_guard;
};

class GuardedTimeoutHandler : public vmime::net::timeoutHandler {
public:
    explicit GuardedTimeoutHandler(std::shared_ptr<OperationGuard> guard)
        : m_guard(std::move(guard)), m_last(Clock::now()) {}

    bool isTimeOut() override
    {
        if (m_guard->stopRequested() || m_guard->abandoned())
            return true;
        // Idle time runs from the last resetTimeOut, or from construction. With idleSeconds 60, a
        // wait 61 s after the last reset is over. Only this path sets timedOut; stop and abandon
        // return true without it, so a caller can tell a stalled server from a requested end.
        const bool over = m_guard->deadlinePassed() || Clock::now() - m_last > std::chrono::seconds(m_guard->idleSeconds());
        if (over)
            m_guard->noteTimedOut();
        return over;
    }
    void resetTimeOut() override { m_last = Clock::now(); }
    bool handleTimeOut() override { return false; }   // never wait longer: the operation ends

private:
    std::shared_ptr<OperationGuard> m_guard;
    Clock::time_point m_last;
};

class GuardedTimeoutFactory : public vmime::net::timeoutHandlerFactory {
public:
    explicit GuardedTimeoutFactory(std::shared_ptr<OperationGuard> guard) : m_guard(std::move(guard)) {}
    vmime::shared_ptr<vmime::net::timeoutHandler> create() override
    {
        return std::make_shared<GuardedTimeoutHandler>(m_guard);
    }

private:
    std::shared_ptr<OperationGuard> m_guard;
};

}

std::atomic<bool> OperationGuard::s_stopAll{false};

// Non-positive limits fall back to defaults: OperationGuard(0, -1, 0) gets 268435456 bytes, 60 s
// idle and 1800 s in all.
OperationGuard::OperationGuard(qint64 maxReplyBytes, int idleSeconds, int operationSeconds)
    : m_maxBytes(maxReplyBytes > 0 ? maxReplyBytes : 256LL * 1024 * 1024),
      m_idleSeconds(idleSeconds > 0 ? idleSeconds : 60),
      m_operationSeconds(operationSeconds > 0 ? operationSeconds : 1800)
{
    beginOperation();
}

void OperationGuard::beginOperation()
{
    m_received = 0;
    m_overLimit = false;
    m_socketFailed = false;
    m_timedOut = false;
    m_abandoned = false;
    // The start is stored as a raw tick count so that it fits a std::atomic; deadlinePassed
    // rebuilds the time point from it.
    m_started = Clock::now().time_since_epoch().count();
    // Only the certificate text needs the mutex. m_stop is not cleared here, so a stop request
    // outlives beginOperation until clearStop.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_certificateProblem.clear();
}

void OperationGuard::addReceived(size_t bytes)
{
    // The sum keeps growing past the limit, so every later call throws too until beginOperation
    // clears it. With a limit of 100, receiving 90 and then 20 bytes gives 110, which throws.
    if ((m_received += qint64(bytes)) > m_maxBytes) {
        m_overLimit = true;
        // This is a cancellation, not a socket failure; overByteLimit is what tells it apart from
        // a stop request.
        throw vmime::exceptions::operation_cancelled();
    }
}

bool OperationGuard::deadlinePassed() const
{
    const Clock::time_point started{Clock::duration(m_started.load())};
    return Clock::now() - started > std::chrono::seconds(m_operationSeconds);
}

void OperationGuard::setCertificateProblem(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_certificateProblem = text;
}

QString OperationGuard::certificateProblem() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_certificateProblem;
}

std::shared_ptr<vmime::net::socketFactory> makeGuardedSocketFactory(const std::shared_ptr<OperationGuard>& guard)
{
    return std::make_shared<GuardedSocketFactory>(guard);
}

std::shared_ptr<vmime::net::timeoutHandlerFactory> makeGuardedTimeoutFactory(const std::shared_ptr<OperationGuard>& guard)
{
    return std::make_shared<GuardedTimeoutFactory>(guard);
}

}
