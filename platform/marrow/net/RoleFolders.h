#pragma once
// The role folders an account's mail needs on the server (Drafts, Sent, Trash, Junk): found by their use
// attribute (\Drafts, \Sent, \Trash, \Junk) or usual name (see assignFolderTypes), and those a server lacks
// made in the account's personal namespace, as desktop clients do. Without them a delete, a sent copy or a draft would stay on this
// computer only.
#include "net/RemoteTypes.h"
#include "net/TransportError.h"

namespace marrow::net {

class ImapSession;

// The engine folder types (FolderTypeCode) of the role folders that no listed folder was given.
QList<int> missingRoleFolders(const QList<RemoteFolder>& folders);

// Where a missing role folder of that type is made: its usual name under the namespace prefix.
QStringList roleFolderPath(const QStringList& namespacePrefix, int type);

// The server's folders with their types (ImapSession::listFolders), the missing role folders of the
// account made first. A role folder the server refuses to make is logged once and stays missing: it is not
// asked for again until the engine starts again (see forgetRefusedRoleFolders). A lost connection is an error.
// Whole as listFolders gives it; a listing that is not whole makes no folder (the one taken as missing may be
// on a line passed over).
TransportError listFoldersWithRoles(ImapSession& session, ListedFolders* folders, int account);

// True when the account's server refused to make the role folder of that type since the engine started.
bool roleFolderRefused(int account, int type);
// The engine starts or stops: every role folder is asked for again, and every server for its namespace.
void forgetRefusedRoleFolders();

// The account's personal namespace (ImapSession::personalNamespace), asked once while the engine runs: a
// server does not move its folders. A refused NAMESPACE is not kept (asked again next time); prefix is then
// empty and the error says why.
TransportError accountNamespace(ImapSession& session, int account, QStringList* prefix);

}
