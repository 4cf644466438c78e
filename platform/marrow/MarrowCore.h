#pragma once
// The engine's state: the store, the in-memory index of every mail and folder, the writer thread and the
// worker thread that runs background works. The services (IMailList, IMail, IMailFolder, ...) are thin
// views on it.
//
// Threads: every change of mails, folders, labels and accounts runs on the one writer thread (StoreWriter),
// one command at a time; a write method called on another thread queues itself there and waits. Long works
// (imports) queue short slices, so such a wait lasts one slice at most. A change applies itself as a delta
// (set or clear bits, add or remove a label) to what memory holds when the command runs, so two changes of
// one mail never overwrite each other. Readers take the read lock for a moment and read memory, or read the
// store through their own connection (WAL), never waiting for a write transaction. The writer changes the
// store first, then memory under the write lock, then raises events with no lock held; events of a command
// that the window's thread waits for run on that thread when the call returns.
//
// Its parts: MarrowCore.cpp (start and stop, the threads, loading, reads of memory, events), MailIndex (the
// memory of folders and mails), MarrowCoreImport.cpp (messages into the store: parsing, files, rows in
// slices, the word index), MarrowCoreMails.cpp (commands on stored mail: flags, moves, removals, labels),
// MarrowCoreFolders.cpp (the folder tree, labels, the order of accounts and labels), MarrowCoreAccounts.cpp
// (accounts and their secrets), MarrowCoreMigrate.cpp (an older version's mail moving in),
// MarrowCoreInlineMarks.cpp (attachment marks of an earlier rule decided again).
#include "MailIndex.h"
#include "MailRecord.h"
#include "MailStore.h"
#include "MarrowTypes.h"
#include "SortKeyTable.h"
#include "StoreDamage.h"
#include "tessel/MailAccount.h"

#include <QHash>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AccountKeyring;
class AccountThreads;
class QThread;
class StoreWriter;
class TextSearch;
class QObject;
namespace MailParsing { struct Parsed; }
struct MigratedMail;

class MarrowCore {
public:
    static MarrowCore* get();          // null before StartupMarrowEnv / after ShutdownMarrowEnv
    static bool start(QString* error);
    // Asks every running network session to stop and waits for them a bounded time, then closes the store.
    static void stop();

    MailStore& store() { return m_store; }
    QReadWriteLock& lock() { return m_lock; }

    using StoreDamage = ::StoreDamage;
    // Set by the start, before the engine runs; the same until it stops.
    const StoreDamage& storeDamage() const { return m_damage; }
    QString mailRoot() const { return m_mailRoot; }
    QString cacheRoot() const { return m_cacheRoot; }

    // ---- reads (callers hold no lock; these take the read lock)
    const MailRecord* mailUnlocked(int id) const;          // caller holds the lock
    const FolderNode* folderUnlocked(int id) const;        // caller holds the lock
    bool hasMail(int id) const;
    MailRecord mail(int id) const;                         // a copy; id -1 when unknown
    FolderNode folder(int id) const;
    bool folderExists(int id) const;
    int folderType(int id) const;
    int accountOfFolder(int id) const;
    int systemFolder(int accountId, int type) const;       // -1 when none
    int commonGroup() const;
    int starFolder() const;
    int labelNode() const;
    int commonFolder() const;
    QVector<int> viewIds(int folderId) const;              // mails shown for a folder
    // Calls fn with each mail shown for a folder, in one pass under the read lock (fn takes no lock).
    void forEachInView(int folderId, const std::function<void(const MailRecord&)>& fn) const;
    // Goes up with every change of the mails or folders in memory and with every new engine: what was
    // read from memory at one value is still current while the value stays.
    static quint64 changeGeneration();
    QString folderPath(int folderId) const;
    int unreadOfView(int folderId) const;
    int totalOfView(int folderId) const;
    QVector<MailAccount> accounts() const;
    // The sender and subject keys that MailRecord::senderKey and subjectKey stand for, with their order.
    const SortKeyTable& sortKeys() const { return m_sortKeys; }
    MailAccount account(int id) const;
    // Fills in an account's passwords when the keyring has not given them yet: asks it and waits (up to the
    // keyring's timeout; not on the window's thread, which only gets what is known).
    void fillSecrets(MailAccount& account) const;
    QVector<MailLabel> labels() const;

