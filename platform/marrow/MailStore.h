#pragma once
// The engine's SQLite store: the one class that speaks SQL. Every statement binds its values.
// Reads are safe from any thread: each thread gets its own connection (WAL: readers never wait for the
// writer). Every change takes the writer's proof (StoreWrite): changes run as commands of the engine's one
// writer (StoreWriter) and nowhere else.
#include "ImapCommandBase.h"
#include "ImapOpRow.h"
#include "MailRecord.h"
#include "MarrowTypes.h"
#include "ReadResult.h"
#include "ServiceRecords.h"
#include "StoreWrite.h"
#include "WordIndex.h"
#include "tessel/MailAccount.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QVector>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
#include <memory>

// IMAP mirror state (see ImapSync): one row per server folder the account maps to a local folder.
struct ImapFolderRow {
    int account = -1;
    int folder = -1;             // local folder id
    QString path;                // server path, components joined by ImapFolderRow::kPathSep
    quint32 uidValidity = 0;
    quint32 lastUid = 0;         // every UID up to this one was handled
    quint32 firstUid = 0;        // every UID from this one up is local; 0 = folder never synced
    int older = -1;              // server messages below firstUid (not local); -1 = not counted yet
    static constexpr QChar kPathSep = QChar(0x1f);
};

// A local mail's server copy. state: 0 mirrored, 1 detached (kept locally only), 2 removed locally
// (the server copy waits for its pending delete).
struct ImapBinding {
    int mail = -1;
    int account = -1;
    QString path;
    quint32 uid = 0;             // 0: stored on the server, UID not known yet
    int state = 0;
};

// A mail's rows made ready on another thread, so that the writer only inserts them: the row, its
// attachments and the text index's columns (UTF-8, in the index's form; see SearchText::indexForm).
struct ReadyRows {
    MailRecord record;                    // id set
    QList<AttachmentRecord> attachments;
    QByteArray subject, sender, recipients, body, attachmentNames;
    // The same text as it is, for the trigram index an earlier store keeps until its re-index ends
    // (empty when that index is gone).
    QByteArray plainSubject, plainSender, plainRecipients, plainBody, plainAttachmentNames;
};

struct FolderRow {
    int id = -1;
    int parent = 1;
    int account = -1;
    int type = 0;
    int seq = 0;
    QString name;
    QString extra;
};

class MailStore {
public:
    static const int SchemaVersion = 9;

    MailStore();
    ~MailStore();

    // Opens (creating when missing, mode 0600) and migrates. A store of a newer schema is refused
    // untouched with the reason in error.
    bool open(const QString& path, QString* error);
    void close();
    // Closes the calling thread's connection (a thread calls it before it ends).
    void releaseThisThread();
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    // Makes every transaction committed so far durable (commits do not wait for the disk: synchronous=NORMAL
    // in WAL mode): the write-ahead log is synced, and its folder once per opening. Waits for the disk: call
    // it with no lock held, off the window's thread. False, with the reason, when that could not be done.
    bool syncCommitted(QString* why);
    int schemaVersion();

    // A transaction of the calling thread. Begun again inside a running one, it is part of it: the inner
    // commit only ends the part, an inner rollback makes the outer commit roll everything back (and
    // return false), so the rows of one user action written by several methods commit together.
    bool begin(const StoreWrite&);
    bool commit(const StoreWrite&);
    void rollback(const StoreWrite&);
    // Runs fn once the running transaction committed (dropped when it rolls back); at once when none runs.
    void afterCommit(const StoreWrite&, std::function<void()> fn);

    // folders; not whole when the read stopped before the table's end
    marrow::ReadResult<QVector<FolderRow>> loadFolders();
    int insertFolder(const StoreWrite&, const FolderRow& row);          // new id or -1
    bool updateFolder(const StoreWrite&, const FolderRow& row);
    bool deleteFolder(const StoreWrite&, int id);
    // Moves every mail row of these folders to folder `to`, whether memory holds it or not; how many rows
    // moved, or -1 when the store refused.
    int moveFolderMails(const StoreWrite&, const QVector<int>& folders, int to);
    // Whether any mail row is in these folders; -1 when the store could not say.
    int folderMailsLeft(const QVector<int>& folders);

