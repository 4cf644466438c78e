#pragma once
// A local change waiting to be written to the server (see ImapSync), as the store keeps it: its kind and
// the fields that kind uses. The account's changes go to the server in the order they were made.
#include <QList>
#include <QString>
#include <QtGlobal>

// The numbers are kept in the store: never change one.
enum class ImapOpKind : int {
    Unknown = 0,        // a row this version cannot read: dropped when the queue is written
    Flags = 1,          // flags of a mail's server copy set or cleared
    Move = 2,           // a mail's server copy moved to another server folder
    Delete = 3,         // a server copy (folder and UID) removed
    Draft = 4,          // a saved draft stored in the server's Drafts folder
    CreateFolder = 5,   // a server folder made
    RenameFolder = 6,   // a server folder renamed
    DeleteFolder = 7,   // a server folder removed
    Append = 8,         // a mail put into a mirrored folder here (an import) stored in its server folder
};

// How far a change that makes a copy on the server (Move, Draft, Append, DeleteFolder's move to Trash) got
// before its line broke or the program ended. The numbers are kept in the store: never change one.
enum class ImapOpProgress : int {
    NotSent = 0,     // nothing of it reached the server
    AnswerLost = 1,  // its COPY or APPEND went out (noted before it was sent) and its answer was not read: the
                     // copy may be there, and is looked for before it is made again
    CopyMade = 2,    // the copy is there (madeUid when the server named it); what is left is after it
};

struct ImapPendingOp {
    qint64 id = -1;          // the row's, in the order of the changes
    int account = -1;
    ImapOpKind kind = ImapOpKind::Unknown;
    int mail = -1;           // the local mail; for CreateFolder and RenameFolder the local folder; else -1
    QString path;            // server folder (encoded, see ImapSync::encodePath): Move's target, Delete's
                             // copy's folder, the folder a folder change names (RenameFolder: its old path),
                             // Append's folder when the mail was put here
    QString newPath;         // RenameFolder: the new path
    quint32 uid = 0;         // Delete: the UID of the copy that goes
    int flags = 0;           // Flags: the server's flag bits (see marrow::net::MessageFlag)
    bool set = false;        // Flags: set (true) or clear them
    quint32 uidValidity = 0; // Flags, Move, Delete, Draft: the UIDVALIDITY of the server folder whose UID the
                             // change names (the one it was read under); 0: not known, so the change is not made
    ImapOpProgress progress = ImapOpProgress::NotSent;
    quint32 madeUid = 0;        // CopyMade: the copy's UID in the target (0: not named) ...
    quint32 madeValidity = 0;   // ... under the target's UIDVALIDITY
    // \Deleted marks of other clients' messages lifted for a plain EXPUNGE of this change and not yet put back
    // (the line broke): the server folder (encoded, as the server named it then), their UIDs, its UIDVALIDITY.
    QString liftedPath;
    QList<quint32> liftedUids;
    quint32 liftedValidity = 0;

    static ImapPendingOp flagsChange(int account, int mail, int flags, bool set);
    static ImapPendingOp move(int account, int mail, const QString& target);
    static ImapPendingOp removal(int account, int mail, const QString& path, quint32 uid);
    static ImapPendingOp draft(int account, int mail);
    static ImapPendingOp createFolder(int account, int folder, const QString& path);
    static ImapPendingOp renameFolder(int account, int folder, const QString& oldPath, const QString& newPath);
    static ImapPendingOp deleteFolder(int account, const QString& path);
    static ImapPendingOp append(int account, int mail, const QString& path);
    // The same change, naming a UID read under this UIDVALIDITY.
    ImapPendingOp under(quint32 validity) const;

    // A row of a store of an earlier version, which kept the kind as a word ("flags", "move", ...) and the
    // fields joined in one text; Unknown when the word is not one of them.
    static ImapPendingOp fromEarlierForm(qint64 id, int account, const QString& op, int mail, const QString& arg);

    // The kind as the log names it.
    static const char* kindName(ImapOpKind kind);
    // The same change of the server (all but the row, the account and the mail): consecutive ones of
    // several mails can go in one command.
    bool sameChange(const ImapPendingOp& o) const;
    bool operator==(const ImapPendingOp& o) const;
};
