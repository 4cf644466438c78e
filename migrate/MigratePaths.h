#pragma once
// Where the older client's data would be, and where the migration keeps its status.
#include <QString>

namespace MigratePaths {

// The older client's data folder: its own folder in the per-user data location
// ($XDG_DATA_HOME/Nimbomail, normally ~/.local/share/Nimbomail).
QString oldDataFolder();
// The older client's mail store in that folder ("mailDb.fdb").
QString oldStoreFile();
// The status database "orlenmigrate.db" below the data root.
QString statusDatabaseFile();

} // namespace MigratePaths
