#include "OldMailStore.h"

#include <sqlite3.h>

namespace {

// Column readers: integer columns zero-extended from their stored width, as the older client read them.
std::uint32_t u32(sqlite3_stmt* s, int i) { return static_cast<std::uint32_t>(sqlite3_column_int64(s, i)); }
std::uint16_t u16(sqlite3_stmt* s, int i) { return static_cast<std::uint16_t>(sqlite3_column_int64(s, i)); }
std::uint8_t u8(sqlite3_stmt* s, int i) { return static_cast<std::uint8_t>(sqlite3_column_int64(s, i)); }
bool flag(sqlite3_stmt* s, int i) { return sqlite3_column_int64(s, i) != 0; }
std::int64_t stamp(sqlite3_stmt* s, int i) { return static_cast<std::int32_t>(sqlite3_column_int64(s, i)); }

std::string text(sqlite3_stmt* s, int i)
{
    // Read as bytes: a text may hold zero bytes in the middle.
    const void* data = sqlite3_column_blob(s, i);
    const int size = sqlite3_column_bytes(s, i);
    if (!data || size <= 0)
        return std::string();
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::vector<std::int32_t> int4Array(sqlite3_stmt* s, int i)
{
    std::vector<std::int32_t> values;
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(s, i));
    const int size = sqlite3_column_bytes(s, i);
    for (int at = 0; data && at + 4 <= size; at += 4)
        values.push_back(static_cast<std::int32_t>(std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
                                                   std::uint32_t(data[at + 2]) << 16 |
                                                   std::uint32_t(data[at + 3]) << 24));
    return values;
}

const char* const MailColumns =
    "SELECT uDbMailUid, sMailUid, cMailTime, sSubject, sSender, sReceiver, sCcReceiver, sBccReceiver, "
    "rAdudSize, rAdudStar, iMailStatus, rAdudReplayFlag, rAdudFwFlag, iDelFalg, sPlainText, iReceiveStatus, "
    "iFilterStatus, uAgentStatus, uFolderID, uLastFolderID, uAccountFolderID, uFileID, sAttachName, "
    "uHaveAttach, rAdudGroup, uEncrypt, iSendStatus, iMailType, uReadReceipt, arrayLabel FROM CMailInfo";

void readMail(sqlite3_stmt* s, OldStore::CMailInfo* m)
{
    int c = 0;
    m->uDbMailUid = u32(s, c++);
    m->sMailUid = text(s, c++);
    m->cMailTime = stamp(s, c++);
    m->sSubject = text(s, c++);
    m->sSender = text(s, c++);
    m->sReceiver = text(s, c++);
    m->sCcReceiver = text(s, c++);
    m->sBccReceiver = text(s, c++);
    m->rAdudSize = u32(s, c++);
    m->rAdudStar = flag(s, c++);
    m->iMailStatus = u16(s, c++);
    m->rAdudReplayFlag = flag(s, c++);
    m->rAdudFwFlag = flag(s, c++);
    m->iDelFalg = u16(s, c++);
    m->sPlainText = text(s, c++);
    m->iReceiveStatus = u16(s, c++);
    m->iFilterStatus = u16(s, c++);
    m->uAgentStatus = flag(s, c++);
    m->uFolderID = u32(s, c++);
    m->uLastFolderID = u32(s, c++);
    m->uAccountFolderID = u32(s, c++);
    m->uFileID = u32(s, c++);
    m->sAttachName = text(s, c++);
    m->uHaveAttach = flag(s, c++);
    m->rAdudGroup = flag(s, c++);
    m->uEncrypt = flag(s, c++);
    m->iSendStatus = u16(s, c++);
    m->iMailType = u16(s, c++);
    m->uReadReceipt = flag(s, c++);
    m->arrayLabel = int4Array(s, c++);
}

const char* const FolderColumns =
    "SELECT uFolderId, uParentId, iFolderType, iProtocol, iSortType, sFolderName, sLocalPath, uAccountId "
    "FROM CMailFolderInfo";

void readFolder(sqlite3_stmt* s, OldStore::CMailFolderInfo* f)
{
    f->uFolderId = u32(s, 0);
    f->uParentId = u32(s, 1);
    f->iFolderType = u16(s, 2);
    f->iProtocol = u8(s, 3);
    f->iSortType = u16(s, 4);
    f->sFolderName = text(s, 5);
    f->sLocalPath = text(s, 6);
    f->uAccountId = u32(s, 7);
}

void readAttachment(sqlite3_stmt* s, OldStore::CAttachmentInfo* a)
{
    a->uAttachmentId = u32(s, 0);
    a->uDbMailUid = u32(s, 1);
    a->uFolderID = u32(s, 2);
    a->uAttachmentSize = u32(s, 3);
    a->sAttachmentName = text(s, 4);
    a->uTime = stamp(s, 5);
    a->uAccountId = u32(s, 6);
    a->sSubject = text(s, 7);
    a->sSender = text(s, 8);
}

void readExtend(sqlite3_stmt* s, OldStore::CMailExtendInfo* e)
{
    e->uDbMailUid = u32(s, 0);
    e->sPCFlag = text(s, 1);
    e->sSentList = text(s, 2);
    e->sEncryptedPwd = text(s, 3);
}

void readRule(sqlite3_stmt* s, OldStore::CRuleInfo* r)
{
    int c = 0;
    r->uRuleID = u32(s, c++);
    r->uAccountID = u32(s, c++);
    r->sRuleName = text(s, c++);
    r->uEnableRule = flag(s, c++);
    r->uSeqNum = u32(s, c++);
    r->sSenderRule = text(s, c++);
    r->sRecipentRule = text(s, c++);
    r->sSubjectRule = text(s, c++);
    r->uSize = u32(s, c++);
    r->uSizeLess = flag(s, c++);
    r->uEnableSender = flag(s, c++);
    r->uEnableRecipent = flag(s, c++);
    r->uEnableSubject = flag(s, c++);
    r->uEnableSize = flag(s, c++);
    r->uRuleType = u8(s, c++);
    r->uResultType = u8(s, c++);
    r->uMoveFolderID = u32(s, c++);
    r->uHasMove = flag(s, c++);
    r->uExecHistory = flag(s, c++);
}

void readImapNumber(sqlite3_stmt* s, OldStore::CImapNumContol* n)
{
    n->uFolderID = u32(s, 0);
    n->uImapID = u32(s, 1);
}

void readImapCommand(sqlite3_stmt* s, OldStore::CImapCommand* c)
{
    c->uCommandID = u32(s, 0);
    c->uDbMailUid = u32(s, 1);
    c->iType = u16(s, 2);
    c->iStatus = u16(s, 3);
    c->sMailUid = text(s, 4);
    c->uSrcFolderID = u32(s, 5);
    c->uDesFolderID = u32(s, 6);
    c->uAccountID = u32(s, 7);
    c->uSize = u32(s, 8);
}

void readLabel(sqlite3_stmt* s, OldStore::CMailLabel* l)
{
    l->uLabelID = u32(s, 0);
    l->sLabelName = text(s, 1);
    l->sShortcutKey = text(s, 2);
    l->sLabelColor = text(s, 3);
    l->uLabelSeq = u32(s, 4);
}

void readLabelRef(sqlite3_stmt* s, OldStore::CMailLabelRef* r)
{
    r->rAdudID = u32(s, 0);
    r->uLabelID = u32(s, 1);
}

void readMailId(sqlite3_stmt* s, std::uint32_t* id) { *id = u32(s, 0); }

// A key column compared with a bound 32-bit value: the store may hold it signed or unsigned.
std::string keyed(const char* select, const char* column)
{
    return std::string(select) + " WHERE " + column + " IN (?1, ?2) ORDER BY rowid";
}

std::string whole(const char* select) { return std::string(select) + " ORDER BY rowid"; }

} // namespace

