#include "MigrateDecision.h"

#include <QFile>

namespace MigrateDecision {

Start decide(bool oldStoreExists, bool databaseOpened, int tableCount, int recordMessageState)
{
    if (!oldStoreExists)
        return Start::NothingToMigrate;
    if (!databaseOpened)
        return Start::StatusDbUnavailable;
    // One table, or more than the two of ours, is not a status database this code wrote completely.
    if (tableCount != 2)
        return Start::FirstRun;
    return recordMessageState != 0 ? Start::MessagesPending : Start::ListPending;
}

bool isSqliteStore(const QString& path)
{
    static const QByteArray header("SQLite format 3", 16);   // with its closing NUL
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // SQLite opens an empty file as an empty database.
    return file.size() == 0 || file.read(header.size()) == header;
}

} // namespace MigrateDecision
