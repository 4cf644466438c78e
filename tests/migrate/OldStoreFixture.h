#pragma once
// Writes an older client's data folder as the older version left it: the mail store "mailDb.fdb"
// with its thirteen tables, the message files under "storage/all", and the engine's folder-number
// table in "config/marrow.conf". The standard content has two accounts (POP and IMAP), nested
// folders, labels, rules, IMAP state, mails in several charsets with attachments, and the awkward
// rows the migration must cope with.
#include "FastDbWriter.h"
#include "OldStoreTables.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace OldStoreFixture {

struct Mail {
    OldStore::CMailInfo row;
    std::string message;        // the message file's bytes
    bool writeFile = true;      // false: the message file is missing
};

// An account of the older client's config.ini (its section name + "_POP" or "_IMAP").
struct OldAccount {
    std::string name;            // the address (a public mailbox: the address, "_" and a suffix)
    bool imap = false;
    int uid = 0;                 // the older client's id; 0: no account of this protocol
    bool publicMailbox = false;
    std::string password;
    std::string displayName;     // written as the older client did: UTF-8 bytes, no escapes
};

struct Content {
    std::vector<OldStore::CMailFolderInfo> folders;
    std::vector<Mail> mails;
    std::vector<OldStore::CMailExtendInfo> extends;
    std::vector<OldStore::CAttachmentInfo> attachments;
    std::vector<OldStore::CRuleInfo> rules;
    std::vector<OldStore::CMailLabel> labels;
    std::vector<OldStore::CMailLabelRef> labelRefs;
    std::vector<OldStore::CImapNumContol> imapNumbers;
    std::vector<OldStore::CImapCommand> imapCommands;
    std::map<int, int> folderNumbers;   // marrow.conf; not written when empty
    bool writeFolderNumbers = true;
    std::vector<OldAccount> accounts;   // config/config.ini; not written when empty
    // Mails whose reading makes the store report an error every time: their extension row is damaged
    // (one is added where the mail has none).
    std::vector<std::uint32_t> poisonMailIds;
    // The width of the store file's offsets: 4 bytes as the older client's Windows build wrote it.
    FastDbWriter::OffsetWidth offsetWidth = FastDbWriter::OffsetWidth::Four;
    // The table descriptors after the rows, where the library leaves them once tables have grown.
    bool descriptorsAfterRows = false;

    const Mail* mail(std::uint32_t id) const;
    const OldStore::CMailFolderInfo* folder(std::uint32_t id) const;
};

// Ids of the standard content that the tests name.
enum Ids : std::uint32_t {
    AliceAccount = 10, AliceInbox = 11, AliceSent = 12, AliceProjects = 13, AliceProjects2026 = 14,
    BobAccount = 20, BobInbox = 21, BobArchive = 22, LooseFolder = 30,
    MailDeleted = 900, MailTypeThree = 901, MailInAccountRoot = 902, MailWithoutFolder = 903,
    MailImapShortFile = 904, MailImapExactFile = 905, MailImapMissingFile = 906, MailHostile = 907,
    MailHugeSubject = 908, MailSmallImapNoFile = 909, HighestMailId = 910
};

// The standard content: `mailCount` ordinary mails (ids 1..mailCount) plus the awkward ones above.
Content standard(int mailCount = 40);

// Writes `content` into `folder` (made when missing); false with a reason in `error`.
bool write(const QString& folder, const Content& content, QString* error);
// The parts of an older data folder beside the store, each on its own (for a store written elsewhere):
// the message file of a mail id under "storage/all", the accounts' "config/config.ini", and the
// folder-number table "config/marrow.conf".
bool writeMessageFile(const QString& folder, std::uint32_t id, const std::string& message, QString* error);
bool writeAccounts(const QString& folder, const std::vector<OldAccount>& accounts, QString* error);
bool writeFolderNumbers(const QString& folder, const std::map<int, int>& numbers, QString* error);

// A realistic message: headers, and a body in one of several charsets and kinds, some with attachments.
std::string realisticMessage(int seed, const std::string& from, const std::string& to, const std::string& subject,
                             std::vector<std::pair<std::string, std::uint32_t>>* attachments);
// A message with the given headers (`time`: seconds since 1970 UTC), a text body in one of several
// languages, the given attachments (name, size in bytes), and text filling it up to `size` bytes when
// it is shorter.
std::string messageOfSize(int seed, const std::string& from, const std::string& to, const std::string& subject,
                          std::int64_t time, const std::vector<std::pair<std::string, std::uint32_t>>& attachments,
                          std::size_t size);

} // namespace OldStoreFixture
