#pragma once
// Read-only access to the older client's mail store ("mailDb.fdb", a FastDB database file with the older
// client's thirteen tables), read through FastDbFile. The nine tables the migration reads are checked
// against the older client's declarations when the store opens: a table with a missing or retyped column
// cannot be read at all; a table missing from the table list lost its descriptor, and its rows are
// sought by the layout the older client declared. A table's rows are the live records of its layout in
// the committed object index: its row list orders them and is checked against them, once, on the first
// query; rows the list lost are read all the same, and the list is then not whole. Selections by a key
// column use an index built once per column on first use, damaged or not. A row's text and arrays are checked when that row is read.
// A damaged row fails only the queries that need it: a list leaves it out, a selection of its key
// fails. Each fault goes to the error handler once (with a message naming table, column or oid).
#include "FastDbFile.h"
#include "OldStoreTables.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OldMailStore {
public:
    // What kind of error the handler is told about.
    enum ErrorCode : int {
        NotOpen = 1, OpenFailed = 2, SchemaMismatch = 3, ReadFailed = 4, TableMissing = 5, ListNotWhole = 6,
        // The file opened and its table list reads whole, yet it names none of the older client's tables:
        // the store is damaged for good (its own bytes say so), unlike an open that failed (OpenFailed),
        // which may pass (memory or files short, the file away for a moment).
        NoTables = 7
    };
    // One fault of the store, told once: the table it concerns ("store" for the file itself), where in it
    // (a row's oid, or empty for the table), what is wrong (one line), and for a table whose list is not
    // whole the number of its rows that could not be read, when known.
    struct Problem {
        int code = ReadFailed;
        std::string table;
        std::string where;
        std::string message;
        std::string rowsMissing;
    };
    using ErrorHandler = std::function<void(const Problem& problem)>;

    OldMailStore() = default;
    ~OldMailStore() = default;
    OldMailStore(const OldMailStore&) = delete;
    OldMailStore& operator=(const OldMailStore&) = delete;

    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }
    // Maps the file read-only and checks it is a store of the older client with the tables and columns
    // the migration reads; false (after the error handler) otherwise.
    bool open(const std::string& path);
    // The same over a store's bytes, which the caller keeps alive while the store is open.
    bool openBytes(const unsigned char* data, std::size_t size);
    bool isOpen() const { return m_file.isOpen(); }
    void close();

    // True when the store is open and `table` can be read: there and as declared, or missing from a store
    // whose table list is whole (it then has no rows).
    bool usable(const char* table) const;

    // Each query fills `out` with the rows in table order. A whole table (folders(), rules(), ...) gives
    // every row that can be read and false only when the table cannot be read at all. A selection by key
    // gives false when a row of that key cannot be read; mailsById(), foldersById() and labelsById() also
    // when none is found in a table whose row list is not whole (the row may be among those lost). Where a
    // table's descriptor or row list is lost, its rows are also looked for through the object index.
    // failure() says why the last query gave false.
    bool folders(std::vector<OldStore::CMailFolderInfo>* out);
    bool foldersById(std::uint32_t folderId, std::vector<OldStore::CMailFolderInfo>* out);
    bool mailsById(std::uint32_t mailId, std::vector<OldStore::CMailInfo>* out);
    bool mailsByFolder(std::uint32_t folderId, std::vector<OldStore::CMailInfo>* out);
    bool mailsByAccountFolder(std::uint32_t folderId, std::vector<OldStore::CMailInfo>* out);
    bool extendsByMail(std::uint32_t mailId, std::vector<OldStore::CMailExtendInfo>* out);
    bool attachmentsByMail(std::uint32_t mailId, std::vector<OldStore::CAttachmentInfo>* out);
    bool rules(std::vector<OldStore::CRuleInfo>* out);
    bool imapNumbers(std::vector<OldStore::CImapNumContol>* out);
    bool imapCommands(std::vector<OldStore::CImapCommand>* out);
    bool labels(std::vector<OldStore::CMailLabel>* out);
    bool labelsById(std::uint32_t labelId, std::vector<OldStore::CMailLabel>* out);
    bool labelRefs(std::vector<OldStore::CMailLabelRef>* out);
    // The mail rows that can be read and are neither deleted for good (iDelFalg 2) nor of type 3, the
    // mails that keep a message file: their id and folder. False when the mail table cannot be read.
    struct KeptMail {
        std::uint32_t id = 0;
        std::uint32_t folder = 0;
    };
    bool keptMails(std::vector<KeptMail>* out);
    // The mail id "order by uDbMailUid desc" gives first: the int4 column ordered as signed, the value
    // as stored. Empty when no mail row can be read.
    bool maxMailId(std::optional<std::uint32_t>* out);
    // Row records visited while listing the tables' rows since the store was opened.
    std::uint64_t rowsVisited() const { return m_rowsVisited; }
    // Why the last query that gave false did so (one line).
    const std::string& failure() const { return m_failure; }
    // True when the table's row list was read whole: it reached lastRow, which names no further row,
    // from a firstRow that names none before it, held nRows rows, and they are exactly the records of
    // the table's layout in the object index (see FastDbFile::RowList).
    bool whole(const char* table);
    // True when the table can be read and not one row of it was found, broken or whole.
    bool holdsNoRows(const char* table);

    // The store's user function "isMailRead": 1 when the value's lowest bit is set, else 0.
    static std::int64_t isMailRead(std::int64_t value);

    // The reader under the store (for benchmarks and checks).
    const FastDbFile& file() const { return m_file; }

