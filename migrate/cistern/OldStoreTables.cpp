#include "OldStoreTables.h"

namespace OldStore {

const char* const TableNames[13] = {
    "CAttachmentInfo", "CMailInfo", "CMailFolderInfo", "CMailAttachMapInfo", "CMailFolderMapInfo",
    "CRuleInfo", "CAuthorityInfo", "CImapNumContol", "CImapCommand", "CMailExtendInfo", "CDBVersion",
    "CMailLabel", "CMailLabelRef"};

// Integer columns hold the value the older client stored (its 1-, 2- or 4-byte field); text columns
// may hold any bytes, zero bytes included; references are row ids of the table they name.
const char* const CreateStatements[13] = {
    "CREATE TABLE CAttachmentInfo (uAttachmentId INTEGER, uDbMailUid INTEGER, uFolderID INTEGER, "
    "uAttachmentSize INTEGER, sAttachmentName TEXT, uTime INTEGER, uAccountId INTEGER, sSubject TEXT, "
    "sSender TEXT)",
    "CREATE TABLE CMailInfo (uDbMailUid INTEGER, sMailUid TEXT, cMailTime INTEGER, sSubject TEXT, "
    "sSender TEXT, sReceiver TEXT, sCcReceiver TEXT, sBccReceiver TEXT, rAdudSize INTEGER, rAdudStar INTEGER, "
    "iMailStatus INTEGER, rAdudReplayFlag INTEGER, rAdudFwFlag INTEGER, iDelFalg INTEGER, sPlainText TEXT, "
    "iReceiveStatus INTEGER, iFilterStatus INTEGER, uAgentStatus INTEGER, uFolderID INTEGER, "
    "uLastFolderID INTEGER, uAccountFolderID INTEGER, uFileID INTEGER, sAttachName TEXT, uHaveAttach INTEGER, "
    "rAdudGroup INTEGER, uEncrypt INTEGER, iSendStatus INTEGER, iMailType INTEGER, uReadReceipt INTEGER, "
    "arrayLabel BLOB)",
    "CREATE TABLE CMailFolderInfo (uFolderId INTEGER, uParentId INTEGER, iFolderType INTEGER, "
    "iProtocol INTEGER, iSortType INTEGER, sFolderName TEXT, sLocalPath TEXT, uAccountId INTEGER)",
    "CREATE TABLE CMailAttachMapInfo (uDbMailUid INTEGER, uAttachmentId INTEGER, cMailRef INTEGER, "
    "cAttachRef INTEGER)",
    "CREATE TABLE CMailFolderMapInfo (uDbMailUid INTEGER, sMailUid TEXT, uFolderId INTEGER, cMailRef INTEGER, "
    "cFolderRef INTEGER)",
    "CREATE TABLE CRuleInfo (uRuleID INTEGER, uAccountID INTEGER, sRuleName TEXT, uEnableRule INTEGER, "
    "uSeqNum INTEGER, sSenderRule TEXT, sRecipentRule TEXT, sSubjectRule TEXT, uSize INTEGER, "
    "uSizeLess INTEGER, uEnableSender INTEGER, uEnableRecipent INTEGER, uEnableSubject INTEGER, "
    "uEnableSize INTEGER, uRuleType INTEGER, uResultType INTEGER, uMoveFolderID INTEGER, uHasMove INTEGER, "
    "uExecHistory INTEGER)",
    "CREATE TABLE CAuthorityInfo (uAccountID INTEGER, sComputerUser TEXT)",
    "CREATE TABLE CImapNumContol (uFolderID INTEGER, uImapID INTEGER)",
    "CREATE TABLE CImapCommand (uCommandID INTEGER, uDbMailUid INTEGER, iType INTEGER, iStatus INTEGER, "
    "sMailUid TEXT, uSrcFolderID INTEGER, uDesFolderID INTEGER, uAccountID INTEGER, uSize INTEGER)",
    "CREATE TABLE CMailExtendInfo (uDbMailUid INTEGER, sPCFlag TEXT, sSentList TEXT, sEncryptedPwd TEXT)",
    "CREATE TABLE CDBVersion (iVersionNumber INTEGER)",
    "CREATE TABLE CMailLabel (uLabelID INTEGER, sLabelName TEXT, sShortcutKey TEXT, sLabelColor TEXT, "
    "uLabelSeq INTEGER)",
    "CREATE TABLE CMailLabelRef (rAdudID INTEGER, uLabelID INTEGER)",
};

} // namespace OldStore