    // ---- writes
    int createAccount(MailAccount& account, QString* error);
    bool saveAccount(const MailAccount& account);
    bool saveAccountOrder(const QVector<int>& ids);
    bool deleteAccount(int id);

    int addFolder(int parent, const QString& name, int type, const QString& extra, QString* error);
    bool renameFolder(int id, const QString& name);
    bool deleteFolder(int id);

    // Stores a raw message into a folder: file, index row, attachments and text index. Returns the id.
    // keepUnreadable: a message that is not readable as mail (received from a server) is stored with empty
    // headers and its source kept, rather than refused. sameCommit(id, record), when given, writes the
    // other rows of the same user action inside the mail's transaction (false rolls it all back) and may
    // change the record memory gets.
    using SameCommit = std::function<bool(const StoreWrite&, int, MailRecord&)>;
    int storeMessage(int folderId, const QByteArray& raw, quint32 flags, QString* error, bool notify = true,
                     int replaceId = -1, bool keepUnreadable = false, const SameCommit& sameCommit = nullptr);
    // Makes what was stored so far durable: the names of the message files storeMessage wrote (their data is
    // synced before their rows, but a name waits for its folder's sync) and every committed transaction.
    // Called before a server's copy that may be the only other one of a mail is removed (DELE, EXPUNGE,
    // DELETE). Waits for the disk: no lock held, never on the window's thread. False, with the reason, when
    // the disk would not take it; the caller then removes nothing on the server.
    bool syncCommitted(QString* why = nullptr);
    // Bulk form used by imports: one transaction, one memory update, one notification.
    QVector<int> storeMessages(int folderId, const QList<QByteArray>& raws, quint32 flags, QStringList* errors,
                               const QVector<MailParsing::Parsed>* preParsed = nullptr);
    // A message parsed and made ready for its rows off the writer (record, attachments, index text).
    struct PreparedMail {
        bool ok = false;
        QString why;          // not ok: why it is no mail
        ReadyRows rows;       // the record has no id, folder or account yet
    };
    // Parses raws[i] (or takes parsed[i]) and prepares it; on the calling thread.
    PreparedMail prepare(const QByteArray& raw, const MailParsing::Parsed* parsed = nullptr);
    // Prepares messages on several threads; parsed, when given, holds their parses.
    QVector<PreparedMail> prepareMany(const QList<QByteArray>& raws,
                                      const QVector<MailParsing::Parsed>* parsed = nullptr);
    // A batch of messages on its way in, in two steps: stageFiles gives the usable ones ids and writes their
    // files, synced (on the calling thread and its helpers; the writer is not held), insertStaged writes
    // their rows in short slices of the writer. An import stages its next batch while the rows of the last
    // one go in; storeMessages does both.
    struct StagedBatch {
        int folder = -1;
        QList<QByteArray> raws;
        QVector<PreparedMail> prepared;
        QVector<int> ready;              // messages whose file is on disk, synced
        std::vector<QString> why;        // per message: why it did not go in
        std::vector<char> dropped;       // left out by the caller (see dropStaged)
        std::vector<char> fileWritten;
        QString record;                  // the batch's record of its files (MessageFiles::recordBatch)
        // The person put these mails here (an import): a folder mirrored from a server gets them there too,
        // queued in the commit that stores them.
        bool mirrorToServer = false;
    };
    // prepared: as prepareMany made it (made here when it does not match raws).
    StagedBatch stageFiles(int folderId, const QList<QByteArray>& raws, QVector<PreparedMail> prepared, quint32 flags);
    // Leaves message i of a staged batch out, and its file goes: an import found it stored already.
    void dropStaged(StagedBatch& batch, int i);
    // The ids by message, -1 for those that did not go in (errors gets why, one line each, except for the
    // messages dropped).
    QVector<int> insertStaged(StagedBatch& batch, QStringList* errors);
    // The first of count fresh mail ids (on the writer), or kNoMailIdLeft when they would pass the largest
    // id. A mail's id names its file, and the file is written and synced before the row that names it,
    // outside the write transaction.
    int reserveMailIds(const StoreWrite& w, int count);
    static constexpr int kNoMailIdLeft = -2;
    // Parses messages on several threads (imports parse the next batch while the last one is written).
    static QVector<MailParsing::Parsed> parseMany(const QList<QByteArray>& raws);
    int addTempMail(const QString& path, const QByteArray& raw);
    // An empty composer record in memory only (never stored until saved).
    int addBlankRecord(int accountId);
    bool reparse(int id);
    // Puts mails into the word index from their message files (the re-index of a store of an earlier
    // version); the number indexed. Parses on the calling thread, inserts in short slices on the writer.
    int indexWords(const QVector<int>& ids);
    // The words of the given mails from their message files (a mail without a readable one is left out).
    QVector<WordIndex::Doc> wordsOf(const QVector<int>& ids);
    // Once per store and rule, in the background after the start: the attachments an earlier rule marked
    // (a cid: reference that only began with a part's Content-ID, or stood in text, hid that part) are marked
    // again from their message files (MarrowCoreInlineMarks.cpp). Runs on the worker: each batch is a task
    // of its own, the next one posted behind whatever other work came meanwhile. Reads and parses on the
    // worker; the rows change in short commands of the writer.
    void recheckInlineMarks();
    // At the start: posts recheckInlineMarks, or notes the work as done at once when the store holds no mail.
    void startInlineRecheck();
    QByteArray rawMessage(int id) const;
    QString rawPath(int id) const;

