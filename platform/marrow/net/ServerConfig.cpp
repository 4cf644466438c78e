/*
 * Derives ports, log descriptions and test-shortened timeouts from a ServerConfig and the protocol
 * it is used for.
 */
#include "net/ServerConfig.h"

#include <QByteArrayList>

namespace marrow::net {

int defaultPort(Protocol protocol, Security security)
{
    const bool implicit = security == Security::ImplicitTls;
    switch (protocol) {
    case Protocol::Imap: return implicit ? 993 : 143;
    case Protocol::Pop3: return implicit ? 995 : 110;
    case Protocol::Smtp: return implicit ? 465 : 587;
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

int portAfterSslSwitch(Protocol protocol, int port, bool implicitTls)
{
    // StartTls stands for the plain port here, since defaultPort only tells implicit TLS from the
    // rest.
    const int plain = defaultPort(protocol, Security::StartTls);
    const int tls = defaultPort(protocol, Security::ImplicitTls);
    if (implicitTls)
        // SMTP's old port 25 and the submission port both have the TLS port 465 as their counterpart.
        return (port == plain || port <= 0 || (protocol == Protocol::Smtp && port == 25)) ? tls : port;
    // Example: POP3 at 995 with the box cleared becomes 110; a port of 2995 stays.
    return (port == tls || port <= 0) ? plain : port;
}

void applyTestBounds(ServerConfig* config)
{
    const QByteArray bounds = qgetenv("ZEDO_TEST_NET_BOUNDS");
    // Each comma-separated name=seconds pair is read alone; a pair with no name, a non-number or a
    // value of zero or less is skipped, as is an unknown name.
    for (const QByteArray& pair : bounds.split(',')) {
        const int at = pair.indexOf('=');
        bool ok = false;
        const int seconds = at > 0 ? pair.mid(at + 1).trimmed().toInt(&ok) : 0;
        if (!ok || seconds <= 0)
            continue;
        const QByteArray name = pair.left(at).trimmed();
        if (name == "idle")
            config->timeoutSeconds = seconds;
        else if (name == "folder")
            config->folderWaitSeconds = seconds;
    }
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
