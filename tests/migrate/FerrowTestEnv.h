#pragma once
// The migration's end-to-end set-up: an older client's data written into a fresh data root, the real
// engine started on it, and what the engine should hold afterwards.
#include "OldStoreFixture.h"

#include "FastDbFile.h"
#include "MailFileStore.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "migrate/OrlenMigrate.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

namespace FerrowTest {

// Stops the engine when a test function leaves, also after a failed check.
struct EngineStop {
    ~EngineStop() { ShutdownMarrowEnv(); }
};

// The counts of mails not moved that a migration tells when it ends (from its own thread).
class NotMovedReports {
public:
    explicit NotMovedReports(OrlenMigrate& migrate)
    {
        QObject::connect(&migrate, &IFerrow::sigMigrateFinished, &migrate, [this, &migrate] {
            QMutexLocker lock(&m_lock);
            m_told << migrate.mailsNotMoved();
        }, Qt::DirectConnection);
    }
    QList<int> told()
    {
        QMutexLocker lock(&m_lock);
        return m_told;
    }

private:
    QMutex m_lock;
    QList<int> m_told;
};

// A file's contents as one hash, to show the older store stays as it was.
inline QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

inline bool startEngine(const QString& home)
{
    qputenv("ZEDO_HOME", home.toUtf8());
    ResetDataRootForTests();
    return StartupMarrowEnv();
}

// The log of the data root the engine was started on: main.log as the program writes it.
inline bool startLog()
{
    std::string error;
    return LogInit::InitLog(error) == 0;
}

// The lines of the data root's main.log holding `text`, without their time stamp and thread.
inline QStringList logLines(const QString& home, const QString& text)
{
    QFile f(home + QStringLiteral("/log/main.log"));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const int at = line.indexOf(text);
        if (at >= 0)
            out << line.mid(at);
    }
    return out;
}

// The older mails that must arrive: a message file, not deleted or of type 3, in a folder of an
// account, and (IMAP) a file long enough.
inline QSet<int> expectedMails(const OldStoreFixture::Content& c)
{
    QSet<int> out;
    for (const auto& m : c.mails) {
        const auto* folder = c.folder(m.row.uFolderID);
        if (!m.writeFile || m.row.iDelFalg == 2 || m.row.iMailType == 3 || !folder ||
            folder->sLocalPath.find('/') == std::string::npos)
            continue;
        if (folder->iProtocol == 2 && std::int64_t(m.message.size()) - 4 < std::int64_t(m.row.rAdudSize) - 10)
            continue;
        if (std::find(c.poisonMailIds.begin(), c.poisonMailIds.end(), m.row.uDbMailUid) != c.poisonMailIds.end())
            continue;
        out.insert(int(m.row.uDbMailUid));
    }
    return out;
}

// Damages for the migration to meet, made in a store the tests wrote.
// The file offset and size of the row of `table` whose `column` holds `key`; false when there is none.
inline bool findRow(const QString& store, const char* table, const char* column, std::uint64_t key,
                    std::uint64_t* offset, std::uint32_t* size = nullptr, std::uint32_t* oid = nullptr,
                    std::uint32_t* firstRow = nullptr)
{
    FastDbFile file;
    if (!file.open(QFile::encodeName(store).toStdString()))
        return false;
    const FastDbFile::Table* t = file.table(table);
    const FastDbFile::Column* c = t ? t->column(column) : nullptr;
    std::vector<std::uint32_t> oids;
    if (!c || !file.rowIds(*t, &oids))
        return false;
    for (std::uint32_t rowOid : oids) {
        FastDbFile::Row row;
        std::uint64_t value = 0;
        if (file.row(*t, rowOid, &row) && file.readUnsigned(row, *c, &value) && value == key) {
            *offset = row.offset;
            if (size)
                *size = row.size;
            if (oid)
                *oid = row.oid;
            if (firstRow)
                *firstRow = t->firstRow;
            return true;
        }
    }
    return false;
}

