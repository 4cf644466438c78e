#pragma once
// Raw RFC 5322 messages as files under the data root. A write goes to a temporary file in the same
// folder, is flushed and then renamed over the target, so a crash never leaves half a message and never
// loses the old one. New mail of an import is written under its own name (writeFresh): no row names it yet.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace MessageFiles {

// "<root>/marrow/mails/<id / 1000>/<id>.eml"
QString pathFor(const QString& mailRoot, int mailId);
// Writes atomically; durable=true also syncs the data to disk before the rename.
bool writeAtomically(const QString& path, const QByteArray& data, bool durable, QString* error);
// A message file of a mail id that no stored mail has (see writeFresh).
struct FreshFile {
    QString path;
    QByteArray data;
    bool ok = false;
    QString error;        // why, when not ok (the file is gone then)
};
// Writes new message files under their own names, each synced to disk: no row names such a file before it
// is synced, so a crash leaves at most a file without a mail, which the start-up sweep removes (one left
// under an id handed out again is overwritten). On `threads` threads, first every file with its write to
// the disk started, then the syncs: the disk takes many files at once instead of one flush after the other.
void writeFresh(std::vector<FreshFile>& files, int threads);
// Syncs a file written earlier without durable (its data to disk).
bool sync(const QString& path);
// Syncs a folder: the names of the files written, renamed or removed in it; false when the system refused.
bool syncFolder(const QString& folder);
QByteArray read(const QString& path, bool* ok = nullptr);
bool remove(const QString& path);
// Deletes temporary files left by a crash in the mail folder tree.
int removeStaleTemporaries(const QString& mailRoot);
// Deletes message files that no stored mail owns (a batch cut off by a crash before its commit).
int removeOrphans(const QString& mailRoot, const std::function<bool(int)>& isStored);
// Both in one pass over the folder tree (only the temporaries when isStored is empty); the files removed.
int removeLeftovers(const QString& mailRoot, const std::function<bool(int)>& isStored);
// What the start-up pass over the folder tree did.
struct Sweep {
    int temporaries = 0;   // unfinished files removed
    int removed = 0;       // message files without a stored mail removed
    int kept = 0;          // message files without a stored mail kept
    int highestId = 0;     // the highest id a message file has
    std::vector<int> keptIds;
};
// One pass: removes every temporary file, and each message file whose id isStored denies and isLeftover
// affirms; the other files without a stored mail are kept. Only the temporaries go when isStored is empty.
Sweep sweep(const QString& mailRoot, const std::function<bool(int)>& isStored,
            const std::function<bool(int)>& isLeftover);
// Removes the message files of these ids; how many went.
int removeIds(const QString& mailRoot, const std::vector<int>& ids);

}
