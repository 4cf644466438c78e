/*
 * Finds which of the four role folders (Drafts, Sent, Trash, Junk) a listing lacks, makes them
 * under the account's personal namespace and lists again so the new folders carry their roles. Two
 * process-wide tables, guarded by one mutex, remember per account the role folders a server
 * refused to make and its namespace prefix; forgetRefusedRoleFolders empties both.
 * listFoldersWithRoles drives the rest: list, drop refused types, get the namespace, create,
 * relist.
 */
#include "net/RoleFolders.h"

#include "net/FolderTypes.h"
#include "net/ImapSession.h"
#include "tessel/Log.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QSet>

namespace marrow::net {

namespace {

constexpr int kRoleTypes[] = {FolderDrafts, FolderSent, FolderDeleted, FolderJunk};

// (account, type) of the role folders servers refused to make; the accounts' threads share it.
QMutex g_refusedLock;
// Keyed by (account, engine folder type); an entry stops further CREATE attempts for that pair
// until cleared.
QSet<QPair<int, int>> g_refused;
// Personal namespace prefixes by account, as their servers named them.
QHash<int, QStringList> g_namespaces;

void noteRefused(int account, int type)
{
    QMutexLocker lock(&g_refusedLock);
    g_refused.insert(qMakePair(account, type));
}

// Gives an empty name for a type outside the four role types, so roleFolderPath would then end in
// an empty component.
QString usualName(int type)
{
    switch (type) {
    case FolderDrafts: return QStringLiteral("Drafts");
    case FolderSent: return QStringLiteral("Sent");
    case FolderDeleted: return QStringLiteral("Trash");
    case FolderJunk: return QStringLiteral("Junk");
    default: return QString();
    }
}

// A refused command or a missing folder concerns that folder only; anything else ends the session.
bool connectionLevel(const TransportError& e)
{
    // BadInput also counts as folder-level, so a name the server cannot take does not end the
    // session.
    return !e.ok() && e.code != TransportErrorCode::Rejected && e.code != TransportErrorCode::NotFound
        && e.code != TransportErrorCode::BadInput;
}

}

QList<int> missingRoleFolders(const QList<RemoteFolder>& folders)
{
    QList<int> missing;
    for (int type : kRoleTypes) {
        bool found = false;
        for (const RemoteFolder& f : folders)
            found = found || f.type == type;
        if (!found)
            missing.append(type);
    }
    return missing;
}

QStringList roleFolderPath(const QStringList& namespacePrefix, int type)
{
    return namespacePrefix + QStringList{usualName(type)};
}

bool roleFolderRefused(int account, int type)
{
    QMutexLocker lock(&g_refusedLock);
    return g_refused.contains(qMakePair(account, type));
}

void forgetRefusedRoleFolders()
{
    QMutexLocker lock(&g_refusedLock);
    g_refused.clear();
    g_namespaces.clear();
}

TransportError accountNamespace(ImapSession& session, int account, QStringList* prefix)
{
    {
        // The lock is released before the server is asked, so other threads are not held through a
        // round trip; the answer is cached only when the command succeeded.
        QMutexLocker lock(&g_refusedLock);
        const auto known = g_namespaces.constFind(account);
        if (known != g_namespaces.cend()) {
            *prefix = known.value();
            return TransportError::none();
        }
    }
    const TransportError e = session.personalNamespace(prefix);
    if (e.ok()) {
        QMutexLocker lock(&g_refusedLock);
        g_namespaces.insert(account, *prefix);
    }
    return e;
}

TransportError listFoldersWithRoles(ImapSession& session, ListedFolders* folders, int account)
{
    TransportError e = session.listFolders(folders);
    // A failed listing, or one that passed over lines, is returned untouched: a folder seen as
    // missing might be on a skipped line.
    if (!e.ok() || !folders->whole)
        return e;
    QList<int> missing;
    for (int type : missingRoleFolders(folders->rows))
        if (!roleFolderRefused(account, type))
            missing.append(type);
    if (missing.isEmpty())
        return e;
    QStringList prefix;
    e = accountNamespace(session, account, &prefix);
    // A refused NAMESPACE leaves prefix empty, so folders are made at the top; only a
    // connection-level error stops here.
    if (connectionLevel(e))
        return e;
    if (!e.ok())
        LOG_ERROR(1, "imap: the server's namespace is not known, role folders are made at the top: %s",
                  qPrintable(e.message));
    QHash<int, QStringList> made;
    for (int type : missing) {
        const QStringList path = roleFolderPath(prefix, type);
        e = session.createFolder(path);
        if (connectionLevel(e))
            return e;
        if (e.ok()) {
            made.insert(type, path);
            LOG_INFO(1, "imap: the server had no folder of type %d; %s made", type,
                     qPrintable(path.join(QLatin1Char('/'))));
        } else {
            noteRefused(account, type);
            LOG_ERROR(1, "account %d: the server has no folder of type %d and refused to make %s (not asked again "
                      "until the next start): %s", account, type, qPrintable(path.join(QLatin1Char('/'))),
                      qPrintable(e.message));
        }
    }
    // When nothing was made the first listing stands, and refusals are not reported as an error.
    if (made.isEmpty())
        return TransportError::none();
    // Relisting picks up the new folders, and its error is what the caller receives; a made folder
    // still typed as a user folder is then given its role by exact path match.
    e = session.listFolders(folders);
    // Names count as role folders only at the top or below INBOX; a folder made under another prefix has a role
    // all the same.
    for (const int type : missingRoleFolders(folders->rows))
        for (RemoteFolder& f : folders->rows)
            if (made.contains(type) && f.path == made.value(type) && f.selectable && f.type == FolderUser)
                f.type = type;
    return e;
}

}
