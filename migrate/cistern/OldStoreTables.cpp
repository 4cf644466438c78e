/*
 * Holds the older store's thirteen table layouts as plain data: for each table its column names in
 * stored order, how each column was declared, its index flags and, for reference columns, the
 * table it points into. declarations() builds the full list once and hands out the same object on
 * every call. declaration() looks up one table by name in that list. TableNames repeats the table
 * names in the same order as declarations(), so the two lists have to be edited together. Three
 * tables hold references: CMailAttachMapInfo and CMailFolderMapInfo link into CMailInfo,
 * CAttachmentInfo and CMailFolderInfo.
 */
#include "OldStoreTables.h"

namespace OldStore {

// The entries must stay in the same order as the tables in declarations(); nothing checks that the
// two lists agree.
const char* const TableNames[13] = {
    "CAttachmentInfo", "CMailInfo", "CMailFolderInfo", "CMailAttachMapInfo", "CMailFolderMapInfo",
    "CRuleInfo", "CAuthorityInfo", "CImapNumContol", "CImapCommand", "CMailExtendInfo", "CDBVersion",
    "CMailLabel", "CMailLabelRef"};

namespace {
// The IndexKind values are distinct bits, so a sum of them equals their bitwise OR and each flag
// can still be tested on its own with &.
constexpr int Key = Hashed + Indexed;            // 3
// Only the id column that opens a table carries Unique. Other searchable columns use Key, and
// plain columns use 0 (NotIndexed).
constexpr int UniqueKey = Hashed + Indexed + Unique;   // 19
using K = ColumnKind;
} // namespace

const std::vector<TableDeclaration>& declarations()
{
    // The function-local static is built on the first call; C++ guarantees that initialisation
    // runs once. Non-reference columns carry "" as the referenced table, so a reader only needs
    // that field when the kind is Reference.
    static const std::vector<TableDeclaration> tables = {
        {"CAttachmentInfo",
         {{"uAttachmentId", K::Int4, UniqueKey, ""}, {"uDbMailUid", K::Int4, Key, ""}, {"uFolderID", K::Int4, 0, ""},
          {"uAttachmentSize", K::Int4, 0, ""}, {"sAttachmentName", K::Text, 0, ""}, {"uTime", K::DateTime, 0, ""},
          {"uAccountId", K::Int4, 0, ""}, {"sSubject", K::Text, 0, ""}, {"sSender", K::Text, 0, ""}}},
        {"CMailInfo",
         {{"uDbMailUid", K::Int4, UniqueKey, ""}, {"sMailUid", K::Text, Key, ""}, {"cMailTime", K::DateTime, Key, ""},
          {"sSubject", K::Text, 0, ""}, {"sSender", K::Text, 0, ""}, {"sReceiver", K::Text, 0, ""},
          {"sCcReceiver", K::Text, 0, ""}, {"sBccReceiver", K::Text, 0, ""}, {"rAdudSize", K::Int4, 0, ""},
          {"rAdudStar", K::Bool, 0, ""}, {"iMailStatus", K::Int2, 0, ""}, {"rAdudReplayFlag", K::Bool, 0, ""},
          {"rAdudFwFlag", K::Bool, 0, ""}, {"iDelFalg", K::Int2, 0, ""}, {"sPlainText", K::Text, 0, ""},
          {"iReceiveStatus", K::Int2, 0, ""}, {"iFilterStatus", K::Int2, 0, ""}, {"uAgentStatus", K::Bool, 0, ""},
          {"uFolderID", K::Int4, 0, ""}, {"uLastFolderID", K::Int4, 0, ""}, {"uAccountFolderID", K::Int4, 0, ""},
          {"uFileID", K::Int4, 0, ""}, {"sAttachName", K::Text, 0, ""}, {"uHaveAttach", K::Bool, 0, ""},
          {"rAdudGroup", K::Bool, 0, ""}, {"uEncrypt", K::Bool, 0, ""}, {"iSendStatus", K::Int2, 0, ""},
          {"iMailType", K::Int2, 0, ""}, {"uReadReceipt", K::Bool, 0, ""}, {"arrayLabel", K::Int4Array, 0, ""}}},
        {"CMailFolderInfo",
         {{"uFolderId", K::Int4, UniqueKey, ""}, {"uParentId", K::Int4, Key, ""}, {"iFolderType", K::Int2, 0, ""},
          {"iProtocol", K::Int1, 0, ""}, {"iSortType", K::Int2, 0, ""}, {"sFolderName", K::Text, 0, ""},
          {"sLocalPath", K::Text, 0, ""}, {"uAccountId", K::Int4, 0, ""}}},
        {"CMailAttachMapInfo",
         {{"uDbMailUid", K::Int4, Key, ""}, {"uAttachmentId", K::Int4, Key, ""},
          {"cMailRef", K::Reference, 0, "CMailInfo"}, {"cAttachRef", K::Reference, 0, "CAttachmentInfo"}}},
        {"CMailFolderMapInfo",
         {{"uDbMailUid", K::Int4, Key, ""}, {"sMailUid", K::Text, Key, ""}, {"uFolderId", K::Int4, Key, ""},
          {"cMailRef", K::Reference, 0, "CMailInfo"}, {"cFolderRef", K::Reference, 0, "CMailFolderInfo"}}},
        {"CRuleInfo",
         {{"uRuleID", K::Int4, UniqueKey, ""}, {"uAccountID", K::Int4, 0, ""}, {"sRuleName", K::Text, 0, ""},
          {"uEnableRule", K::Bool, 0, ""}, {"uSeqNum", K::Int4, 0, ""}, {"sSenderRule", K::Text, 0, ""},
          {"sRecipentRule", K::Text, 0, ""}, {"sSubjectRule", K::Text, 0, ""}, {"uSize", K::Int4, 0, ""},
          {"uSizeLess", K::Bool, 0, ""}, {"uEnableSender", K::Bool, 0, ""}, {"uEnableRecipent", K::Bool, 0, ""},
          {"uEnableSubject", K::Bool, 0, ""}, {"uEnableSize", K::Bool, 0, ""}, {"uRuleType", K::Int1, 0, ""},
          {"uResultType", K::Int1, 0, ""}, {"uMoveFolderID", K::Int4, 0, ""}, {"uHasMove", K::Bool, 0, ""},
          {"uExecHistory", K::Bool, 0, ""}}},
        {"CAuthorityInfo", {{"uAccountID", K::Int4, Key, ""}, {"sComputerUser", K::Text, 0, ""}}},
        {"CImapNumContol", {{"uFolderID", K::Int4, Key, ""}, {"uImapID", K::Int4, Key, ""}}},
        {"CImapCommand",
         {{"uCommandID", K::Int4, UniqueKey, ""}, {"uDbMailUid", K::Int4, 0, ""}, {"iType", K::Int2, Key, ""},
          {"iStatus", K::Int2, 0, ""}, {"sMailUid", K::Text, 0, ""}, {"uSrcFolderID", K::Int4, 0, ""},
          {"uDesFolderID", K::Int4, 0, ""}, {"uAccountID", K::Int4, Key, ""}, {"uSize", K::Int4, 0, ""}}},
        {"CMailExtendInfo",
         {{"uDbMailUid", K::Int4, Key, ""}, {"sPCFlag", K::Text, Key, ""}, {"sSentList", K::Text, 0, ""},
          {"sEncryptedPwd", K::Text, 0, ""}}},
        {"CDBVersion", {{"iVersionNumber", K::Int2, Key, ""}}},
        {"CMailLabel",
         {{"uLabelID", K::Int4, UniqueKey, ""}, {"sLabelName", K::Text, 0, ""}, {"sShortcutKey", K::Text, 0, ""},
          {"sLabelColor", K::Text, 0, ""}, {"uLabelSeq", K::Int4, 0, ""}}},
        {"CMailLabelRef", {{"rAdudID", K::Int4, Key, ""}, {"uLabelID", K::Int4, 0, ""}}},
    };
    // Returns a reference to the static, so the list, and any pointer that declaration() returns
    // into it, stays valid until the program ends.
    return tables;
}

const TableDeclaration* declaration(const std::string& table)
{
    // Walks the thirteen tables in order and compares exactly, so "cmailinfo" does not match
    // "CMailInfo". The names are distinct, so at most one table matches.
    for (const TableDeclaration& t : declarations())
        if (table == t.name)
            return &t;
    // A name that is not declared gives null; callers have to check before they dereference.
    return nullptr;
}

} // namespace OldStore
