#include "MigratePaths.h"

#include "tessel/AppPaths.h"

#include <QStandardPaths>

namespace MigratePaths {

QString oldDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Nimbomail");
}

QString oldStoreFile()
{
    return oldDataFolder() + QStringLiteral("/mailDb.fdb");
}

QString statusDatabaseFile()
{
    return GetDataRoot() + QStringLiteral("/orlenmigrate.db");
}

} // namespace MigratePaths
