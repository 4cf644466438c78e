/*
 * Reads a FastDB store read-only, from a file it maps or from bytes the caller keeps. The header
 * is matched against three layouts, and the chosen one gives the object index that maps oids to
 * record offsets. The metatable's row list yields the table descriptors and their checked columns.
 * Row lists are walked along both next and previous links, so every break is told and the rows
 * still readable are kept. findRows finds rows by shape alone when lists are lost. Every reader
 * checks offsets against the record or file before touching bytes, and records the last failure in
 * m_error.
 */
#include "FastDbFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Header fields: the places that differ between the layouts.
struct HeaderLayout {
    FastDbFile::Layout layout;
    unsigned width;        // bytes of a file offset
    unsigned curr, dirty, initialized;
    unsigned roots;        // root[0]; root[1] follows
    unsigned rootSize;
};

// The layouts are tried in this order, and the first that passes wins. For Offset4, curr is at
// byte 4, dirty at 8 and initialized at 12; root[0] starts at 16 and each root is 24 bytes.
// Offset8Packed differs from Offset8 only in its roots starting at 20.
const HeaderLayout Layouts[] = {
    {FastDbFile::Layout::Offset4, 4, 4, 8, 12, 16, 24},
    {FastDbFile::Layout::Offset8, 8, 8, 12, 16, 24, 32},
    {FastDbFile::Layout::Offset8Packed, 8, 8, 12, 16, 20, 32},
};

// Every record starts with its size and the oids of the next and previous row of its table.
constexpr std::uint32_t RecordHeaderSize = 12;
enum RecordHeader : unsigned { RecordSizeAt = 0, RecordNextAt = 4, RecordPrevAt = 8 };

// A table descriptor after its record header.
enum TableDescriptor : unsigned {
    NameAt = 12, FieldsAt = 20, FixedSizeAt = 28, RowCountAt = 32, FirstRowAt = 40, LastRowAt = 44,
    TableDescriptorSize = 48
};

// A field descriptor, one element of a table descriptor's "fields" array.
enum FieldDescriptor : unsigned {
    FieldNameAt = 0, FieldTableNameAt = 8, FieldInverseAt = 16, FieldTypeAt = 24, FieldOffsetAt = 28,
    FieldSizeAt = 32, FieldDescriptorSize = 44
};

constexpr std::uint32_t MetatableOid = 1;
constexpr std::uint32_t TypeMask = 0xff;
constexpr std::uint64_t ObjectTagMask = 7;
// The low three bits of an index entry tag the object kind, and 0 means a record. The record's
// file offset is the entry with those bits cleared.
enum ObjectTag : std::uint64_t { RecordTag = 0 };

std::string num(std::uint64_t v) { return std::to_string(v); }

// The stored size a field of each known type has; 0 for types a reader does not size.
std::uint32_t sizeOfType(FastDbFile::FieldType type)
{
    using T = FastDbFile::FieldType;
    switch (type) {
    case T::Bool:
    case T::Int1:
        return 1;
    case T::Int2:
        return 2;
    case T::Int4:
    case T::Real4:
    case T::Reference:
        return 4;
    case T::Int8:
    case T::Real8:
    case T::String:
    case T::Array:
        return 8;
    // A structure's own size is not checked: checkColumns checks its components against its span
    // instead.
    case T::Structure:
        return 0;
    }
    return 0;
}

bool isKnownType(std::uint32_t raw)
{
    // Raw type values up to Array's, and Structure's value, count as known. Any other value skips
    // the size check and is never read as an integer.
    return raw <= std::uint32_t(FastDbFile::FieldType::Array) || raw == std::uint32_t(FastDbFile::FieldType::Structure);
}

bool isInteger(FastDbFile::FieldType type)
{
    using T = FastDbFile::FieldType;
    return type == T::Bool || type == T::Int1 || type == T::Int2 || type == T::Int4 || type == T::Int8 ||
           type == T::Reference;
}

} // namespace

const FastDbFile::Column* FastDbFile::Table::column(const std::string& wanted) const
{
    for (const Column& c : columns)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

FastDbFile::~FastDbFile() { close(); }

void FastDbFile::close()
{
    // Only a mapping made by this class is unmapped. Bytes given to openBytes stay the caller's.
    if (m_data && m_mapped)
        munmap(const_cast<unsigned char*>(m_data), static_cast<std::size_t>(m_size));
    m_data = nullptr;
    m_mapped = false;
    m_size = 0;
    m_tables.clear();
    m_tableProblems.clear();
    m_indexUsed = 0;
    m_index = 0;
}

// Being const, it can be called from every reader. It returns false so that callers can write
// "return fail(...)".
bool FastDbFile::fail(const std::string& message) const
{
    m_error = message;
    return false;
}

std::uint32_t FastDbFile::u32(std::uint64_t at) const
{
    std::uint32_t v;
    // memcpy allows unaligned reads in host byte order. The caller must already have checked that
    // at + 4 lies within m_size.
    std::memcpy(&v, m_data + at, sizeof v);
    return v;
}

std::uint64_t FastDbFile::u64(std::uint64_t at) const
{
    std::uint64_t v;
    std::memcpy(&v, m_data + at, sizeof v);
    return v;
}

std::uint64_t FastDbFile::indexEntry(std::uint32_t oid) const
{
    // With 8-byte entries and the index at byte 4096, oid 3's entry is read at byte 4120.
    const std::uint64_t at = m_index + std::uint64_t(oid) * m_width;
    return m_width == 4 ? u32(at) : u64(at);
}

bool FastDbFile::open(const std::string& path)
{
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot open " + path + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(path + " is not a regular file");
    }
    if (st.st_size == 0) {
        ::close(fd);
        return fail(path + " is empty");
    }
    void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return fail("cannot map " + path + ": " + std::strerror(errno));
    m_data = static_cast<const unsigned char*>(map);
    m_size = static_cast<std::uint64_t>(st.st_size);
    m_mapped = true;
    if (!readHeader() || !readTables()) {
        // The message is copied before close and set again, so the caller sees why the header or
        // tables failed.
        const std::string why = m_error;
        close();
        return fail(why);
    }
    return true;
}

bool FastDbFile::openBytes(const unsigned char* data, std::size_t size)
{
    close();
    // The caller must keep data alive and unchanged for as long as the store stays open on it.
    if (!data || size == 0)
        return fail("empty file");
    m_data = data;
    m_size = size;
    m_mapped = false;
    if (!readHeader() || !readTables()) {
        const std::string why = m_error;
        close();
        return fail(why);
    }
    return true;
}

