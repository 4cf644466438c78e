#pragma once
// Writes a FastDB database file the way the FastDB library leaves one after a clean close: the header
// with its two roots, the object index and its shadow copy, the metatable and one table descriptor
// per table, the rows of each table as a linked list, and the allocation bitmap. It writes what the
// older client's store holds, for the tests and the benchmarks; the library itself opens such a file.
//
// Hash tables and T-trees are not written: every field keeps its index flags, with no index object
// behind them. The library builds the missing index objects itself when it opens the file for writing.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class FastDbWriter {
public:
    // The width of a file offset: 4 bytes (the 32-bit Windows build the older client shipped) or
    // 8 bytes (a build with large-database support).
    enum class OffsetWidth { Four = 4, Eight = 8 };

    // A column as the record class declares it. DateTime is the library's date-time structure (one
    // int4 component "stamp"); Int4Array an array of int4.
    enum class ColumnKind { Bool, Int1, Int2, Int4, Text, Reference, DateTime, Int4Array };

    // Index kinds of a column, summed.
    enum IndexFlag : std::uint32_t { NotIndexed = 0, Hashed = 1, Indexed = 2, Unique = 16 };

    struct Column {
        std::string name;
        ColumnKind kind;
        std::uint32_t index = NotIndexed;
        std::string referencedTable;   // Reference columns only
    };

    // One value of a row, in the kind of its column.
    struct Value {
        Value(std::int64_t n) : number(n) {}
        Value(const std::string& t) : text(&t) {}
        Value(const std::vector<std::int32_t>& a) : array(&a) {}
        std::int64_t number = 0;
        const std::string* text = nullptr;
        const std::vector<std::int32_t>* array = nullptr;
    };

    explicit FastDbWriter(OffsetWidth width = OffsetWidth::Four);

    // Declares a table in the order the program registers its record classes; its columns in the
    // order of the record's type descriptor. Returns the table's number for addRow.
    int addTable(const std::string& name, const std::vector<Column>& columns);

    // Appends a row (one value per column, in column order) and returns its object id.
    std::uint32_t addRow(int table, const std::vector<Value>& values);

    // Makes the text column `column` of row `oid` a damaged one: its varying pair reaches beyond the
    // row's record. The library's own checks would never let such a row in; a reader must refuse it.
    bool damageText(int table, std::uint32_t oid, const std::string& column);

    // Puts the table descriptors after the rows, where the library leaves them once tables have grown
    // (it writes a changed descriptor anew at the end of what it allocated); by default they come first.
    void setDescriptorsAfterRows(bool after) { m_descriptorsAfterRows = after; }

    // Writes the file; false with the reason in `error`.
    bool save(const QString& path, QString* error) const;

    std::uint64_t rowCount() const { return m_rows.size(); }

private:
    struct Field {
        std::string name, tableName;
        std::uint8_t type;
        std::uint32_t flags;
        std::int32_t offset;
        std::uint32_t size;
    };
    struct Table {
        std::string name;
        std::vector<Column> columns;
        std::vector<std::int32_t> offsets;   // of each column inside a row
        std::vector<Field> fields;
        std::uint32_t fixedSize = 0;
        std::vector<std::uint32_t> rows;     // object ids, in list order
        std::uint32_t oid = 0;
    };
    struct Row {
        std::uint32_t oid;
        std::string bytes;
    };

    static std::string descriptorRecord(const std::string& name, const std::vector<Field>& fields,
                                        std::uint32_t fixedSize, std::uint32_t rows, std::uint32_t columns,
                                        std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t count);

    OffsetWidth m_width;
    std::vector<Table> m_tables;
    std::vector<Row> m_rows;
    std::uint32_t m_nextOid;
    bool m_descriptorsAfterRows = false;
};
