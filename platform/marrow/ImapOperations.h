#pragma once
// Writing an account's queued local changes (ImapPendingOp rows) to the server: one small class per kind
// of change, each with its run step, and the flush that runs the queue in order.
#include "ImapOpRow.h"
#include "MailStore.h"
#include "net/TransportError.h"
#include "tessel/MailAccount.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QSet>
#include <QSharedPointer>
#include <QVector>
#include <functional>

class MarrowCore;
class WorkInfo;
namespace marrow {
namespace net {
class ImapSession;
}
}

namespace ImapOperations {

// The folder renames of the account's queue, in their order: read with the queue once per run of it, and
// again only when the store's imapRenamesMark() says they changed (a rename queued while the queue runs).
struct QueuedRenames {
    QVector<ImapPendingOp> rows;
    quint64 mark = 0;   // the store's imapRenamesMark() taken before rows were read
};

// \Deleted marks of other messages a change lifted for a plain EXPUNGE, as noted with its row.
struct LiftedMarks {
    QString path;   // the server folder, encoded as the server named it then
    QList<quint32> uids;
    quint32 validity = 0;
};

// What a run step works with.
struct Context {
    marrow::net::ImapSession& session;
    MarrowCore* core;
    const MailAccount& account;
    // Maps the account's server folders to local ones and gives the mapped rows (a draft needs the server's
    // Drafts folder, which may not be known yet).
    std::function<marrow::net::TransportError(QVector<ImapFolderRow>*)> mapFolders;
    // The work list's entry of the imported mail this flush stores on the server (made by its first one).
    QSharedPointer<WorkInfo> upload = {};
    // Server folders (encoded paths) the server refused to make in this flush: they stay on this computer only.
    QSet<QString> refusedFolders = {};
    // The renames of the queue this flush runs (see QueuedRenames). Used on the flush's thread and by a
    // step's local change, which runs on the writer while the flush's thread waits for it.
    QueuedRenames renames = {};
    // The UIDVALIDITY of server folders (encoded, as the server names them) as the server answered in this
    // flush; forgotten when a folder change runs.
    QHash<QString, quint32> validity = {};
    // Mails bound in this flush to a copy the server just named (a move's, a draft's): their UIDs are fresh.
    QSet<int> rebound = {};
    // Changes not made because the folder they name was made anew on the server since they were queued.
    int voided = 0;
    // Server folders (as shown) that were not deleted because their mail could not all go to Trash first.
    QStringList keptFolders = {};
    // Marks lifted in this flush and noted with the row of the change that lifted them, by row.
    QHash<qint64, LiftedMarks> lifted = {};
};

// The rows one run step took: what it wrote (or found nothing to write for) and the row after them, and
// what the step changes here after the server's answer (run in the writer's command that drops the rows
// it took, so both commit together).
struct Batch {
    QList<qint64> done;
    QList<int> mails;
    int next = 0;
    std::function<bool(const StoreWrite&)> local;
    // What the step got done on the server before the line broke, noted with the rows it took, which stay
    // queued (run in a writer's command of its own when the step fails with the connection).
    std::function<bool(const StoreWrite&)> keep = {};
};

class Operation {
public:
    virtual ~Operation() = default;
    // Writes ops[at], and the rows right after it that go in the same command, to the server. The rows it
    // took go to batch (done and mails hold ops[at]'s already, next is at + 1).
    virtual marrow::net::TransportError run(Context& c, const QVector<ImapPendingOp>& ops, int at,
                                            Batch* batch) const = 0;
    // The step of a kind; null for a row this version cannot read.
    static const Operation* of(ImapOpKind kind);
};

// A refused command or a vanished message concerns that change only; anything else means the connection is
// gone and the remaining changes wait for the next one.
bool isConnectionLevel(const marrow::net::TransportError& e);

// Paths of folders this computer placed at the top of a server whose own folders all live below its personal
// namespace ("INBOX." on Courier) moved below the prefix, with the mails bound to them and the changes queued
// for them (see ImapSync::outsideNamespace). The flush does it first; an error only when the connection is gone.
marrow::net::TransportError placeInNamespace(Context& c);

// Writes the account's queued changes in order. Stops at the first connection-level failure and keeps that
// change and the rest; a change the server refuses is logged and dropped.
marrow::net::TransportError flush(Context& c);

}
