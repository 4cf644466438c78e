/*
 * Forwards migration steps to the running engine, returning a failure value (-1 or false) whenever
 * MarrowCore::get() gives none. Every store read or write runs inside core->written with a
 * StoreWrite handle. The id offset is kept as a store setting, so reserveMailIds reserves once per
 * store and mailIdOffset later reads the same value back.
 */
#include "MigrationImport.h"
#include "ImapSync.h"

#include "MarrowCore.h"
#include "StoreRefusal.h"
#include "StoreWriter.h"
#include "tessel/Log.h"

#include <algorithm>

namespace MigrationImport {

namespace {
const QString kOffsetKey = QStringLiteral("migration/mailIdOffset");
}

int reserveMailIds(int count)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    return core->written([&](const StoreWrite& w) {
        bool known = false;
        // A missing or non-numeric setting leaves known false, and a negative one fails the test
        // below; either way a fresh range is reserved.
        const int kept = core->store().setting(kOffsetKey).toInt(&known);
        if (known && kept >= 0)
            return kept;
        // A negative count is clamped to 0 before it reaches the reservation.
        const int first = core->reserveMigratedIds(w, std::max(count, 0));
        if (first < 0)
            return -1;
        // The offset is one below the first reserved id: if 5001 comes back, the offset is 5000
        // and older id 1 maps to 5001.
        const int offset = first - 1;
        core->store().setSetting(w, kOffsetKey, QString::number(offset));
        return offset;
    }, -1);
}

int mailIdOffset()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    return core->written([&](const StoreWrite&) {
        bool known = false;
        const int kept = core->store().setting(kOffsetKey).toInt(&known);
        return known && kept >= 0 ? kept : -1;
    }, -1);
}

int addMail(const MigratedMail& mail, QString* error, bool* passing)
{
    if (passing)
        *passing = false;
    MarrowCore* core = MarrowCore::get();
    if (!core) {
        if (error)
            *error = QStringLiteral("The mail engine is not running.");
        // No engine is a passing cause, so the caller may offer the mail again later.
        if (passing)
            *passing = true;
        return -1;
    }
    QString why;
    const int id = core->storeMigratedMail(mail, &why);
    // The reason is copied even when storing succeeded, so error may be set to an empty string.
    if (error)
        *error = why;
    // A full disk passes once room is made; a store that cannot write for another cause is told as such.
    if (id == -1 && passing)
        *passing = !core->writer().isRunning() ||
                   StoreRefusal::examine(*core, mail.raw.size(), why).cause == StoreRefusal::Cause::DiskFull;
    return id;
}

void announce(const QVector<int>& ids)
{
    MarrowCore* core = MarrowCore::get();
    if (core && !ids.isEmpty())
        core->mailsChanged(ListMailsAdded, ids, true, true);
}

bool setImapFolderState(int accountId, int folderId, const QString& serverPath, quint32 lowestUid,
                        quint32 highestUid)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || accountId <= 0 || folderId <= 0 || serverPath.isEmpty())
        return false;
    ImapFolderRow row;
    row.account = accountId;
    row.folder = folderId;
    row.path = serverPath;
    row.lastUid = highestUid;
    // A lowest UID of 0 is stored as 1, so firstUid is never 0.
    row.firstUid = lowestUid > 0 ? lowestUid : 1;
    return core->written([&](const StoreWrite& w) { return core->store().saveImapFolder(w, row); });
}

bool addImapCommands(const QVector<ImapCommandBase>& commands)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    return core->written([&](const StoreWrite& w) { return core->store().keepOlderImapCommands(w, commands); });
}

} // namespace MigrationImport