bool FastDbFile::isStoreFile(const std::string& path, std::string* why)
{
    // Only the header is checked; tables are not read. When file goes out of scope its destructor
    // runs close, which unmaps the view made below.
    FastDbFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            file.m_data = static_cast<const unsigned char*>(map);
            file.m_size = static_cast<std::uint64_t>(st.st_size);
            file.m_mapped = true;
            ok = file.readHeader();
        } else {
            file.m_error = std::string("cannot map the file: ") + std::strerror(errno);
        }
    } else {
        file.m_error = "empty or not a regular file";
    }
    ::close(fd);
    if (!ok && why)
        *why = file.m_error;
    return ok;
}

bool FastDbFile::readHeader()
{
    // sizeof includes the final zero, so exactly 16 bytes are compared.
    static const char sqliteHeader[] = "SQLite format 3";   // 16 bytes with its zero byte
    if (m_size >= sizeof sqliteHeader && std::memcmp(m_data, sqliteHeader, sizeof sqliteHeader) == 0)
        return fail("an SQLite database, not a FastDB store");
    std::string reasons;
    for (const HeaderLayout& l : Layouts) {
        std::string why;
        if (tryLayout(l.layout, &why))
            return true;
        if (!reasons.empty())
            reasons += "; ";
        // Each layout's reason is kept and joined with "; ", so a failure names every layout
        // tried.
        reasons += why;
    }
    return fail("no FastDB store header (" + reasons + ")");
}

bool FastDbFile::tryLayout(Layout layout, std::string* why)
{
    const HeaderLayout* l = nullptr;
    for (const HeaderLayout& each : Layouts)
        if (each.layout == layout)
            l = &each;
    const char* name = layout == Layout::Offset4 ? "4-byte offsets"
                       : layout == Layout::Offset8 ? "8-byte offsets" : "8-byte offsets, roots at 20";
    auto no = [&](const std::string& reason) {
        *why = std::string(name) + ": " + reason;
        return false;
    };
    // Both roots must fit inside the file. For Offset4 that means 16 + 2 * 24 = 64 bytes.
    if (m_size < std::uint64_t(l->roots) + 2 * l->rootSize)
        return no("file of " + num(m_size) + " bytes is shorter than the header");
    const std::int32_t curr = static_cast<std::int32_t>(u32(l->curr));
    const std::int32_t dirty = static_cast<std::int32_t>(u32(l->dirty));
    const std::int32_t initialized = static_cast<std::int32_t>(u32(l->initialized));
    if (curr != 0 && curr != 1)
        return no("curr is " + std::to_string(curr));
    if (initialized != 1)
        return no("initialized is " + std::to_string(initialized));
    // curr selects the committed root. For Offset8 with curr 1, the root is at 24 + 32 = 56.
    const std::uint64_t root = l->roots + std::uint64_t(curr) * l->rootSize;
    const std::uint64_t index = l->width == 4 ? u32(root) : u64(root);
    // The two counts follow two width-wide fields of the root. With Offset4 and curr 0, the root
    // is at 16, indexSize is at 24 and indexUsed at 32.
    const std::uint64_t counts = root + 2 * l->width;
    const std::uint32_t indexSize = u32(counts);
    const std::uint32_t indexUsed = u32(counts + 8);
    if (indexUsed > indexSize)
        return no("indexUsed " + num(indexUsed) + " exceeds indexSize " + num(indexSize));
    if (indexUsed <= MetatableOid)
        return no("indexUsed " + num(indexUsed) + " holds no metatable");
    // The comparison is written against m_size - index, so a huge index offset or count cannot
    // overflow.
    if (index > m_size || std::uint64_t(indexUsed) * l->width > m_size - index)
        return no("object index at " + num(index) + " with " + num(indexUsed) + " entries lies outside the file of " +
                  num(m_size) + " bytes");
    // The fields are set before the metatable check because record() reads through them. Resetting
    // m_indexUsed on failure leaves no usable index if this was the last layout tried.
    m_layout = layout;
    m_width = l->width;
    m_curr = curr;
    m_dirty = dirty != 0;
    m_index = index;
    m_indexUsed = indexUsed;
    Record meta;
    std::string metaName;
    std::string reason;
    if (!record(MetatableOid, &meta, "metatable"))
        reason = m_error;
    else if (meta.size < TableDescriptorSize)
        reason = "metatable record of " + num(meta.size) + " bytes is too short";
    else if (!stringAt(meta.offset + NameAt, meta.offset, meta.offset, meta.offset + meta.size, &metaName))
        reason = "metatable name: " + m_error;
    else if (metaName != "Metatable")
        reason = "oid 1 is not the metatable";
    if (!reason.empty()) {
        m_indexUsed = 0;
        return no(reason);
    }
    return true;
}

bool FastDbFile::record(std::uint32_t oid, Record* out, const std::string& what) const
{
    // Oid 0 and oids at or past indexUsed name nothing in the index.
    if (oid < MetatableOid || oid >= m_indexUsed)
        return fail(what + ", oid " + num(oid) + ": not an object of the index (" + num(m_indexUsed) + " used)");
    const std::uint64_t entry = indexEntry(oid);
    // The top bit of an entry marks a free handle: bit 31 for 4-byte entries, bit 63 for 8-byte
    // ones.
    const std::uint64_t freeBit = m_width == 4 ? 0x80000000ull : 0x8000000000000000ull;
    if (entry & freeBit)
        return fail(what + ", oid " + num(oid) + ": a free handle");
    if ((entry & ObjectTagMask) != RecordTag)
        return fail(what + ", oid " + num(oid) + ": not a record");
    const std::uint64_t at = entry & ~ObjectTagMask;
    if (at == 0)
        return fail(what + ", oid " + num(oid) + ": no object");
    // at is checked against m_size first, so m_size - at cannot wrap around.
    if (at > m_size || m_size - at < RecordHeaderSize)
        return fail(what + ", oid " + num(oid) + ": record at " + num(at) + " lies outside the file of " +
                    num(m_size) + " bytes");
    const std::uint32_t size = u32(at + RecordSizeAt);
    if (size < RecordHeaderSize)
        return fail(what + ", oid " + num(oid) + ": record size " + num(size) + " is shorter than its header");
    if (size > m_size - at)
        return fail(what + ", oid " + num(oid) + ": record of " + num(size) + " bytes at " + num(at) +
                    " reaches beyond the file of " + num(m_size) + " bytes");
    out->offset = at;
    out->size = size;
    out->next = u32(at + RecordNextAt);
    out->prev = u32(at + RecordPrevAt);
    return true;
}

