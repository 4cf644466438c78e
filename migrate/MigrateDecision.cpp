/*
 * Turns what a run found into decisions: which start path to take, why the older store is kept and
 * so whether it may go, at which starts a lasting cause is tried again, and which counts of lost
 * rows can be believed. mayRemoveOlderStore rests wholly on olderStoreKeptBecause, so each reason
 * written for the log also blocks removal.
 */
#include "MigrateDecision.h"

#include "FastDbFile.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace MigrateDecision {

Start decide(bool oldStoreExists, bool databaseOpened, int tableCount, int recordMessageState)
{
    // The checks run in this order: a missing older store ends the decision before the status
    // database matters.
    if (!oldStoreExists)
        return Start::NothingToMigrate;
    if (!databaseOpened)
        return Start::StatusDbUnavailable;
    // One table, or more than the two of ours, is not a status database this code wrote completely.
    if (tableCount != 2)
        return Start::FirstRun;
    return recordMessageState != 0 ? Start::MessagesPending : Start::ListPending;
}

QString olderStoreKeptBecause(const StoreFindings& f)
{
    QStringList why;
    // An unknown count (-1) keeps the store just as any positive count does.
    if (f.mailsNotKnownMoved < 0)
        why << QStringLiteral("the record of moved mails cannot be read");
    else if (f.mailsNotKnownMoved > 0)
        why << QStringLiteral("%1 older mail(s) not known to be moved").arg(f.mailsNotKnownMoved);
    if (f.damageMet)
        why << QStringLiteral("the older store is damaged");
    if (f.listRowsNotRead > 0)
        why << QStringLiteral("%1 row(s) of its lists could not be read").arg(f.listRowsNotRead);
    else if (f.listRowsNotRead < 0)
        why << QStringLiteral("rows of its lists could not be read (how many is not known)");
    if (f.cisternFailed)
        why << QStringLiteral("Cistern failed while reading it");
    if (f.listsNotRead)
        why << QStringLiteral("some of its lists were not read yet");
    return why.join(QStringLiteral("; "));
}

bool triesAtStart(int startsWithCause)
{
    if (startsWithCause < kLastingStarts)
        return true;
    constexpr int kLongestInterval = 32;
    // With kLastingStarts 3: 2 tries, 3 gives since 1 and tries, 4 (since 2) tries, 5 (since 3)
    // does not, 6 (since 4) tries, and 34 (since 32) and 66 (since 64) try.
    const int since = startsWithCause - kLastingStarts + 1;   // starts since the cause was told
    if (since % kLongestInterval == 0)
        return true;
    // For a positive value, since & (since - 1) is zero only for a power of two.
    return since < kLongestInterval && (since & (since - 1)) == 0;
}

qint64 mostRowsIn(qint64 storeFileBytes)
{
    constexpr qint64 kRecordHeaderBytes = 12;
    // A negative size counts as 0; a 1200-byte file can hold at most 100 rows.
    return std::max<qint64>(storeFileBytes, 0) / kRecordHeaderBytes;
}

qint64 believableRows(qint64 rows, qint64 storeFileBytes)
{
    // In a 1200-byte file a count of 150 is not believed and becomes kRowsNotCounted.
    return rows >= 0 && rows <= mostRowsIn(storeFileBytes) ? rows : kRowsNotCounted;
}

bool mayRemoveOlderStore(const StoreFindings& f)
{
    return olderStoreKeptBecause(f).isEmpty();
}

bool isOlderClientStore(const QString& path, QString* why)
{
    std::string reason;
    const bool store = FastDbFile::isStoreFile(QFile::encodeName(path).toStdString(), &reason);
    // The reason is handed on whether or not the file is a store.
    if (why)
        *why = QString::fromStdString(reason);
    return store;
}

} // namespace MigrateDecision
