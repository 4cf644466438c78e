#pragma once
// Maps server folders to the engine's folder types: special-use attributes first, then well-known names.
#include "net/RemoteTypes.h"

namespace marrow::net {

enum FolderTypeCode { FolderInbox = 3, FolderDrafts = 4, FolderSent = 5, FolderDeleted = 6, FolderJunk = 7, FolderUser = 13 };

// The type a name alone suggests (case-insensitive, English and Chinese names); FolderUser when none.
int folderTypeForName(const QString& name);

// Sets `type` on every folder. Each of inbox, drafts, sent, deleted and junk goes to one folder at most:
// a special-use attribute wins over a name, and the first match in server order wins among equals.
// Names count only at the top level or directly under INBOX.
void assignFolderTypes(QList<RemoteFolder>& folders);

}
