#pragma once
// One POP3 connection: the UIDL list, download of the messages not yet known, deletion on the server of
// the messages the caller names. The marks take effect at QUIT: a broken connection deletes nothing.
#include "net/RemoteTypes.h"
#include "net/ServerConfig.h"
#include "net/TransportError.h"

#include <QSet>
#include <memory>

namespace marrow::net {

struct Pop3Entry {
    int number = 0;      // position in this session
    QString uidl;
    qint64 size = 0;
};

// The maildrop's listing: whole (every message of the session listed once) or failed.
using Pop3Listing = marrow::ReadResult<QList<Pop3Entry>>;

class Pop3Session {
public:
    explicit Pop3Session(const ServerConfig& config);
    ~Pop3Session();
    Pop3Session(const Pop3Session&) = delete;
    Pop3Session& operator=(const Pop3Session&) = delete;

    TransportError connect();
    // Ends the session with QUIT: deletions requested in it take effect now.
    TransportError disconnect();
    bool isConnected() const;
    void requestStop();

    // The maildrop's LIST and UIDL, read whole or not at all: a refused listing, a line that cannot be read or a
    // message left out fails (Rejected, ProtocolError), so no caller takes a message as gone or as new from it.
    TransportError listMessages(Pop3Listing* listing);
    // Downloads, in server order, the messages whose UIDL is not in knownUidls (at most maxCount, -1: all).
    // A RETR that brings nothing, or not the length LIST gave (and the reply's "n octets"), reaches the sink
    // as unavailable, without its bytes. Nothing is deleted here: the caller deletes what it has made safe.
    // A unique-id the listing gives to several messages (RFC 1939 forbids it) names none of them: each is
    // fetched and handed over under twinName(), its unique-id and its bytes' digest, unless that is known.
    TransportError fetchNew(const QSet<QString>& knownUidls, const MessageSink& sink, int maxCount = -1);
    // Marks for deletion (taking effect at disconnect) each message named: one that fetchNew handed over in
    // this session under that name (by its number: the message stored), or one whose unique-id this session's
    // whole listing gives to it alone. Nothing else: not the twin of a unique-id listed twice. *marked gets
    // the names whose DELE the server took. Takes the proof of this session's listing (listMessages).
    TransportError deleteMessages(const marrow::WholeRead& listed, const QStringList& uidls,
                                  QStringList* marked = nullptr);
    // The unique-ids this session's listing gives to more than one message.
    QStringList sharedUidls() const;
    // The name under which a message whose unique-id is shared is handed over and known.
    static QString twinName(const QString& uidl, const QByteArray& raw);
    static bool isTwinName(const QString& name) { return name.contains(QLatin1Char(' ')); }
    // The unique-id of a name fetchNew handed over.
    static QString uidlOf(const QString& name) { return name.section(QLatin1Char(' '), 0, 0); }

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Whether a RETR reply `raw` (stuffed dots undone, line ends as they came) is the whole message whose size LIST
// gave as `listed` and whose reply's first line is `status` ("+OK n octets" is checked too).
bool pop3RetrievedWhole(const QByteArray& raw, qint64 listed, const QByteArray& status);

}
