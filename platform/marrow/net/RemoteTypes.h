#pragma once
// Plain values the transport hands to the engine: folders, folder states and fetched messages.
#include "net/TransportError.h"
#include "tessel/ReadResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace marrow::net {

// Message flags as the engine mirrors them (our own bits, independent of vmime).
enum MessageFlag {
    FlagSeen = 1,
    FlagFlagged = 2,
    FlagAnswered = 4,
    FlagDeleted = 8,
    FlagDraft = 16
};

enum class SpecialUse { None, Drafts, Sent, Trash, Junk, Archive, Other };

struct RemoteFolder {
    QStringList path;            // components from the top, decoded ("INBOX", "Work" / "2026")
    QString name;                // last component
    SpecialUse specialUse = SpecialUse::None;
    int type = 13;               // engine folder type: 3 inbox, 4 drafts, 5 sent, 6 deleted, 7 junk, 13 user
    bool selectable = true;      // false: a pure container (\Noselect)
    bool hasChildren = false;
};

// A server's folder list: whole when no listed line was passed over.
using ListedFolders = marrow::ReadResult<QList<RemoteFolder>>;

struct FolderStatus {
    quint32 uidValidity = 0;     // a change means every UID known locally is void
    quint32 uidNext = 0;
    int messageCount = 0;
    int unseenCount = 0;
};

struct MessageState {
    quint32 uid = 0;
    int flags = 0;               // MessageFlag bits
    qint64 size = 0;
    bool hasFlags = true;        // false: the server's answer named no flags, so flags says nothing
};

struct FetchedMessage {
    quint32 uid = 0;             // IMAP UID; 0 for POP3
    QString uidl;                // POP3 UIDL; empty for IMAP
    int flags = 0;               // MessageFlag bits (IMAP)
    bool hasFlags = true;        // false: the server named no flags (IMAP), so flags says nothing
    qint64 size = 0;             // size the server announced
    QByteArray raw;              // the RFC 5322 message as the server holds it; empty when tooLarge or unavailable
    bool tooLarge = false;       // over ServerConfig::maxMessageBytes: not downloaded
    bool unavailable = false;    // the server handed no message (BODY[] NIL, an empty or no body): none to keep,
                                 // and none to pass over; it is asked for again
};

// What a sink answers for one message: go on, stop (the caller asked: the engine stops, the person stopped
// the work), or stop because the local store did not take it (a full disk, a damaged store). true and false
// answer go on and stop.
class SinkAnswer {
public:
    enum Kind { Go, Stop, StoreRefused };
    SinkAnswer(bool goOn) : m_kind(goOn ? Go : Stop) {}
    SinkAnswer(Kind kind) : m_kind(kind) {}
    bool goOn() const { return m_kind == Go; }
    Kind kind() const { return m_kind; }
    // The error that ends the operation after the message `which` (an answer that does not go on): "stopped",
    // or "the store refused it".
    TransportError endedAfter(const QString& which) const;

private:
    Kind m_kind;
};

// Receives each message as soon as it is complete. An answer other than Go ends the operation with the
// answer's error (SinkAnswer::endedAfter) and nothing after that message is fetched.
using MessageSink = std::function<SinkAnswer(const FetchedMessage&)>;

}
