#pragma once
// Finding the engine's folders by the older client's folder paths ("<account>/<folder>/<sub folder>").
#include <QString>

namespace FolderPaths {

// The folder at an older path below the account's node (the path's first part names the account);
// the older system folders ("Inbox", "Sent", ...) are the account's system folders. -1 when none.
int folderByPath(int accountId, const QString& path);
// The server path of an older IMAP folder path: the parts after the account, the inbox as "INBOX",
// joined as the engine's IMAP state keeps them.
QString imapServerPath(const QString& path);
// The id of the label of that name; -1 when none.
int labelByName(const QString& name);

} // namespace FolderPaths
