#include "MigratePaths.h"

#include "tessel/AppPaths.h"

#include <QCoreApplication>

namespace MigratePaths {

QString oldDataFolder()
{
    return GetDataRoot();
}

QString oldStoreFile()
{
    return oldDataFolder() + QStringLiteral("/mailDb.fdb");
}

QString statusDatabaseFile()
{
    return GetDataRoot() + QStringLiteral("/orlenmigrate.db");
}

MigrateLocations standard()
{
    MigrateLocations l;
    l.oldFolder = oldDataFolder();
    l.statusDatabase = statusDatabaseFile();
    l.cisternProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/cistern");
    l.importFolder = GetDataRoot() + QStringLiteral("/import");
    return l;
}

} // namespace MigratePaths
