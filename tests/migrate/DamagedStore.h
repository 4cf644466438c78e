#pragma once
// Byte edits that damage an older store the way a full disk, a bad sector or an interrupted copy does:
// a record whose size reaches beyond the file, a row list that loops, a file cut inside a row, a table
// or column the store does not hold as declared. Each edit finds its place through the reader.
#include "FastDbFile.h"
#include "OldStoreTables.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace DamagedStore {

inline quint32 get32(const QByteArray& b, qint64 at)
{
    quint32 v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

inline void put32(QByteArray& b, qint64 at, quint32 v) { std::memcpy(b.data() + at, &v, 4); }

// A record of the store: its oid and where it lies.
struct Place {
    std::uint32_t oid = 0;
    qint64 offset = -1;
    quint32 size = 0;
};

// The record of an object (a row or a table descriptor).
inline Place recordOf(const FastDbFile& file, std::uint32_t oid)
{
    FastDbFile::Table any;   // a table whose rows need nothing but a record header
    any.name = "any";
    any.fixedSize = 12;
    FastDbFile::Row row;
    Place p;
    if (file.row(any, oid, &row)) {
        p.oid = oid;
        p.offset = qint64(row.offset);
        p.size = row.size;
    }
    return p;
}

// The rows of `table` in list order.
inline std::vector<Place> rowsOf(const QByteArray& store, const char* table)
{
    FastDbFile file;
    std::vector<Place> out;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return out;
    const FastDbFile::Table* t = file.table(table);
    std::vector<std::uint32_t> oids;
    if (!t || !file.rowIds(*t, &oids))
        return out;
    for (const std::uint32_t oid : oids)
        out.push_back(recordOf(file, oid));
    return out;
}

// The first row of `table` whose integer `column` holds `key`.
inline Place rowWhere(const QByteArray& store, const char* table, const char* column, std::uint64_t key)
{
    FastDbFile file;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return {};
    const FastDbFile::Table* t = file.table(table);
    std::vector<std::uint32_t> oids;
    if (!t || !t->column(column) || !file.rowIds(*t, &oids))
        return {};
    for (const std::uint32_t oid : oids) {
        FastDbFile::Row row;
        std::uint64_t value = 0;
        if (file.row(*t, oid, &row) && file.readUnsigned(row, *t->column(column), &value) && value == key)
            return recordOf(file, oid);
    }
    return {};
}

// The table descriptor of `table`.
inline Place descriptorOf(const QByteArray& store, const char* table)
{
    FastDbFile file;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return {};
    const FastDbFile::Table* t = file.table(table);
    return t ? recordOf(file, t->oid) : Place();
}

// Where the field descriptor of `column` starts inside the descriptor of `table`; -1 when not found.
inline qint64 fieldDescriptor(const QByteArray& store, const char* table, const char* column)
{
    const Place d = descriptorOf(store, table);
    if (d.offset < 0)
        return -1;
    const quint32 count = get32(store, d.offset + 20);
    const qint64 first = d.offset + qint32(get32(store, d.offset + 24));
    for (quint32 i = 0; i < count; ++i) {
        const qint64 f = first + qint64(i) * 44;
        if (std::strcmp(store.constData() + f + qint32(get32(store, f + 4)), column) == 0)
            return f;
    }
    return -1;
}

// The record header of `row` gives a size that reaches beyond the end of the file.
inline bool breakRecordSize(QByteArray& store, const Place& row)
{
    if (row.offset < 0)
        return false;
    put32(store, row.offset, quint32(store.size() - row.offset + 4096));
    return true;
}

// The next link of `from` points back at `to`.
inline bool loopNext(QByteArray& store, const Place& from, const Place& to)
{
    if (from.offset < 0 || to.oid == 0)
        return false;
    put32(store, from.offset + 4, to.oid);
    return true;
}

// The file ends `keep` bytes into the record of `row`.
inline bool cutInside(QByteArray& store, const Place& row, qint64 keep)
{
    if (row.offset < 0 || keep >= row.size)
        return false;
    store.truncate(int(row.offset + keep));
    return true;
}

// Damages every `every`-th row of `table` (list order), taking turns: a record size beyond the end of the
// file (the row cannot be read), then a next link that skips the row after it. Returns how many rows
// were damaged; the store must be undamaged before.
inline int damageEvery(QByteArray& store, const char* table, int every)
{
    const std::vector<Place> rows = rowsOf(store, table);
    int damaged = 0;
    for (std::size_t i = std::size_t(every) - 1; every > 0 && i + 2 < rows.size(); i += std::size_t(every)) {
        const bool ok = damaged % 2 == 0 ? breakRecordSize(store, rows[i]) : loopNext(store, rows[i], rows[i + 2]);
        damaged += ok ? 1 : 0;
    }
    return damaged;
}

// The last letter of the text at the varying pair `pair` (counted from `base`) becomes `letter`.
inline bool changeLastLetter(QByteArray& store, qint64 pair, qint64 base, char letter)
{
    const quint32 size = get32(store, pair);
    if (size < 2)
        return false;
    store[int(base + qint32(get32(store, pair + 4)) + size - 2)] = letter;
    return true;
}

// The store no longer holds a table of this name (its descriptor's name loses its last letter).
inline bool renameTable(QByteArray& store, const char* table)
{
    const Place d = descriptorOf(store, table);
    return d.offset >= 0 && changeLastLetter(store, d.offset + 12, d.offset, 'X');
}

// The store holds none of the older client's tables: each descriptor renamed, the table list whole.
inline bool renameEveryTable(QByteArray& store)
{
    for (const char* table : OldStore::TableNames)
        if (!renameTable(store, table))
            return false;
    return true;
}

// The column is stored under another name.
inline bool renameColumn(QByteArray& store, const char* table, const char* column)
{
    const qint64 f = fieldDescriptor(store, table, column);
    return f >= 0 && changeLastLetter(store, f, f, 'X');
}

// The column is stored with the type `type` (of the same size).
inline bool retypeColumn(QByteArray& store, const char* table, const char* column, quint32 type)
{
    const qint64 f = fieldDescriptor(store, table, column);
    if (f < 0)
        return false;
    put32(store, f + 24, (get32(store, f + 24) & ~0xffu) | type);
    return true;
}

// Where a table descriptor keeps nRows, firstRow and lastRow.
enum DescriptorField : qint64 { RowCountAt = 32, FirstRowAt = 40, LastRowAt = 44 };

// The descriptor of `table` as it stood `k` rows ago (two fields): lastRow and nRows agree with each
// other, the `k` later rows still linked after lastRow.
inline bool staleDescriptor(QByteArray& store, const char* table, std::size_t k)
{
    const std::vector<Place> rows = rowsOf(store, table);
    const Place d = descriptorOf(store, table);
    if (d.offset < 0 || k == 0 || k >= rows.size())
        return false;
    put32(store, d.offset + LastRowAt, rows[rows.size() - 1 - k].oid);
    put32(store, d.offset + RowCountAt, quint32(rows.size() - k));
    return true;
}

// The rows of `table` from `from` to `to` (list order, both included) unlinked at both ends, the rows
// around them linked to each other and nRows made to agree (three fields), as a removal that did not
// free them would leave them; they still link to each other and to the rows they stood between.
inline bool unlinkRows(QByteArray& store, const char* table, std::size_t from, std::size_t to)
{
    const std::vector<Place> rows = rowsOf(store, table);
    const Place d = descriptorOf(store, table);
    if (d.offset < 0 || from == 0 || to < from || to + 1 >= rows.size())
        return false;
    put32(store, rows[from - 1].offset + 4, rows[to + 1].oid);
    put32(store, rows[to + 1].offset + 8, rows[from - 1].oid);
    put32(store, d.offset + RowCountAt, quint32(rows.size() - (to - from + 1)));
    return true;
}

// The descriptor of `table` says it has no rows (three fields); its rows are still in the file.
inline bool emptyDescriptor(QByteArray& store, const char* table)
{
    const Place d = descriptorOf(store, table);
    if (d.offset < 0)
        return false;
    put32(store, d.offset + FirstRowAt, 0);
    put32(store, d.offset + LastRowAt, 0);
    put32(store, d.offset + RowCountAt, 0);
    return true;
}

// The descriptor of `table` counts `rows` rows.
inline bool setRowCount(QByteArray& store, const char* table, quint32 rows)
{
    const Place d = descriptorOf(store, table);
    if (d.offset < 0)
        return false;
    put32(store, d.offset + RowCountAt, rows);
    return true;
}

// The table list (the metatable, oid 1) as it stood before `table` was made: the library puts a new
// table's descriptor first on the list, so the list then began at the descriptor after it, or was
// empty when it is the first table made. The descriptors stay in the file, linked as they are now.
inline bool tableListBefore(QByteArray& store, const char* table)
{
    FastDbFile file;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return false;
    const Place meta = recordOf(file, 1);
    std::vector<std::uint32_t> list;
    for (const FastDbFile::Table& t : file.tables())
        list.push_back(t.oid);
    std::size_t at = 0;
    while (at < list.size() && file.tables()[at].name != table)
        ++at;
    if (meta.offset < 0 || at == list.size())
        return false;
    const bool last = at + 1 == list.size();
    put32(store, meta.offset + FirstRowAt, last ? 0 : list[at + 1]);
    put32(store, meta.offset + LastRowAt, last ? 0 : list.back());
    put32(store, meta.offset + RowCountAt, quint32(list.size() - at - 1));
    return true;
}

// How an entry of the object index is spoiled: it names a place beyond the end of the file, it is 0, or
// its low bits tag it as an object of the library's own (no record).
enum class SpoiledEntry { PastTheEnd, Zero, FlagBits };

// Where the committed object index starts and how wide its entries are; false when the store does not read.
inline bool objectIndex(const QByteArray& store, qint64* index, int* width)
{
    FastDbFile file;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return false;
    const int curr = file.committedRoot();
    switch (file.layout()) {
    case FastDbFile::Layout::Offset4:
        *width = 4;
        *index = get32(store, 16 + qint64(curr) * 24);
        return true;
    case FastDbFile::Layout::Offset8:
    case FastDbFile::Layout::Offset8Packed: {
        *width = 8;
        const qint64 root = (file.layout() == FastDbFile::Layout::Offset8 ? 24 : 20) + qint64(curr) * 32;
        *index = qint64(get32(store, root)) | (qint64(get32(store, root + 4)) << 32);
        return true;
    }
    }
    return false;
}

// The index entry of `oid` spoiled as `how` says: its record stays in the file, out of the index's reach.
inline bool spoilIndexEntry(QByteArray& store, std::uint32_t oid, SpoiledEntry how)
{
    qint64 index = 0;
    int width = 4;
    if (!objectIndex(store, &index, &width))
        return false;
    const qint64 at = index + qint64(oid) * width;
    const quint32 low = get32(store, at);
    quint32 value = 0;
    switch (how) {
    case SpoiledEntry::PastTheEnd:
        value = (quint32(store.size()) + 4096u) & ~7u;
        break;
    case SpoiledEntry::Zero:
        value = 0;
        break;
    case SpoiledEntry::FlagBits:
        value = low | 1u;
        break;
    }
    put32(store, at, value);
    if (width == 8)
        put32(store, at + 4, 0);
    return true;
}

// The store's header says it was not closed cleanly (the older client was killed while writing).
inline bool markDirty(QByteArray& store)
{
    FastDbFile file;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return false;
    put32(store, file.layout() == FastDbFile::Layout::Offset4 ? 8 : 12, 1);
    return true;
}

} // namespace DamagedStore
