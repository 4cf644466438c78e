#pragma once
// The migration object behind IFerrow. At construction it decides, from the older client's mail store
// and the status database "orlenmigrate.db", what is left to do; on the first run it takes over the
// older accounts, folders, filter rules, labels and IMAP state at once (a list not read for a passing
// cause is asked again by a later start's message stage, before any mail). Its worker thread then lists
// the older mails (list stage) and, once the main program asks, moves them into the engine in batches
// (message stage). The status database keeps where it stands, so an interrupted run resumes.
#include "CisternAnswer.h"
#include "IFerrow.h"
#include "MigrateDecision.h"
#include "MigratePaths.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QSqlDatabase>
#include <QThread>
#include <QVector>
#include <atomic>
#include <set>

class OrlenMigrate;
class QDir;
class QProcess;
struct MigratedMail;

// Runs one stage per start: the list stage until the list is recorded, the message stage after.
class OrlenMigrateThread : public QThread {
    Q_OBJECT
public:
    explicit OrlenMigrateThread(OrlenMigrate* owner) : m_owner(owner) {}

protected:
    void run() override;

private:
    OrlenMigrate* m_owner;
};

// The one kind of the older version's queued IMAP changes ("loadImapCommand" records, field 2) acted on: a
// move, sent only to bring the server copy to the folder its mail lies in here, so a wrong reading of the
// kind moves a copy and never loses one. No other kind is ever sent.
enum class OldImapCommandType { Move = 2 };

// The highest older mail id taken from a message file's name: the ids here are the older ids plus an
// offset, and new mail takes ids above them.
constexpr int kHighestOldMailId = 1 << 30;

// State of one row of the list of older mails. Failed: the older store could not give it (its rows are
// damaged) or the engine refused it, told once. Later: not moved for a passing cause (Cistern could not
// open the store, ended or fell silent, memory ran short, its folder or labels not read yet): asked again
// at the next start. CutShort: an IMAP mail whose message file is shorter than its row says (a download
// cut short, or the older version's own deletion of its text): not moved, no damage, told apart from it.
enum class MessageState { Pending = 0, Done = 1, Failed = 2, Later = 3, CutShort = 4 };

// The lists of the older store taken over before its mails (bits of the status database's listsNotRead:
// the lists not read yet for a passing cause, asked again at a later start).
enum class OlderList {
    Folders = 1,
    FilterRules = 2,
    ImapState = 4,
    Labels = 8,
    LabelRefs = 16,
    ImapCommands = 32,
    All = 63,
    // What the mails need before they move: their folder, their labels, their queued moves.
    NeededByMails = Folders | Labels | LabelRefs | ImapCommands
};

class OrlenMigrate : public IFerrow {
    Q_OBJECT
public:
    explicit OrlenMigrate(const MigrateLocations& locations);
    ~OrlenMigrate() override;

    bool isInitFinished() override;
    bool isMigrateFinished() override;
    bool startMigrate() override;
    bool stopMigrate() override;
    int totalCount() override;
    int finishedCount() override;
    QString progressText() override;
    void setInitJustFinished() override;
    bool isInitJustFinished() override;
    void removeAccount(int accountId) override;

    // What the construction found.
    MigrateDecision::Start startDecision() const { return m_decision; }
    // True when this start met, for the first time, a file in the older store's place that is not a store
    // of the older client: the accounts of config.ini were taken over, there was nothing else to take (the
    // person is to be told).
    bool oldStoreUnreadable() const override { return m_unreadableStoreMet; }
    // Whether an account's older data may still be migrated.
    bool isAccountToMigrate(int accountId) const;
    // Waits for the running stage to end (tests and shut-down).
    bool waitForStage(unsigned long ms);
    // Mails not moved (Cistern could not read them, or the engine refused them; also those left for the next
    // start) since the list was made.
    int failedCount();
    // The mails given up, counted when the message stage ended (the number the person is told).
    int mailsNotMoved() const override { return m_notMoved; }
    // Rows of the older lists (folders, rules, labels, labels of mails, ...) that could not be read, counted
    // when the message stage ended.
    qint64 olderRowsNotRead() const override { return m_rowsNotRead; }
    // Whether the older store was kept when the message stage ended.
    bool olderStoreKept() const override { return m_storeKept; }
    MigrationEnd migrationEnd() const override;
    void setEndTold() override;
    // The older lists not read yet (OlderList bits), as the status database keeps them.
    int listsNotRead();