    // accounts (seq keeps the user's order)
    // Accounts whose secrets the keyring holds (inKeyring) come without them. Not whole when the read
    // stopped before the table's end.
    marrow::ReadResult<QVector<MailAccount>> loadAccounts(QSet<int>* inKeyring);
    // secretsInKeyring: the row keeps no password, only the note that the keyring holds them.
    bool saveAccount(const StoreWrite&, const MailAccount& account, int seq, bool secretsInKeyring);
    bool deleteAccount(const StoreWrite&, int id);

    // mails
    // What the start's read of the mails found. Whole: the table was read to its end. A read stopped by a
    // damaged page goes on past it (by the ids): `rows` counts every row handed over.
    // Its whyNot is SQLite's word for the first stop.
    struct MailsRead {
        int rows = 0;
        int gaps = 0;      // damaged places passed over
    };
    marrow::ReadResult<MailsRead> loadMails(const std::function<void(MailRecord&)>& each);
    // The rows of these ids, each read on its own (a seek from the tree's root); how many were found.
    int loadMailsById(const QVector<int>& ids, const std::function<void(MailRecord&)>& each);
    // Every mail id the index of the mails' folders holds; not whole when its read stopped short.
    marrow::ReadResult<QVector<int>> indexedMailIds();
    int insertMail(const StoreWrite&, const MailRecord& r);              // new id (r.id when set) or -1
    // The highest id a stored mail ever had, as the table's sequence keeps it (raised in the commit that
    // stores a mail, and kept when mail is deleted: an id is never given twice); `read` is false when the
    // sequence has no row for the mails or could not be read.
    qint64 mailSequence(bool* read);
    // Ids up to `id` are never given to new mail (MailStoreMigrate.cpp).
    bool raiseMailSequence(const StoreWrite&, int id);
    // The older version's queued IMAP changes, kept as they were (MailStoreMigrate.cpp); nothing sends them.
    bool keepOlderImapCommands(const StoreWrite&, const QVector<ImapCommandBase>& commands);
    QVector<ImapCommandBase> olderImapCommands();
    bool updateMail(const StoreWrite&, const MailRecord& r);
    // Sets and clears bits of the stored flags in one statement (no value read earlier is written back).
    bool changeFlags(const StoreWrite&, int id, quint32 setBits, quint32 clearBits);
    bool updateFolderOf(const StoreWrite&, int id, int folder, int account);
    // One column of a mail's row (nothing else of the row is written back).
    bool setMailBcc(const StoreWrite&, int id, const QStringList& bcc);
    bool setMailGroupSent(const StoreWrite&, int id, const QString& sent);
    bool deleteMail(const StoreWrite&, int id);

    // fresh: the mail was just inserted, so nothing old needs removing.
    bool replaceAttachments(const StoreWrite&, int mail, const QList<AttachmentRecord>& list, bool fresh = false);
    QList<AttachmentRecord> attachments(int mail);
    // A new mail's row, attachments and text in one go (MailStoreBulk.cpp), inside a transaction of the
    // caller: all of it or, with the reason in lastError, none of it.
    bool insertReady(const StoreWrite&, ReadyRows& rows);
    // The word index (its own files beside the store); words reach it when the transaction that wrote
    // their mail commits.
    WordIndex& words() { return m_words; }

