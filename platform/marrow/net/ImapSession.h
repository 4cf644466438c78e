#pragma once
// One IMAP connection for the engine's worker thread: folder list, UID-based fetch of new and older mail,
// flags both ways, copy/move/delete and APPEND. Every call returns a TransportError; after a connection
// failure the session is disconnected and the caller connects again. vmime makes the connection (TLS, login);
// every folder command is sent and its answer read by our own reader, one way for every folder.
//
// Whole answers: a call that lists a folder's messages (listMessages, listMessagesIn, fetchNewSince, countOlder,
// fetchOlder) hands back a list only when the server's answer held every message of the range: the messages
// answered are a run of the folder's sequence numbers without a gap, starting where the range starts (the
// message before it has a UID below the range's and the run's) and ending where it ends (the last at EXISTS for
// an open range, the next above the range and the run for a closed one); a SELECT answer without EXISTS is no
// answer, nor is "0 EXISTS" for a folder the STATUS just before counted as holding mail. Otherwise the call fails with
// TransportErrorCode::Incomplete (the connection stays) and hands back no list: a message absent from a list
// that came back is absent on the server, never left out by a short answer.
#include "net/RemoteTypes.h"
#include "net/ServerConfig.h"
#include "net/TransportError.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace marrow::net {

class VmimeService;

class ImapSession {
public:
    explicit ImapSession(const ServerConfig& config);
    ~ImapSession();
    ImapSession(const ImapSession&) = delete;
    ImapSession& operator=(const ImapSession&) = delete;

    TransportError connect();
    void disconnect();
    bool isConnected() const;
    // Safe from another thread: the running operation ends soon with a "stopped" error.
    void requestStop();
    // The calls between these two are one folder's receive, bounded as a whole: they may wait on the server
    // ServerConfig::folderWaitSeconds in all, beyond what their bytes and commands earn; past it a call fails
    // with TransportErrorCode::Timeout (a server that stalls or trickles costs a folder a bounded time).
    void beginFolderReceive();
    void endFolderReceive();

    // Every folder with its engine type (see assignFolderTypes). A listed line that cannot be read (or names a
    // folder no command can) is passed over, logged once, and the rest listed, not whole: a folder missing
    // from such a listing may still be on the server. On an error, none listed.
    TransportError listFolders(ListedFolders* folders);
    // Where this account's own new folders go: the personal namespace's prefix as path components (["INBOX"]
    // for "INBOX." with "." as separator), empty for the top level or when the server names none.
    TransportError personalNamespace(QStringList* prefix);
    // True when the logged-in session offers the capability (e.g. "UIDPLUS").
    bool hasCapability(const QString& name);
    TransportError folderStatus(const QStringList& folder, FolderStatus* status);
    // UID, flags and size of every message: what the engine compares to mirror server-side changes. Whole or
    // an error (see above).
    TransportError listMessages(const QStringList& folder, QList<MessageState>* messages);

    // UID, flags and size of the messages with fromUid <= UID <= toUid (toUid 0: no upper end), sorted by UID;
    // total gets the folder's message count (EXISTS). One FETCH (and at most one more for the messages next to
    // the range), so a sync costs what is local, not the whole folder. Whole or TransportErrorCode::Incomplete
    // (see above): messages is then empty, and nothing may be taken as gone.
    TransportError listMessagesIn(const QStringList& folder, quint32 fromUid, quint32 toUid,
                                  QList<MessageState>* messages, int* total = nullptr);
    // Downloads these messages in the order given. A UID the server no longer has (before its body was asked
    // for, or while it was) is skipped; one its search still names but its FETCH answer left out is handed to
    // the sink as unavailable (in its place in the order), like a message whose body did not come whole (BODY[]
    // NIL, a body whose length is not every RFC822.SIZE the server gave for it).
    TransportError fetchMessages(const QStringList& folder, const QList<quint32>& uids, const MessageSink& sink);
    // Messages with a UID above lastUid, oldest first, at most maxCount (-1: all), each handed to sink as
    // soon as it is complete. Fetching does not mark messages as read.
    TransportError fetchNewSince(const QStringList& folder, quint32 lastUid, const MessageSink& sink, int maxCount = -1);
    // How many messages have a UID below oldestLocalUid (0: nothing is local, so every message counts).
    TransportError countOlder(const QStringList& folder, quint32 oldestLocalUid, int* count);
    // The newest `count` (-1: all) of those older messages, newest first.
    TransportError fetchOlder(const QStringList& folder, quint32 oldestLocalUid, int count, const MessageSink& sink);
    TransportError fetchMessage(const QStringList& folder, quint32 uid, FetchedMessage* message);

