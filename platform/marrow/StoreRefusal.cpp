#include "StoreRefusal.h"

#include "MarrowCore.h"
#include "StoreWriter.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

namespace StoreRefusal {

namespace {

const char kContext[] = "StoreRefusal";

// Room a message needs beyond its own bytes: its rows, their indexes and words, and the log they pass
// through before the store takes them.
constexpr qint64 kRowsRoom = 1024 * 1024;

QMutex g_mutex;
Finding g_last;
Cause g_met = Cause::None;     // the cause listed in the work list
Cause g_told = Cause::None;    // the cause a window showed
Cause g_raisedFor = Cause::None;
QStringList g_raised;          // warnings of g_raisedFor raised, not shown yet

// The store's answers that say the disk is full: the system's own words for it (as the message files
// report them, in the system's language) and SQLite's.
bool saysDiskFull(const QString& why)
{
    for (int code : {ENOSPC, EDQUOT})
        if (why.contains(QString::fromLocal8Bit(std::strerror(code)), Qt::CaseInsensitive))
            return true;
    return why.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

QString size(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

}

Finding examine(MarrowCore& core, qint64 bytes, const QString& why)
{
    return examinePaths(QFileInfo(core.store().path()).absolutePath(), {core.store().path(), core.mailRoot()}, bytes, why);
}

Finding examineFolder(const QString& storeFolder, const QString& why)
{
    return examinePaths(storeFolder, {storeFolder + QStringLiteral("/store.db"), storeFolder + QStringLiteral("/mails/x")},
                        0, why);
}

Finding examinePaths(const QString& storeFolder, const QStringList& paths, qint64 bytes, const QString& why)
{
    Finding f;
    f.where = QDir::toNativeSeparators(storeFolder);
    f.needed = std::max<qint64>(bytes, 0) + kRowsRoom;
    // The store and the message files may lie on two disks: the fuller one counts.
    for (const QString& path : paths) {
        QStorageInfo disk(QFileInfo(path).absolutePath());
        if (!disk.isValid())
            continue;
        disk.refresh();
        const qint64 free = disk.bytesAvailable();
        if (free >= 0 && (f.available < 0 || free < f.available))
            f.available = free;
    }
    const bool full = saysDiskFull(why) || (f.available >= 0 && f.available < f.needed);
    f.cause = full ? Cause::DiskFull : Cause::CannotWrite;
    return f;
}

marrow::net::SinkAnswer notTaken(MarrowCore* core, qint64 bytes, const QString& why)
{
    if (!core || !core->writer().isRunning())
        return marrow::net::SinkAnswer::Stop;
    const Finding f = examine(*core, bytes, why);
    LOG_ERROR(1, "store: a received message of %lld bytes was not taken (%s; %lld bytes free): %s",
              static_cast<long long>(bytes), f.cause == Cause::DiskFull ? "disk full" : "store cannot write",
              static_cast<long long>(f.available), qPrintable(why));
    QMutexLocker lock(&g_mutex);
    g_last = f;
    return marrow::net::SinkAnswer::StoreRefused;
}

Finding last()
{
    QMutexLocker lock(&g_mutex);
    return g_last;
}

bool firstOfItsCause(const Finding& f)
{
    QMutexLocker lock(&g_mutex);
    if (f.cause == Cause::None || f.cause == g_met)
        return false;
    g_met = f.cause;
    return true;
}

void cleared()
{
    QMutexLocker lock(&g_mutex);
    g_met = Cause::None;
    g_told = Cause::None;
    g_raisedFor = Cause::None;
    g_raised.clear();
    g_last = Finding();
}

bool untold(const Finding& f)
{
    QMutexLocker lock(&g_mutex);
    return f.cause != Cause::None && f.cause != g_told;
}

void raised(const Finding& f, const QString& text)
{
    QMutexLocker lock(&g_mutex);
    if (f.cause == Cause::None || f.cause == g_told)
        return;
    if (g_raisedFor != f.cause) {
        g_raisedFor = f.cause;
        g_raised.clear();
    }
    if (!g_raised.contains(text))
        g_raised.append(text);
}

bool awaitsShowing(const QString& text)
{
    QMutexLocker lock(&g_mutex);
    return g_raisedFor != Cause::None && g_raisedFor != g_told && g_raised.contains(text);
}

QStringList untoldTexts()
{
    QMutexLocker lock(&g_mutex);
    return g_raisedFor != Cause::None && g_raisedFor != g_told ? g_raised : QStringList();
}

void shown(const QString& text)
{
    QMutexLocker lock(&g_mutex);
    if (g_raisedFor == Cause::None || !g_raised.contains(text))
        return;
    g_told = g_raisedFor;
    g_raised.clear();
    LOG_INFO(1, "store: the refusal to store mail was shown to the person");
}

QString reason(const Finding& f)
{
    if (f.cause != Cause::DiskFull)
        return tr("the mail store in %1 is damaged or cannot be written").arg(f.where);
    if (f.available < 0)
        return tr("the disk that holds the mail store (%1) is full").arg(f.where);
    return tr("the disk that holds the mail store (%1) is full (%2 free, about %3 needed)")
        .arg(f.where, size(f.available), size(f.needed));
}

QString receiveText(const QString& account, const Finding& f)
{
    const QString first = tr("New mail for %1 cannot be stored: %2.").arg(account, reason(f));
    const QString next = f.cause == Cause::DiskFull
        ? tr("Free some space on that disk: the mail stays on the server and arrives at the next receive.")
        : tr("The mail stays on the server until the store takes mail again; if it keeps refusing, restore the"
             " data folder from a backup. This warning comes again at the next start while the store refuses.");
    return first + QLatin1Char('\n') + next;
}

QString startText(const Finding& f)
{
    return tr("The mail store cannot be opened: %1.").arg(reason(f)) + QStringLiteral("\n\n")
        + tr("Free some space on that disk (empty the trash, move or delete large files), then start the program "
             "again. Nothing in the mail store was changed: once there is space, it opens as it was.");
}

QString workText()
{
    return tr("New mail cannot be stored");
}

QString keepText(const Finding& f)
{
    return tr("the mail store did not take it, because %1").arg(reason(f));
}

}