bool FastDbFile::varying(std::uint64_t at, std::uint64_t base, std::uint64_t recordStart, std::uint64_t recordEnd,
                         std::uint32_t elementSize, Varying* out) const
{
    // The 8-byte pair holds a count, then an offset relative to base. With base 1000, offset 48
    // and a count of 5 one-byte elements, bytes 1048 to 1052 must lie inside the record.
    if (at < recordStart || at > recordEnd || recordEnd - at < 8)
        return fail("varying field at " + num(at) + " lies outside its record");
    const std::uint32_t count = u32(at);
    const std::int32_t offs = static_cast<std::int32_t>(u32(at + 4));
    if (offs < 0)
        return fail("varying field with a negative offset " + std::to_string(offs));
    const std::uint64_t start = base + std::uint64_t(offs);
    const std::uint64_t bytes = std::uint64_t(count) * elementSize;
    if (start < recordStart || start > recordEnd || bytes > recordEnd - start)
        return fail("varying field of " + num(count) + " element(s) at offset " + std::to_string(offs) +
                    " reaches beyond its record (" + num(recordEnd - recordStart) + " bytes)");
    out->start = start;
    out->count = count;
    return true;
}

bool FastDbFile::stringAt(std::uint64_t at, std::uint64_t base, std::uint64_t recordStart, std::uint64_t recordEnd,
                          std::string* out) const
{
    Varying v;
    if (!varying(at, base, recordStart, recordEnd, 1, &v))
        return false;
    // The count includes the final zero byte, so a count of 1 gives an empty string and a count of
    // 0 fails.
    if (v.count == 0 || m_data[v.start + v.count - 1] != 0)
        return fail("string without its final zero byte");
    out->assign(reinterpret_cast<const char*>(m_data + v.start), v.count - 1);
    return true;
}

std::uint64_t FastDbFile::recordStart(std::uint32_t oid) const
{
    if (oid < MetatableOid || oid >= m_indexUsed)
        return 0;
    const std::uint64_t entry = indexEntry(oid);
    const std::uint64_t freeBit = m_width == 4 ? 0x80000000ull : 0x8000000000000000ull;
    if ((entry & freeBit) || (entry & ObjectTagMask) != RecordTag)
        return 0;
    const std::uint64_t at = entry & ~ObjectTagMask;
    // 0 stands for no usable record. Entry 0 and offsets past the file end both give it, and
    // callers reject it.
    return at < m_size ? at : 0;
}

bool FastDbFile::neverHandedOut(std::uint32_t oid) const
{
    // Oids past the used index were never handed out. Below that, only free handles count, and oid
    // 0 does not.
    if (oid >= m_indexUsed)
        return true;
    const std::uint64_t freeBit = m_width == 4 ? 0x80000000ull : 0x8000000000000000ull;
    return oid >= MetatableOid && (indexEntry(oid) & freeBit) != 0;
}

bool FastDbFile::unreadableEntry(std::uint32_t oid) const
{
    // The metatable (oid 1) is excluded. Only an entry tagged as a record whose record cannot be
    // read counts as unreadable.
    if (oid <= MetatableOid || oid >= m_indexUsed)
        return false;
    const std::uint64_t entry = indexEntry(oid);
    const std::uint64_t freeBit = m_width == 4 ? 0x80000000ull : 0x8000000000000000ull;
    if ((entry & freeBit) || (entry & ObjectTagMask) != RecordTag)
        return false;   // a free handle, or an object of the library's own
    Record r;
    return !quietRecord(oid, &r);
}

std::string FastDbFile::entryText(std::uint32_t oid) const
{
    if (oid < MetatableOid || oid >= m_indexUsed)
        return "beyond the " + num(m_indexUsed) + " entries of the object index";
    const std::uint64_t entry = indexEntry(oid);
    const std::uint64_t freeBit = m_width == 4 ? 0x80000000ull : 0x8000000000000000ull;
    if (entry & freeBit)
        return "a free handle";
    if ((entry & ObjectTagMask) != RecordTag)
        return "its index entry names no record";
    if ((entry & ~ObjectTagMask) == 0)
        return "its index entry is 0";
    Record r;
    // Reached when the record is readable, which the callers use after fitsShapeOf has already
    // failed for it.
    if (!quietRecord(oid, &r))
        return "its index entry names no record inside the file";
    return "a record of another shape";
}

bool FastDbFile::headerLinks(std::uint32_t oid, std::uint32_t* next, std::uint32_t* prev) const
{
    // Only the record header's two links are read here. The size word is not checked, so a record
    // too damaged for quietRecord still gives its links.
    const std::uint64_t at = isOpen() ? recordStart(oid) : 0;
    if (at == 0 || m_size - at < RecordHeaderSize)
        return false;
    *next = u32(at + RecordNextAt);
    *prev = u32(at + RecordPrevAt);
    return true;
}

// Makes the same checks as record() but writes no message, so m_error keeps what the caller had.
bool FastDbFile::quietRecord(std::uint32_t oid, Record* out) const
{
    const std::uint64_t at = recordStart(oid);
    if (at == 0 || m_size - at < RecordHeaderSize)
        return false;
    const std::uint32_t size = u32(at + RecordSizeAt);
    if (size < RecordHeaderSize || size > m_size - at)
        return false;
    out->offset = at;
    out->size = size;
    out->next = u32(at + RecordNextAt);
    out->prev = u32(at + RecordPrevAt);
    return true;
}

bool FastDbFile::isDescriptor(std::uint32_t oid) const
{
    Record r;
    if (oid == MetatableOid || !quietRecord(oid, &r) || r.size < TableDescriptorSize)
        return false;
    const std::uint64_t start = r.offset, end = r.offset + r.size;
    // Its name and its field descriptors inside it; varying() and stringAt() only set the message on
    // failure, which the caller keeps.
    const std::string kept = m_error;
    std::string name;
    Varying fields;
    const bool ok = stringAt(start + NameAt, start, start, end, &name) && !name.empty() &&
                    varying(start + FieldsAt, start, start, end, FieldDescriptorSize, &fields) &&
                    u32(start + FixedSizeAt) >= RecordHeaderSize;
    m_error = kept;
    return ok;
}

