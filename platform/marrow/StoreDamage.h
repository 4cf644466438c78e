#pragma once
// What the start found of a store whose reads stopped short, or of message files no mail of the store
// names. Nothing is taken as gone from such a read: the rows past a damaged place are read by their ids, no
// message file without a row read is removed unless a batch's record names it and a whole read of the table
// and its index agree, no folder is made anew and no first account is asked for.
struct StoreDamage {
    bool mailsWhole = true;
    bool foldersWhole = true;
    bool accountsWhole = true;   // false: the accounts were not read whole (some may be missing)
    bool labelsWhole = true;     // false: the labels, or which mail has which, were not read whole
    int mailsRead = 0;           // mails read from the store (they are shown)
    int filesKept = 0;           // message files without a mail read, kept as they are
    // The reads were whole, yet message files name mail the store does not hold (a store older than its
    // files: restored from a backup, copied without its log, or a power cut lost its last commits).
    bool onlyFilesWithoutMail() const { return readsWhole() && filesKept > 0; }
    bool readsWhole() const { return mailsWhole && foldersWhole && accountsWhole && labelsWhole; }
    bool damaged() const { return !readsWhole() || filesKept > 0; }
};
