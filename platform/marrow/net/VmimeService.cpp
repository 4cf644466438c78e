/*
 * Builds and drives one vmime connection for IMAP, POP3 or SMTP. connect resolves the host itself,
 * then creates a fresh vmime session and service set up with the account's TLS mode and
 * credentials. That service gets a certificate verifier and socket and time-out factories that
 * share one OperationGuard, and then logs in; for IMAP it tries once more without SASL when the
 * login reply cannot be read. errorFromCurrentException maps any exception to a TransportError,
 * then corrects the result from what the guard recorded (time-out, broken socket, certificate
 * problem, byte limit). disconnect drops every vmime object so the next connect starts from
 * nothing.
 */
#include "net/VmimeService.h"

#include "net/CertificateVerifier.h"
#include "net/OperationGuard.h"
#include "tessel/Log.h"

#include <netdb.h>
#include <sys/socket.h>

#include <mutex>
#include <new>
#include <vmime/vmime.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/security/cert/certificateException.hpp>
#include <vmime/security/cert/serverIdentityException.hpp>

namespace marrow::net {

void ensureVmimePlatform()
{
    static std::once_flag once;
    // call_once runs the setup only for the first caller, even when several threads construct
    // services at the same time.
    std::call_once(once, [] { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); });
}

bool hostResolves(const QString& host)
{
    if (host.isEmpty())
        return false;
    // AF_UNSPEC accepts IPv4 or IPv6 addresses; no service is named because only the name itself
    // is checked.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    // found is freed only when getaddrinfo set it; the return code alone decides the answer.
    if (found)
        freeaddrinfo(found);
    return rc == 0;
}

namespace {

std::string schemeFor(Protocol protocol, Security security)
{
    // Only implicit TLS changes the scheme; STARTTLS uses the plain scheme and is switched on
    // through the connection.tls property in connect.
    const bool implicit = security == Security::ImplicitTls;
    switch (protocol) {
    case Protocol::Imap: return implicit ? "imaps" : "imap";
    case Protocol::Pop3: return implicit ? "pop3s" : "pop3";
    case Protocol::Smtp: return implicit ? "smtps" : "smtp";
    }
    return "imap";
}

QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

}

// The guard is held by shared pointer because the certificate verifier and the socket and time-out
// factories made in connect are given it too.
VmimeService::VmimeService(const ServerConfig& config, Protocol protocol)
    : m_config(config), m_protocol(protocol),
      m_guard(std::make_shared<OperationGuard>(config.maxReplyBytes, config.timeoutSeconds,
                                               config.operationTimeoutSeconds))
{
    ensureVmimePlatform();
}

VmimeService::~VmimeService()
{
    // Polite by default: a live connection is logged out within the limits of a fresh operation.
    disconnect();
}

void VmimeService::beginOperation()
{
    m_guard->beginOperation();
}

bool VmimeService::isConnected() const
{
    try {
        // Any exception thrown by the check counts as not connected.
        return m_service && m_service->isConnected();
    } catch (...) {
        return false;
    }
}

void VmimeService::disconnect(bool politely)
{
    if (!m_service)
        return;
    try {
        if (m_service->isConnected()) {
            // A polite logout must not hang on a dead server.
            m_guard->beginOperation();
            // abandonWaits is set after beginOperation and before the disconnect call, so it
            // applies to the logout itself.
            if (!politely)
                m_guard->abandonWaits();
            m_service->disconnect();
        }
    } catch (...) {
    }
    // Reached even when the logout threw, so a later connect never reuses a half-closed service.
    // m_service is the same object as the store or the transport, so all of them are released.
    m_store.reset();
    m_transport.reset();
    m_service.reset();
    m_session.reset();
}

