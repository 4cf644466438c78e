#pragma once
// What the start found of a store whose reads stopped short, or of message files no mail of the store
// names. Nothing is taken as gone from such a read: the rows past a damaged place are read by their ids, no
// message file without a row read is removed unless a batch's record names it and a whole read of the table
// and its index agree, no folder is made anew and no first account is asked for.
#include <QString>
#include <QStringList>

struct StoreDamage {
    bool mailsWhole = true;
    bool foldersWhole = true;
    bool accountsWhole = true;   // false: the accounts were not read whole (some may be missing)
    bool labelsWhole = true;     // false: the labels, or which mail has which, were not read whole
    int mailsRead = 0;           // mails read from the store (they are shown)
    int filesKept = 0;           // message files without a mail read, kept (none removed)
    // Of these, the files moved out of the mail folder now, on a whole read (see KeptFiles): told once.
    int filesMoved = 0;
    QString movedTo;             // the folder they are in
    QString movedList;           // the file that lists them all
    QStringList movedSamples;    // a few of them, by path
    // The reads were whole, yet message files name mail the store does not hold (a store older than its
    // files: restored from a backup, copied without its log, or a power cut lost its last commits).
    bool onlyFilesWithoutMail() const { return readsWhole() && filesKept > 0; }
    bool readsWhole() const { return mailsWhole && foldersWhole && accountsWhole && labelsWhole; }
    bool damaged() const { return !readsWhole() || filesKept > 0; }
};