    // full-text index (see SearchText): the word index, and while a store of an earlier version is being
    // re-indexed, its trigram index as well.
    bool indexText(const StoreWrite&, int mail, const QString& subject, const QString& sender, const QString& recipients,
                   const QString& body, const QString& attachmentNames, bool fresh = false);
    // The word index alone (the re-index of an earlier store's mail). Its words go to the word index with
    // the commit of the running transaction (at once without one).
    bool indexWords(const StoreWrite&, int mail, const QString& subject, const QString& sender, const QString& recipients,
                    const QString& body, const QString& attachmentNames, bool fresh = false);
    // A mail's text in the word index's form.
    static WordIndex::Doc wordDoc(int mail, const QString& subject, const QString& sender, const QString& recipients,
                                  const QString& body, const QString& attachmentNames);
    // False while searches read the trigram index of an earlier version (until every mail has words).
    bool wordIndexReady() const;
    // The re-index is complete (a whole list of the mails without words, each of them indexed): searches
    // move to the word index and the trigram index goes.
    bool dropOldTextIndex(const StoreWrite&, const marrow::WholeRead& listedWithoutText);
    // Mails whose column matches key (see SearchText::matchQuery; in the trigram index: contains it, any
    // case). column: "subject", "sender", "recipients", "body", "attachments" (several separated by
    // blanks), or "" for any text column.
    // queued: given, the search does not wait for the word index and gets the mails whose words are
    // still on their way (see WordIndex::matchCommitted).
    QSet<int> ftsContains(const QString& column, const QString& key, QSet<int>* queued = nullptr);
    // ftsContains with queued, over the word index only and given up when the deadline passes: false then,
    // and also when the store searches text the word index does not hold (an earlier version's words or
    // trigram index); the caller asks ftsContains instead.
    bool wordsContainBefore(const QString& column, const QString& key, std::chrono::steady_clock::time_point deadline,
                            QSet<int>* hits, QSet<int>* queued);

    // labels
    // Not whole when the read stopped before the table's end.
    marrow::ReadResult<QVector<MailLabel>> readLabels();
    QVector<MailLabel> loadLabels() { return readLabels().rows; }
    int insertLabel(const StoreWrite&, const MailLabel& l);
    bool updateLabel(const StoreWrite&, const MailLabel& l);
    bool deleteLabel(const StoreWrite&, int id);
    marrow::ReadResult<QHash<int, QVector<int>>> readLabelRefs();   // mail -> labels
    QHash<int, QVector<int>> loadLabelRefs() { return readLabelRefs().rows; }
    bool attachLabel(const StoreWrite&, int label, int mail);
    bool detachLabel(const StoreWrite&, int label, int mail);

    // settings
    QString setting(const QString& key);
    // The same read, told apart from a failure: whole with an empty value when the key is not set, not whole
    // when the store could not be read (a caller that forgets or fetches again on it must not take "not set").
    marrow::ReadResult<QString> readSetting(const QString& key);
    bool setSetting(const StoreWrite&, const QString& key, const QString& value);

    // outbox: a mail waiting to be sent, with what its message does not carry
    struct OutboxRow {
        int mail = -1;            // -1: not in the outbox
        int account = -1;
        QStringList bcc;
        QString lastError;
        int attempts = 0;
    };
    // A mail handed over for sending (again from the start: no attempt, no error).
    bool enqueue(const StoreWrite&, int mail, int account, const QStringList& bcc);
    // A mail sent again: keeps its Bcc recipients and attempts.
    bool requeue(const StoreWrite&, int mail, int account);
    bool dequeue(const StoreWrite&, int mail);
    OutboxRow outboxRow(int mail);
    // One attempt more, ending with error (empty: none).
    bool noteSendAttempt(const StoreWrite&, int mail, const QString& error);
    QVector<int> outbox();
    // The mails of the outbox whose last sending attempt failed, with why.
    QHash<int, QString> outboxErrors();

