#pragma once
// Read-only reader of a FastDB database file, the format of the older client's mail store
// ("mailDb.fdb"). It maps the file, finds the committed state (also in a file left dirty), lists the
// tables from their stored descriptors and gives rows and typed column values, found by name.
// Every offset, size and count is checked against the file before it is read: a truncated, corrupt or
// hostile file gives false and an error() that names the table, column and oid concerned. A damaged row
// list or table list is read as far as it can still be followed, and what is wrong with it is told.
#include "tessel/ReadResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FastDbFile {
public:
    // Where the header keeps its roots: 4-byte offsets; 8-byte offsets with the roots at 24 (8-byte
    // alignment) or at 20 (a compiler that aligns 8-byte integers to 4).
    enum class Layout { Offset4, Offset8, Offset8Packed };

    // The stored field types a reader meets.
    enum class FieldType : std::uint8_t {
        Bool = 0, Int1 = 1, Int2 = 2, Int4 = 3, Int8 = 4, Real4 = 5, Real8 = 6, String = 7, Reference = 8,
        Array = 9, Structure = 19
    };

    struct Column {
        std::string name;              // "uDbMailUid"; a structure's components are "cMailTime.stamp"
        FieldType type = FieldType::Int4;
        std::uint32_t offset = 0;      // inside a row record
        std::uint32_t size = 0;
        FieldType elementType = FieldType::Int4;   // arrays: the element's type and size
        std::uint32_t elementSize = 0;
        std::uint32_t rawType = 0;     // the stored type byte (for messages about unknown types)
    };

    struct Table {
        std::string name;
        std::uint32_t oid = 0;         // of its descriptor
        std::uint32_t fixedSize = 0;   // the fixed part of a row
        std::uint32_t nRows = 0;
        std::uint32_t firstRow = 0, lastRow = 0;
        // False when the table list does not hold its descriptor between its firstRow and lastRow: it
        // was still linked beyond them, or found in the object index alone.
        bool onList = true;
        std::vector<Column> columns;
        const Column* column(const std::string& name) const;
    };

    // A row whose record header was checked: `size` bytes at `offset` lie inside the file and hold at
    // least the table's fixed part.
    struct Row {
        std::uint32_t oid = 0;
        std::uint64_t offset = 0;
        std::uint32_t size = 0;
        std::uint32_t next = 0, prev = 0;
        const Table* table = nullptr;
    };

    FastDbFile() = default;
    ~FastDbFile();
    FastDbFile(const FastDbFile&) = delete;
    FastDbFile& operator=(const FastDbFile&) = delete;

    // Maps the file read-only and reads its header and table descriptors.
    bool open(const std::string& path);
    // The same over bytes the caller keeps alive while this reader is open.
    bool openBytes(const unsigned char* data, std::size_t size);
    void close();
    bool isOpen() const { return m_data != nullptr; }

    // True when the file's header is that of a FastDB store (a layout of the three with sane values and
    // its metatable in place); `why` says what is wrong otherwise.
    static bool isStoreFile(const std::string& path, std::string* why = nullptr);

    Layout layout() const { return m_layout; }
    bool dirty() const { return m_dirty; }
    int committedRoot() const { return m_curr; }
    std::uint32_t indexUsed() const { return m_indexUsed; }
    std::uint64_t fileSize() const { return m_size; }

    // The tables whose descriptors could be read. A descriptor that cannot be read, or a break in the
    // metatable's list, leaves its table out and is told in tableProblems().
    const std::vector<Table>& tables() const { return m_tables; }
    const Table* table(const std::string& name) const;
    const std::vector<std::string>& tableProblems() const { return m_tableProblems; }
    // True when every table descriptor of the store was read: a table not in tables() is not in the store.
    bool tablesWhole() const { return m_tableProblems.empty(); }

    // A row the list leads to whose record cannot be read as a row: its oid, where its record starts
    // (0 when its index entry gives no place inside the file) and what is wrong.
    struct BrokenRow {
        std::uint32_t oid = 0;
        std::uint64_t offset = 0;
        std::string why;
    };
    // Something wrong with a row list: the oid where it was met (0 for the list as a whole) and what.
    struct ListProblem {
        std::uint32_t oid = 0;
        std::string text;
    };
    // What a table's row list still gives: it is followed from firstRow along the rows' next links, each
    // row checked to name the row before it in its previous link. Unless that reaches lastRow with nothing
    // wrong and nRows rows, it is followed from lastRow back along the previous links too (each row
    // naming the row after it in its next link); the rows either walk vouches for are listed. Each oid
    // is visited at most once in each direction, so a looped or hostile list costs at most two steps per
    // entry of the object index.
    struct RowList {
        std::vector<std::uint32_t> oids;     // the readable rows, in table order as far as it can be told
        std::vector<BrokenRow> broken;       // rows met on the list whose record is broken
        std::vector<ListProblem> problems;   // what is wrong with the list or its rows, each once
        std::vector<std::uint32_t> outside;  // rows of `oids` linked beyond firstRow or lastRow
        std::uint64_t steps = 0;             // records visited
    };
    // A row list as read: only a list walked end to end both ways with nothing wrong, holding nRows rows,
    // is whole (a row missing from it is not in the table); otherwise rows may be missing whose keys are
    // unknown, and whyNot is its first problem.
    using ListedRows = marrow::ReadResult<RowList>;
    // A row list is followed at most `stepLimit` records in all (0: no limit but the one above). Rows a
    // list still leads to beyond its ends are its rows too, and the list is not whole: a firstRow whose
    // previous link names a row of the table's layout that links back to it, a lastRow whose next link
    // names such a row (a descriptor in an earlier state). In a dirty file a next link of lastRow that
    // names an oid the committed index never handed out is taken as the end (it may name a row never
    // committed); any other link of an end row to no row of the table leaves the list not whole.
    ListedRows rowList(const Table& table, std::uint64_t stepLimit = 0) const;
    // The oids of the table's rows, firstRow to lastRow; false when the list is broken, loops or does
    // not hold nRows rows.
    bool rowIds(const Table& table, std::vector<std::uint32_t>* out) const;
    // An integer column of a broken row, when its record starts inside the file and the column's bytes
    // lie inside the file too (a record whose size is damaged or which the end of the file cuts).
    bool readUnsignedOfBroken(const BrokenRow& row, const Column& column, std::uint64_t* out) const;
    // The row record of `oid`, checked as a row of `table`.
    bool row(const Table& table, std::uint32_t oid, Row* out) const;

    // The next and previous links in the header of `oid`'s record, also of a record that cannot be read
    // whole (its size damaged), as long as its header lies inside the file.
    bool headerLinks(std::uint32_t oid, std::uint32_t* next, std::uint32_t* prev) const;
    // True when the record of `oid` lies whole in the file and has exactly the shape of a row of `table`:
    // at least its fixed part, every string and array of it inside the record after the fixed part (a
    // string with its final zero byte), the first of them starting where the fixed part ends and the
    // record ending where the last of them ends.
    bool fitsLayout(const Table& table, std::uint32_t oid) const;
    // The rows of several tables found through the object index alone, for tables whose descriptor or
    // row list was lost: each record that is no oid of `known` (indexed by oid; shorter than the index
    // means unknown) and fits exactly one of `layouts`, in oid order per layout. One pass over the index.
    std::vector<std::vector<std::uint32_t>> findRows(const std::vector<const Table*>& layouts,
                                                     const std::vector<bool>& known) const;

    // What one pass over the object index finds for `layouts` (null entries are skipped): per layout,
    // the live records that are no oid of `known` and fit its shape and no other shape among them (layouts
    // of identical shape share such records: each lists them), in oid order; per layout, those that fit
    // its shape and another one too; and how many live records were looked at. The fixed part of each
    // record is checked against each shape first, so most shapes cost a comparison or two.
    struct Shapes {
        std::vector<std::vector<std::uint32_t>> fits;
        std::vector<std::vector<std::uint32_t>> unsure;
        std::vector<std::size_t> shapeOf;   // per layout: the first layout of identical shape
        std::uint64_t records = 0;
        // Live entries of the index whose record cannot be read (an offset of 0 or beyond the file, a
        // record size that does not fit): rows of any table may have been there.
        std::vector<std::uint32_t> unreadable;
    };
    Shapes sortByShape(const std::vector<const Table*>& layouts, const std::vector<bool>& known) const;

    // The live records of the committed index that have the shape of a table descriptor but are not
    // among tables() (nor were told broken): a table list in an earlier state or broken. One pass.
    std::vector<std::uint32_t> unlistedDescriptors() const;
    // Reads the descriptor at `oid` and adds its table to tables() (told in tableProblems()); false when
    // it cannot be read or a table of its name is there already. Pointers into tables() taken before
    // do not survive it.
    bool adoptTable(std::uint32_t oid);

    // Values of a row. Integers, bools and references zero-extended from their stored width.
    bool readUnsigned(const Row& row, const Column& column, std::uint64_t* out) const;
    // Integers sign-extended from their stored width (the date-time stamp).
    bool readSigned(const Row& row, const Column& column, std::int64_t* out) const;
    // A string's bytes without its final zero byte.
    bool readString(const Row& row, const Column& column, std::string* out) const;
    bool readInt4Array(const Row& row, const Column& column, std::vector<std::int32_t>* out) const;

    // What the last failed call found wrong.
    const std::string& error() const { return m_error; }

