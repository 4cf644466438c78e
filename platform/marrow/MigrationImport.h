#pragma once
// What the migration of an older client version needs of the engine beyond its everyday calls: mail
// ids kept from the older store, mails added under those ids from their message files, and the IMAP
// state of migrated folders. Callable from any thread; the writes run on the engine's writer.
#include "ImapCommandBase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct MigratedMail {
    int id = -1;                 // the id it takes: one of reserveMailIds' range
    int folder = -1;             // a mail folder (not a virtual one)
    QByteArray raw;              // the message
    quint32 flags = 0;           // MailFlag_e bits added to what the message says
    qint64 timeMs = 0;           // the time the older version showed; 0: the message's date
    QVector<int> labels;         // label ids; unknown ones are left out
    QString imapPath;            // IMAP mails: the server folder (path parts joined by ImapFolderRow::kPathSep)
    quint32 imapUid = 0;         //   and its UID there (0: none known)
    QString imapMoveTo;          // a move to this server folder the older version had queued: it goes to the
                                 // server with the engine's other pending changes
    QString subject;             // the older store's subject and sender, kept when the message
    QString sender;              //   gives none (a damaged message file)
};

namespace MigrationImport {

// Reserves `count` consecutive mail ids that no new mail will take, now or after a restart, and keeps
// the offset to add to an older id (older id 1 becomes offset + 1). Once kept, the offset is returned
// again without a second reservation. -1 when the engine is not running.
int reserveMailIds(int count);
// The kept offset; -1 when no ids were reserved yet.
int mailIdOffset();
// Stores the mail under its id: message file, index row, attachments, text index, labels and the IMAP
// binding, in one transaction. A mail already stored under that id counts as stored (a run cut off
// after the store took it). Returns the id, or -1 with the reason in error; `passing` (when given) then
// tells whether the cause may pass (the engine not running, the disk full), so the mail is worth asking
// again later, or lies in the mail itself.
int addMail(const MigratedMail& mail, QString* error, bool* passing = nullptr);
// Tells the lists and the folder tree that these mails arrived (once per batch).
void announce(const QVector<int>& ids);
// Keeps the IMAP state of a migrated folder: its server path and the range of UIDs the older version
// had handled. The folder's UID validity is learnt at the next sync.
bool setImapFolderState(int accountId, int folderId, const QString& serverPath, quint32 lowestUid,
                        quint32 highestUid);

// Keeps the older version's queued IMAP changes in the store, all in one transaction, for the record:
// none of them is sent to a server. False when they could not be kept.
bool addImapCommands(const QVector<ImapCommandBase>& commands);

} // namespace MigrationImport
