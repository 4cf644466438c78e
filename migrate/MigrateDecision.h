#pragma once
// The start-up decision of the migration, from what is found on disk.

namespace MigrateDecision {

enum class Start {
    NothingToMigrate,     // no older mail store: finished at once
    StatusDbUnavailable,  // the status database cannot be opened: no migration in this process
    FirstRun,             // an older store and no complete status database: accounts and the list come first
    ListPending,          // the status database exists, the list of old mail was never completed
    MessagesPending       // the list is recorded: the mail moves when the main program starts the migration
};

// oldStoreExists: the older mail store is there; databaseOpened: the status database opened;
// tableCount: its tables; recordMessageState: its "list complete" value (read only with two tables).
Start decide(bool oldStoreExists, bool databaseOpened, int tableCount, int recordMessageState);

} // namespace MigrateDecision
