// The reader of the older client's FastDB store over hostile bytes: every column of every row of every
// table, the rows found by their shape alone, then every query Cistern makes, twice. Nothing may read outside the input, loop without end or
// crash; a row list is followed at most once each way per table, and a row that cannot be read must fail
// the same way each time it is asked for.
#include "FastDbFile.h"
#include "OldMailStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using FieldType = FastDbFile::FieldType;

void readEveryRow(const std::uint8_t* data, std::size_t size)
{
    FastDbFile file;
    if (!file.openBytes(data, size))
        return;
    for (const FastDbFile::Table& t : file.tables()) {
        const FastDbFile::RowList list = file.rowList(t).rows;
        if (list.steps > 2ull * file.indexUsed() + 2)
            __builtin_trap();   // a list is followed once each way
        const std::uint64_t limit = t.nRows / 2 + 1;
        if (file.rowList(t, limit).rows.steps > limit)
            __builtin_trap();   // a bounded walk reads no more records than it may
        for (const FastDbFile::BrokenRow& b : list.broken) {
            std::uint64_t u = 0;
            for (const FastDbFile::Column& c : t.columns)
                if (c.type == FieldType::Int4)
                    file.readUnsignedOfBroken(b, c, &u);
        }
        for (const std::uint32_t oid : list.oids) {
            FastDbFile::Row row;
            if (!file.row(t, oid, &row))
                break;
            for (const FastDbFile::Column& c : t.columns) {
                std::string text;
                std::vector<std::int32_t> array;
                std::uint64_t u = 0;
                std::int64_t s = 0;
                if (c.type == FieldType::String)
                    file.readString(row, c, &text);
                else if (c.type == FieldType::Array)
                    file.readInt4Array(row, c, &array);
                else if (file.readUnsigned(row, c, &u))
                    file.readSigned(row, c, &s);
            }
        }
    }
}

// The rows of every table sought by their shape alone, as for a store whose descriptors or row lists
// were lost: one pass over the object index, and each row found has the shape of its table.
void findByShape(const std::uint8_t* data, std::size_t size)
{
    FastDbFile file;
    if (!file.openBytes(data, size))
        return;
    std::vector<const FastDbFile::Table*> layouts;
    for (const FastDbFile::Table& t : file.tables())
        layouts.push_back(&t);
    const std::vector<std::vector<std::uint32_t>> found = file.findRows(layouts, std::vector<bool>());
    for (std::size_t i = 0; i < found.size(); ++i)
        for (const std::uint32_t oid : found[i]) {
            FastDbFile::Row row;
            if (!file.fitsLayout(*layouts[i], oid) || !file.row(*layouts[i], oid, &row))
                __builtin_trap();
        }
    // The pass that sorts every record by shape agrees with the check of one record against one layout.
    const FastDbFile::Shapes shapes = file.sortByShape(layouts, std::vector<bool>());
    for (std::size_t i = 0; i < layouts.size(); ++i)
        for (const auto* list : {&shapes.fits[i], &shapes.unsure[i]})
            for (const std::uint32_t oid : *list)
                if (!file.fitsLayout(*layouts[i], oid))
                    __builtin_trap();
}

void askEverything(OldMailStore& store)
{
    std::vector<OldStore::CMailFolderInfo> folders;
    std::vector<OldStore::CRuleInfo> rules;
    std::vector<OldStore::CImapNumContol> numbers;
    std::vector<OldStore::CImapCommand> commands;
    std::vector<OldStore::CMailLabel> labels;
    std::vector<OldStore::CMailLabelRef> refs;
    std::optional<std::uint32_t> max;
    store.folders(&folders);
    store.rules(&rules);
    store.imapNumbers(&numbers);
    store.imapCommands(&commands);
    store.labels(&labels);
    store.labelRefs(&refs);
    store.maxMailId(&max);
    std::vector<std::uint32_t> mailIds;
    for (const auto& f : folders) {
        std::vector<OldStore::CMailFolderInfo> same;
        std::vector<OldStore::CMailInfo> mails;
        store.foldersById(f.uFolderId, &same);
        store.mailsByFolder(f.uFolderId, &mails);
        store.mailsByAccountFolder(f.uFolderId, &mails);
        for (const auto& m : mails)
            if (mailIds.size() < 64)
                mailIds.push_back(m.uDbMailUid);
    }
    for (const auto& r : refs) {
        std::vector<OldStore::CMailLabel> label;
        store.labelsById(r.uLabelID, &label);
    }
    if (max)
        mailIds.push_back(*max);
    for (const std::uint32_t id : mailIds) {
        std::vector<OldStore::CMailInfo> mails;
        std::vector<OldStore::CAttachmentInfo> attachments;
        std::vector<OldStore::CMailExtendInfo> extends, again;
        store.mailsById(id, &mails);
        store.attachmentsByMail(id, &attachments);
        const bool read = store.extendsByMail(id, &extends);
        if (store.extendsByMail(id, &again) != read || (read && again.size() != extends.size()))
            __builtin_trap();   // the store answers a question the same way each time
    }
}

void askTheStore(const std::uint8_t* data, std::size_t size)
{
    OldMailStore store;
    if (!store.openBytes(data, size))
        return;
    askEverything(store);
    const std::uint64_t visited = store.rowsVisited();
    askEverything(store);
    if (store.rowsVisited() != visited)
        __builtin_trap();   // each table's rows are listed once
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readEveryRow(data, size);
    findByShape(data, size);
    askTheStore(data, size);
    return 0;
}