    // sameCommit, when given, writes the other rows of the same action inside the flags' transaction.
    using SameCommitRows = std::function<bool(const StoreWrite&)>;
    bool setFlags(const QVector<int>& ids, quint32 flag, bool on, const SameCommitRows& sameCommit = nullptr);
    bool setGroupSent(int id, const QString& sent);
    // The outcome of one sending attempt of a mail of the outbox, in one commit with the rows it writes
    // (the attempt noted, or the outbox row gone): its queued mark kept or cleared, and the error memory
    // keeps with the mail (sendError; empty once it went out). The views are told.
    enum class QueuedMark { Keep, Clear };
    bool noteSendOutcome(int id, QueuedMark queued, const QString& error, const SameCommitRows& rows);
    // The Bcc list of a stored draft: the message never carries it, so the record keeps it.
    bool setBcc(int id, const QStringList& bcc);
    bool moveMails(const QVector<int>& ids, int folderId, QString* error);
    QVector<int> copyMails(const QVector<int>& ids, int folderId, const std::function<void(int, int)>& progress);
    bool removeMails(const QVector<int>& ids);    // deletes for good: rows and files

    int addLabel(const QString& name, const QString& color);
    bool updateLabel(const MailLabel& label);
    bool deleteLabel(int id);
    bool saveLabelOrder(const QVector<int>& ids);
    bool attachLabel(const QVector<int>& mails, int label);
    bool detachLabel(const QVector<int>& mails, int label);
    bool clearLabels(const QVector<int>& mails);

    // The same commands inside a running command of the writer (w proves it): a command that makes several
    // changes (a sync step) runs them in one go.
    // Memory has the folder once the command's transaction commits; made, when given, gets its row. pending:
    // the folders this transaction made before (not in memory until it commits), as parents and siblings.
    int addFolder(const StoreWrite& w, int parent, const QString& name, int type, const QString& extra, QString* error,
                  FolderRow* made = nullptr, const QVector<FolderRow>* pending = nullptr);
    bool renameFolder(const StoreWrite& w, int id, const QString& name);
    bool deleteFolder(const StoreWrite& w, int id);
    bool deleteAccount(const StoreWrite& w, int id);
    bool setFlags(const StoreWrite& w, const QVector<int>& ids, quint32 flag, bool on,
                  const SameCommitRows& sameCommit = nullptr);
    bool moveMails(const StoreWrite& w, const QVector<int>& ids, int folderId, QString* error);
    bool removeMails(const StoreWrite& w, const QVector<int>& ids);
    int addLabel(const StoreWrite& w, const QString& name, const QString& color);
    bool updateLabel(const StoreWrite& w, const MailLabel& label);
    bool deleteLabel(const StoreWrite& w, int id);
    bool saveLabelOrder(const StoreWrite& w, const QVector<int>& ids);
    bool saveAccountOrder(const StoreWrite& w, const QVector<int>& ids);
    bool setGroupSent(const StoreWrite& w, int id, const QString& sent);
    bool setBcc(const StoreWrite& w, int id, const QStringList& bcc);
    bool clearLabels(const StoreWrite& w, const QVector<int>& mails);
    bool reparse(const StoreWrite& w, int id);

