#pragma once
// The names the folder views show. The engine keeps its system folders and the common-folders nodes
// under fixed store names; the window shows them by their type in the person's language, an account
// node by the account's display name, and every other folder by its own name.
#include <QString>

namespace FolderNames {

// The translated name of a folder type that has one (inbox, drafts, sent, deleted, junk, the
// common-folders group and its nodes); empty for types that show their own name.
QString typeName(int type);

// What a folder view shows for the folder of that type and stored name. accountName: the account's
// display name, used for account nodes when it is not empty.
QString shownName(int type, const QString& storedName, const QString& accountName = QString());

// The same for a folder of the engine; empty for an unknown folder.
QString shown(int folderId);

// The folder's shown name after those of its parents up to its account node, joined by "/".
QString shownPath(int folderId);

}