    // ---- stages (the worker thread)
    void recordMessageList();
    void migrateMessage();

    // The new account id of an older account key ("<address>_POP" or "_IMAP", maybe followed by "/..."),
    // -1 when none or when its older data are no longer to be migrated.
    int accountIdFromKey(const QString& key);

private:
    friend class OrlenMigrateThread;

    // start-up
    void initStatusDb();
    bool openStatusDb();
    void createTables();
    int countRows(QSqlDatabase& db, const QString& statement);
    void recountProgress(QSqlDatabase& db);
    // The mails an earlier start left for a passing cause are asked again (and Cistern with a clean count
    // of failures); true when there were any.
    bool askAgainLeftForLater(QSqlDatabase& db);
    // The older mails of the listed range that no row marks as moved; -1 when the rows cannot be read.
    int mailsNotKnownMoved(QSqlDatabase& database);
    void setText(const QString& text, bool announce);

    // first run: accounts and the command sequence
    void recordAccountList();
    // askCistern false: the accounts only (the older store cannot be read).
    void migrateAccount(bool askCistern = true);
    void takeAccountsOfUnreadableStore(const QString& why);
    // The account `name` from the older settings under `sectionName` (its list entry).
    int createAccount(const QString& name, const QString& sectionName, bool imap);
    // How a list command went: read, not readable for good (damage), or not now (a passing cause).
    enum class ListRead { Read, Damaged, NotNow };
    bool loadMaxMailID(bool seed);
    ListRead loadFolder();
    ListRead loadFilterRule();
    ListRead loadImapNumberControl();
    ListRead loadLabel();
    ListRead loadLabelRef();
    ListRead loadImapCommand();
    QString answerFile(const QString& answer) const;
    // Asks Cistern for the lists of `wanted` (OlderList bits) in the order they need each other (a list
    // whose folders or labels are not read waits with them); seedIds: the highest mail id is asked after
    // the folders and the ids kept. Keeps the lists still not read in the status database and returns them.
    int readOlderLists(int wanted, bool seedIds);
    void storeListsNotRead(int lists);

    // Cistern
    // How one request went.
    enum class CisternReply {
        Answered,     // an answer line (it may be empty)
        ItemFailed,   // "crash": the older store could not give this item; Cistern is fine
        NoAnswer,     // Cistern ended or stayed silent: it is started again for the next request
        NotAsked      // Cistern cannot be started, or failed too often in a row
    };
    static const char* replyText(CisternReply reply);
    // One request line and its answer (line end included).
    CisternReply ask(QProcess& process, const QByteArray& request, QString& answer);
    // ask, with a log line when the command got no answer.
    CisternReply sendCommand(const QString& command, QProcess& process, QString& answer);
    // sendCommand to the Cistern of the list commands (or one started for this command), with what
    // Cistern met while it read the list. One Cistern serves every list command of a start (a Cistern
    // maps and indexes the store at its start).
    ListRead askCistern(const QString& command, QString& answer);
    CisternReply requestMailDump(QProcess& process, int mailId, QString& answer);
    bool ensureCistern(QProcess& process);
    void loadCrashCount();
    void storeCrashCount();
    // Asks Cistern what it met in the store since its start ("loadDamage"); each problem reaches the log once.
    bool collectDamage(QProcess& process);   // false when Cistern did not answer "loadDamage"
    // Takes the records of a "loadDamage" answer: into the log (each once) and the status database.
    void takeDamage(const QString& answer);
    void storeRowsNotRead(qint64 rows);
    // The first request of a Cistern just started: reads what it wrote at its start ("crash" when it
    // cannot open the older store) and what it met there.
    CisternReply greet(QProcess& process);
    // A request without an answer: the child is ended and the failure counted.
    CisternReply noAnswer(QProcess& process);
    void cisternAnswered();
    // True when the Cistern wrote "crash" at its start: it cannot open the older store.
    static bool cisternLacksStore(const QProcess& process);
    // True when the Cistern told the older store holds none of the older tables (damage for good).
    static bool storeHoldsNoTables(const QProcess& process);
    // True when the Cistern answered a request that reads the store (it walked its tables).
    static bool cisternQueried(const QProcess& process);
    // Notes why something was left for a later start (the first cause of a start names it).
    void notePassingCause(LastingCause cause);
    // What Cistern wrote on its standard error, into the log (each line once).
    void takeCisternErrors(QProcess& process);
    // The store is damaged (Cistern said so, or answered "crash"): it is kept. Kept in the status database,
    // so that a later start still knows.
    void noteStoreDamage();
    void noteCisternFailure();
    // Adds the columns of those findings to a status database an earlier version made.
    void addFindingColumns(QSqlDatabase& database);
    MigrateDecision::StoreFindings storeFindings(QSqlDatabase& database);