bool FastDbFile::fitsShapeOf(const Table* table, std::uint32_t oid) const
{
    // A null table means the metatable's walk, whose rows are table descriptors.
    if (!table)
        return isDescriptor(oid);
    const std::string kept = m_error;
    const bool fits = fitsLayout(*table, oid);
    m_error = kept;
    return fits;
}

FastDbFile::ListedRows FastDbFile::walk(const std::string& what, const Table* table, std::uint32_t first,
                                        std::uint32_t last, std::uint32_t count, std::uint32_t minimumSize,
                                        std::uint64_t limit) const
{
    RowList list;
    // Which way each oid was met (bits): an oid met again the same way ends that walk.
    enum Mark : std::uint8_t { Unseen = 0, Ahead = 1, Behind = 2, Broken = 4, Listed = 8, Beyond = 16 };
    std::vector<std::uint8_t> mark;
    // The marks exist only for a non-empty list. Otherwise seen() finds nothing, since no oid is
    // ever read.
    if (first != 0 || last != 0)
        mark.assign(m_indexUsed, Unseen);
    auto seen = [&](std::uint32_t oid) -> std::uint8_t {
        if (oid < mark.size())
            return mark[oid];
        // An oid outside the index is never read; it is known only as a break already met.
        for (const BrokenRow& b : list.broken)
            if (b.oid == oid)
                return Broken;
        return Unseen;
    };
    auto problem = [&](std::uint32_t oid, const std::string& text) { list.problems.push_back({oid, text}); };
    // However the links run, no more records are read than the limit: a list that loops through
    // garbage or through other tables ends there.
    bool stopped = false;
    auto spent = [&]() {
        // A limit of 0 never stops the walk. When the limit is reached, the problem is told once,
        // however many reads are refused afterwards.
        if (limit == 0 || list.steps < limit)
            return false;
        if (!stopped)
            problem(0, what + ": the row list was left after " + num(list.steps) +
                           " records, more than its rows and the records of its layout");
        stopped = true;
        return true;
    };
    // A record that names the row it was reached from is a row of the list (a broken one when shorter
    // than the table's rows); one that does not is a link gone astray, maybe into another table, and its
    // record is left alone. `linked` is 0 when the record does not need to name it.
    enum class Step { Row, Broken, Astray, Stopped };
    auto readRow = [&](std::uint32_t oid, Mark direction, std::uint32_t linked, Record* r) {
        if (spent())
            return Step::Stopped;
        ++list.steps;
        // The message is made only for a record that cannot be read.
        bool ok = quietRecord(oid, r) || record(oid, r, what + " row");
        // Going ahead, the row's previous link must name the row it came from; going behind, its
        // next link must. An astray record is marked in that direction but is neither broken nor
        // listed.
        if (ok && linked != 0 && (direction == Ahead ? r->prev : r->next) != linked) {
            if (oid < mark.size())
                mark[oid] |= direction;
            return Step::Astray;
        }
        // A row shorter than the table's fixed part is broken. For example, a 40-byte row fails
        // against a fixed part of 64.
        if (ok && r->size < minimumSize)
            ok = fail(what + ", oid " + num(oid) + ": row of " + num(r->size) +
                      " bytes is shorter than the table's fixed part of " + num(minimumSize));
        if (oid < mark.size())
            mark[oid] |= ok ? direction : Broken;
        if (!ok) {
            // Broken rows keep their file offset so that readUnsignedOfBroken can still read
            // fields from them.
            list.broken.push_back({oid, recordStart(oid), m_error});
            problem(oid, m_error);
        }
        return ok ? Step::Row : Step::Broken;
    };
    // Rows beyond an end of the list: from the end row along its next (or previous) link, each a live
    // record of the table's layout that links back to the row before it. In a dirty file a link that
    // names an oid the committed index has not handed out (a free handle or one beyond it) is the end:
    // the last committed row may name a row never committed. Any other link that leads to no row of the
    // table (an index entry that cannot be read, a record of another shape) leaves the list not whole.
    auto beyond = [&](std::uint32_t from, const Record& end, Mark direction) {
        std::vector<std::uint32_t> rows;
        std::uint32_t at = from;
        std::uint32_t link = direction == Ahead ? end.next : end.prev;
        while (link != 0) {
            if (seen(link) != Unseen) {
                problem(at, what + ": the " + (direction == Ahead ? "next" : "previous") + " link of oid " +
                                num(at) + " beyond the " + (direction == Ahead ? "lastRow" : "firstRow") +
                                " loops back to oid " + num(link));
                break;
            }
            // The shape is checked before readRow, so a link into another table ends this walk
            // without using a step.
            if (!fitsShapeOf(table, link)) {
                // In a dirty file, a link to an oid the committed index never handed out ends the
                // list silently. Every other mismatch is told.
                if (!m_dirty || !neverHandedOut(link))
                    problem(at, what + ": the " + (direction == Ahead ? "next" : "previous") + " link of oid " +
                                    num(at) + " points to oid " + num(link) + ", which is no row of the table (" +
                                    entryText(link) + ")");
                break;
            }
            Record r;
            if (readRow(link, direction, at, &r) != Step::Row)
                break;
            // The Beyond bit marks rows found past an end of the list.
            if (link < mark.size())
                mark[link] |= Beyond;
            rows.push_back(link);
            at = link;
            link = direction == Ahead ? r.next : r.prev;
        }
        if (!rows.empty())
            problem(from, what + ": " + num(rows.size()) + " row(s) still linked " +
                              (direction == Ahead ? "after lastRow " : "before firstRow ") + num(from));
        return rows;
    };

    // Forward along the next links. A row counts only when its previous link names the row that led to
    // it: a next link that skips rows, or points into another table, is told at the row it leads to.
    std::vector<std::uint32_t> ahead, front, tail;
    // An empty list (first and last both 0) counts as reached, so the forward loop does not run.
    bool reachedLast = first == 0 && last == 0;
    bool lastRead = false;
    Record lastRecord;
    // The first row is then 0, so the forward walk reads nothing and the backward walk starts from
    // lastRow.
    if (first == 0 && last != 0)
        problem(0, what + ": no first row, but lastRow " + num(last));
    std::uint32_t before = 0;
    for (std::uint32_t oid = first; oid != 0;) {
        if (seen(oid) != Unseen) {
            problem(oid, what + ": the row list loops back to oid " + num(oid) + " after " + num(ahead.size()) +
                             " row(s)");
            break;
        }
        Record r;
        const Step step = readRow(oid, Ahead, before, &r);
        if (step == Step::Broken || step == Step::Stopped)
            break;
        if (step == Step::Astray) {
            problem(oid, what + ": the next link of oid " + num(before) + " points to oid " + num(oid) +
                             ", whose previous link points to oid " + num(r.prev));
            break;
        }
        // A first row that names a row before it may have rows still linked before it. A previous
        // link that leads to none is told as a wrong firstRow.
        if (before == 0 && r.prev != 0) {
            // The first row names no row before it: rows before it may still be linked to it.
            front = beyond(oid, r, Behind);
            if (front.empty())
                problem(oid, what + ": firstRow " + num(oid) + " names oid " + num(r.prev) + " as its previous row");
        }
        ahead.push_back(oid);
        // Reaching lastRow ends the forward walk even when its next link is set. Rows after it
        // come from beyond() further down.
        if (oid == last) {
            reachedLast = true;
            lastRead = true;
            lastRecord = r;
            break;
        }
        if (r.next == 0) {
            problem(oid, what + ": the row list ends at oid " + num(oid) + " before lastRow " + num(last));
            break;
        }
        before = oid;
        oid = r.next;
    }

    // Something is wrong before lastRow: from lastRow back along the previous links, each row counting
    // only when its next link names the row that led to it, as far as that holds. The rows either walk
    // vouches for are the table's rows that can still be read.
    std::vector<std::uint32_t> behind;
    bool reachedFirst = false;
    std::uint32_t after = 0;
    // The backward walk runs only when the forward walk missed lastRow. It starts with after 0, so
    // lastRow's own next link is not checked.
    for (std::uint32_t oid = reachedLast ? 0 : last; oid != 0;) {
        const std::uint8_t m = seen(oid);
        if (m & Behind) {
            problem(oid, what + ": the previous links loop back to oid " + num(oid));
            break;
        }
        // A row already found broken stops the walk without a second message.
        if (m & Broken)
            break;   // told on the way forward
        Record r;
        const Step step = readRow(oid, Behind, after, &r);
        if (step == Step::Broken || step == Step::Stopped)
            break;
        if (step == Step::Astray) {
            problem(oid, what + ": the previous link of oid " + num(after) + " points to oid " + num(oid) +
                             ", whose next link points to oid " + num(r.next));
            break;
        }
        if (oid == last) {
            lastRead = true;
            lastRecord = r;
        }
        behind.push_back(oid);
        if (oid == first) {
            reachedFirst = true;
            break;
        }
        after = oid;
        oid = r.prev;
    }
    // The rows after lastRow are looked for whenever lastRow was read by either walk.
    if (lastRead)
        tail = beyond(last, lastRecord, Ahead);
    // A list is complete only when the forward walk reached lastRow with no problem and its length
    // equals nRows. With nRows 3 and 4 rows walked, the list is partial with a count message.
    if (reachedLast && list.problems.empty() && ahead.size() == count) {
        list.oids = std::move(ahead);
        return ListedRows::complete(std::move(list));
    }

    // In table order as far as it can be told: the walk that reached the other end gives the order.
    auto take = [&](std::uint32_t oid) {
        // The Listed bit keeps an oid from being taken twice. Oids past the mark vector are never
        // deduplicated.
        if (oid < mark.size()) {
            if (mark[oid] & Listed)
                return;
            mark[oid] |= Listed;
        }
        list.oids.push_back(oid);
    };
    for (auto it = front.rbegin(); it != front.rend(); ++it)
        take(*it);
    // front was collected walking backward, so it is reversed. When the backward walk reached
    // firstRow, behind reversed runs from first to last and ahead only adds rows not yet taken.
    // Otherwise ahead comes first, then the part next to lastRow, with a gap between them.
    if (reachedFirst) {
        for (auto it = behind.rbegin(); it != behind.rend(); ++it)
            take(*it);
        for (const std::uint32_t oid : ahead)
            take(oid);
    } else {
        for (const std::uint32_t oid : ahead)
            take(oid);
        for (auto it = behind.rbegin(); it != behind.rend(); ++it)
            take(*it);
    }
    for (const std::uint32_t oid : tail)
        take(oid);
    // Rows found only past the ends are kept apart here. readTables uses this list to set onList.
    list.outside.insert(list.outside.end(), front.begin(), front.end());
    list.outside.insert(list.outside.end(), tail.begin(), tail.end());
    // With no problem told so far, the only fault is the count. With both walks broken, the count
    // of rows reached from the two ends is told.
    if (list.problems.empty())
        problem(0, what + ": " + num(list.oids.size()) + " row(s) from firstRow to lastRow, nRows says " + num(count));
    else if (!reachedLast && !reachedFirst)
        problem(0, what + ": " + num(list.oids.size()) + " of " + num(count) + " row(s) reached from both ends");
    // The first problem is the reason given for the partial list. Every problem stays in the list.
    const QString why = QString::fromStdString(list.problems.front().text);
    return ListedRows::partial(std::move(list), why);
}

