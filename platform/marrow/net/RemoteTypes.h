#pragma once
// Plain values the transport hands to the engine: folders, folder states and fetched messages.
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

// Receives each message as soon as it is complete. Return false to stop (e.g. the local store failed):
// the operation then ends with a "stopped" error and nothing after that message is fetched.
using MessageSink = std::function<bool(const FetchedMessage&)>;

}
