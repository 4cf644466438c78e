#include "MigrateDecision.h"

#include "FastDbFile.h"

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

bool isOlderClientStore(const QString& path, QString* why)
{
    std::string reason;
    const bool store = FastDbFile::isStoreFile(QFile::encodeName(path).toStdString(), &reason);
    if (why)
        *why = QString::fromStdString(reason);
    return store;
}

} // namespace MigrateDecision
