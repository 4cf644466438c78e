#pragma once
// Where the older client's data are, and where the migration keeps its status. The older client kept
// everything in its program folder; here that is the data root (a portable copy's data root is its
// program folder), which is also where Cistern reads them.
#include <QString>

struct MigrateLocations {
    QString oldFolder;        // the older client's folder: mailDb.fdb, config/config.ini, maillist/, storage/all
    QString statusDatabase;   // "orlenmigrate.db"
    QString cisternProgram;   // the Cistern program
    QString importFolder;     // where Cistern leaves its answer files

    QString oldStoreFile() const { return oldFolder + QStringLiteral("/mailDb.fdb"); }
    QString oldConfigFile() const { return oldFolder + QStringLiteral("/config/config.ini"); }
    QString storageFolder() const { return oldFolder + QStringLiteral("/storage/all"); }
};

namespace MigratePaths {

// The older client's folder: the data root.
QString oldDataFolder();
// The older client's mail store in that folder ("mailDb.fdb").
QString oldStoreFile();
// The status database "orlenmigrate.db" below the data root.
QString statusDatabaseFile();
// Every location as the program uses them (Cistern beside the program).
MigrateLocations standard();

} // namespace MigratePaths