    // ---- an older version's data moving in (MarrowCoreMigrate.cpp)
    // Reserves count ids that new mail never takes (also after a restart); the first of them, or a negative
    // value (kNoMailIdLeft when they would pass the largest id).
    int reserveMigratedIds(int count);
    int reserveMigratedIds(const StoreWrite& w, int count);
    // Stores a migrated mail under its reserved id; its id when stored now or before, -1 otherwise.
    int storeMigratedMail(const MigratedMail& mail, QString* error);

    // Waits for the word index's queue first: not for the window's thread (the list uses textSearcher()).
    QSet<int> textSearch(const QString& column, const QString& key) { return m_store.ftsContains(column, key); }
    // Waits up to waitMs until the keyring did what the engine handed it (its outcome is in the store then);
    // true when it did. The engine's stop waits for it a few seconds only.
    bool waitForKeyring(int waitMs);
    // The searches' own thread (see TextSearch).
    TextSearch& textSearcher() { return *m_textSearch; }

    // Stores a setting as a command of the writer (at once inside one); false when it was not stored.
    bool setSetting(const QString& key, const QString& value);

    // Runs fn on the engine's worker thread.
    void post(const std::function<void()>& fn);
    // Runs fn on the network thread of an account (see AccountThreads); accountId <= 0: the worker thread.
    // Dropped once the engine stops.
    void postForAccount(int accountId, const std::function<void()>& fn);
    // Accounts that have a network thread now.
    int accountThreadCount() const;
    // Runs fn once the worker and every account's thread have run what was posted to them before this call
    // (on whichever of those threads finishes last, or at once on the caller's when all are idle).
    void postBehindAll(const std::function<void()>& fn);
    // The one writer of the store.
    StoreWriter& writer() { return *m_writer; }
    bool onWriter() const;
    // Runs fn as a command of the writer and waits for it (at once when already inside one). False, fn not
    // run, once the engine stopped: a change is never made on the caller's thread.
    bool runOnWriter(const std::function<void(const StoreWrite&)>& fn);
    // runOnWriter for a result: fn's, or `refused` (by default the type's empty value: false, 0) when the
    // writer refused the command.
    template <class F, class R = decltype(std::declval<F&>()(std::declval<const StoreWrite&>()))>
    R written(F&& fn, R refused = R{})
    {
        R result = refused;
        runOnWriter([&](const StoreWrite& w) { result = fn(w); });
        return result;
    }
    // Runs fn on the thread that owns the services (the GUI thread), queued; at once when already there.
    static void toOwnerThread(const std::function<void()>& fn);

    // Tells the current list and the views that mails changed.
    void mailsChanged(MailListChangeKind kind, const QVector<int>& ids, bool unreadChanged, bool treeChanged);
    void treeChanged();

