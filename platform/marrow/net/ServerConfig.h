#pragma once
// Where and how to reach one mail server: a plain value handed to every transport call.
#include <QString>
#include <QStringList>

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
    QStringList pinnedCertificates;       // SHA-256 fingerprints of server certificates the person trusted
    int timeoutSeconds = 60;              // no data for this long ends the operation
    int operationTimeoutSeconds = 1800;   // one operation (a fetch, a send) never takes longer than this
    // One folder's receive as a whole (IMAP): its commands may wait on the server folderWaitSeconds in all, plus
    // 1 s for every folderMinBytesPerSecond bytes received and folderSecondsPerCommand for every command's round
    // trip. An answer that comes at that rate or faster is never cut (a big body on a slow line earns its time);
    // a server that stalls or trickles a byte at a time costs the folder about folderWaitSeconds, not an hour.
    int folderWaitSeconds = 60;
    qint64 folderMinBytesPerSecond = 4096;
    double folderSecondsPerCommand = 0.5;
    qint64 maxMessageBytes = 64LL * 1024 * 1024;   // larger messages are not downloaded
    qint64 maxReplyBytes = 256LL * 1024 * 1024;    // one operation may not receive more than this

    int effectivePort(Protocol protocol) const;
    QString describe(Protocol protocol) const;   // "imap://user@host:993 (TLS)" for logs and messages
};

int defaultPort(Protocol protocol, Security security);
// Tests shorten the bounds of the engine's connections through ZEDO_TEST_NET_BOUNDS ("idle=5,folder=5": seconds of
// timeoutSeconds and folderWaitSeconds), so that a stalling test server costs seconds; unset, nothing changes.
void applyTestBounds(ServerConfig* config);
// The port after the SSL box of a server was ticked (implicitTls) or cleared: a well-known port moves to
// its counterpart (143/993, 110/995, 25 or 587/465), a port of the person's own choosing stays.
int portAfterSslSwitch(Protocol protocol, int port, bool implicitTls);
QString protocolName(Protocol protocol);

}