// Returns none only after the login succeeded. On every failure path no vmime service is left
// behind.
TransportError VmimeService::connect()
{
    // Any earlier connection is closed first, so repeated connects never stack services.
    disconnect();
    beginOperation();
    // The stop flag is cleared for this attempt, and stopRequested is still checked afterwards,
    // before any network work.
    m_guard->clearStop();
    const QString where = m_config.describe(m_protocol);
    if (m_guard->stopRequested())   // the program is shutting down
        return TransportError::make(TransportErrorCode::Stopped, QStringLiteral("The operation was stopped."));
    // Logged here because this failure never reaches errorFromCurrentException, which logs the
    // others.
    if (!hostResolves(m_config.host)) {
        const TransportError e = TransportError::make(
            TransportErrorCode::UnknownHost, QStringLiteral("Unknown host \"%1\".").arg(m_config.host));
        LOG_ERROR(1, "connect %s failed: %s", where.toUtf8().constData(), e.message.toUtf8().constData());
        return e;
    }
    // Each call builds a new session and service, so the LOGIN retry carries nothing over from the
    // failed attempt.
    auto open = [this](bool sasl) {
        m_session = vmime::net::session::create();
        const vmime::utility::url url(schemeFor(m_protocol, m_config.security), m_config.host.toStdString(),
                                      m_config.effectivePort(m_protocol));
        // SMTP needs a transport, IMAP and POP3 a store; m_service points at whichever was made,
        // so the settings below apply to both.
        if (m_protocol == Protocol::Smtp) {
            m_transport = m_session->getTransport(url);
            m_service = m_transport;
        } else {
            m_store = m_session->getStore(url);
            m_service = m_store;
        }
        const bool startTls = m_config.security == Security::StartTls;
        m_service->setProperty("connection.tls", startTls);
        // STARTTLS asked for but not offered must fail, never fall back to plain text.
        m_service->setProperty("connection.tls.required", startTls);
        m_service->setProperty("options.sasl", sasl);
        // With fallback on, vmime may use the plain login command when SASL authentication fails;
        // open(false) skips SASL altogether.
        m_service->setProperty("options.sasl.fallback", true);
        if (m_protocol == Protocol::Pop3)
            m_service->setProperty("options.apop", false);
        // An SMTP account without a user name sends without authenticating, and credentials are
        // set only when there is a user name.
        if (m_protocol == Protocol::Smtp)
            m_service->setProperty("options.need-authentication", !m_config.user.isEmpty());
        if (!m_config.user.isEmpty()) {
            m_service->setProperty("auth.username", m_config.user.toStdString());
            m_service->setProperty("auth.password", m_config.password.toStdString());
        }
        // The verifier gets the effective port and the same guard that the socket and time-out
        // factories below share.
        m_service->setCertificateVerifier(std::make_shared<CertificateVerifier>(
            m_config.extraTrustedCertFile, m_config.pinnedCertificates, m_config.effectivePort(m_protocol), m_guard));
        m_service->setSocketFactory(makeGuardedSocketFactory(m_guard));
        m_service->setTimeoutHandlerFactory(makeGuardedTimeoutFactory(m_guard));
        m_service->connect();
    };
    try {
        // The inner try handles only an unreadable login reply. Everything else, including any
        // failure of the retry, goes to the outer catch.
        try {
            open(true);
        } catch (const vmime::exceptions::invalid_response& x) {
            // A server whose AUTHENTICATE answer vmime cannot read (GNU imap4d ends its continuation with a bare
            // LF) would get no login at all: once more, with LOGIN.
            if (m_protocol != Protocol::Imap || m_guard->stopRequested())
                throw;
            LOG_INFO(1, "connect %s: a reply at login could not be read (%s); logging in with LOGIN",
                     where.toUtf8().constData(), sanitizeServerText(fromStd(x.response()), 120).toUtf8().constData());
            // The failed attempt is torn down and the limits restarted before the retry with sasl
            // turned off.
            disconnect();
            beginOperation();
            open(false);
        }
    } catch (...) {
        // connecting is true, so connection and STARTTLS failures read as refusal or TLS failure
        // rather than as a lost line. The error is built before disconnect, whose beginOperation
        // starts new limits that could change what the guard reports.
        const TransportError e = errorFromCurrentException("connect", true);
        disconnect();
        return e;
    }
    LOG_INFO(1, "connected %s", where.toUtf8().constData());
    return TransportError::none();
}

