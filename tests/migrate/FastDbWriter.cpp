/*
 * Builds a FastDB-format store file from tables and rows given in memory, and writes it out.
 * Tables must all be registered before the first row: addTable gives each table a descriptor oid,
 * and addRow serializes one record per row and hands out consecutive oids after the descriptors.
 * The writer keeps m_tables, m_rows and m_nextOid between calls. damageText rewrites a stored
 * row's bytes in place. save lays out the header page, the object index and its shadow copy, the
 * records and the bitmap pages, then writes them in that order.
 */
#include "FastDbWriter.h"

#include <QFile>

#include <cstring>

namespace {

// The file's fixed numbers, as the library writes them.
constexpr std::uint32_t PageSize = 4096;
constexpr std::uint32_t Quantum = 16;                       // allocation unit: one bitmap bit
// One bitmap page holds 4096 * 8 = 32768 bits of 16 bytes each, so it covers 524288 bytes of file.
constexpr std::uint32_t BytesPerBitmapPage = PageSize * 8 * Quantum;
constexpr std::uint32_t MetatableOid = 1;
constexpr std::uint32_t FirstBitmapOid = 2;
constexpr std::int32_t FormatMajor = 3;
constexpr std::int32_t FormatMinor = 75;
constexpr std::int32_t ModeAutoIncrement = 0x80004;         // 0x02 more with 8-byte offsets
constexpr std::int32_t ModeWideOffsets = 0x02;
constexpr std::uint32_t RecordHeaderSize = 12;              // size, next, prev
// The header fields descriptorRecord writes end with the count at offset 48, so they take 52
// bytes.
constexpr std::uint32_t DescriptorHeaderSize = 52;
// Three text pairs (24 bytes) plus type, offset, size, hash table and T-tree (4 bytes each) make
// 44.
constexpr std::uint32_t FieldDescriptorSize = 44;
constexpr std::uint32_t InitialIndexSize = 524288;          // the older client's index size
constexpr std::uint32_t WideIndexSize = 4195328;            // what the library makes of it with 8-byte offsets

// These codes go into the low byte of a field descriptor's type word, and the field's flags go
// above them.
enum FieldType : std::uint8_t {
    TypeBool = 0, TypeInt1 = 1, TypeInt2 = 2, TypeInt4 = 3, TypeString = 7, TypeReference = 8, TypeArray = 9,
    TypeStructure = 19
};

// Bitmap pages take the object ids right after the metatable: one id per page the file could have.
std::uint32_t bitmapOids(FastDbWriter::OffsetWidth width)
{
    return width == FastDbWriter::OffsetWidth::Four ? 8192u : 2097152u;
}

// With 4-byte offsets this is 2 + 8192 = 8194, and with 8-byte offsets it is 2 + 2097152 =
// 2097154.
std::uint32_t firstUserOid(FastDbWriter::OffsetWidth width) { return FirstBitmapOid + bitmapOids(width); }

// Writes little-endian whatever the host's byte order, as put16 and putOffset do.
void put32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
}

void put16(std::string& b, std::size_t at, std::uint16_t v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}

// Writes the low `width` bytes of v, so a width of 4 drops the upper half.
void putOffset(char* at, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        at[i] = char((v >> (8 * i)) & 0xff);
}

// For example, roundUp(13, 4) = 16, and roundUp(16, 4) stays 16.
std::uint64_t roundUp(std::uint64_t v, std::uint64_t to) { return (v + to - 1) / to * to; }

std::uint32_t alignmentOf(FastDbWriter::ColumnKind kind)
{
    switch (kind) {
    case FastDbWriter::ColumnKind::Bool:
    case FastDbWriter::ColumnKind::Int1:
        return 1;
    case FastDbWriter::ColumnKind::Int2:
        return 2;
    default:
        return 4;
    }
}

// Text and Int4Array columns hold an 8-byte pair: a length or element count, then an offset
// counted from the record's start.
std::uint32_t sizeOf(FastDbWriter::ColumnKind kind)
{
    switch (kind) {
    case FastDbWriter::ColumnKind::Bool:
    case FastDbWriter::ColumnKind::Int1:
        return 1;
    case FastDbWriter::ColumnKind::Int2:
        return 2;
    case FastDbWriter::ColumnKind::Text:
    case FastDbWriter::ColumnKind::Int4Array:
        return 8;
    default:
        return 4;
    }
}

} // namespace