    // How long one slice of a long write (an import, the word index's catch-up) holds the writer, its
    // commit included: long enough to work in bulk, short enough that a click waits for one slice at most.
    static constexpr int kWriterSliceMs = 15;

private:
    // A run of recheckInlineMarks; one batch of it looked at, the next posted behind other work.
    struct InlineRecheck;
    void recheckInlineBatch(const std::shared_ptr<InlineRecheck>& run);
    // Notes recheckInlineMarks as done for the current rule; false when the note was not stored.
    bool noteInlineMarksChecked();
    // One batch of storeMessages on its way into the store, slice by slice.
    struct SliceBatch {
        QVector<PreparedMail>& prepared;
        std::vector<QString> why;
        QVector<int>& out;
        QVector<int> added;
        int serverFolder = -1;   // the folder whose server copy gets the mails, -1: none
    };
    // Inserts rows of the batch from ready[pos] on for a short while in one transaction; the next pos.
    int insertSlice(const StoreWrite& w, SliceBatch& b, const QVector<int>& ready, int pos);
    // A mail's rows in one transaction (rows() false rolls them back), then r in memory; false when none
    // were stored. rows may still change r.
    bool commitMail(const StoreWrite& w, const MailRecord& r, const std::function<bool()>& rows);
    bool changeLabel(const StoreWrite& w, const QVector<int>& mails, int label, bool attach);
    int createAccountRows(const StoreWrite& w, MailAccount& account, bool secretsInKeyring, QString* error);
    bool saveAccountRow(const StoreWrite& w, const MailAccount& account, bool secretsInKeyring);
    // On the writer: the account's row again, its secrets in the keyring (none in the row) or in the row.
    void storeAccountSecrets(const StoreWrite& w, int id, bool inKeyring, const QString& password,
                             const QString& member);
    MarrowCore();
    ~MarrowCore();
    bool open(QString* error);
    // The proof that the mails' table was read whole; none when it was not.
    std::optional<marrow::WholeRead> loadAll();
    // The start's look at message files without a mail read: rows a seek finds are loaded; a file goes only
    // when a batch's record names it and the whole table and its index agree it is no mail's. The others
    // are kept and counted in the store's damage (moved aside when the table and its index were read whole).
    void settleFilesWithoutMail(const std::vector<int>& ids, std::optional<marrow::WholeRead> mailsRead);
    void createCommonFolders(const StoreWrite& w);
    // Writes a new order in one transaction: writeRow(i) for every position below count, then the
    // nodes; false when a row failed (all rolled back). Memory is left to the caller, after the commit.
    bool writeOrder(const StoreWrite& w, int count, const std::function<bool(int)>& writeRow,
                    const QVector<FolderRow>& nodes);
    // A folder's row, then its node in memory (the caller holds the write lock); the new id or -1.
    int insertFolderLocked(const StoreWrite& w, FolderRow row);
    // (total, unread) of a folder's view.
    QPair<int, int> viewCounts(int folderId) const;
    MailRecord recordFromParse(const MailParsing::Parsed& p, qint64 rawSize) const;
    bool indexParsed(const StoreWrite& w, int id, const MailRecord& r, const MailParsing::Parsed& p,
                     bool fresh = false);
    void fillSortKeys(MailRecord& r);
    void shareTexts(MailRecord& r);

    MailStore m_store;
    std::unique_ptr<StoreWriter> m_writer;
    std::unique_ptr<TextSearch> m_textSearch;
    std::atomic<bool> m_stopping{false};   // stop() began: no more work for the worker
    SortKeyTable m_sortKeys;
    SharedTexts m_sharedTexts;
    mutable QReadWriteLock m_lock{QReadWriteLock::NonRecursive};
    QString m_mailRoot;
    QString m_cacheRoot;
    // What storeMessage wrote that syncCommitted has not made durable yet: folders whose new names wait
    // for a sync, and files the window wrote without waiting for the disk.
    QMutex m_unsyncedLock;
    QSet<QString> m_unsyncedFolders;
    QStringList m_unsyncedFiles;
    QString m_batchRoot;   // the records of batches of message files not yet committed
    MailIndex m_index;   // under m_lock
    QVector<MailAccount> m_accounts;    // secrets the keyring has not given yet are empty (see m_keyring)
    QSet<int> m_secretsInKeyring;       // as loaded
    std::shared_ptr<AccountKeyring> m_keyring;
    QVector<MailLabel> m_labels;
    QThread* m_worker = nullptr;
    QObject* m_workerObject = nullptr;
    std::unique_ptr<AccountThreads> m_accountThreads;
    qint64 m_nextMailId = 1;   // the writer's: the next id a stored mail takes (past the largest id: none is left)
    StoreDamage m_damage;
    bool m_rootLocked = false;   // this engine holds the data root's lock (DataRootLock)
    int m_commonGroup = -1, m_common = -1, m_star = -1, m_labelNode = -1;
};
