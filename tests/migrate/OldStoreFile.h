#pragma once
// The older client's mail store file, "mailDb.fdb": the thirteen tables declared as the older client
// declared them (names, columns, types, index kinds and stored column order), rows added one by one
// and the FastDB file written at the end.
#include "FastDbWriter.h"
#include "OldStoreTables.h"

#include <QString>

#include <cstdint>
#include <string>

class OldStoreFile {
public:
    explicit OldStoreFile(FastDbWriter::OffsetWidth width = FastDbWriter::OffsetWidth::Four);

    // Each returns the row's object id.
    std::uint32_t add(const OldStore::CMailInfo& r);
    std::uint32_t add(const OldStore::CMailFolderInfo& r);
    std::uint32_t add(const OldStore::CAttachmentInfo& r);
    std::uint32_t add(const OldStore::CMailExtendInfo& r);
    std::uint32_t add(const OldStore::CRuleInfo& r);
    std::uint32_t add(const OldStore::CMailLabel& r);
    std::uint32_t add(const OldStore::CMailLabelRef& r);
    std::uint32_t add(const OldStore::CImapNumContol& r);
    std::uint32_t add(const OldStore::CImapCommand& r);
    std::uint32_t addVersion(std::uint16_t version);
    std::uint32_t addAuthority(std::uint32_t accountId, const std::string& computerUser);
    // The older client's map rows, with references to the rows they join.
    std::uint32_t addMailFolderMap(const OldStore::CMailInfo& mail, std::uint32_t mailOid, std::uint32_t folderOid);
    std::uint32_t addMailAttachMap(const OldStore::CAttachmentInfo& attachment, std::uint32_t mailOid,
                                   std::uint32_t attachmentOid);

    // An extension row whose encrypted password reaches beyond its record: reading it is an error.
    bool damageEncryptedPassword(std::uint32_t extensionOid);

    // The table descriptors after the rows, as the library leaves them once tables have grown.
    void setDescriptorsAfterRows(bool after) { m_writer.setDescriptorsAfterRows(after); }
    bool save(const QString& path, QString* error) const { return m_writer.save(path, error); }
    std::uint64_t rowCount() const { return m_writer.rowCount(); }

private:
    enum Table {
        AttachmentInfo, MailInfo, MailFolderInfo, MailAttachMapInfo, MailFolderMapInfo, RuleInfo, AuthorityInfo,
        ImapNumContol, ImapCommand, MailExtendInfo, DBVersion, MailLabel, MailLabelRef, TableCount
    };
    FastDbWriter m_writer;
    int m_table[TableCount];
};