// m_nextOid starts at the first user id and moves past the descriptors as tables are added.
FastDbWriter::FastDbWriter(OffsetWidth width) : m_width(width), m_nextOid(firstUserOid(width)) {}

int FastDbWriter::addTable(const std::string& name, const std::vector<Column>& columns)
{
    if (!m_rows.empty())
        return -1;   // every table comes before the first row
    Table t;
    t.name = name;
    t.columns = columns;
    // Columns follow the 12-byte record header, each aligned to its kind. For example, Bool, Int4
    // and Text land at 12, roundUp(13, 4) = 16 and 20, which gives a fixedSize of 28.
    std::uint32_t at = RecordHeaderSize;
    for (const Column& c : columns) {
        at = std::uint32_t(roundUp(at, alignmentOf(c.kind)));
        t.offsets.push_back(std::int32_t(at));
        const std::uint32_t size = sizeOf(c.kind);
        switch (c.kind) {
        case ColumnKind::Bool:
            t.fields.push_back({c.name, "", TypeBool, c.index, std::int32_t(at), size});
            break;
        case ColumnKind::Int1:
            t.fields.push_back({c.name, "", TypeInt1, c.index, std::int32_t(at), size});
            break;
        case ColumnKind::Int2:
            t.fields.push_back({c.name, "", TypeInt2, c.index, std::int32_t(at), size});
            break;
        case ColumnKind::Int4:
            t.fields.push_back({c.name, "", TypeInt4, c.index, std::int32_t(at), size});
            break;
        case ColumnKind::Text:
            t.fields.push_back({c.name, "", TypeString, c.index, std::int32_t(at), size});
            break;
        case ColumnKind::Reference:
            t.fields.push_back({c.name, c.referencedTable, TypeReference, c.index, std::int32_t(at), size});
            break;
        case ColumnKind::DateTime:
            // A structure of one component; the component carries the index too.
            t.fields.push_back({c.name, "", TypeStructure, c.index, std::int32_t(at), size});
            t.fields.push_back({c.name + ".stamp", "", TypeInt4, c.index, std::int32_t(at), size});
            break;
        case ColumnKind::Int4Array:
            t.fields.push_back({c.name, "", TypeArray, c.index, std::int32_t(at), size});
            // The element field describes one array entry: offset 0, size 4, not indexed. A table
            // can therefore have more fields than columns, and nColumns counts the columns only.
            t.fields.push_back({c.name + "[]", "", TypeInt4, NotIndexed, 0, 4});
            break;
        }
        at += size;
    }
    t.fixedSize = at;
    m_tables.push_back(t);
    // Descriptors take the first user ids, the last registered table the lowest (the metatable
    // lists them newest first).
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        m_tables[i].oid = firstUserOid(m_width) + std::uint32_t(m_tables.size() - 1 - i);
    // addTable refuses once rows exist, so rows always get oids above every descriptor. With two
    // tables and 4-byte offsets, table 0 gets 8195, table 1 gets 8194, and rows start at 8196.
    m_nextOid = firstUserOid(m_width) + std::uint32_t(m_tables.size());
    return int(m_tables.size()) - 1;
}

