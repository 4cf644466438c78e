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

// True when the file is a store of the older client (a FastDB database file whose header and metatable
// read); `why` says what it is otherwise (an SQLite database, an empty file, ...).
bool isOlderClientStore(const QString& path, QString* why = nullptr);

// oldStoreExists: the older mail store is there; databaseOpened: the status database opened;
// tableCount: its tables; recordMessageState: its "list complete" value (read only with two tables).
Start decide(bool oldStoreExists, bool databaseOpened, int tableCount, int recordMessageState);

} // namespace MigrateDecision
