#include "net/ServerConfig.h"

namespace marrow::net {

int defaultPort(Protocol protocol, Security security)
{
    const bool implicit = security == Security::ImplicitTls;
    switch (protocol) {
    case Protocol::Imap: return implicit ? 993 : 143;
    case Protocol::Pop3: return implicit ? 995 : 110;
    case Protocol::Smtp: return implicit ? 465 : 587;
    }
    return 0;
}

QString protocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Imap: return QStringLiteral("IMAP");
    case Protocol::Pop3: return QStringLiteral("POP3");
    case Protocol::Smtp: return QStringLiteral("SMTP");
    }
    return QString();
}

int ServerConfig::effectivePort(Protocol protocol) const
{
    return port > 0 ? port : defaultPort(protocol, security);
}

QString ServerConfig::describe(Protocol protocol) const
{
    QString mode;
    switch (security) {
    case Security::None: mode = QStringLiteral("plain"); break;
    case Security::StartTls: mode = QStringLiteral("STARTTLS"); break;
    case Security::ImplicitTls: mode = QStringLiteral("TLS"); break;
    }
    QString who = user.isEmpty() ? QString() : user + QLatin1Char('@');
    return QStringLiteral("%1://%2%3:%4 (%5)")
        .arg(protocolName(protocol).toLower(), who, host)
        .arg(effectivePort(protocol))
        .arg(mode);
}

}
