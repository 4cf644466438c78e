/*
 * Checks an account's settings by connecting once through VmimeService, after refusing a blank
 * host name, or an empty user name for any protocol but SMTP.
 */
#include "net/AccountCheck.h"

#include "net/VmimeService.h"

namespace marrow::net {

TransportError checkLogin(const ServerConfig& config, Protocol protocol)
{
    if (config.host.trimmed().isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No server name is set."));
    if (protocol != Protocol::Smtp && config.user.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No user name is set."));
    VmimeService service(config, protocol);
    TransportError e = service.connect();
    // Disconnect runs even after a failed connect; the result is connect's alone.
    service.disconnect();
    return e;
}

}
