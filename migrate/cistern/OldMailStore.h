#pragma once
// Read-only access to the older client's mail store ("mailDb.fdb", a FastDB database file with the older
// client's thirteen tables), read through FastDbFile. The nine tables the migration reads are checked
// against the older client's declarations when the store opens. Selections by a key column use an
// index built once per column on first use; a row's text and arrays are checked when that row is read.
// Every error goes to the error handler (with a message naming table, column and oid) before the
// query reports failure.
#include "FastDbFile.h"
#include "OldStoreTables.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class OldMailStore {
public:
    // What kind of error the handler is told about.
    enum ErrorCode : int { NotOpen = 1, OpenFailed = 2, SchemaMismatch = 3, ReadFailed = 4 };
    using ErrorHandler = std::function<void(int code, const std::string& message)>;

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

    // Each query fills `out` with the rows in table order and returns false on an error
    // (the rows read before the error stay in `out`).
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
    // The highest mail id ("order by uDbMailUid desc"); empty when the mail table is empty.
    bool maxMailId(std::optional<std::uint32_t>* out);

    // The store's user function "isMailRead": 1 when the value's lowest bit is set, else 0.
    static std::int64_t isMailRead(std::int64_t value);

    // The reader under the store (for benchmarks and checks).
    const FastDbFile& file() const { return m_file; }

private:
    // One table of the nine: its descriptor, its declared columns as stored, its rows and key indexes.
    struct TableState {
        const OldStore::TableDeclaration* declaration = nullptr;
        const FastDbFile::Table* table = nullptr;
        std::vector<const FastDbFile::Column*> columns;   // in declaration order (date-time: its stamp)
        std::vector<std::uint32_t> oids;
        bool listed = false;
        std::map<std::string, std::unordered_map<std::uint32_t, std::vector<std::uint32_t>>> indexes;
    };

    bool checkTables(const std::string& what);
    bool checkSchema(const std::string& tableName, TableState* state, std::string* why);
    TableState* state(const char* tableName);
    const std::vector<std::uint32_t>* rowsOf(TableState* t);
    const std::unordered_map<std::uint32_t, std::vector<std::uint32_t>>* indexOf(TableState* t, const char* column);
    template <typename Row, typename Read>
    bool readAll(const char* table, std::vector<Row>* out, Read read);
    template <typename Row, typename Read>
    bool readWhere(const char* table, const char* column, std::uint32_t key, std::vector<Row>* out, Read read);
    void reportError(int code, const std::string& message);

    FastDbFile m_file;
    std::map<std::string, TableState> m_tables;
    ErrorHandler m_onError;
};
