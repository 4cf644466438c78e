/*
 * Builds an older client's store file through a FastDbWriter. The constructor declares the
 * thirteen tables in the older client's registration order and keeps each table's number in
 * m_table under its enum name. Each add overload turns one record into a list of values in column
 * order, appends it as a row and returns the row's object id. Map rows take the object ids of
 * mail, folder and attachment rows, so those rows must be added first. The damage helper breaks
 * one text column of a row that is already added.
 */
#include "OldStoreFile.h"

using namespace OldStore;
using Kind = FastDbWriter::ColumnKind;
using Value = FastDbWriter::Value;

namespace {

// Key goes on a table's own id column, which is always its first column here; Searched goes on
// columns that are looked up by value without being unique.
constexpr std::uint32_t Key = FastDbWriter::Hashed | FastDbWriter::Indexed | FastDbWriter::Unique;   // 19
constexpr std::uint32_t Searched = FastDbWriter::Hashed | FastDbWriter::Indexed;                      // 3

// Widens an unsigned 32-bit field without changing its value, so 4294967295 stays positive instead
// of turning into -1; the result goes to Value's number constructor.
std::int64_t u(std::uint32_t v) { return std::int64_t(v); }

} // namespace

// Table numbers come from the order of the addTable calls, and each Reference column names its
// target table by the same string given to addTable, so a renamed table must be renamed in both
// places.
OldStoreFile::OldStoreFile(FastDbWriter::OffsetWidth width) : m_writer(width)
{
    // In the order the older client registered its record classes.
    m_table[AttachmentInfo] = m_writer.addTable(
        "CAttachmentInfo", {{"uAttachmentId", Kind::Int4, Key}, {"uDbMailUid", Kind::Int4, Searched},
                            {"uFolderID", Kind::Int4}, {"uAttachmentSize", Kind::Int4},
                            {"sAttachmentName", Kind::Text}, {"uTime", Kind::DateTime}, {"uAccountId", Kind::Int4},
                            {"sSubject", Kind::Text}, {"sSender", Kind::Text}});
    // These 30 columns must stay in the same order as the 30 values in add(const CMailInfo&);
    // adding, removing or moving a column here needs the same change there, or values land in the
    // wrong columns.
    m_table[MailInfo] = m_writer.addTable(
        "CMailInfo",
        {{"uDbMailUid", Kind::Int4, Key}, {"sMailUid", Kind::Text, Searched}, {"cMailTime", Kind::DateTime, Searched},
         {"sSubject", Kind::Text}, {"sSender", Kind::Text}, {"sReceiver", Kind::Text}, {"sCcReceiver", Kind::Text},
         {"sBccReceiver", Kind::Text}, {"rAdudSize", Kind::Int4}, {"rAdudStar", Kind::Bool},
         {"iMailStatus", Kind::Int2}, {"rAdudReplayFlag", Kind::Bool}, {"rAdudFwFlag", Kind::Bool},
         {"iDelFalg", Kind::Int2}, {"sPlainText", Kind::Text}, {"iReceiveStatus", Kind::Int2},
         {"iFilterStatus", Kind::Int2}, {"uAgentStatus", Kind::Bool}, {"uFolderID", Kind::Int4},
         {"uLastFolderID", Kind::Int4}, {"uAccountFolderID", Kind::Int4}, {"uFileID", Kind::Int4},
         {"sAttachName", Kind::Text}, {"uHaveAttach", Kind::Bool}, {"rAdudGroup", Kind::Bool},
         {"uEncrypt", Kind::Bool}, {"iSendStatus", Kind::Int2}, {"iMailType", Kind::Int2},
         {"uReadReceipt", Kind::Bool}, {"arrayLabel", Kind::Int4Array}});
    // sLocalPath and iProtocol are what the tests' expected-mail rules read: a folder path with no
    // '/' or protocol 2 with a short message file keeps a mail from arriving.
    m_table[MailFolderInfo] = m_writer.addTable(
        "CMailFolderInfo", {{"uFolderId", Kind::Int4, Key}, {"uParentId", Kind::Int4, Searched},
                            {"iFolderType", Kind::Int2}, {"iProtocol", Kind::Int1}, {"iSortType", Kind::Int2},
                            {"sFolderName", Kind::Text}, {"sLocalPath", Kind::Text}, {"uAccountId", Kind::Int4}});
    // Reference columns take no index flags; their values are object ids handed to
    // addMailAttachMap, not the uDbMailUid or uAttachmentId values beside them.
    m_table[MailAttachMapInfo] = m_writer.addTable(
        "CMailAttachMapInfo", {{"uDbMailUid", Kind::Int4, Searched}, {"uAttachmentId", Kind::Int4, Searched},
                               {"cMailRef", Kind::Reference, 0, "CMailInfo"},
                               {"cAttachRef", Kind::Reference, 0, "CAttachmentInfo"}});
    m_table[MailFolderMapInfo] = m_writer.addTable(
        "CMailFolderMapInfo", {{"uDbMailUid", Kind::Int4, Searched}, {"sMailUid", Kind::Text, Searched},
                               {"uFolderId", Kind::Int4, Searched}, {"cMailRef", Kind::Reference, 0, "CMailInfo"},
                               {"cFolderRef", Kind::Reference, 0, "CMailFolderInfo"}});
    m_table[RuleInfo] = m_writer.addTable(
        "CRuleInfo",
        {{"uRuleID", Kind::Int4, Key}, {"uAccountID", Kind::Int4}, {"sRuleName", Kind::Text},
         {"uEnableRule", Kind::Bool}, {"uSeqNum", Kind::Int4}, {"sSenderRule", Kind::Text},
         {"sRecipentRule", Kind::Text}, {"sSubjectRule", Kind::Text}, {"uSize", Kind::Int4},
         {"uSizeLess", Kind::Bool}, {"uEnableSender", Kind::Bool}, {"uEnableRecipent", Kind::Bool},
         {"uEnableSubject", Kind::Bool}, {"uEnableSize", Kind::Bool}, {"uRuleType", Kind::Int1},
         {"uResultType", Kind::Int1}, {"uMoveFolderID", Kind::Int4}, {"uHasMove", Kind::Bool},
         {"uExecHistory", Kind::Bool}});
    m_table[AuthorityInfo] =
        m_writer.addTable("CAuthorityInfo", {{"uAccountID", Kind::Int4, Searched}, {"sComputerUser", Kind::Text}});
    m_table[ImapNumContol] =
        m_writer.addTable("CImapNumContol", {{"uFolderID", Kind::Int4, Searched}, {"uImapID", Kind::Int4, Searched}});
    m_table[ImapCommand] = m_writer.addTable(
        "CImapCommand", {{"uCommandID", Kind::Int4, Key}, {"uDbMailUid", Kind::Int4}, {"iType", Kind::Int2, Searched},
                         {"iStatus", Kind::Int2}, {"sMailUid", Kind::Text}, {"uSrcFolderID", Kind::Int4},
                         {"uDesFolderID", Kind::Int4}, {"uAccountID", Kind::Int4, Searched}, {"uSize", Kind::Int4}});
    m_table[MailExtendInfo] = m_writer.addTable(
        "CMailExtendInfo", {{"uDbMailUid", Kind::Int4, Searched}, {"sPCFlag", Kind::Text, Searched},
                            {"sSentList", Kind::Text}, {"sEncryptedPwd", Kind::Text}});
    // A single-column table; addVersion writes its one value.
    m_table[DBVersion] = m_writer.addTable("CDBVersion", {{"iVersionNumber", Kind::Int2, Searched}});
    m_table[MailLabel] = m_writer.addTable(
        "CMailLabel", {{"uLabelID", Kind::Int4, Key}, {"sLabelName", Kind::Text}, {"sShortcutKey", Kind::Text},
                       {"sLabelColor", Kind::Text}, {"uLabelSeq", Kind::Int4}});
    m_table[MailLabelRef] =
        m_writer.addTable("CMailLabelRef", {{"rAdudID", Kind::Int4, Searched}, {"uLabelID", Kind::Int4}});
}

