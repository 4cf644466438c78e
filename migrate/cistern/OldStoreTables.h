#pragma once
// The rows of the older client's mail store, one struct per table, with the stored column names.
// Integer columns are kept as the older store read them: unsigned, zero-extended from their width.
#include <cstdint>
#include <string>
#include <vector>

namespace OldStore {

// The thirteen tables, in the order the older client registered them.
extern const char* const TableNames[13];

// How the older client declared a column; the stored type follows from it.
enum class ColumnKind { Bool, Int1, Int2, Int4, Text, DateTime, Int4Array, Reference };
// Index kinds of a key column, summed: hashed, indexed (tree), unique.
enum IndexKind : int { NotIndexed = 0, Hashed = 1, Indexed = 2, Unique = 16 };

struct ColumnDeclaration {
    const char* name;
    ColumnKind kind;
    int index;                  // sum of IndexKind
    const char* referencedTable;  // Reference columns: the table they point into; else ""
};

struct TableDeclaration {
    const char* name;
    std::vector<ColumnDeclaration> columns;   // in the order of the record's type descriptor
};

// The thirteen tables as the older client declared them, in registration order.
const std::vector<TableDeclaration>& declarations();
// The declaration of one table; null for a name the older client never declared.
const TableDeclaration* declaration(const std::string& table);

struct CMailInfo {
    std::uint32_t uDbMailUid = 0;
    std::string sMailUid;
    std::int64_t cMailTime = 0;   // seconds since 1970-01-01 UTC, signed
    std::string sSubject, sSender, sReceiver, sCcReceiver, sBccReceiver;
    std::uint32_t rAdudSize = 0;
    bool rAdudStar = false;
    std::uint16_t iMailStatus = 0;
    bool rAdudReplayFlag = false, rAdudFwFlag = false;
    std::uint16_t iDelFalg = 0;
    std::string sPlainText;
    std::uint16_t iReceiveStatus = 0, iFilterStatus = 0;
    bool uAgentStatus = false;
    std::uint32_t uFolderID = 0, uLastFolderID = 0, uAccountFolderID = 0, uFileID = 0;
    std::string sAttachName;
    bool uHaveAttach = false, rAdudGroup = false, uEncrypt = false;
    std::uint16_t iSendStatus = 0, iMailType = 0;
    bool uReadReceipt = false;
    std::vector<std::int32_t> arrayLabel;
};

struct CMailFolderInfo {
    std::uint32_t uFolderId = 0, uParentId = 0;
    std::uint16_t iFolderType = 0;
    std::uint8_t iProtocol = 0;
    std::uint16_t iSortType = 0;
    std::string sFolderName, sLocalPath;
    std::uint32_t uAccountId = 0;
};

struct CAttachmentInfo {
    std::uint32_t uAttachmentId = 0, uDbMailUid = 0, uFolderID = 0, uAttachmentSize = 0;
    std::string sAttachmentName;
    std::int64_t uTime = 0;
    std::uint32_t uAccountId = 0;
    std::string sSubject, sSender;
};

struct CRuleInfo {
    std::uint32_t uRuleID = 0, uAccountID = 0;
    std::string sRuleName;
    bool uEnableRule = false;
    std::uint32_t uSeqNum = 0;
    std::string sSenderRule, sRecipentRule, sSubjectRule;
    std::uint32_t uSize = 0;
    bool uSizeLess = false, uEnableSender = false, uEnableRecipent = false, uEnableSubject = false, uEnableSize = false;
    std::uint8_t uRuleType = 0, uResultType = 0;
    std::uint32_t uMoveFolderID = 0;
    bool uHasMove = false, uExecHistory = false;
};

struct CImapNumContol {
    std::uint32_t uFolderID = 0, uImapID = 0;
};

struct CImapCommand {
    std::uint32_t uCommandID = 0, uDbMailUid = 0;
    std::uint16_t iType = 0, iStatus = 0;
    std::string sMailUid;
    std::uint32_t uSrcFolderID = 0, uDesFolderID = 0, uAccountID = 0, uSize = 0;
};

struct CMailExtendInfo {
    std::uint32_t uDbMailUid = 0;
    std::string sPCFlag, sSentList, sEncryptedPwd;
};

struct CMailLabel {
    std::uint32_t uLabelID = 0;
    std::string sLabelName, sShortcutKey, sLabelColor;
    std::uint32_t uLabelSeq = 0;
};

struct CMailLabelRef {
    std::uint32_t rAdudID = 0, uLabelID = 0;
};

} // namespace OldStore
