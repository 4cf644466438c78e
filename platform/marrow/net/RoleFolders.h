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

// The server's folders with their types (ImapSession::listFolders), the missing role folders made first.
// A role folder the server refuses to make is logged and stays missing; a lost connection is an error.
TransportError listFoldersWithRoles(ImapSession& session, QList<RemoteFolder>* folders);

}