    // message stage
    int countMessageFiles(const QDir& dir);
    // The highest older mail id that names a message file (names above kHighestOldMailId are left out).
    int highestMessageFileId(const QDir& dir);
    // Fills the mail from a dump; accountGone: the account's older data are no longer wanted.
    bool parseMailDump(const QByteArray& dump, MigratedMail& mail, bool* accountGone);
    void loadLabelRefs();
    // The queued moves of the older version's IMAP changes file (the answer of "loadImapCommand").
    void loadImapMoves();
    // endReadWhole: the stage's last Cistern read the store and told what it met there to the end.
    void finishMigration(QSqlDatabase& db, bool endReadWhole = false);
    // Marks every row still pending `state` in one statement (a cause that holds for all of them); the
    // number marked.
    int markPending(MessageState state);
    // The passing cause of this end, kept with the number of starts in a row it held; its count.
    int keepLastingCause(QSqlDatabase& database, bool leftBehind);
    // At a start with mails or lists left behind by a cause that lasts: false when this start leaves
    // them (the back-off), after noting the start.
    bool triesThisStart(QSqlDatabase& database);
    // The status database of the thread running now: the start-up connection on the GUI thread during
    // construction, the worker's own connection during a stage.
    QSqlDatabase& db() { return m_stageDb; }

    MigrateLocations m_loc;
    QString m_connectionName;
    QSqlDatabase m_db;
    QSqlDatabase m_stageDb;
    QString m_workerConnection;
    MigrateDecision::Start m_decision = MigrateDecision::Start::NothingToMigrate;
    OrlenMigrateThread m_thread;

    std::atomic<bool> m_initFinished{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_initJustFinished{false};
    // False from the list of older mails until the message stage has ended on it (kept in the status
    // database): a list whose every row was handled still has its end to tell, and its store to decide.
    std::atomic<bool> m_stageEnded{true};
    std::atomic<bool> m_storeKept{false};
    bool m_unreadableStoreMet = false;
    int m_total = 0;
    int m_finished = 0;
    int m_alreadyDone = 0;
    QString m_text;
    mutable QMutex m_mutex;   // guards m_total, m_finished and m_text

    std::set<QString> m_migratedSections;
    QSet<int> m_accountsToMigrate;
    mutable QReadWriteLock m_accountsLock;
    QMap<QString, int> m_accountKeyCache;
    QMap<QString, int> m_folderPathCache;
    int m_crashCount = -1;              // Cistern failures since its last answer; -1 until read
    QProcess* m_commandCistern = nullptr;   // the Cistern of the first run's commands while they run
    CisternAnswer::DamageLog m_damage;  // what Cistern told of the store in this run
    QSet<QString> m_cisternErrors;      // the lines of Cistern's standard error already logged
    bool m_damageNoted = false;
    bool m_storeNotOpenedTold = false;
    // Cisterns started again, since the last one that opened the older store, because the one before
    // could not open it (a passing cause, such as memory or files running short, must not leave every
    // mail behind).
    int m_openRetries = 0;
    bool m_cisternFailureNoted = false;
    std::atomic<qint64> m_rowsNotRead{0};   // rows of the older lists not read, counted at the end
    std::atomic<int> m_notMoved{0};     // mails given up, counted at the end of the message stage
    LastingCause m_passingCause = LastingCause::None;   // why this start left something behind
    MigrationEnd m_end;                 // what the end tells (guarded by m_mutex)
    QString m_endKey;                   // its facts in one text, to know whether they were shown (m_mutex)
    int m_maxOldMailId = 0;
    int m_idOffset = -1;                // added to an older mail id to give its id here; -1 until read
    QHash<int, QVector<int>> m_labelRefs;   // older mail id -> label ids
    struct ImapMove {
        int account = -1;
        QString from;   // server path the mail still has on the server
        QString to;     // where the older version moved it
        quint32 uid = 0;
    };
    QHash<int, ImapMove> m_imapMoves;      // older mail id -> the move the older version had queued
    bool m_imapMovesLoaded = false;
};