private:
    struct Record {
        std::uint64_t offset = 0;
        std::uint32_t size = 0, next = 0, prev = 0;
    };
    struct Varying {
        std::uint64_t start = 0;   // absolute file offset of the first element
        std::uint32_t count = 0;
    };

    bool readHeader();
    bool tryLayout(Layout layout, std::string* why);
    bool readTables();
    bool readTableDescriptor(std::uint32_t oid, Table* out);
    bool checkColumns(Table* table);
    bool record(std::uint32_t oid, Record* out, const std::string& what) const;
    ListedRows walk(const std::string& what, const Table* table, std::uint32_t first, std::uint32_t last,
                 std::uint32_t count, std::uint32_t minimumSize, std::uint64_t limit) const;
    // True when `oid` is a live record of the shape of a row of `table` (a table descriptor when null).
    bool fitsShapeOf(const Table* table, std::uint32_t oid) const;
    bool isDescriptor(std::uint32_t oid) const;
    // The record of `oid` when it is live and lies in the file; no message is made (for passes over the
    // whole index).
    bool quietRecord(std::uint32_t oid, Record* out) const;
    // True when the committed index has not handed `oid` out: beyond its entries or a free handle.
    bool neverHandedOut(std::uint32_t oid) const;
    // True when `oid`'s entry is live and tagged as a record, but names no record that can be read.
    bool unreadableEntry(std::uint32_t oid) const;
    // What `oid`'s index entry names, in words (for messages).
    std::string entryText(std::uint32_t oid) const;
    // Where the record of `oid` starts when its index entry names a record inside the file; 0 otherwise.
    std::uint64_t recordStart(std::uint32_t oid) const;
    // The varying pair at `at`; elements counted from `base`, all inside [recordStart, recordEnd).
    bool varying(std::uint64_t at, std::uint64_t base, std::uint64_t recordStart, std::uint64_t recordEnd,
                 std::uint32_t elementSize, Varying* out) const;
    bool stringAt(std::uint64_t at, std::uint64_t base, std::uint64_t recordStart, std::uint64_t recordEnd,
                  std::string* out) const;
    bool fail(const std::string& message) const;
    std::string where(const Row& row, const Column& column) const;

    std::uint32_t u32(std::uint64_t at) const;
    std::uint64_t u64(std::uint64_t at) const;
    std::uint64_t indexEntry(std::uint32_t oid) const;

    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    bool m_mapped = false;
    Layout m_layout = Layout::Offset4;
    unsigned m_width = 4;
    int m_curr = 0;
    bool m_dirty = false;
    std::uint64_t m_index = 0;
    std::uint32_t m_indexUsed = 0;
    std::vector<Table> m_tables;
    std::vector<std::string> m_tableProblems;
    mutable std::string m_error;
};