bool FastDbFile::readTables()
{
    m_tables.clear();
    m_tableProblems.clear();
    Record meta;
    if (!record(MetatableOid, &meta, "metatable"))
        return false;
    if (meta.size < TableDescriptorSize)
        return fail("metatable, oid 1: descriptor of " + num(meta.size) + " bytes is too short");
    // The metatable's walk has no step limit, and its rows must be at least one descriptor long.
    const RowList list = walk("metatable", nullptr, u32(meta.offset + FirstRowAt), u32(meta.offset + LastRowAt),
                              u32(meta.offset + RowCountAt), TableDescriptorSize, 0)
                             .rows;
    for (const ListProblem& p : list.problems)
        m_tableProblems.push_back(p.text);
    m_tables.reserve(list.oids.size());
    for (const std::uint32_t oid : list.oids) {
        Table t;
        if (readTableDescriptor(oid, &t)) {
            // A descriptor found only past an end of the metatable's list is kept, with onList
            // false.
            t.onList = std::find(list.outside.begin(), list.outside.end(), oid) == list.outside.end();
            m_tables.push_back(std::move(t));
        } else {
            // A descriptor that cannot be read is told and skipped, and the other tables are still
            // read.
            m_tableProblems.push_back(m_error);
        }
    }
    // A store whose descriptors are all lost still has its object index: its rows can be found by their
    // shape, so it stays open; what it lost is in tableProblems().
    return true;
}