    // Adds (add = true) or removes the MessageFlag bits on the messages.
    TransportError setFlags(const QStringList& folder, const QList<quint32>& uids, int flags, bool add);
    // newUids (may be null) gets, in the place of each of uids, the UID of its copy in the target as the server
    // names it (UIDPLUS's COPYUID), 0 for one it does not name; empty when it names none or its code cannot be
    // paired with the messages copied. newValidity (may be null) gets the target's UIDVALIDITY the code names.
    TransportError copyMessages(const QStringList& folder, const QList<quint32>& uids, const QStringList& target,
                                QList<quint32>* newUids = nullptr, quint32* newValidity = nullptr);
    // Where a plain EXPUNGE must lift the \Deleted marks of messages another client marked (see deleteMessages):
    // handed their UIDs and the folder's UIDVALIDITY before the marks are lifted, so that they can be put back
    // should the line break before the session does it; false: nothing is lifted, nothing expunged.
    using KeepLifted = std::function<bool(const QList<quint32>& uids, quint32 validity)>;
    // The removers below take the proof of the read their caller decided on (marrow::WholeRead): the folder's
    // list read whole, or the UIDVALIDITY the UIDs were read under answered again; a short read gives none.
    // Copy, mark deleted, expunge (see deleteMessages).
    TransportError moveMessages(const marrow::WholeRead& uidsRead, const QStringList& folder,
                                const QList<quint32>& uids, const QStringList& target,
                                QList<quint32>* newUids = nullptr, const KeepLifted& keepLifted = nullptr);
    // Mark deleted and expunge only these messages: UID EXPUNGE where the server offers UIDPLUS; else the other
    // messages another client marked deleted lose the mark for the moment of a plain EXPUNGE and get it back.
    // If the marks change meanwhile nothing is expunged (ours stay marked deleted, logged). A search of the
    // marks answered without its SEARCH line is no answer: nothing is expunged, and it fails.
    TransportError deleteMessages(const marrow::WholeRead& uidsRead, const QStringList& folder,
                                  const QList<quint32>& uids, const KeepLifted& keepLifted = nullptr);
    // Stores a message (a draft, a sent copy). newUid gets its UID when the server reports it, newValidity the
    // folder's UIDVALIDITY its code names; may be null.
    TransportError appendMessage(const QStringList& folder, const QByteArray& raw, int flags,
                                 const QDateTime& date = QDateTime(), quint32* newUid = nullptr,
                                 quint32* newValidity = nullptr);
    // The UIDs of the folder's messages whose Message-ID header holds messageId (as "<a@b>"), from one whole
    // search answer: whether a copy made by a command whose answer was lost is there.
    TransportError findByMessageId(const QStringList& folder, const QString& messageId, QList<quint32>* uids);
    // The UIDs of the folder's messages of exactly this size (RFC822.SIZE), from one whole search answer: where a
    // copy of a message without a Message-ID may be, made by a command whose answer was not seen.
    TransportError findBySize(const QStringList& folder, qint64 size, QList<quint32>* uids);
    // Makes the folder; one that exists already counts as made.
    TransportError createFolder(const QStringList& folder);
    // Renames (or moves) a folder with the folders below it.
    TransportError renameFolder(const QStringList& folder, const QStringList& newPath);
    // Deletes the folder with its messages on the server: on the word of a whole read that found it empty.
    TransportError deleteFolder(const marrow::WholeRead& foundEmpty, const QStringList& folder);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}