std::uint32_t FastDbWriter::addRow(int table, const std::vector<Value>& values)
{
    // Returns 0 for a bad table index or a wrong value count; 0 never names a row.
    if (table < 0 || std::size_t(table) >= m_tables.size())
        return 0;
    Table& t = m_tables[std::size_t(table)];
    if (values.size() != t.columns.size())
        return 0;
    // The buffer starts as the zeroed fixed part. The next and prev links at bytes 4 to 11 stay
    // zero until save fills them.
    std::string b(t.fixedSize, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t at = std::size_t(t.offsets[i]);
        const Value& v = values[i];
        switch (t.columns[i].kind) {
        case ColumnKind::Bool:
            b[at] = char(v.number != 0);
            break;
        case ColumnKind::Int1:
            b[at] = char(v.number & 0xff);
            break;
        case ColumnKind::Int2:
            put16(b, at, std::uint16_t(v.number & 0xffff));
            break;
        case ColumnKind::Int4:
        case ColumnKind::Reference:
        case ColumnKind::DateTime:
            put32(b, at, std::uint32_t(v.number & 0xffffffff));
            break;
        case ColumnKind::Text: {
            // Strings follow the fixed part unaligned, with their terminating zero byte.
            const std::string empty;
            const std::string& text = v.text ? *v.text : empty;
            // The length counts the zero byte. For example, "ab" in a record whose fixed part is
            // 28 bytes gets the pair (3, 28) and grows the record to 31 bytes. A null text is
            // stored like an empty one, with length 1.
            put32(b, at, std::uint32_t(text.size() + 1));
            put32(b, at + 4, std::uint32_t(b.size()));
            b += text;
            b += '\0';
            break;
        }
        case ColumnKind::Int4Array: {
            // The elements start on a 4-byte boundary, so a string written before the array may
            // leave padding.
            b.resize(roundUp(b.size(), 4), '\0');
            const std::size_t n = v.array ? v.array->size() : 0;
            put32(b, at, std::uint32_t(n));
            put32(b, at + 4, std::uint32_t(b.size()));
            const std::size_t start = b.size();
            b.resize(start + 4 * n, '\0');
            for (std::size_t k = 0; k < n; ++k)
                put32(b, start + 4 * k, std::uint32_t((*v.array)[k]));
            break;
        }
        }
    }
    // The size is written last because strings and arrays grow the buffer after the fixed part.
    put32(b, 0, std::uint32_t(b.size()));
    // Oids follow the order of the calls across all tables, so m_rows stays in oid order.
    // damageText depends on this.
    const std::uint32_t oid = m_nextOid++;
    t.rows.push_back(oid);
    m_rows.push_back({oid, std::move(b)});
    return oid;
}

bool FastDbWriter::damageText(int table, std::uint32_t oid, const std::string& column)
{
    // Row oids come straight after the descriptors in m_rows order, so an oid maps to index oid -
    // firstUser - tables. The check against m_rows[row].oid rejects descriptor oids and oids that
    // were never handed out.
    if (table < 0 || std::size_t(table) >= m_tables.size() || oid < firstUserOid(m_width) + m_tables.size())
        return false;
    const Table& t = m_tables[std::size_t(table)];
    const std::size_t row = oid - firstUserOid(m_width) - m_tables.size();
    if (row >= m_rows.size() || m_rows[row].oid != oid)
        return false;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        if (t.columns[i].name != column || t.columns[i].kind != ColumnKind::Text)
            continue;
        std::string& b = m_rows[row].bytes;
        // From the end of the fixed part on, as long as the whole record: past its end.
        put32(b, std::size_t(t.offsets[i]), std::uint32_t(b.size()));
        // For example, a 31-byte record with a 28-byte fixed part gets the pair (31, 28), which
        // reaches byte 59.
        put32(b, std::size_t(t.offsets[i]) + 4, t.fixedSize);
        return true;
    }
    return false;
}

// The next and prev links at bytes 4 and 8 stay zero here; save links the table descriptors after
// this returns.
std::string FastDbWriter::descriptorRecord(const std::string& name, const std::vector<Field>& fields,
                                           std::uint32_t fixedSize, std::uint32_t rows, std::uint32_t columns,
                                           std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t count)
{
    // Header, the field descriptors, then the table's name and each field's name, referenced table
    // and inverse reference, in field order; a field's pairs count from the field descriptor.
    std::string b(DescriptorHeaderSize + FieldDescriptorSize * fields.size(), '\0');
    // Each text's offset counts from `base`: the table name counts from the record's start, and
    // each field's texts count from their own field descriptor. With one field the record starts
    // at 96 bytes, so the name "T" gets the pair (2, 96).
    auto appendText = [&b](std::size_t pairAt, std::size_t base, const std::string& text) {
        put32(b, pairAt, std::uint32_t(text.size() + 1));
        put32(b, pairAt + 4, std::uint32_t(b.size() - base));
        b += text;
        b += '\0';
    };
    appendText(12, 0, name);
    put32(b, 20, std::uint32_t(fields.size()));
    put32(b, 24, DescriptorHeaderSize);
    put32(b, 28, fixedSize);
    put32(b, 32, rows);
    put32(b, 36, columns);
    put32(b, 40, firstRow);
    put32(b, 44, lastRow);
    put32(b, 48, count);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t f = DescriptorHeaderSize + FieldDescriptorSize * i;
        const Field& field = fields[i];
        appendText(f, f, field.name);
        appendText(f + 8, f, field.tableName);
        appendText(f + 16, f, std::string());
        put32(b, f + 24, std::uint32_t(field.type) | (field.flags << 8));
        put32(b, f + 28, std::uint32_t(field.offset));
        put32(b, f + 32, field.size);
        // f + 36 and f + 40: no hash table, no T-tree
    }
    put32(b, 0, std::uint32_t(b.size()));
    return b;
}