// The `column` values of the rows of `table` a reader can still reach once the file ends at `cut`: along
// the row list from its first row forward and from its last row back, each up to the first row that no
// longer lies whole in the file.
inline std::set<std::uint64_t> reachableKeys(const QString& store, const char* table, const char* column,
                                             std::uint64_t cut)
{
    std::set<std::uint64_t> out;
    FastDbFile file;
    if (!file.open(QFile::encodeName(store).toStdString()))
        return out;
    const FastDbFile::Table* t = file.table(table);
    const FastDbFile::Column* c = t ? t->column(column) : nullptr;
    std::vector<std::uint32_t> oids;
    if (!c || !file.rowIds(*t, &oids))
        return out;
    auto take = [&](std::uint32_t rowOid) {
        FastDbFile::Row row;
        std::uint64_t value = 0;
        if (!file.row(*t, rowOid, &row) || row.offset + row.size > cut || !file.readUnsigned(row, *c, &value))
            return false;
        out.insert(value);
        return true;
    };
    for (auto it = oids.begin(); it != oids.end() && take(*it); ++it) {
    }
    for (auto it = oids.rbegin(); it != oids.rend() && take(*it); ++it) {
    }
    return out;
}

// Where the last row of any table ends.
inline std::uint64_t lastRowEnd(const QString& store)
{
    FastDbFile file;
    if (!file.open(QFile::encodeName(store).toStdString()))
        return 0;
    std::uint64_t end = 0;
    for (const FastDbFile::Table& t : file.tables()) {
        std::vector<std::uint32_t> oids;
        if (!file.rowIds(t, &oids))
            continue;
        for (std::uint32_t rowOid : oids) {
            FastDbFile::Row row;
            if (file.row(t, rowOid, &row))
                end = std::max<std::uint64_t>(end, row.offset + row.size);
        }
    }
    return end;
}

// The record header of that row claims a size reaching beyond the end of the file.
inline bool breakRowHeader(const QString& store, const char* table, const char* column, std::uint64_t key)
{
    std::uint64_t offset = 0;
    if (!findRow(store, table, column, key, &offset))
        return false;
    QFile f(store);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(offset)))
        return false;
    const quint32 beyond = quint32(f.size() + 65536);
    const char bytes[4] = {char(beyond & 0xff), char((beyond >> 8) & 0xff), char((beyond >> 16) & 0xff),
                           char((beyond >> 24) & 0xff)};
    return f.write(bytes, 4) == 4;
}

// The row's link to the next row leads back to the table's first row: the list loops without reaching
// its last row.
inline bool loopRowList(const QString& store, const char* table, const char* column, std::uint64_t key)
{
    std::uint64_t offset = 0;
    std::uint32_t first = 0;
    if (!findRow(store, table, column, key, &offset, nullptr, nullptr, &first) || first == 0)
        return false;
    QFile f(store);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(offset + 4)))
        return false;
    const char bytes[4] = {char(first & 0xff), char((first >> 8) & 0xff), char((first >> 16) & 0xff),
                           char((first >> 24) & 0xff)};
    return f.write(bytes, 4) == 4;
}

// The file ends inside the row of that key (as after an interrupted copy): what follows is gone.
inline bool cutInsideRow(const QString& store, const char* table, const char* column, std::uint64_t key)
{
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    if (!findRow(store, table, column, key, &offset, &size))
        return false;
    return QFile::resize(store, qint64(offset + size / 2));
}

// The table's name in the metatable is changed to one of the same length (`other`): the store holds no
// table of that name.
inline bool renameTable(const QString& store, const QByteArray& name, const QByteArray& other)
{
    QFile f(store);
    if (name.size() != other.size() || !f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const int at = bytes.indexOf(name + '\0');
    if (at < 0 || bytes.indexOf(name + '\0', at + 1) >= 0)
        return false;
    return f.seek(at) && f.write(other) == other.size();
}

inline int accountOf(const QString& address)
{
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    for (const MailAccount& a : accounts)
        if (a.address == address)
            return a.id;
    return -1;
}

// Every stored mail id.
inline QSet<int> storedMails()
{
    QSet<int> ids;
    MarrowCore::get()->store().loadMails([&](MailRecord& r) { ids.insert(r.id); });
    return ids;
}

inline QString labelName(int id)
{
    for (const MailLabel& l : IMailLabel().allMailLabels())
        if (l.id == id)
            return l.name;
    return QString();
}

} // namespace FerrowTest