std::uint32_t OldStoreFile::add(const CMailInfo& m)
{
    // cMailTime is narrowed to a signed 32-bit value before widening, because the DateTime column
    // holds one int4 stamp. The text and array values only point into m, so m must stay alive
    // until addRow returns.
    return m_writer.addRow(
        m_table[MailInfo],
        {u(m.uDbMailUid), m.sMailUid, std::int64_t(std::int32_t(m.cMailTime)), m.sSubject, m.sSender, m.sReceiver,
         m.sCcReceiver, m.sBccReceiver, u(m.rAdudSize), m.rAdudStar, m.iMailStatus, m.rAdudReplayFlag, m.rAdudFwFlag,
         m.iDelFalg, m.sPlainText, m.iReceiveStatus, m.iFilterStatus, m.uAgentStatus, u(m.uFolderID),
         u(m.uLastFolderID), u(m.uAccountFolderID), u(m.uFileID), m.sAttachName, m.uHaveAttach, m.rAdudGroup,
         m.uEncrypt, m.iSendStatus, m.iMailType, m.uReadReceipt, m.arrayLabel});
}

// iProtocol fills an Int1 column and iFolderType and iSortType fill Int2 columns; all of them go
// in through Value's number constructor.
std::uint32_t OldStoreFile::add(const CMailFolderInfo& f)
{
    return m_writer.addRow(m_table[MailFolderInfo], {u(f.uFolderId), u(f.uParentId), f.iFolderType, f.iProtocol,
                                                     f.iSortType, f.sFolderName, f.sLocalPath, u(f.uAccountId)});
}