// On failure this returns false and sets *error when error is non-null. A file that was already
// opened is left partly written.
bool FastDbWriter::save(const QString& path, QString* error) const
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const int width = int(m_width);
    const std::uint32_t firstUser = firstUserOid(m_width);
    // Every oid handed out is below m_nextOid, so the index needs at least that many entries.
    const std::uint32_t indexUsed = m_nextOid;
    std::uint64_t indexSize = m_width == OffsetWidth::Four ? InitialIndexSize : WideIndexSize;
    // For example, with 4-byte offsets and m_nextOid = 600000, the size doubles once from 524288
    // to 1048576.
    while (indexSize < indexUsed)
        indexSize *= 2;

    // The metatable: a table whose rows are the table descriptors.
    const std::vector<Field> metaFields = {
        {"name", "", TypeString, 0, 12, 8},
        {"fields", "", TypeArray, 0, 20, 8},
        {"fields[]", "", TypeStructure, 0, 0, 44},
        {"fields[].name", "", TypeString, 0, 0, 8},
        {"fields[].tableName", "", TypeString, 0, 8, 8},
        {"fields[].inverse", "", TypeString, 0, 16, 8},
        {"fields[].type", "", TypeInt4, 0, 24, 4},
        {"fields[].offset", "", TypeInt4, 0, 28, 4},
        {"fields[].size", "", TypeInt4, 0, 32, 4},
        {"fields[].hashTable", "", TypeReference, 0, 36, 4},
        {"fields[].tTree", "", TypeReference, 0, 40, 4},
        {"fixedSize", "", TypeInt4, 0, 28, 4},
        {"nRows", "", TypeInt4, 0, 32, 4},
        {"nColumns", "", TypeInt4, 0, 36, 4},
        {"firstRow", "", TypeReference, 0, 40, 4},
        {"lastRow", "", TypeReference, 0, 44, 4},
        {"count", "", TypeInt4, 0, 48, 4},
    };
    const std::uint32_t tables = std::uint32_t(m_tables.size());
    std::vector<std::string> records;   // metatable, then the descriptors newest first
    std::vector<std::uint32_t> recordOids;
    // The newest table has the lowest oid, so the list runs from firstUser to firstUser + tables -
    // 1, the first table registered.
    records.push_back(descriptorRecord("Metatable", metaFields, DescriptorHeaderSize, tables, 5,
                                       tables ? firstUser : 0, tables ? firstUser + tables - 1 : 0, tables));
    recordOids.push_back(MetatableOid);
    for (std::uint32_t k = 0; k < tables; ++k) {
        // k = 0 is the newest table. Each descriptor links to the next higher oid and back to the
        // next lower one. With three tables at 8194 to 8196, 8194 has prev 0 and 8196 has next 0.
        const Table& t = m_tables[tables - 1 - k];
        std::string d = descriptorRecord(t.name, t.fields, t.fixedSize, std::uint32_t(t.rows.size()),
                                         std::uint32_t(t.columns.size()), t.rows.empty() ? 0 : t.rows.front(),
                                         t.rows.empty() ? 0 : t.rows.back(), std::uint32_t(t.rows.size()));
        put32(d, 4, k + 1 < tables ? t.oid + 1 : 0);
        put32(d, 8, k ? t.oid - 1 : 0);
        records.push_back(std::move(d));
        recordOids.push_back(t.oid);
    }

    // Where everything goes: header page, index, shadow index, records, bitmap pages.
    const std::uint64_t indexBytes = roundUp(indexSize * std::uint64_t(width), PageSize);
    const std::uint64_t indexAt = PageSize;
    const std::uint64_t shadowAt = indexAt + indexBytes;
    std::uint64_t at = shadowAt + indexBytes;
    // Indexed by oid. An entry of 0 means the oid has no record here, which covers the bitmap page
    // oids.
    std::vector<std::uint64_t> offsetOf(indexUsed, 0);
    // The metatable first; the descriptors before or after the rows.
    const std::size_t descriptorsFirst = m_descriptorsAfterRows ? 1 : records.size();
    auto placeDescriptors = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            offsetOf[recordOids[i]] = at;
            at += roundUp(records[i].size(), Quantum);
        }
    };
    placeDescriptors(0, descriptorsFirst);
    for (const Row& r : m_rows) {
        offsetOf[r.oid] = at;
        at += roundUp(r.bytes.size(), Quantum);
    }
    placeDescriptors(descriptorsFirst, records.size());
    const std::uint64_t bitmapAt = roundUp(at, PageSize);
    std::uint64_t pages = 1;
    // The bitmap must also cover its own pages, so this finds the fewest pages with pages * 524288
    // >= bitmapAt + pages * 4096. For bitmapAt = 5242880, 10 pages fall short (5242880 < 5283840)
    // and 11 suffice.
    while (pages * BytesPerBitmapPage < bitmapAt + pages * PageSize)
        ++pages;
    // Each bitmap page needs an oid of its own from the range reserved after the metatable.
    if (pages > bitmapOids(m_width))
        return fail(QStringLiteral("the store is too large for its offsets"));
    const std::uint64_t end = bitmapAt + pages * PageSize;
    if (m_width == OffsetWidth::Four && end > 0x7fffffffull)
        return fail(QStringLiteral("the store is too large for 4-byte offsets"));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot create ") + path);
    auto writeAll = [&file](const char* data, std::uint64_t size) {
        return file.write(data, qint64(size)) == qint64(size);
    };

    // Header.
    std::string header(PageSize, '\0');
    auto headerOffset = [&header, width](std::size_t pos, std::uint64_t v) { putOffset(&header[pos], v, width); };
    // The header layout depends on the width: the two roots start at 16 or 24, take 24 or 32 bytes
    // each, and the version sits at 64 or 88.
    const std::size_t rootsAt = width == 4 ? 16 : 24;
    const std::size_t rootSize = width == 4 ? 24 : 32;
    const std::size_t versionAt = width == 4 ? 64 : 88;
    headerOffset(0, end);                   // size
    put32(header, std::size_t(width), 0);   // curr
    put32(header, std::size_t(width) + 4, 0);   // dirty
    put32(header, std::size_t(width) + 8, 1);   // initialized
    for (int root = 0; root < 2; ++root) {
        const std::size_t r = rootsAt + rootSize * std::size_t(root);
        // Root 0, the current one while curr is 0, has the index at indexAt and the shadow at
        // shadowAt. Root 1 has them the other way round.
        headerOffset(r, root == 0 ? indexAt : shadowAt);
        headerOffset(r + std::size_t(width), root == 0 ? shadowAt : indexAt);
        put32(header, r + 2 * std::size_t(width), std::uint32_t(indexSize));
        put32(header, r + 2 * std::size_t(width) + 4, std::uint32_t(indexSize));
        put32(header, r + 2 * std::size_t(width) + 8, indexUsed);
        put32(header, r + 2 * std::size_t(width) + 12, 0);   // no free handle list
    }
    put32(header, versionAt, std::uint32_t(FormatMajor));
    put32(header, versionAt + 4, std::uint32_t(FormatMinor));
    put32(header, versionAt + 8,
          std::uint32_t(ModeAutoIncrement | (m_width == OffsetWidth::Eight ? ModeWideOffsets : 0)));
    headerOffset(width == 4 ? 76 : 104, end);   // where the allocator goes on
    if (!writeAll(header.data(), header.size()))
        return fail(QStringLiteral("cannot write ") + path);

    // The object index, twice (the current one and its shadow).
    std::string index(indexBytes, '\0');
    // Only the top bit is set: 0x80000000 for 4-byte entries. Oid 0 and the bitmap oids beyond the
    // last page get this value.
    const std::uint64_t freeHandle = std::uint64_t(1) << (8 * width - 1);
    putOffset(&index[0], freeHandle, width);   // oid 0 is never used
    for (std::uint32_t oid = FirstBitmapOid; oid < firstUser; ++oid) {
        const std::uint64_t page = oid - FirstBitmapOid;
        // Bitmap page entries hold the page's offset with bit 0 set.
        putOffset(&index[std::size_t(oid) * std::size_t(width)],
                  page < pages ? (bitmapAt + page * PageSize) | 1 : freeHandle, width);
    }
    // This runs after the bitmap loop without touching those entries, because offsetOf is zero for
    // bitmap oids. Oids without a record stay zero.
    for (std::uint32_t oid = MetatableOid; oid < indexUsed; ++oid)
        if (offsetOf[oid])
            putOffset(&index[std::size_t(oid) * std::size_t(width)], offsetOf[oid], width);
    // The shadow index is written with the same bytes as the current one.
    if (!writeAll(index.data(), index.size()) || !writeAll(index.data(), index.size()))
        return fail(QStringLiteral("cannot write ") + path);
    index.clear();
    // Frees the index buffer before the records are gathered, which can be large.
    index.shrink_to_fit();

    // Records, each in whole allocation units.
    std::string chunk;
    auto flushChunk = [&]() {
        const bool ok = writeAll(chunk.data(), chunk.size());
        chunk.clear();
        return ok;
    };
    // Each record is padded to the 16-byte unit just as the placement step counted it, so the
    // bytes land exactly at the offsets already in the index. The chunk is flushed once it reaches
    // 8 MiB.
    auto appendRecord = [&](const std::string& bytes) {
        chunk += bytes;
        chunk.resize(roundUp(chunk.size(), Quantum), '\0');
        return chunk.size() < (8u << 20) || flushChunk();
    };
    for (std::size_t i = 0; i < descriptorsFirst; ++i)
        if (!appendRecord(records[i]))
            return fail(QStringLiteral("cannot write ") + path);
    // Rows of each table link to their neighbours in the table's order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links(indexUsed, {0, 0});
    for (const Table& t : m_tables)
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            links[t.rows[i]] = {i + 1 < t.rows.size() ? t.rows[i + 1] : 0, i ? t.rows[i - 1] : 0};
    for (const Row& r : m_rows) {
        // A copy is linked so that save can stay const and can be called more than once.
        std::string bytes = r.bytes;
        put32(bytes, 4, links[r.oid].first);
        put32(bytes, 8, links[r.oid].second);
        if (!appendRecord(bytes))
            return fail(QStringLiteral("cannot write ") + path);
    }
    for (std::size_t i = descriptorsFirst; i < records.size(); ++i)
        if (!appendRecord(records[i]))
            return fail(QStringLiteral("cannot write ") + path);
    // After the last record the chunk is padded with zeros up to the page-aligned start of the
    // bitmap.
    chunk.resize(chunk.size() + (bitmapAt - at), '\0');
    if (!flushChunk())
        return fail(QStringLiteral("cannot write ") + path);

    // The allocation bitmap: one bit per unit, set for everything up to the end of the last page.
    std::string bitmap(pages * PageSize, '\0');
    // The bitmap marks the whole file as used, its own pages included. For example, end = 320
    // gives 20 units: two 0xff bytes, then 0x0f.
    const std::uint64_t usedUnits = end / Quantum;
    std::memset(&bitmap[0], 0xff, std::size_t(usedUnits / 8));
    if (usedUnits % 8)
        bitmap[std::size_t(usedUnits / 8)] = char((1u << (usedUnits % 8)) - 1);
    if (!writeAll(bitmap.data(), bitmap.size()))
        return fail(QStringLiteral("cannot write ") + path);
    // Checks that the file's size came out as the size written into the header.
    return file.size() == qint64(end) || fail(QStringLiteral("cannot write ") + path);
}
