/*
 * Maps a transport error code to one translated sentence, adding the server in parentheses when
 * one is given.
 */
#include "ConnectionErrors.h"

#include "net/TransportError.h"

#include <QCoreApplication>

namespace ConnectionErrors {

namespace {
// Looks the text up under the "ConnectionErrors" context, so every sentence below shares one
// translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("ConnectionErrors", text);
}
}

QString text(int code, const QString& server)
{
    using marrow::net::TransportErrorCode;
    QString reason;
    // The int is cast straight to the enum. Any value that is not one of the listed cases,
    // including one the enum does not name, reaches default and gives an empty string.
    switch (TransportErrorCode(code)) {
    case TransportErrorCode::WrongPassword: reason = tr("The server refused the user name or the password."); break;
    case TransportErrorCode::UnknownHost: reason = tr("The server name could not be found."); break;
    case TransportErrorCode::ConnectionRefused: reason = tr("The server refused the connection."); break;
    case TransportErrorCode::TlsFailure: reason = tr("No secure connection could be made to the server."); break;
    case TransportErrorCode::UntrustedCertificate: reason = tr("The server's certificate is not trusted."); break;
    case TransportErrorCode::Timeout: reason = tr("The server did not answer in time."); break;
    case TransportErrorCode::ProtocolError: reason = tr("The server gave an answer that could not be understood."); break;
    case TransportErrorCode::ConnectionLost: reason = tr("The connection to the server was lost."); break;
    case TransportErrorCode::NotFound: reason = tr("The server does not have the folder or the mail."); break;
    case TransportErrorCode::Rejected: reason = tr("The server refused the request."); break;
    case TransportErrorCode::BadInput: reason = tr("The receiving and the sending server must both be given."); break;
    case TransportErrorCode::Stopped: reason = tr("The check was stopped."); break;
    default: return QString();
    }
    // For example, UnknownHost with "mail.example.org:993" gives "The server name could not be
    // found. (mail.example.org:993)". The "%1 (%2)" pattern is translated too, so a language can
    // reorder the two parts.
    return server.isEmpty() ? reason : tr("%1 (%2)").arg(reason, server);
}

}