// The bare throw rethrows the exception in flight to select its type. Called outside a catch
// block, it would call std::terminate.
TransportError VmimeService::errorFromCurrentException(const char* operation, bool connecting)
{
    const QString host = m_config.host;
    const int port = m_config.effectivePort(m_protocol);
    TransportError e;
    // Clauses are tried in order, so the broad catches for vmime::exception, std::bad_alloc,
    // std::exception and ... at the end take only what no earlier clause matched.
    try {
        throw;
    } catch (const vmime::exceptions::authentication_error& x) {
        e = {TransportErrorCode::WrongPassword,
             QStringLiteral("The %1 server refused the user name or password.").arg(protocolName(m_protocol))};
        const QString reply = sanitizeServerText(fromStd(x.response()));
        if (!reply.isEmpty())
            e.message += QStringLiteral(" The server said: %1").arg(reply);
    } catch (const vmime::exceptions::operation_timed_out&) {
        if (m_guard->stopRequested())
            e = {TransportErrorCode::Stopped, QStringLiteral("The operation was stopped.")};
        else
            e = {TransportErrorCode::Timeout, QStringLiteral("The server %1:%2 did not answer in time.").arg(host).arg(port)};
    } catch (const vmime::security::cert::serverIdentityException&) {
        e = {TransportErrorCode::UntrustedCertificate,
             QStringLiteral("The certificate of %1 does not name this host; the connection was refused.").arg(host)};
    } catch (const vmime::security::cert::certificateException&) {
        e = {TransportErrorCode::UntrustedCertificate,
             QStringLiteral("The certificate of %1 is not trusted (%2); the connection was refused.")
                 .arg(host, m_guard->certificateProblem())};
    } catch (const vmime::exceptions::tls_exception& x) {
        e = {TransportErrorCode::TlsFailure,
             QStringLiteral("The secure connection to %1:%2 failed: %3").arg(host).arg(port).arg(sanitizeServerText(fromStd(x.what())))};
    } catch (const vmime::exceptions::operation_cancelled&) {
        // A cancel with the byte limit passed is a protocol error; any other cancel is reported as
        // Stopped.
        if (m_guard->overByteLimit())
            e = {TransportErrorCode::ProtocolError,
                 QStringLiteral("The server %1 sent more data than allowed for one operation.").arg(host)};
        else
            e = {TransportErrorCode::Stopped, QStringLiteral("The operation was stopped.")};
    } catch (const vmime::exceptions::connection_greeting_error& x) {
        e = {TransportErrorCode::ProtocolError,
             QStringLiteral("The server %1:%2 did not greet as a %3 server: %4")
                 .arg(host).arg(port).arg(protocolName(m_protocol), sanitizeServerText(fromStd(x.response())))};
    } catch (const vmime::exceptions::connection_error& x) {
        // Only while connecting does a connection error mean the server could not be reached;
        // after that it means an open line broke.
        if (connecting)
            e = {TransportErrorCode::ConnectionRefused,
                 QStringLiteral("Could not connect to %1:%2 (%3).").arg(host).arg(port).arg(sanitizeServerText(fromStd(x.what())))};
        else
            e = {TransportErrorCode::ConnectionLost, QStringLiteral("The connection to %1 was lost.").arg(host)};
    } catch (const vmime::exceptions::socket_exception& x) {
        e = {connecting ? TransportErrorCode::ConnectionRefused : TransportErrorCode::ConnectionLost,
             QStringLiteral("The connection to %1:%2 failed: %3").arg(host).arg(port).arg(sanitizeServerText(fromStd(x.what())))};
    } catch (const vmime::exceptions::not_connected&) {
        e = {TransportErrorCode::ConnectionLost, QStringLiteral("The connection to %1 was lost.").arg(host)};
    } catch (const vmime::exceptions::folder_not_found&) {
        e = {TransportErrorCode::NotFound, QStringLiteral("The folder does not exist on %1.").arg(host)};
    } catch (const vmime::exceptions::message_not_found&) {
        e = {TransportErrorCode::NotFound, QStringLiteral("The message does not exist on %1.").arg(host)};
    } catch (const vmime::exceptions::command_error& x) {
        // Example: a refused "STARTTLS" during connect gives TlsFailure. A refused command after
        // login gives Rejected, with the command cut to 40 characters and the server's reply
        // appended.
        if (connecting && fromStd(x.command()).contains(QLatin1String("STARTTLS"), Qt::CaseInsensitive))
            e = {TransportErrorCode::TlsFailure,
                 QStringLiteral("The server %1:%2 does not offer a secure connection (STARTTLS).").arg(host).arg(port)};
        else
            e = {TransportErrorCode::Rejected,
             QStringLiteral("The server %1 refused %2: %3")
                 .arg(host, sanitizeServerText(fromStd(x.command()), 40), sanitizeServerText(fromStd(x.response())))};
    } catch (const vmime::exceptions::invalid_folder_name& x) {
        // Refused here, before the server saw it: the connection stays as it was.
        e = {TransportErrorCode::BadInput,
             QStringLiteral("A folder name cannot be given to %1 (empty, holding the server's separator or a broken"
                            " character): %2").arg(host, sanitizeServerText(fromStd(x.what()), 120))};
    } catch (const vmime::exceptions::invalid_response& x) {
        e = {TransportErrorCode::ProtocolError,
             QStringLiteral("The server %1 answered %2 with an invalid reply: %3")
                 .arg(host, sanitizeServerText(fromStd(x.command()), 40), sanitizeServerText(fromStd(x.response())))};
    } catch (const vmime::exception& x) {
        e = {TransportErrorCode::ProtocolError,
             QStringLiteral("%1 with %2 failed: %3").arg(QString::fromLatin1(operation), host, sanitizeServerText(fromStd(x.what())))};
    } catch (const std::bad_alloc&) {
        // Listed before std::exception, so running out of memory on a reply is reported as an
        // oversized reply.
        e = {TransportErrorCode::ProtocolError, QStringLiteral("The reply of %1 was too large to handle.").arg(host)};
    } catch (const std::exception& x) {
        e = {TransportErrorCode::ProtocolError,
             QStringLiteral("%1 with %2 failed: %3").arg(QString::fromLatin1(operation), host, sanitizeServerText(QString::fromUtf8(x.what())))};
    } catch (...) {
        e = {TransportErrorCode::ProtocolError, QStringLiteral("%1 with %2 failed.").arg(QString::fromLatin1(operation), host)};
    }
    // vmime's TLS layer rethrows a time-out of the socket below it as its plain base exception too: the server
    // did not answer in time, it did not answer something that cannot be understood.
    if (m_guard->timedOut() && e.code == TransportErrorCode::ProtocolError && !m_guard->overByteLimit())
        e = m_guard->stopRequested()
            ? TransportError{TransportErrorCode::Stopped, QStringLiteral("The operation was stopped.")}
            : TransportError{TransportErrorCode::Timeout,
                             QStringLiteral("The server %1:%2 did not answer in time.").arg(host).arg(port)};
    // vmime's TLS layer rethrows a failed socket as its plain base exception, whose text is the system's
    // ("ENOTCONN: not connected"): what happened is that the line broke.
    if (m_guard->socketFailed() && e.code == TransportErrorCode::ProtocolError && !m_guard->overByteLimit())
        e = {TransportErrorCode::ConnectionLost, QStringLiteral("The connection to %1:%2 was closed.").arg(host).arg(port)};
    // Whatever vmime wrapped it in, a failed certificate check is what the person must see.
    const QString certProblem = m_guard->certificateProblem();
    // These corrections run in sequence, and the later ones win. After the time-out and socket
    // fixes, a recorded certificate problem replaces any other code. Past the byte limit,
    // everything becomes ProtocolError, even Stopped or a certificate error. For example, a TLS
    // failure while the guard holds a certificate problem ends as UntrustedCertificate.
    if (!certProblem.isEmpty() && e.code != TransportErrorCode::UntrustedCertificate)
        e = {TransportErrorCode::UntrustedCertificate,
             QStringLiteral("The certificate of %1 is not trusted (%2); the connection was refused.").arg(host, certProblem)};
    if (m_guard->overByteLimit() && e.code != TransportErrorCode::ProtocolError)
        e = {TransportErrorCode::ProtocolError,
             QStringLiteral("The server %1 sent more data than allowed for one operation.").arg(host)};
    // A hostile server could echo what it was sent; the password never goes further than here.
    if (m_config.password.size() >= 3)
        e.message.replace(m_config.password, QStringLiteral("***"));
    // Logged after the masking, so the log carries the same text the caller gets. A password of
    // fewer than three characters is not masked, so a very short password cannot turn ordinary
    // words into asterisks.
    LOG_ERROR(1, "%s %s failed (%s): %s", operation, m_config.describe(m_protocol).toUtf8().constData(),
              errorCodeName(e.code).toUtf8().constData(), e.message.toUtf8().constData());
    return e;
}

}
