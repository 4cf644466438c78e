#pragma once
// Where and how to reach one mail server: a plain value handed to every transport call.
#include <QString>

namespace marrow::net {

enum class Security { None, StartTls, ImplicitTls };
enum class Protocol { Imap, Pop3, Smtp };

struct ServerConfig {
    QString host;
    int port = 0;                         // 0: the usual port of the protocol for the security mode
    Security security = Security::StartTls;
    QString user;                         // empty: no login (SMTP only)
    QString password;                     // never logged, never part of describe()
    QString extraTrustedCertFile;         // PEM with CA or server certificates trusted besides the system store
    int timeoutSeconds = 60;              // no data for this long ends the operation
    int operationTimeoutSeconds = 1800;   // one operation (a fetch, a send) never takes longer than this
    qint64 maxMessageBytes = 64LL * 1024 * 1024;   // larger messages are not downloaded
    qint64 maxReplyBytes = 256LL * 1024 * 1024;    // one operation may not receive more than this

    int effectivePort(Protocol protocol) const;
    QString describe(Protocol protocol) const;   // "imap://user@host:993 (TLS)" for logs and messages
};

int defaultPort(Protocol protocol, Security security);
QString protocolName(Protocol protocol);

}
