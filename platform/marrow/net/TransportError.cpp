/*
 * Turns transport outcomes into text: a short fixed name for each error code for logs, the error
 * that ends receiving after a given message, and server text made fit to put inside our own
 * messages.
 */
#include "net/TransportError.h"
#include "net/RemoteTypes.h"

namespace marrow::net {

QString errorCodeName(TransportErrorCode code)
{
    // Each enumerator has its own case, so the final return is reached only for a value cast from
    // outside the enumeration.
    switch (code) {
    case TransportErrorCode::None: return QStringLiteral("none");
    case TransportErrorCode::WrongPassword: return QStringLiteral("wrong password");
    case TransportErrorCode::UnknownHost: return QStringLiteral("unknown host");
    case TransportErrorCode::ConnectionRefused: return QStringLiteral("connection refused");
    case TransportErrorCode::TlsFailure: return QStringLiteral("TLS failure");
    case TransportErrorCode::UntrustedCertificate: return QStringLiteral("untrusted certificate");
    case TransportErrorCode::Timeout: return QStringLiteral("timeout");
    case TransportErrorCode::ProtocolError: return QStringLiteral("protocol error");
    case TransportErrorCode::ConnectionLost: return QStringLiteral("connection lost");
    case TransportErrorCode::NotFound: return QStringLiteral("not found");
    case TransportErrorCode::Rejected: return QStringLiteral("rejected");
    case TransportErrorCode::BadInput: return QStringLiteral("bad input");
    case TransportErrorCode::Stopped: return QStringLiteral("stopped");
    case TransportErrorCode::StoreRefused: return QStringLiteral("store refused");
    case TransportErrorCode::RejectedForGood: return QStringLiteral("rejected for good");
    case TransportErrorCode::Incomplete: return QStringLiteral("incomplete answer");
    }
    return QStringLiteral("unknown");
}

// Only a StoreRefused answer becomes StoreRefused; any other kind is reported as Stopped, with
// which naming the last message in the text.
TransportError SinkAnswer::endedAfter(const QString& which) const
{
    if (m_kind == StoreRefused)
        return TransportError::make(TransportErrorCode::StoreRefused,
                                    QStringLiteral("The local store did not take message %1.").arg(which));
    return TransportError::make(TransportErrorCode::Stopped, QStringLiteral("Receiving stopped after message %1.").arg(which));
}

// Tabs and line ends become spaces and other non-printing characters are dropped. Once maxLength
// characters are kept, the rest becomes "...", so the result is at most maxLength + 3 long before
// simplified() trims it and collapses runs of spaces. With maxLength 3, "abcdef" gives "abc...",
// and "a", CR, LF, "b" gives "a b".
QString sanitizeServerText(const QString& text, int maxLength)
{
    QString out;
    out.reserve(qMin(text.size(), maxLength + 3));
    for (const QChar c : text) {
        // Checked before each character is added, so a text of exactly maxLength characters ends
        // without an ellipsis.
        if (out.size() >= maxLength) {
            out += QStringLiteral("...");
            break;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            out += QLatin1Char(' ');
        else if (c.isPrint())
            out += c;
    }
    return out.simplified();
}

}