private:
    // A key column's rows by value. `damaged` holds the keys of rows that cannot be read; `keysUnknown`
    // tells that the table lost rows whose keys cannot be read either.
    struct Index {
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> rows;
        std::unordered_set<std::uint32_t> damaged;
        bool keysUnknown = false;
    };
    // One table of the nine: its descriptor (null when the store has no such table), its declared columns
    // as stored, its rows and key indexes.
    struct TableState {
        const OldStore::TableDeclaration* declaration = nullptr;
        const FastDbFile::Table* table = nullptr;
        // The layout the older client declared, for a table whose descriptor is lost (`table` then
        // points here): its rows can only be found through the object index.
        std::unique_ptr<FastDbFile::Table> declared;
        std::string failure;   // why the table cannot be read at all; empty when it can
        std::vector<const FastDbFile::Column*> columns;   // in declaration order (date-time: its stamp)
        bool listed = false;
        FastDbFile::ListedRows rowList;   // the table's rows as its list and the object index give them
        std::size_t foundRows = 0;   // of rowList.rows.oids, found through the object index
        std::unordered_set<std::uint32_t> found;   // those rows: records no list holds
        std::map<std::string, Index> indexes;
        std::unordered_set<std::uint32_t> reportedRows;   // damaged rows already told
    };
    enum class Miss { NoRows, FailsOnLoss };

    bool checkTables(const std::string& what);
    bool checkSchema(const std::string& tableName, TableState* state, std::string* why);
    TableState* state(const char* tableName);
    // Once, on the first query: every table's list walked and checked against the records of its layout
    // in the object index (one pass over it); the rows the lists lost are added in list order.
    void survey();
    void placeFound(TableState* t, const std::vector<std::uint32_t>& found);
    const FastDbFile::ListedRows& rowsOf(TableState* t);
    const Index* indexOf(TableState* t, const char* column);
    void reportRow(TableState* t, std::uint32_t oid, const std::string& message);
    template <typename Row, typename Read>
    bool readRow(TableState* t, std::uint32_t oid, Read read, Row* value);
    template <typename Row, typename Read>
    bool readAll(const char* table, std::vector<Row>* out, Read read);
    template <typename Row, typename Read>
    bool readWhere(const char* table, const char* column, std::uint32_t key, std::vector<Row>* out, Read read,
                   Miss miss = Miss::NoRows);
    void reportError(int code, const std::string& message, const std::string& table = "store",
                     const std::string& where = std::string(), const std::string& rowsMissing = std::string());
    bool failed(const std::string& why);
    // False, with why the table cannot be read.
    bool unusable(const char* tableName);

    FastDbFile m_file;
    std::map<std::string, TableState> m_tables;
    ErrorHandler m_onError;
    std::uint64_t m_rowsVisited = 0;
    bool m_surveyed = false;
    std::string m_failure;
};
