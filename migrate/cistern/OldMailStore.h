#pragma once
// Read-only access to the older client's mail store ("mailDb.fdb", an SQLite file with the older
// client's thirteen tables). Every statement binds its values; every engine error goes to the error
// handler before the query reports failure.
#include "OldStoreTables.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class OldMailStore {
public:
    using ErrorHandler = std::function<void(int code, const std::string& message)>;

    OldMailStore() = default;
    ~OldMailStore();
    OldMailStore(const OldMailStore&) = delete;
    OldMailStore& operator=(const OldMailStore&) = delete;

    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }
    // Opens the file read-only and checks that it is a database; false (after the error handler) otherwise.
    bool open(const std::string& path);
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // Each query fills `out` with the rows in table order and returns false on an engine error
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

private:
    template <typename Row>
    bool select(const char* sql, const std::optional<std::uint32_t>& key, std::vector<Row>* out,
                void (*read)(sqlite3_stmt*, Row*));
    void reportError(int code, const std::string& where);

    sqlite3* m_db = nullptr;
    ErrorHandler m_onError;
};