    // address book, calendar and text-index upkeep (MailStoreServices.cpp)
    QVector<ContactRecord> loadContacts();
    QVector<QPair<int, int>> loadContactMembers();    // (group, member) in the user's order
    int insertContact(const StoreWrite&, const ContactRecord& c);        // new id or -1 (an address already present: -1)
    bool updateContact(const StoreWrite&, const ContactRecord& c);
    bool deleteContact(const StoreWrite&, int id);
    bool setContactMembers(const StoreWrite&, int group, const QVector<int>& members);
    QVector<int> mailsNotCollected(int afterId);      // stored mails whose addresses were not taken yet
    bool markCollected(const StoreWrite&, const QVector<int>& mails);
    bool isCollected(int mail);
    QVector<CalendarGroup> loadCalendarGroups();
    int insertCalendarGroup(const StoreWrite&, const CalendarGroup& g);
    bool deleteCalendarGroup(const StoreWrite&, int id);
    QVector<CalendarEvent> loadCalendarEvents();
    int insertCalendarEvent(const StoreWrite&, const CalendarEvent& e);
    bool updateCalendarEvent(const StoreWrite&, const CalendarEvent& e);
    bool deleteCalendarEvent(const StoreWrite&, int id);
    // Stored mails missing from the word index, by id; not whole when the list stopped short.
    marrow::ReadResult<QVector<int>> mailsWithoutText();

    // IMAP mirror state (MailStoreImap.cpp)
    QVector<ImapFolderRow> imapFolders(int account);
    bool saveImapFolder(const StoreWrite&, const ImapFolderRow& row);
    bool deleteImapFolder(const StoreWrite&, int account, const QString& path);
    ImapBinding imapBinding(int mail);                // mail -1 when none
    QVector<ImapBinding> imapBindings(int account, const QString& path);
    bool bindImap(const StoreWrite&, const ImapBinding& b);
    bool setImapBindingState(const StoreWrite&, int mail, int state);
    bool unbindImap(const StoreWrite&, int mail);
    bool unbindImapPath(const StoreWrite&, int account, const QString& path);
    // A server folder renamed: its own path and those of the folders below it, in the folder rows and the
    // mails' UIDs.
    bool renameImapPath(const StoreWrite&, int account, const QString& oldPath, const QString& newPath);
    // A path that named no server folder (a folder placed at the top of a server whose folders live below a
    // namespace prefix) set right everywhere: in the folder rows (a row already at the new path gives way),
    // the mails' UIDs and the queued changes, with the paths below it.
    bool moveImapPath(const StoreWrite&, int account, const QString& oldPath, const QString& newPath);
    // Every server path the account's mails are bound to or its queued changes name.
    QSet<QString> imapPathsInUse(int account);
    // Queues a change for the server; the new row's id, -1 when it was not stored.
    qint64 addImapOp(const StoreWrite&, const ImapPendingOp& op);
    QVector<ImapPendingOp> imapOps(int account);
    QSet<int> imapMailsWithOps(int account);
    bool removeImapOp(const StoreWrite&, qint64 id);
    // What a queued change got done on the server before its line broke (see ImapOpProgress), kept with it.
    bool noteImapOpProgress(const StoreWrite&, qint64 id, ImapOpProgress progress, quint32 madeUid = 0,
                            quint32 madeValidity = 0);
    // The \Deleted marks a queued change lifted from other messages (empty uids: all put back).
    bool noteImapOpLifted(const StoreWrite&, qint64 id, const QString& path, const QList<quint32>& uids,
                          quint32 validity);
    bool clearImapAccount(const StoreWrite&, int account);
    // Moves on with each change of the folder renames in any account's queue (a rename queued, the queue's
    // paths moved, an account's queue cleared; not the queue's run dropping a row it wrote): once as the
    // change begins, making it odd, and once after it committed or rolled back. A reader that keeps the
    // renames reads them again while it is odd or no longer what it was before the renames were read: so
    // what it keeps is never older than a rename it can see elsewhere in the store.
    quint64 imapRenamesMark() const { return m_imapRenamesMark.load(); }

    // ---- the attachment manager's index (MailStoreAttachments.cpp)
    // Every attachment row of the stored mails as (mail, record), by mail and message order.
    QVector<QPair<int, AttachmentRecord>> indexedAttachments();
    // The attachments the user took out of the manager: (mail, position among the mail's listed
    // attachments) with the name they had, so a re-parsed mail whose list changed shows them again.
    QHash<QPair<int, int>, QString> removedAttachments();
    bool removeFromAttachmentIndex(const StoreWrite&, const QVector<QPair<int, int>>& keys, const QStringList& names);

