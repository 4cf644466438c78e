#pragma once
// The special folders an account's mail needs on the server (Drafts, Sent, Trash, Junk): found by their
// SPECIAL-USE attribute or usual name (see assignFolderTypes), and those a server lacks made in the account's
// personal namespace, as desktop clients do. Without them a delete, a sent copy or a draft would stay on this
// computer only.
#include "net/RemoteTypes.h"
#include "net/TransportError.h"

namespace marrow::net {

class ImapSession;

// The engine folder types (FolderTypeCode) of the special folders that no listed folder was given.
QList<int> missingSpecialFolders(const QList<RemoteFolder>& folders);

// Where a missing special folder of that type is made: its usual name under the namespace prefix.
QStringList specialFolderPath(const QStringList& namespacePrefix, int type);

// The server's folders with their types (ImapSession::listFolders), the missing special folders made first.
// A special folder the server refuses to make is logged and stays missing; a lost connection is an error.
TransportError listFoldersWithSpecial(ImapSession& session, QList<RemoteFolder>* folders);

}
