/*
 * Works out where the older client's data, the status database, the Cistern program and its answer
 * folder lie. The older folder is picked by where mailDb.fdb exists.
 */
#include "MigratePaths.h"

#include "tessel/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace MigratePaths {

QString chooseOldFolder(const QString& dataRoot, const QString& programFolder)
{
    const QString store = QStringLiteral("/mailDb.fdb");
    // The program folder wins only when the data root lacks the store and it has one; when both or
    // neither have one, the data root is used.
    if (!QFileInfo::exists(dataRoot + store) && !programFolder.isEmpty() && QFileInfo::exists(programFolder + store))
        return programFolder;
    return dataRoot;
}

QString oldDataFolder()
{
    return chooseOldFolder(GetDataRoot(), GetAppPath());
}

QString oldStoreFile()
{
    return oldDataFolder() + QStringLiteral("/mailDb.fdb");
}

QString statusDatabaseFile()
{
    // Always below the data root, even when the older folder is the program folder.
    return GetDataRoot() + QStringLiteral("/orlenmigrate.db");
}

MigrateLocations standard()
{
    MigrateLocations l;
    l.oldFolder = oldDataFolder();
    l.statusDatabase = statusDatabaseFile();
    l.cisternProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/cistern");
    // Cistern is started on the older folder as its data root, so its answer files are made there.
    l.importFolder = l.oldFolder + QStringLiteral("/import");
    return l;
}

} // namespace MigratePaths