    // ---- attachments marked as the body's pictures by an earlier rule (MailStoreAttachments.cpp)
    // Mails above `after` with an attachment marked as one of the body's pictures or carrying a Content-ID
    // (a picture an earlier rule missed), in id order.
    QVector<int> mailsToRemark(int after);
    // Marks a mail's attachment rows as the body's pictures or not as parts says (by index; a row whose
    // Content-ID or type is no longer the part's stays as it is; a Content-ID that an earlier version stored
    // read as Latin-1 from UTF-8, or with the header's comments in it, is the part's, and is stored as it
    // reads now) and, when a mark changed, counts
    // the mail's listed attachments again in its row. The mail's count of listed attachments; -1 on failure.
    // changed: whether a row changed.
    int remarkInlineParts(const StoreWrite&, int mail, const QList<AttachmentRecord>& parts, bool* changed);

    QString lastError() const;

private:
    // The word index's files; without queued after a flush (WordIndex::match), with it without waiting
    // (WordIndex::matchCommitted). False when the deadline passed first.
    bool searchWordFiles(const QString& query, std::chrono::steady_clock::time_point deadline, QSet<int>* hits,
                         QSet<int>* queued);
    struct BulkStatements;
    BulkStatements* bulkStatements();
    QSqlDatabase db();
    // A prepared statement of the calling thread's connection, compiled once.
    QSqlQuery& prepared(const QString& sql);
    QString connectionName() const;
    bool exec(const QString& sql);
    bool rePrefixImapPaths(const QStringList& statements, int account, const QString& oldPath, const QString& newPath,
                           const char* what);
    bool migrate(int from, QString* error);
    // The queued server changes of an earlier version's rows, typed (MailStoreImap.cpp).
    bool typeImapOps();
    bool checkAndMigrate(QString* error);

    QString m_path;
    bool m_open = false;
    std::atomic<bool> m_oldTextIndex{false};
    // Words of an earlier layout are in the store's own word index (nothing adds to it any more).
    std::atomic<bool> m_storeWords{false};
    QString m_connPrefix;
    QSet<QString> m_connections;
    QHash<QString, QHash<QString, std::shared_ptr<QSqlQuery>>> m_statements;
    QHash<QString, std::shared_ptr<BulkStatements>> m_bulk;   // by connection, finalised before it closes
    // Writers of other threads wait here for a running transaction; the connection maps have a lock of
    // their own, so a reader never waits for a write.
    mutable QRecursiveMutex m_writeMutex;
    mutable QMutex m_connMutex;
    QString m_lastError;
    WordIndex m_words;
    // Copies the write-ahead log back into the store on a thread of its own, so that no commit of the
    // writer pays for it (MailStoreBulk.cpp).
    class Checkpointer;
    std::shared_ptr<Checkpointer> m_checkpointer;   // shared: its type is complete in one file only
    void watchLog(QSqlDatabase& d);
    std::atomic<bool> m_logFolderSynced{false};   // the log's name in its folder is on the disk
    void startCheckpointer();
    void stopCheckpointer();
    // Words and removals of the running transaction, handed to the word index when it commits.
    QVector<WordIndex::Doc> m_pendingWords;
    bool m_inTransaction = false;
    int m_depth = 0;                                     // begin() calls of the running transaction
    bool m_failed = false;                               // an inner part rolled back: the whole does
    std::vector<std::function<void()>> m_afterCommit;    // run once the running transaction committed
    std::atomic<quint64> m_imapRenamesMark{0};
    bool m_imapRenamesChanging = false;                  // the running transaction changes the queue's renames
    void imapRenamesChanging();
    void imapRenamesSettled();
    void queueWords(WordIndex::Doc doc);
    void queueRemoval(int mail);
};