bool FastDbFile::readTableDescriptor(std::uint32_t oid, Table* t)
{
    Record r;
    if (!record(oid, &r, "table descriptor"))
        return false;
    const std::string what = "table descriptor, oid " + num(oid);
    if (r.size < TableDescriptorSize)
        return fail(what + ": " + num(r.size) + " bytes are too short");
    const std::uint64_t start = r.offset, end = r.offset + r.size;
    if (!stringAt(start + NameAt, start, start, end, &t->name))
        return fail(what + ", its name: " + m_error);
    const std::string named = "table " + t->name + " (descriptor oid " + num(oid) + ")";
    Varying fields;
    if (!varying(start + FieldsAt, start, start, end, FieldDescriptorSize, &fields))
        return fail(named + ", its fields: " + m_error);
    t->oid = oid;
    t->fixedSize = u32(start + FixedSizeAt);
    t->nRows = u32(start + RowCountAt);
    t->firstRow = u32(start + FirstRowAt);
    t->lastRow = u32(start + LastRowAt);
    t->columns.clear();
    t->columns.reserve(fields.count);
    for (std::uint32_t i = 0; i < fields.count; ++i) {
        const std::uint64_t f = fields.start + std::uint64_t(i) * FieldDescriptorSize;
        Column c;
        std::string referenced, inverse;
        // The field strings' pairs are relative to their own field descriptor f, but they may lie
        // anywhere in the table descriptor's record.
        if (!stringAt(f + FieldNameAt, f, start, end, &c.name) ||
            !stringAt(f + FieldTableNameAt, f, start, end, &referenced) ||
            !stringAt(f + FieldInverseAt, f, start, end, &inverse))
            return fail(named + ", field " + num(i) + ": " + m_error);
        // Only the low 8 bits of the type word give the type.
        c.rawType = u32(f + FieldTypeAt) & TypeMask;
        const std::int32_t offset = static_cast<std::int32_t>(u32(f + FieldOffsetAt));
        c.size = u32(f + FieldSizeAt);
        if (offset < 0)
            return fail(named + ", column " + c.name + ": negative offset " + std::to_string(offset));
        c.offset = static_cast<std::uint32_t>(offset);
        c.type = static_cast<FieldType>(c.rawType);
        // "<array>[]" entries describe an element and are never kept as columns. One that does not
        // follow its array is dropped.
        if (c.name.find("[]") != std::string::npos) {
            // The element of the array just before: "<array>[]".
            if (!t->columns.empty() && t->columns.back().type == FieldType::Array &&
                c.name == t->columns.back().name + "[]") {
                t->columns.back().elementType = c.type;
                t->columns.back().elementSize = c.size;
            }
            continue;
        }
        t->columns.push_back(std::move(c));
    }
    return checkColumns(t);
}