// uTime gets the same signed 32-bit narrowing as the mail time, for the DateTime column.
std::uint32_t OldStoreFile::add(const CAttachmentInfo& a)
{
    return m_writer.addRow(m_table[AttachmentInfo],
                           {u(a.uAttachmentId), u(a.uDbMailUid), u(a.uFolderID), u(a.uAttachmentSize),
                            a.sAttachmentName, std::int64_t(std::int32_t(a.uTime)), u(a.uAccountId), a.sSubject,
                            a.sSender});
}

// sEncryptedPwd is the column that damageEncryptedPassword later damages in the row this returns.
std::uint32_t OldStoreFile::add(const CMailExtendInfo& e)
{
    return m_writer.addRow(m_table[MailExtendInfo], {u(e.uDbMailUid), e.sPCFlag, e.sSentList, e.sEncryptedPwd});
}

std::uint32_t OldStoreFile::add(const CRuleInfo& r)
{
    // Nineteen values, in the column order declared for CRuleInfo; the bool and Int1 fields widen
    // implicitly.
    return m_writer.addRow(m_table[RuleInfo],
                           {u(r.uRuleID), u(r.uAccountID), r.sRuleName, r.uEnableRule, u(r.uSeqNum), r.sSenderRule,
                            r.sRecipentRule, r.sSubjectRule, u(r.uSize), r.uSizeLess, r.uEnableSender,
                            r.uEnableRecipent, r.uEnableSubject, r.uEnableSize, r.uRuleType, r.uResultType,
                            u(r.uMoveFolderID), r.uHasMove, r.uExecHistory});
}

std::uint32_t OldStoreFile::add(const CMailLabel& l)
{
    return m_writer.addRow(m_table[MailLabel],
                           {u(l.uLabelID), l.sLabelName, l.sShortcutKey, l.sLabelColor, u(l.uLabelSeq)});
}

std::uint32_t OldStoreFile::add(const CMailLabelRef& r)
{
    return m_writer.addRow(m_table[MailLabelRef], {u(r.rAdudID), u(r.uLabelID)});
}

std::uint32_t OldStoreFile::add(const CImapNumContol& n)
{
    return m_writer.addRow(m_table[ImapNumContol], {u(n.uFolderID), u(n.uImapID)});
}

std::uint32_t OldStoreFile::add(const CImapCommand& i)
{
    return m_writer.addRow(m_table[ImapCommand],
                           {u(i.uCommandID), u(i.uDbMailUid), i.iType, i.iStatus, i.sMailUid, u(i.uSrcFolderID),
                            u(i.uDesFolderID), u(i.uAccountID), u(i.uSize)});
}

// The 16-bit version widens to int64 and is stored in the Int2 column iVersionNumber.
std::uint32_t OldStoreFile::addVersion(std::uint16_t version)
{
    return m_writer.addRow(m_table[DBVersion], {std::int64_t(version)});
}

// The account id and the computer user make one row; nothing else ties it to an account row.
std::uint32_t OldStoreFile::addAuthority(std::uint32_t accountId, const std::string& computerUser)
{
    return m_writer.addRow(m_table[AuthorityInfo], {u(accountId), computerUser});
}

// mailOid and folderOid must be object ids returned by add for the mail and its folder; they fill
// cMailRef and cFolderRef. The id, uid and folder number are copied from the mail itself, so the
// map row matches the mail row.
std::uint32_t OldStoreFile::addMailFolderMap(const CMailInfo& mail, std::uint32_t mailOid, std::uint32_t folderOid)
{
    return m_writer.addRow(m_table[MailFolderMapInfo],
                           {u(mail.uDbMailUid), mail.sMailUid, u(mail.uFolderID), u(mailOid), u(folderOid)});
}

// attachmentOid and mailOid must come from earlier add calls; the two ids come from the attachment
// record, so the map row agrees with that record.
std::uint32_t OldStoreFile::addMailAttachMap(const CAttachmentInfo& attachment, std::uint32_t mailOid,
                                             std::uint32_t attachmentOid)
{
    return m_writer.addRow(m_table[MailAttachMapInfo], {u(attachment.uDbMailUid), u(attachment.uAttachmentId),
                                                         u(mailOid), u(attachmentOid)});
}

// extensionOid must be an id returned by add(const CMailExtendInfo&); the result is whatever
// damageText reports.
bool OldStoreFile::damageEncryptedPassword(std::uint32_t extensionOid)
{
    return m_writer.damageText(m_table[MailExtendInfo], extensionOid, "sEncryptedPwd");
}
