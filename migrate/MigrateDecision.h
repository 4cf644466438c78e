#pragma once
// The start-up decision of the migration, from what is found on disk.
#include <QString>

namespace MigrateDecision {

enum class Start {
    NothingToMigrate,     // no older mail store: finished at once
    StatusDbUnavailable,  // the status database cannot be opened: no migration in this process
    FirstRun,             // an older store and no complete status database: accounts and the list come first
    ListPending,          // the status database exists, the list of old mail was never completed
    MessagesPending,      // the list is recorded: the mail moves when the main program starts the migration
    UnreadableStore       // the file in the older store's place is not a store of the older client: accounts only
};

// Rows of the older lists were lost, but how many is not known (the count told could not be true).
constexpr qint64 kRowsNotCounted = -1;

// What a run of the migration met that decides whether the older store may go.
struct StoreFindings {
    int mailsNotKnownMoved = 0;   // older message files that no record marks as moved; -1 when unknown
    bool damageMet = false;       // Cistern told of damage or answered "crash" (something could not be read)
    // Rows of the older lists (folders, rules, labels, ...) that could not be read; kRowsNotCounted when
    // some could not and their number is not known.
    qint64 listRowsNotRead = 0;
    bool cisternFailed = false;   // Cistern could not be started, ended or stayed silent
    // Lists of the older store (folders, rules, labels, ...) not read yet for a passing cause: they are
    // asked again at a later start, and the store is their only copy meanwhile.
    bool listsNotRead = false;
};

// A passing cause met at this many starts in a row is told once, with what to do.
constexpr int kLastingStarts = 3;
// Whether the migration tries the older store again at a start, the same passing cause having kept it
// back at `startsWithCause` starts in a row before it: every start until the cause is told, then at
// ever longer intervals (1, 2, 4, ... 32 starts later, then every 32nd), so that a cause that stays costs
// next to nothing while one that passes is still met.
bool triesAtStart(int startsWithCause);

// The most rows a store file of this size can hold: every row is a record with a 12-byte header. A count
// of lost rows above it was read from damaged bytes and tells nothing.
qint64 mostRowsIn(qint64 storeFileBytes);
// A count of rows not read as it can be believed: the count itself when the file can hold that many
// rows, else kRowsNotCounted. A negative count is kRowsNotCounted as well.
qint64 believableRows(qint64 rows, qint64 storeFileBytes);

// The older store is the only copy of what could not be read: it goes only when every mail moved (or was
// deleted on the store's own word) and nothing was met that might have hidden a mail or a row.
bool mayRemoveOlderStore(const StoreFindings& findings);
// Why the older store is kept, for the log; empty when it may go.
QString olderStoreKeptBecause(const StoreFindings& findings);

// True when the file is a store of the older client (a FastDB database file whose header and metatable
// read); `why` says what it is otherwise (an SQLite database, an empty file, ...).
bool isOlderClientStore(const QString& path, QString* why = nullptr);

// oldStoreExists: the older mail store is there; databaseOpened: the status database opened;
// tableCount: its tables; recordMessageState: its "list complete" value (read only with two tables).
Start decide(bool oldStoreExists, bool databaseOpened, int tableCount, int recordMessageState);

} // namespace MigrateDecision