bool FastDbFile::checkColumns(Table* t)
{
    const std::string named = "table " + t->name;
    if (t->fixedSize < RecordHeaderSize)
        return fail(named + ": fixed row size " + num(t->fixedSize) + " is shorter than a record header");
    struct Span {
        std::uint64_t from, to;
        const Column* column;
    };
    std::vector<Span> leaves;
    for (const Column& c : t->columns) {
        const std::string col = named + ", column " + c.name;
        // Each column must lie after the record header and inside the fixed row. With a fixed size
        // of 40, a column of 8 bytes at offset 36 fails.
        if (c.offset < RecordHeaderSize || std::uint64_t(c.offset) + c.size > t->fixedSize)
            return fail(col + ": " + num(c.size) + " bytes at " + num(c.offset) + " lie outside the fixed row of " +
                        num(t->fixedSize) + " bytes");
        if (isKnownType(c.rawType)) {
            const std::uint32_t expected = sizeOfType(c.type);
            // Types of unknown value skip the size check, and so do known types that sizeOfType
            // does not size.
            if (expected != 0 && c.size != expected)
                return fail(col + ": stored size " + num(c.size) + " does not fit its type " + num(c.rawType));
        }
        if (c.type == FieldType::Array && c.elementSize == 0)
            return fail(col + ": an array without its element");
        // The structure itself is not added to the spans. Otherwise its components, which are
        // columns as well, would overlap it.
        if (c.type == FieldType::Structure) {
            // Its components follow, named "<structure>.<component>", inside it.
            const std::string prefix = c.name + ".";
            for (const Column& part : t->columns)
                if (part.name.compare(0, prefix.size(), prefix) == 0 &&
                    (part.offset < c.offset || std::uint64_t(part.offset) + part.size > std::uint64_t(c.offset) + c.size))
                    return fail(named + ", column " + part.name + ": lies outside its structure " + c.name);
            continue;
        }
        if (c.size == 0)
            return fail(col + ": stored size 0");
        leaves.push_back({c.offset, std::uint64_t(c.offset) + c.size, &c});
    }
    // After sorting by start, two neighbours overlap when the later one starts before the earlier
    // one ends. For example, bytes 12 to 16 and 14 to 18 overlap.
    std::sort(leaves.begin(), leaves.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    for (std::size_t i = 1; i < leaves.size(); ++i)
        if (leaves[i].from < leaves[i - 1].to)
            return fail(named + ": columns " + leaves[i - 1].column->name + " and " + leaves[i].column->name +
                        " overlap");
    return true;
}

const FastDbFile::Table* FastDbFile::table(const std::string& name) const
{
    for (const Table& t : m_tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

FastDbFile::ListedRows FastDbFile::rowList(const Table& table, std::uint64_t stepLimit) const
{
    // A closed store answers with a partial, empty list whose one problem tells why.
    if (!isOpen()) {
        RowList none;
        none.problems.push_back({0, "store not open"});
        return ListedRows::partial(std::move(none), QStringLiteral("store not open"));
    }
    return walk("table " + table.name, &table, table.firstRow, table.lastRow, table.nRows, table.fixedSize, stepLimit);
}

bool FastDbFile::rowIds(const Table& table, std::vector<std::uint32_t>* out) const
{
    RowList list = rowList(table).rows;
    *out = std::move(list.oids);
    // The readable oids are handed out even on failure. m_error then holds the first problem of
    // the list.
    return list.problems.empty() || fail(list.problems.front().text);
}

bool FastDbFile::readUnsignedOfBroken(const BrokenRow& broken, const Column& column, std::uint64_t* out) const
{
    if (!isOpen() || broken.offset == 0 || broken.offset >= m_size)
        return fail("oid " + num(broken.oid) + ": no record inside the file");
    Row row;
    row.oid = broken.oid;
    row.offset = broken.offset;
    // A broken row's true size is unknown, so it is taken as the rest of the file, capped at 32
    // bits. readUnsigned then only checks the column against the end of the file.
    row.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_size - broken.offset, 0xffffffffu));
    return readUnsigned(row, column, out);
}

bool FastDbFile::row(const Table& table, std::uint32_t oid, Row* out) const
{
    if (!isOpen())
        return fail("store not open");
    Record r;
    if (!record(oid, &r, "table " + table.name + " row"))
        return false;
    if (r.size < table.fixedSize)
        return fail("table " + table.name + ", oid " + num(oid) + ": row of " + num(r.size) +
                    " bytes is shorter than the table's fixed part of " + num(table.fixedSize));
    out->oid = oid;
    out->offset = r.offset;
    out->size = r.size;
    out->next = r.next;
    out->prev = r.prev;
    out->table = &table;
    return true;
}

bool FastDbFile::fitsLayout(const Table& table, std::uint32_t oid) const
{
    Record r;
    // record() may set m_error here, which is why fitsShapeOf restores it afterwards.
    if (!isOpen() || !record(oid, &r, "row") || r.size < table.fixedSize)
        return false;
    // The strings and arrays must start right at the end of the fixed part and end exactly at the
    // end of the record. A 48-byte fixed part with strings of 6 and 10 bytes needs a record of 64
    // bytes.
    const std::uint64_t start = r.offset, end = r.offset + r.size, varyingFrom = r.offset + table.fixedSize;
    // The library puts a row's strings and arrays right after its fixed part, one after the other.
    std::uint64_t used = varyingFrom, lowest = end;
    bool varyingFields = false;
    for (const Column& c : table.columns) {
        if (c.type != FieldType::String && c.type != FieldType::Array)
            continue;
        const std::uint32_t elementSize = c.type == FieldType::String ? 1 : c.elementSize;
        Varying v;
        if (elementSize == 0 || !varying(start + c.offset, start, start, end, elementSize, &v) || v.start < varyingFrom)
            return false;
        if (c.type == FieldType::String && (v.count == 0 || m_data[v.start + v.count - 1] != 0))
            return false;
        used = std::max<std::uint64_t>(used, v.start + std::uint64_t(v.count) * elementSize);
        lowest = std::min(lowest, v.start);
        varyingFields = true;
    }
    return used == end && (!varyingFields || lowest == varyingFrom);
}

namespace {

// A row layout reduced to what a record of it must show: its fixed size and, for each string or array,
// where its pair lies and the size of its elements.
struct Shape {
    struct Varying {
        std::uint32_t at;
        std::uint32_t elementSize;
        bool text;
        bool operator==(const Varying& o) const { return at == o.at && elementSize == o.elementSize && text == o.text; }
    };
    std::uint32_t fixedSize = 0;
    std::vector<Varying> varying;
    bool usable = true;
    bool operator==(const Shape& o) const { return fixedSize == o.fixedSize && varying == o.varying; }
};

Shape shapeOf(const FastDbFile::Table& t)
{
    Shape s;
    s.fixedSize = t.fixedSize;
    for (const FastDbFile::Column& c : t.columns) {
        if (c.type != FastDbFile::FieldType::String && c.type != FastDbFile::FieldType::Array)
            continue;
        const std::uint32_t element = c.type == FastDbFile::FieldType::String ? 1 : c.elementSize;
        // A pair past the fixed part, or an array without its element size, makes the shape
        // unusable, so it finds no rows.
        if (element == 0 || std::uint64_t(c.offset) + 8 > t.fixedSize)
            s.usable = false;
        s.varying.push_back({c.offset, element, c.type == FastDbFile::FieldType::String});
    }
    // The pairs are sorted so that two shapes compare equal whatever the order of their columns.
    std::sort(s.varying.begin(), s.varying.end(),
              [](const Shape::Varying& a, const Shape::Varying& b) { return a.at < b.at; });
    return s;
}

} // namespace

std::vector<std::vector<std::uint32_t>> FastDbFile::findRows(const std::vector<const Table*>& layouts,
                                                             const std::vector<bool>& known) const
{
    Shapes shapes = sortByShape(layouts, known);
    // Records that fit two layouts of identical shape fit more than one layout.
    std::vector<std::size_t> alike(layouts.size(), 0);
    for (std::size_t i = 0; i < layouts.size(); ++i)
        ++alike[shapes.shapeOf[i]];
    for (std::size_t i = 0; i < layouts.size(); ++i)
        if (alike[shapes.shapeOf[i]] > 1)
            shapes.fits[i].clear();
    return std::move(shapes.fits);
}

FastDbFile::Shapes FastDbFile::sortByShape(const std::vector<const Table*>& layouts, const std::vector<bool>& known) const
{
    Shapes out;
    out.fits.resize(layouts.size());
    out.unsure.resize(layouts.size());
    out.shapeOf.resize(layouts.size());
    // One shape per group of identical layouts.
    std::vector<Shape> shapes;
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        out.shapeOf[i] = i;
        if (!layouts[i])
            continue;
        const Shape s = shapeOf(*layouts[i]);
        if (!s.usable)
            continue;
        std::size_t k = 0;
        while (k < shapes.size() && !(shapes[k] == s))
            ++k;
        if (k == shapes.size()) {
            shapes.push_back(s);
            members.emplace_back();
        }
        // The first layout of a shape's group represents every later member of that group.
        out.shapeOf[i] = members[k].empty() ? i : members[k].front();
        members[k].push_back(i);
    }
    if (!isOpen())
        return out;
    std::vector<std::size_t> fitting;
    for (std::uint32_t oid = MetatableOid + 1; oid < m_indexUsed; ++oid) {
        // Oids the caller already knows, such as rows found on lists, are not looked at.
        if (oid < known.size() && known[oid])
            continue;
        Record r;
        if (!quietRecord(oid, &r)) {
            // An entry that names a record which cannot be read may have been a row of any table.
            if (unreadableEntry(oid))
                out.unreadable.push_back(oid);
            continue;
        }
        ++out.records;
        fitting.clear();
        const unsigned char* const at = m_data + r.offset;
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const Shape& s = shapes[k];
            // The fixed part first: a record without strings or arrays is exactly as long as it.
            if (r.size < s.fixedSize || (s.varying.empty() && r.size != s.fixedSize))
                continue;
            // The library puts a row's strings and arrays right after its fixed part, one after the other.
            std::uint64_t used = s.fixedSize, lowest = r.size;
            bool fits = true;
            for (const Shape::Varying& v : s.varying) {
                std::uint32_t count, offs;
                // The pair is read raw. Its offset is relative to the record's start and must
                // point at or after the fixed part.
                std::memcpy(&count, at + v.at, 4);
                std::memcpy(&offs, at + v.at + 4, 4);
                const std::uint64_t bytes = std::uint64_t(count) * v.elementSize;
                if (offs < s.fixedSize || offs > r.size || bytes > r.size - offs ||
                    (v.text && (count == 0 || at[std::uint64_t(offs) + count - 1] != 0))) {
                    fits = false;
                    break;
                }
                used = std::max<std::uint64_t>(used, offs + bytes);
                lowest = std::min<std::uint64_t>(lowest, offs);
            }
            if (fits && used == r.size && (s.varying.empty() || lowest == s.fixedSize))
                fitting.push_back(k);
        }
        // A record that fits exactly one shape goes to the fits of every member of that shape. One
        // that fits several shapes goes to the unsure list of them all.
        for (const std::size_t k : fitting)
            for (const std::size_t i : members[k])
                (fitting.size() == 1 ? out.fits[i] : out.unsure[i]).push_back(oid);
    }
    return out;
}

