#pragma once
// Where the older client's data are, and where the migration keeps its status. The older client kept
// everything in its program folder; here that is the data root (a portable copy's data root is its
// program folder), or the program folder itself when an older copy's folder holds the new program.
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

// Where the older client's data are: the data root when it holds an older store; else the program
// folder when that does (an older portable copy the program was put into); else the data root.
QString chooseOldFolder(const QString& dataRoot, const QString& programFolder);
// The older client's folder as chooseOldFolder picks it for this program.
QString oldDataFolder();
// The older client's mail store in that folder ("mailDb.fdb").
QString oldStoreFile();
// The status database "orlenmigrate.db" below the data root.
QString statusDatabaseFile();
// Every location as the program uses them (Cistern beside the program).
MigrateLocations standard();

} // namespace MigratePaths
