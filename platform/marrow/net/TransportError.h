#pragma once
// The outcome of one transport operation: a code the engine can act on and a message a person can read.
#include <QString>

namespace marrow::net {

enum class TransportErrorCode {
    None = 0,
    WrongPassword,          // the server refused the user name or password
    UnknownHost,            // the host name does not resolve
    ConnectionRefused,      // nothing listens there, or the connection could not be made
    TlsFailure,             // TLS negotiation failed, or STARTTLS is not offered while it was asked for
    UntrustedCertificate,   // the certificate is not trusted or does not name the host
    Timeout,                // the server did not answer in time
    ProtocolError,          // the server answered something unexpected, malformed or too large
    ConnectionLost,         // the connection broke during the operation
    NotFound,               // folder or message does not exist on the server
    Rejected,               // the server refused the command (a recipient, a folder name, ...)
    BadInput,               // the caller's data cannot be sent as it is (an invalid address, ...)
    Stopped,                // the caller asked to stop
    StoreRefused,           // the local store did not take a received message (a full disk, a damaged store)
    RejectedForGood,        // the server refused for good (an SMTP 5xx reply): the same request is refused again
    Incomplete              // the server's answer was read to its end but lacked some of what it should hold (a
                            // message of the folder): nothing is taken from it, the same read is made again later
};

struct TransportError {
    TransportErrorCode code = TransportErrorCode::None;
    QString message;

    bool ok() const { return code == TransportErrorCode::None; }
    static TransportError none() { return {}; }
    static TransportError make(TransportErrorCode code, const QString& message) { return {code, message}; }
};

QString errorCodeName(TransportErrorCode code);

// Server text put into our messages: control characters removed, length capped.
QString sanitizeServerText(const QString& text, int maxLength = 200);

}
