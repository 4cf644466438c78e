#pragma once
// What a failed connection to a mail server means, in the person's language: the engine reports the
// failure's kind (marrow::net::TransportErrorCode) and the server; the windows word it.
#include <QString>

namespace ConnectionErrors {

// The translated reason for a transport error code, followed by the server ("host:port") when given;
// empty for a code that is no transport failure (the caller falls back to the engine's own words).
QString text(int code, const QString& server = QString());

}