std::vector<std::uint32_t> FastDbFile::unlistedDescriptors() const
{
    std::vector<std::uint32_t> out;
    if (!isOpen())
        return out;
    std::vector<bool> listed(m_indexUsed, false);
    for (const Table& t : m_tables)
        if (t.oid < listed.size())
            listed[t.oid] = true;
    // Descriptors that are not on the table list are the candidates for adoptTable.
    for (std::uint32_t oid = MetatableOid + 1; oid < m_indexUsed; ++oid)
        if (!listed[oid] && isDescriptor(oid))
            out.push_back(oid);
    return out;
}

bool FastDbFile::adoptTable(std::uint32_t oid)
{
    if (!isOpen())
        return fail("store not open");
    Table t;
    if (!readTableDescriptor(oid, &t))
        return false;
    // A name already held by another table is refused, so table() finds at most one table per
    // name.
    if (table(t.name))
        return fail("table " + t.name + " (descriptor oid " + num(oid) + ") is named twice");
    m_tableProblems.push_back("table " + t.name + " (descriptor oid " + num(oid) + ") is not on the table list");
    t.onList = false;
    m_tables.push_back(std::move(t));
    return true;
}

std::string FastDbFile::where(const Row& row, const Column& column) const
{
    return "table " + (row.table ? row.table->name : std::string("?")) + ", column " + column.name + ", oid " +
           num(row.oid);
}

bool FastDbFile::readUnsigned(const Row& row, const Column& column, std::uint64_t* out) const
{
    // Bool and Reference columns read as integers too.
    if (!isInteger(column.type) || !isKnownType(column.rawType))
        return fail(where(row, column) + ": not an integer column (type " + num(column.rawType) + ")");
    if (std::uint64_t(column.offset) + column.size > row.size)
        return fail(where(row, column) + ": lies beyond the row");
    const unsigned char* p = m_data + row.offset + column.offset;
    std::uint64_t v = 0;
    switch (column.size) {
    case 1:
        v = p[0];
        break;
    case 2: {
        std::uint16_t x;
        std::memcpy(&x, p, 2);
        v = x;
        break;
    }
    case 4: {
        std::uint32_t x;
        std::memcpy(&x, p, 4);
        v = x;
        break;
    }
    case 8:
        std::memcpy(&v, p, 8);
        break;
    default:
        return fail(where(row, column) + ": integer of " + num(column.size) + " bytes");
    }
    // A Bool reads as 0 or 1 whatever its stored byte holds.
    if (column.type == FieldType::Bool)
        v = v != 0;
    *out = v;
    return true;
}

bool FastDbFile::readSigned(const Row& row, const Column& column, std::int64_t* out) const
{
    std::uint64_t v;
    if (!readUnsigned(row, column, &v))
        return false;
    // Values are sign-extended by their stored size, so an Int2 of 0xFFFE gives -2. A Bool stays 0
    // or 1.
    switch (column.type == FieldType::Bool ? 0 : column.size) {
    case 1:
        *out = static_cast<std::int8_t>(v);
        break;
    case 2:
        *out = static_cast<std::int16_t>(v);
        break;
    case 4:
        *out = static_cast<std::int32_t>(v);
        break;
    default:
        *out = static_cast<std::int64_t>(v);
        break;
    }
    return true;
}

bool FastDbFile::readString(const Row& row, const Column& column, std::string* out) const
{
    if (column.type != FieldType::String)
        return fail(where(row, column) + ": not a string column (type " + num(column.rawType) + ")");
    // The column's 8-byte pair must fit inside the row before its string is looked up.
    if (std::uint64_t(column.offset) + 8 > row.size)
        return fail(where(row, column) + ": lies beyond the row");
    if (!stringAt(row.offset + column.offset, row.offset, row.offset, row.offset + row.size, out))
        return fail(where(row, column) + ": " + m_error);
    return true;
}

bool FastDbFile::readInt4Array(const Row& row, const Column& column, std::vector<std::int32_t>* out) const
{
    if (column.type != FieldType::Array || column.elementType != FieldType::Int4 || column.elementSize != 4)
        return fail(where(row, column) + ": not an array of int4");
    if (std::uint64_t(column.offset) + 8 > row.size)
        return fail(where(row, column) + ": lies beyond the row");
    Varying v;
    // The elements must lie inside the row, and a count of 0 gives an empty vector without
    // copying.
    if (!varying(row.offset + column.offset, row.offset, row.offset, row.offset + row.size, 4, &v))
        return fail(where(row, column) + ": " + m_error);
    out->resize(v.count);
    if (v.count)
        std::memcpy(out->data(), m_data + v.start, std::size_t(v.count) * 4);
    return true;
}
