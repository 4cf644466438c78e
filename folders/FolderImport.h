#pragma once
// Mail brought into folders from files: .eml files picked by the user into a folder, and the
// removal of an account's archive. Each returns the engine's outcome with a text for the user.
#include <QString>
#include <QStringList>

namespace FolderImport {

// The .eml files among the paths (by suffix, any case), in their order.
QStringList emlFiles(const QStringList& paths);

struct Result {
    bool ok = false;
    int workId = -1;
    QString error;      // untranslated source text for the user when not ok
};

// Starts the engine's import work for the .eml files among the paths into the folder.
Result importMail(const QStringList& paths, int folderId);

// The account's archive root (type 12 directly below the account node) holding the folder, or -1.
int archiveRootOf(int folderId);
// Stops the account's running archive works and deletes the archive root holding the folder, with
// every archived mail below it.
Result deleteAllArchive(int accountId, int folderId);

}
