#include "net/RoleFolders.h"

#include "net/FolderTypes.h"
#include "net/ImapSession.h"
#include "tessel/Log.h"

#include <QHash>

namespace marrow::net {

namespace {

constexpr int kRoleTypes[] = {FolderDrafts, FolderSent, FolderDeleted, FolderJunk};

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

TransportError listFoldersWithRoles(ImapSession& session, QList<RemoteFolder>* folders)
{
    TransportError e = session.listFolders(folders);
    if (!e.ok())
        return e;
    const QList<int> missing = missingRoleFolders(*folders);
    if (missing.isEmpty())
        return e;
    QStringList prefix;
    e = session.personalNamespace(&prefix);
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
            LOG_ERROR(1, "imap: the server had no folder of type %d and refused to make %s: %s", type,
                      qPrintable(path.join(QLatin1Char('/'))), qPrintable(e.message));
        }
    }
    if (made.isEmpty())
        return TransportError::none();
    e = session.listFolders(folders);
    // Names count as role folders only at the top or below INBOX; a folder made under another prefix has a role
    // all the same.
    for (const int type : missingRoleFolders(*folders))
        for (RemoteFolder& f : *folders)
            if (made.contains(type) && f.path == made.value(type) && f.selectable && f.type == FolderUser)
                f.type = type;
    return e;
}

}
