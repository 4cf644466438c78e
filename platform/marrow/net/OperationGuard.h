#pragma once
// Limits one transport operation: bytes received, idle time, total time, and a stop request from
// another thread. vmime reaches it through the socket and time-out factories made here, so a hostile
// or stuck server ends the operation with an error instead of eating memory or hanging.
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace vmime { namespace net { class socketFactory; class timeoutHandlerFactory; } }

namespace marrow::net {

class OperationGuard {
public:
    OperationGuard(qint64 maxReplyBytes, int idleSeconds, int operationSeconds);

    void beginOperation();
    // Counts received bytes; throws (a vmime exception) once the operation is over its byte limit.
    void addReceived(size_t bytes);
    bool overByteLimit() const { return m_overLimit; }
    bool deadlinePassed() const;
    int idleSeconds() const { return m_idleSeconds; }
    // Changes the idle limit from now on (a session's polite end waits less than a transfer); <= 0: 60 s.
    void limitIdle(int seconds) { m_idleSeconds = seconds > 0 ? seconds : 60; }

    void requestStop() { m_stop = true; }
    void clearStop() { m_stop = false; }
    bool stopRequested() const { return m_stop || s_stopAll; }
    // Stops every operation of every session, running or started later, until allowAll (the engine's
    // shut-down and start).
    static void stopAll() { s_stopAll = true; }
    static void allowAll() { s_stopAll = false; }
    static bool stoppingAll() { return s_stopAll; }

    // The socket itself failed during this operation (the peer closed it, the line broke). vmime's TLS
    // layer rethrows such failures as its plain base exception, so this note is what tells them apart.
    void noteSocketFailure() { m_socketFailed = true; }
    bool socketFailed() const { return m_socketFailed; }
    // A wait of this operation ran past its bound (idle or total). vmime's TLS layer hands the time-out up as its
    // plain base exception too: this note tells a stalled server from one that answered what cannot be read.
    void noteTimedOut() { m_timedOut = true; }
    bool timedOut() const { return m_timedOut; }
    // Every wait of the operation ends at once (until the next beginOperation): a connection given up after a
    // failure is closed without waiting for its server to answer a logout.
    void abandonWaits() { m_abandoned = true; }
    bool abandoned() const { return m_abandoned; }

    void setCertificateProblem(const QString& text);
    QString certificateProblem() const;

private:
    const qint64 m_maxBytes;
    std::atomic<int> m_idleSeconds;
    const int m_operationSeconds;
    std::atomic<qint64> m_received{0};
    std::atomic<bool> m_overLimit{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_socketFailed{false};
    std::atomic<bool> m_timedOut{false};
    std::atomic<bool> m_abandoned{false};
    static std::atomic<bool> s_stopAll;
    std::atomic<std::chrono::steady_clock::rep> m_started{0};
    mutable std::mutex m_mutex;
    QString m_certificateProblem;
};

std::shared_ptr<vmime::net::socketFactory> makeGuardedSocketFactory(const std::shared_ptr<OperationGuard>& guard);
std::shared_ptr<vmime::net::timeoutHandlerFactory> makeGuardedTimeoutFactory(const std::shared_ptr<OperationGuard>& guard);

}
