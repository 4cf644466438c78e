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
    TransportError listMessages(QList<Pop3Entry>* entries);
    // Downloads, in server order, the messages whose UIDL is not in knownUidls (at most maxCount, -1: all).
    // A RETR that brings nothing, or not the length LIST gave (and the reply's "n octets"), reaches the sink
    // as unavailable, without its bytes. Nothing is deleted here: the caller deletes what it has made safe.
    TransportError fetchNew(const QSet<QString>& knownUidls, const MessageSink& sink, int maxCount = -1);
    // Marks these messages for deletion (taking effect at disconnect).
    TransportError deleteMessages(const QStringList& uidls);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}
