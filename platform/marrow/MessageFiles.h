#pragma once
// Raw RFC 5322 messages as files under the data root. A write goes to a temporary file in the same
// folder, is flushed and then renamed over the target, so a crash never leaves half a message and never
// loses the old one. New mail of an import is written under its own name (writeFresh): no row names it yet.
#include <QByteArray>
#include <QString>

#include "ReadResult.h"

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
// is synced, so a crash leaves at most a file without a mail, which the start-up removes when the batch's
// record names it (one left under an id handed out again is overwritten). On `threads` threads, first every
// file with its write to the disk started, then the syncs: the disk takes many files at once instead of one
// flush after the other.
void writeFresh(std::vector<FreshFile>& files, int threads);
// Syncs a file written earlier without durable (its data to disk).
bool sync(const QString& path);
// Syncs a folder: the names of the files written, renamed or removed in it; false when the system refused.
bool syncFolder(const QString& folder);
QByteArray read(const QString& path, bool* ok = nullptr);
bool remove(const QString& path);
// Deletes temporary files left by a crash in the mail folder tree.
int removeStaleTemporaries(const QString& mailRoot);
// What the start-up pass over the folder tree did.
struct Sweep {
    int temporaries = 0;   // unfinished files removed
    int highestId = 0;     // the highest id a message file has
    std::vector<int> withoutMail;   // message files whose id isStored denies (none is removed here)
};
// One pass: removes every temporary file and lists the message files without a stored mail; only the
// temporaries go. Every file is taken as stored when isStored is empty.
Sweep sweep(const QString& mailRoot, const std::function<bool(int)>& isStored);

// The record of a batch of message files whose rows are not committed yet: an import's new files (written
// durably, its folder synced too, before the first of the files), the file of one mail stored alone (a
// receive, a draft; written before the file, not synced) or the files of mails being removed (before their
// rows go; not synced). A record that is not synced and lost only keeps its files (told). It is removed once the rows are
// committed and the files that lost theirs are gone. A start that finds one knows that the files it names
// without a row are what a crash cut off; no other file without a row is taken as such.
// "<recordRoot>/<first id>-<count>-<n>.batch"; the path, or empty (error says why) when it was not written.
QString recordBatch(const QString& recordRoot, const std::vector<int>& ids, bool durable, QString* error);
// The batch's rows are committed (or its files removed): its record goes.
void dropBatchRecord(const QString& path);
// The record of the file of one mail stored alone, in the same form, but written over in place in one file
// of a small pool kept open (no file made or removed for each mail): the slot to release once the mail's
// row committed, or -1 (error says why) when it was not written. Not synced.
int recordSingle(const QString& recordRoot, int id, QString* error);
// The slot's record written as naming nothing, and the slot free for the next mail.
void releaseSingle(int slot);
// The pool's files of that folder closed and forgotten (the start that reads the records removes them).
void forgetSingles(const QString& recordRoot);
struct BatchRecord {
    QString path;
    std::vector<int> ids;
    bool complete = false;   // false: a crash cut the record itself off, before any file it names was written
};
// Every batch record left in recordRoot.
std::vector<BatchRecord> batchRecords(const QString& recordRoot);
// Removes the message files of these ids: only on the proof that the read which found them without a mail
// was whole. How many went.
int removeIds(const QString& mailRoot, const std::vector<int>& ids, const marrow::WholeRead& rowsReadWhole);

}