OldMailStore::~OldMailStore() { close(); }

void OldMailStore::reportError(int code, const std::string& where)
{
    std::string message = where;
    if (m_db) {
        message += ": ";
        message += sqlite3_errmsg(m_db);
    }
    if (m_onError)
        m_onError(code, message);
}

bool OldMailStore::open(const std::string& path)
{
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // A file that is no database opens without complaint; the first read tells.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        m_db = db;
        reportError(rc, "open " + path);
        m_db = nullptr;
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    return true;
}

void OldMailStore::close()
{
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

template <typename Row>
bool OldMailStore::select(const char* sql, const std::optional<std::uint32_t>& key, std::vector<Row>* out,
                          void (*read)(sqlite3_stmt*, Row*))
{
    if (!m_db) {
        reportError(SQLITE_MISUSE, "store not open");
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        reportError(rc, "prepare");
        return false;
    }
    if (key) {
        sqlite3_bind_int64(stmt, 1, static_cast<sqlite3_int64>(*key));
        sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(static_cast<std::int32_t>(*key)));
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        read(stmt, &row);
        out->push_back(std::move(row));
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        reportError(rc, "read");
    sqlite3_finalize(stmt);
    return ok;
}

bool OldMailStore::folders(std::vector<OldStore::CMailFolderInfo>* out)
{
    return select(whole(FolderColumns).c_str(), std::nullopt, out, readFolder);
}

bool OldMailStore::foldersById(std::uint32_t folderId, std::vector<OldStore::CMailFolderInfo>* out)
{
    return select(keyed(FolderColumns, "uFolderId").c_str(), folderId, out, readFolder);
}

bool OldMailStore::mailsById(std::uint32_t mailId, std::vector<OldStore::CMailInfo>* out)
{
    return select(keyed(MailColumns, "uDbMailUid").c_str(), mailId, out, readMail);
}

bool OldMailStore::mailsByFolder(std::uint32_t folderId, std::vector<OldStore::CMailInfo>* out)
{
    return select(keyed(MailColumns, "uFolderID").c_str(), folderId, out, readMail);
}

bool OldMailStore::mailsByAccountFolder(std::uint32_t folderId, std::vector<OldStore::CMailInfo>* out)
{
    return select(keyed(MailColumns, "uAccountFolderID").c_str(), folderId, out, readMail);
}

bool OldMailStore::extendsByMail(std::uint32_t mailId, std::vector<OldStore::CMailExtendInfo>* out)
{
    return select(keyed("SELECT uDbMailUid, sPCFlag, sSentList, sEncryptedPwd FROM CMailExtendInfo", "uDbMailUid")
                      .c_str(),
                  mailId, out, readExtend);
}

bool OldMailStore::attachmentsByMail(std::uint32_t mailId, std::vector<OldStore::CAttachmentInfo>* out)
{
    return select(keyed("SELECT uAttachmentId, uDbMailUid, uFolderID, uAttachmentSize, sAttachmentName, uTime, "
                        "uAccountId, sSubject, sSender FROM CAttachmentInfo",
                        "uDbMailUid")
                      .c_str(),
                  mailId, out, readAttachment);
}

bool OldMailStore::rules(std::vector<OldStore::CRuleInfo>* out)
{
    return select("SELECT uRuleID, uAccountID, sRuleName, uEnableRule, uSeqNum, sSenderRule, sRecipentRule, "
                  "sSubjectRule, uSize, uSizeLess, uEnableSender, uEnableRecipent, uEnableSubject, uEnableSize, "
                  "uRuleType, uResultType, uMoveFolderID, uHasMove, uExecHistory FROM CRuleInfo ORDER BY rowid",
                  std::nullopt, out, readRule);
}

bool OldMailStore::imapNumbers(std::vector<OldStore::CImapNumContol>* out)
{
    return select("SELECT uFolderID, uImapID FROM CImapNumContol ORDER BY rowid", std::nullopt, out,
                  readImapNumber);
}

bool OldMailStore::imapCommands(std::vector<OldStore::CImapCommand>* out)
{
    return select("SELECT uCommandID, uDbMailUid, iType, iStatus, sMailUid, uSrcFolderID, uDesFolderID, "
                  "uAccountID, uSize FROM CImapCommand ORDER BY rowid",
                  std::nullopt, out, readImapCommand);
}

bool OldMailStore::labels(std::vector<OldStore::CMailLabel>* out)
{
    return select("SELECT uLabelID, sLabelName, sShortcutKey, sLabelColor, uLabelSeq FROM CMailLabel ORDER BY rowid",
                  std::nullopt, out, readLabel);
}

bool OldMailStore::labelsById(std::uint32_t labelId, std::vector<OldStore::CMailLabel>* out)
{
    return select(
        keyed("SELECT uLabelID, sLabelName, sShortcutKey, sLabelColor, uLabelSeq FROM CMailLabel", "uLabelID").c_str(),
        labelId, out, readLabel);
}

bool OldMailStore::labelRefs(std::vector<OldStore::CMailLabelRef>* out)
{
    return select("SELECT rAdudID, uLabelID FROM CMailLabelRef ORDER BY rowid", std::nullopt, out, readLabelRef);
}

bool OldMailStore::maxMailId(std::optional<std::uint32_t>* out)
{
    std::vector<std::uint32_t> ids;
    const bool ok = select("SELECT uDbMailUid FROM CMailInfo ORDER BY uDbMailUid DESC LIMIT 1", std::nullopt, &ids,
                           readMailId);
    if (!ids.empty())
        *out = ids.front();
    return ok;
}
