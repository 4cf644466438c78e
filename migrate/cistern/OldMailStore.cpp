#include "OldMailStore.h"

#include <algorithm>

using namespace OldStore;
using Column = FastDbFile::Column;
using FieldType = FastDbFile::FieldType;

namespace {

// The nine tables the migration reads.
const char* const ReadTables[] = {"CMailInfo",      "CMailFolderInfo", "CAttachmentInfo",
                                  "CMailExtendInfo", "CRuleInfo",       "CImapNumContol",
                                  "CImapCommand",   "CMailLabel",      "CMailLabelRef"};

// The stored type a declared column has, and the name of the column that holds its value.
FieldType storedType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Bool:
        return FieldType::Bool;
    case ColumnKind::Int1:
        return FieldType::Int1;
    case ColumnKind::Int2:
        return FieldType::Int2;
    case ColumnKind::Int4:
        return FieldType::Int4;
    case ColumnKind::Text:
        return FieldType::String;
    case ColumnKind::DateTime:
        return FieldType::Structure;
    case ColumnKind::Int4Array:
        return FieldType::Array;
    case ColumnKind::Reference:
        return FieldType::Reference;
    }
    return FieldType::Int4;
}

const char* kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Bool:
        return "bool";
    case ColumnKind::Int1:
        return "int1";
    case ColumnKind::Int2:
        return "int2";
    case ColumnKind::Int4:
        return "int4";
    case ColumnKind::Text:
        return "text";
    case ColumnKind::DateTime:
        return "date-time";
    case ColumnKind::Int4Array:
        return "array of int4";
    case ColumnKind::Reference:
        return "reference";
    }
    return "?";
}

// Reads the declared columns of one row in declaration order; the first failure is kept.
class RowReader {
public:
    RowReader(const FastDbFile& file, const FastDbFile::Row& row, const std::vector<const Column*>& columns)
        : m_file(file), m_row(row), m_columns(columns)
    {
    }
    bool ok() const { return m_ok; }

    std::uint32_t u32() { return static_cast<std::uint32_t>(unsignedValue()); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(unsignedValue()); }
    std::uint8_t u8() { return static_cast<std::uint8_t>(unsignedValue()); }
    bool flag() { return unsignedValue() != 0; }
    std::int64_t stamp()
    {
        std::int64_t v = 0;
        const Column* c = next();
        if (m_ok && !m_file.readSigned(m_row, *c, &v))
            m_ok = false;
        return v;
    }
    std::string text()
    {
        std::string v;
        const Column* c = next();
        if (m_ok && !m_file.readString(m_row, *c, &v))
            m_ok = false;
        return v;
    }
    std::vector<std::int32_t> int4Array()
    {
        std::vector<std::int32_t> v;
        const Column* c = next();
        if (m_ok && !m_file.readInt4Array(m_row, *c, &v))
            m_ok = false;
        return v;
    }

private:
    const Column* next() { return m_columns[m_at++]; }
    std::uint64_t unsignedValue()
    {
        std::uint64_t v = 0;
        const Column* c = next();
        if (m_ok && !m_file.readUnsigned(m_row, *c, &v))
            m_ok = false;
        return v;
    }

    const FastDbFile& m_file;
    const FastDbFile::Row& m_row;
    const std::vector<const Column*>& m_columns;
    std::size_t m_at = 0;
    bool m_ok = true;
};

bool readMail(RowReader& s, CMailInfo* m)
{
    m->uDbMailUid = s.u32();
    m->sMailUid = s.text();
    m->cMailTime = s.stamp();
    m->sSubject = s.text();
    m->sSender = s.text();
    m->sReceiver = s.text();
    m->sCcReceiver = s.text();
    m->sBccReceiver = s.text();
    m->rAdudSize = s.u32();
    m->rAdudStar = s.flag();
    m->iMailStatus = s.u16();
    m->rAdudReplayFlag = s.flag();
    m->rAdudFwFlag = s.flag();
    m->iDelFalg = s.u16();
    m->sPlainText = s.text();
    m->iReceiveStatus = s.u16();
    m->iFilterStatus = s.u16();
    m->uAgentStatus = s.flag();
    m->uFolderID = s.u32();
    m->uLastFolderID = s.u32();
    m->uAccountFolderID = s.u32();
    m->uFileID = s.u32();
    m->sAttachName = s.text();
    m->uHaveAttach = s.flag();
    m->rAdudGroup = s.flag();
    m->uEncrypt = s.flag();
    m->iSendStatus = s.u16();
    m->iMailType = s.u16();
    m->uReadReceipt = s.flag();
    m->arrayLabel = s.int4Array();
    return s.ok();
}

bool readFolder(RowReader& s, CMailFolderInfo* f)
{
    f->uFolderId = s.u32();
    f->uParentId = s.u32();
    f->iFolderType = s.u16();
    f->iProtocol = s.u8();
    f->iSortType = s.u16();
    f->sFolderName = s.text();
    f->sLocalPath = s.text();
    f->uAccountId = s.u32();
    return s.ok();
}

bool readAttachment(RowReader& s, CAttachmentInfo* a)
{
    a->uAttachmentId = s.u32();
    a->uDbMailUid = s.u32();
    a->uFolderID = s.u32();
    a->uAttachmentSize = s.u32();
    a->sAttachmentName = s.text();
    a->uTime = s.stamp();
    a->uAccountId = s.u32();
    a->sSubject = s.text();
    a->sSender = s.text();
    return s.ok();
}

bool readExtend(RowReader& s, CMailExtendInfo* e)
{
    e->uDbMailUid = s.u32();
    e->sPCFlag = s.text();
    e->sSentList = s.text();
    e->sEncryptedPwd = s.text();
    return s.ok();
}

bool readRule(RowReader& s, CRuleInfo* r)
{
    r->uRuleID = s.u32();
    r->uAccountID = s.u32();
    r->sRuleName = s.text();
    r->uEnableRule = s.flag();
    r->uSeqNum = s.u32();
    r->sSenderRule = s.text();
    r->sRecipentRule = s.text();
    r->sSubjectRule = s.text();
    r->uSize = s.u32();
    r->uSizeLess = s.flag();
    r->uEnableSender = s.flag();
    r->uEnableRecipent = s.flag();
    r->uEnableSubject = s.flag();
    r->uEnableSize = s.flag();
    r->uRuleType = s.u8();
    r->uResultType = s.u8();
    r->uMoveFolderID = s.u32();
    r->uHasMove = s.flag();
    r->uExecHistory = s.flag();
    return s.ok();
}

bool readImapNumber(RowReader& s, CImapNumContol* n)
{
    n->uFolderID = s.u32();
    n->uImapID = s.u32();
    return s.ok();
}

bool readImapCommand(RowReader& s, CImapCommand* c)
{
    c->uCommandID = s.u32();
    c->uDbMailUid = s.u32();
    c->iType = s.u16();
    c->iStatus = s.u16();
    c->sMailUid = s.text();
    c->uSrcFolderID = s.u32();
    c->uDesFolderID = s.u32();
    c->uAccountID = s.u32();
    c->uSize = s.u32();
    return s.ok();
}

bool readLabel(RowReader& s, CMailLabel* l)
{
    l->uLabelID = s.u32();
    l->sLabelName = s.text();
    l->sShortcutKey = s.text();
    l->sLabelColor = s.text();
    l->uLabelSeq = s.u32();
    return s.ok();
}

bool readLabelRef(RowReader& s, CMailLabelRef* r)
{
    r->rAdudID = s.u32();
    r->uLabelID = s.u32();
    return s.ok();
}

// A table's layout as the older client declared it, for a store that lost the table's descriptor: the
// columns in the order of the record's type descriptor, each aligned to its size (strings and arrays,
// an offset and a count, to 4) after the 12-byte record header, as the library lays rows out.
FastDbFile::Table declaredLayout(const TableDeclaration& d)
{
    FastDbFile::Table t;
    t.name = d.name;
    std::uint32_t at = 12;
    for (const ColumnDeclaration& c : d.columns) {
        const FieldType type = storedType(c.kind);
        const std::uint32_t size = c.kind == ColumnKind::Bool || c.kind == ColumnKind::Int1 ? 1
                                   : c.kind == ColumnKind::Int2                             ? 2
                                   : c.kind == ColumnKind::Text || c.kind == ColumnKind::Int4Array ? 8
                                                                                                    : 4;
        const std::uint32_t align = std::min<std::uint32_t>(size, 4);
        at = (at + align - 1) / align * align;
        FastDbFile::Column column;
        column.name = c.name;
        column.type = type;
        column.rawType = std::uint32_t(type);
        column.offset = at;
        column.size = size;
        if (c.kind == ColumnKind::Int4Array) {
            column.elementType = FieldType::Int4;
            column.elementSize = 4;
        }
        t.columns.push_back(column);
        if (c.kind == ColumnKind::DateTime) {
            FastDbFile::Column stamp = column;
            stamp.name = std::string(c.name) + ".stamp";
            stamp.type = FieldType::Int4;
            stamp.rawType = std::uint32_t(FieldType::Int4);
            t.columns.push_back(stamp);
        }
        at += size;
    }
    t.fixedSize = at;
    return t;
}

} // namespace

std::int64_t OldMailStore::isMailRead(std::int64_t value) { return (value & 1) ? 1 : 0; }

void OldMailStore::reportError(int code, const std::string& message, const std::string& table,
                               const std::string& where, const std::string& rowsMissing)
{
    if (m_onError)
        m_onError({code, table, where, message, rowsMissing});
}

bool OldMailStore::failed(const std::string& why)
{
    m_failure = why;
    return false;
}

bool OldMailStore::unusable(const char* tableName)
{
    const auto it = m_tables.find(tableName);
    return failed(!m_file.isOpen() ? std::string("the store is not open")
                  : it == m_tables.end() ? "table " + std::string(tableName) + " is not read"
                                         : it->second.failure);
}

void OldMailStore::close()
{
    m_tables.clear();
    m_file.close();
    m_rowsVisited = 0;
    m_surveyed = false;
    m_failure.clear();
}

bool OldMailStore::checkSchema(const std::string& tableName, TableState* state, std::string* why)
{
    state->columns.clear();
    for (const ColumnDeclaration& d : state->declaration->columns) {
        const std::string where = "table " + tableName + ", column " + d.name;
        const Column* c = state->table->column(d.name);
        if (!c) {
            *why = where + ": missing from the store";
            return false;
        }
        const FieldType expected = storedType(d.kind);
        const Column* value = c;
        bool fits = c->type == expected;
        if (fits && d.kind == ColumnKind::DateTime) {
            value = state->table->column(std::string(d.name) + ".stamp");
            fits = value && value->type == FieldType::Int4 && value->size == 4;
        } else if (fits && d.kind == ColumnKind::Int4Array) {
            fits = c->elementType == FieldType::Int4 && c->elementSize == 4;
        }
        if (!fits) {
            *why = where + ": stored with type " + std::to_string(c->rawType) + ", declared " + kindName(d.kind);
            return false;
        }
        state->columns.push_back(value);
    }
    return true;
}

bool OldMailStore::open(const std::string& path)
{
    close();
    if (!m_file.open(path)) {
        reportError(OpenFailed, "open " + path + ": " + m_file.error());
        return false;
    }
    return checkTables("open " + path);
}

bool OldMailStore::openBytes(const unsigned char* data, std::size_t size)
{
    close();
    if (!m_file.openBytes(data, size)) {
        reportError(OpenFailed, "open: " + m_file.error());
        return false;
    }
    return checkTables("open");
}

bool OldMailStore::checkTables(const std::string& what)
{
    // The older client made all thirteen tables at once: one missing from the table list, or a list that
    // is not whole, means the list lost descriptors, which may still lie in the file.
    bool missing = false;
    for (const char* name : TableNames)
        missing = missing || !m_file.table(name);
    if (missing || !m_file.tablesWhole())
        for (const std::uint32_t oid : m_file.unlistedDescriptors())
            m_file.adoptTable(oid);
    bool known = false;
    for (const char* name : TableNames)
        known = known || m_file.table(name);
    // A store whose table list is damaged may have lost every descriptor, yet keep its rows.
    if (!known && m_file.tablesWhole()) {
        close();
        reportError(NoTables, what + ": it holds none of the older client's tables");
        return false;
    }
    for (const std::string& problem : m_file.tableProblems())
        reportError(ReadFailed, what + ": " + problem);
    // A table that cannot be read fails the commands that need it, and only those. One missing from the
    // table list has lost its descriptor: its rows are sought through the object index by the layout
    // the older client declared.
    for (const char* name : ReadTables) {
        TableState& state = m_tables[name];
        state.declaration = declaration(name);
        state.table = m_file.table(name);
        if (!state.table) {
            reportError(TableMissing,
                        what + ": table " + std::string(name) +
                            " is missing from the store's table list; its rows are sought by their shape",
                        name);
            state.declared = std::make_unique<FastDbFile::Table>(declaredLayout(*state.declaration));
            state.table = state.declared.get();
        }
        if (!checkSchema(name, &state, &state.failure))
            reportError(SchemaMismatch, what + ": " + state.failure, name);
    }
    return true;
}

bool OldMailStore::usable(const char* tableName) const
{
    const auto it = m_tables.find(tableName);
    return m_file.isOpen() && it != m_tables.end() && it->second.failure.empty();
}

OldMailStore::TableState* OldMailStore::state(const char* tableName)
{
    // A store that did not open, or a table that cannot be read, was reported when the store was opened.
    if (!usable(tableName))
        return nullptr;
    return &m_tables.find(tableName)->second;
}

void OldMailStore::reportRow(TableState* t, std::uint32_t oid, const std::string& message)
{
    if (t->reportedRows.insert(oid).second)
        reportError(ReadFailed, message, t->table->name, std::to_string(oid));
}

void OldMailStore::placeFound(TableState* t, const std::vector<std::uint32_t>& found)
{
    // In list order as far as the rows' own links tell: a run of found rows linked to each other goes
    // after the listed row its first names as previous, or before the listed row its last names as next;
    // the rest after the list, by oid.
    FastDbFile::Table anyRow;
    anyRow.fixedSize = 12;
    auto links = [&](std::uint32_t oid, std::uint32_t* next, std::uint32_t* prev) {
        FastDbFile::Row row;
        *next = *prev = 0;
        if (!m_file.row(anyRow, oid, &row))
            return;
        *next = row.next;
        *prev = row.prev;
    };
    std::unordered_map<std::uint32_t, std::size_t> position;
    position.reserve(t->rowList.rows.oids.size());
    for (std::size_t k = 0; k < t->rowList.rows.oids.size(); ++k)
        position.emplace(t->rowList.rows.oids[k], k);
    std::unordered_map<std::uint32_t, bool> pending;   // found row -> placed
    for (const std::uint32_t oid : found)
        pending.emplace(oid, false);
    // Slot k holds the runs that go before listed row k; the last slot those that go after the list.
    std::vector<std::vector<std::uint32_t>> slots(t->rowList.rows.oids.size() + 1);
    auto run = [&](std::uint32_t head) {
        std::vector<std::uint32_t> rows;
        std::uint32_t next = 0, prev = 0, headPrev = 0;
        links(head, &next, &headPrev);
        for (std::uint32_t oid = head;;) {
            pending[oid] = true;
            rows.push_back(oid);
            links(oid, &next, &prev);
            const auto it = pending.find(next);
            if (it == pending.end() || it->second)
                break;
            oid = next;
        }
        std::size_t slot = slots.size() - 1;
        const auto after = position.find(headPrev);
        const auto before = position.find(next);
        if (headPrev != 0 && after != position.end())
            slot = after->second + 1;
        else if (next != 0 && before != position.end())
            slot = before->second;
        slots[slot].insert(slots[slot].end(), rows.begin(), rows.end());
    };
    for (const std::uint32_t oid : found) {
        std::uint32_t next = 0, prev = 0;
        links(oid, &next, &prev);
        const auto it = pending.find(prev);
        if (!pending[oid] && (it == pending.end() || prev == oid))
            run(oid);
    }
    for (const std::uint32_t oid : found)   // runs that loop: no row names none before it
        if (!pending[oid])
            run(oid);
    std::vector<std::uint32_t> ordered;
    ordered.reserve(t->rowList.rows.oids.size() + found.size());
    for (std::size_t k = 0; k < slots.size(); ++k) {
        ordered.insert(ordered.end(), slots[k].begin(), slots[k].end());
        if (k < t->rowList.rows.oids.size())
            ordered.push_back(t->rowList.rows.oids[k]);
    }
    t->rowList.rows.oids = std::move(ordered);
    t->foundRows = found.size();
    t->found.insert(found.begin(), found.end());
}

void OldMailStore::survey()
{
    m_surveyed = true;
    const std::vector<TableDeclaration>& all = declarations();
    const std::uint32_t indexUsed = m_file.indexUsed();
    // The records of each table's layout in the committed object index, the descriptors aside. The
    // tables the migration does not read count too, as stored or, when lost, as declared: a record is
    // a row of a table only when no other table's layout fits it as well.
    std::vector<bool> descriptors(indexUsed, false);
    for (const FastDbFile::Table& t : m_file.tables())
        if (t.oid < indexUsed)
            descriptors[t.oid] = true;
    std::vector<const FastDbFile::Table*> layouts(all.size(), nullptr);
    std::vector<const FastDbFile::Table*> stored(all.size(), nullptr);
    std::vector<TableState*> owners(all.size(), nullptr);
    std::vector<std::unique_ptr<FastDbFile::Table>> unread;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto it = m_tables.find(all[i].name);
        if (it != m_tables.end()) {
            owners[i] = &it->second;
            layouts[i] = it->second.table;
            stored[i] = it->second.declared ? nullptr : it->second.table;
            continue;
        }
        stored[i] = layouts[i] = m_file.table(all[i].name);
        if (!layouts[i]) {
            unread.push_back(std::make_unique<FastDbFile::Table>(declaredLayout(all[i])));
            layouts[i] = unread.back().get();
        }
    }
    const FastDbFile::Shapes shapes = m_file.sortByShape(layouts, descriptors);

    // Each table's list, read at most as far as its rows and the records of its layout go. Which list
    // holds each oid (1 + the table's place among the thirteen).
    std::vector<std::uint8_t> listedBy(indexUsed, 0);
    std::uint64_t rowsHeld = 0;
    auto hold = [&](std::uint32_t oid, std::size_t i) {
        if (oid < indexUsed && listedBy[oid] == 0) {
            listedBy[oid] = std::uint8_t(i + 1);
            return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!stored[i])
            continue;
        // Tables of one layout share its records: each counts them all.
        const std::uint64_t ofLayout = shapes.fits[i].size() + shapes.unsure[i].size();
        FastDbFile::ListedRows list = m_file.rowList(*stored[i], std::max<std::uint64_t>(1, std::uint64_t(stored[i]->nRows) + ofLayout));
        m_rowsVisited += list.rows.steps;
        for (const std::uint32_t oid : list.rows.oids)
            rowsHeld += hold(oid, i) ? 1 : 0;
        for (const FastDbFile::BrokenRow& b : list.rows.broken)
            hold(b.oid, i);
        TableState* t = owners[i];
        if (!t)
            continue;
        t->rowList = std::move(list);
        for (const FastDbFile::BrokenRow& b : t->rowList.rows.broken)
            t->reportedRows.insert(b.oid);
        for (const FastDbFile::ListProblem& problem : t->rowList.rows.problems)
            reportError(ReadFailed, problem.text, t->table->name, problem.oid ? std::to_string(problem.oid) : std::string());
    }

    // Records of a layout that no list of that layout holds are its rows the lists lost. Where two
    // tables share a layout, each such record goes to the table its own links lead to, or else to the
    // one of them whose list is not whole; one neither tells is a row of neither that was not read.
    std::vector<std::vector<std::uint32_t>> missed(all.size());
    std::vector<std::uint64_t> notRead(all.size(), 0);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (shapes.shapeOf[i] != i || !layouts[i])
            continue;   // once per layout
        std::vector<std::size_t> group;
        for (std::size_t j = 0; j < all.size(); ++j)
            if (layouts[j] && shapes.shapeOf[j] == i)
                group.push_back(j);
        auto inGroup = [&](std::uint32_t oid) {
            return oid < indexUsed && listedBy[oid] != 0 && shapes.shapeOf[listedBy[oid] - 1] == i;
        };
        std::vector<std::uint32_t> lost;
        for (const std::uint32_t oid : shapes.fits[i])
            if (!inGroup(oid))
                lost.push_back(oid);
        std::uint64_t unsure = 0;
        for (const std::uint32_t oid : shapes.unsure[i])
            unsure += oid < indexUsed && listedBy[oid] == 0 ? 1 : 0;
        for (const std::size_t j : group)
            notRead[j] += unsure;
        if (lost.empty())
            continue;
        if (group.size() == 1) {
            missed[i] = std::move(lost);
            continue;
        }
        // Whose rows: follow each lost record's links, through other lost records, to a listed row.
        std::unordered_map<std::uint32_t, int> owner;   // lost record -> place among the thirteen, -1 unknown
        for (const std::uint32_t oid : lost)
            owner.emplace(oid, -2);   // not yet looked at
        // -2: not looked at yet; -3: on the path being followed.
        FastDbFile::Table anyRow;
        anyRow.fixedSize = 12;
        auto follow = [&](std::uint32_t from, bool ahead, std::vector<std::uint32_t>* path) {
            for (std::uint32_t oid = from;;) {
                FastDbFile::Row row;
                if (!m_file.row(anyRow, oid, &row))
                    return -1;
                const std::uint32_t link = ahead ? row.next : row.prev;
                if (link == 0)
                    return -1;
                if (inGroup(link))
                    return int(listedBy[link]) - 1;
                const auto it = owner.find(link);
                if (it == owner.end() || it->second == -3)
                    return -1;
                if (it->second != -2)
                    return it->second;
                it->second = -3;
                path->push_back(link);
                oid = link;
            }
        };
        for (const std::uint32_t oid : lost) {
            if (owner[oid] != -2)
                continue;
            owner[oid] = -3;
            std::vector<std::uint32_t> path{oid};
            const int ahead = follow(oid, true, &path);
            const int back = follow(oid, false, &path);
            const int who = ahead < 0 ? back : back < 0 || back == ahead ? ahead : -1;
            for (const std::uint32_t each : path)
                owner[each] = who;
        }
        // A table whose list is broken, empty or lost can have lost rows; one with a whole list of its
        // own cannot.
        std::vector<std::size_t> suspects;
        for (const std::size_t j : group)
            if (!stored[j] || !stored[j]->onList || stored[j]->firstRow == 0 || !owners[j] || !owners[j]->rowList.whole)
                suspects.push_back(j);
        for (const std::uint32_t oid : lost) {
            int who = owner[oid];
            if (who < 0 && suspects.size() == 1)
                who = int(suspects.front());
            if (who >= 0) {
                missed[std::size_t(who)].push_back(oid);
                continue;
            }
            for (const std::size_t j : group)
                ++notRead[j];
        }
    }

    // Entries of the index whose record cannot be read, and which no list led to (those are its broken
    // rows). One whose header still links it to a listed row is a row of that row's table that could not
    // be read; of any other, rows of any table may have been there, so no table is known whole: they are
    // told once, for the store, with their number as the rows not read.
    std::uint64_t unreadable = 0, unreadableRows = 0;
    std::vector<std::uint64_t> unreadableOf(all.size(), 0);
    std::vector<std::uint32_t> anyTable;
    std::unordered_map<std::uint32_t, std::size_t> foundBy;   // rows no list holds, by their table
    if (!shapes.unreadable.empty())
        for (std::size_t i = 0; i < all.size(); ++i)
            for (const std::uint32_t oid : missed[i])
                foundBy.emplace(oid, i);
    for (const std::uint32_t oid : shapes.unreadable) {
        if (oid >= indexUsed || listedBy[oid] != 0)
            continue;
        std::uint32_t next = 0, prev = 0;
        int owner = -1;
        if (m_file.headerLinks(oid, &next, &prev))
            for (const std::uint32_t link : {prev, next}) {
                if (owner >= 0 || link == 0 || link >= indexUsed)
                    continue;
                const auto f = foundBy.find(link);
                owner = listedBy[link] != 0 ? int(listedBy[link]) - 1 : f != foundBy.end() ? int(f->second) : -1;
            }
        if (owner >= 0) {
            ++unreadableOf[std::size_t(owner)];
            ++unreadableRows;
        } else {
            ++unreadable;
            anyTable.push_back(oid);
        }
    }
    if (unreadable > 0) {
        std::string some;
        for (std::size_t k = 0; k < anyTable.size() && k < 5; ++k)
            some += (k ? ", " : "") + std::to_string(anyTable[k]);
        reportError(ListNotWhole,
                    std::to_string(unreadable) + " entr" + (unreadable == 1 ? "y" : "ies") +
                        " of the object index name a record that cannot be read (oid " + some +
                        (anyTable.size() > 5 ? ", ..." : "") + "): rows of any table may have been there",
                    "store", std::string(), std::to_string(unreadable));
    }

    // A table's list is whole only when it holds exactly the records of its layout.
    std::uint64_t found = 0;
    for (const std::vector<std::uint32_t>& m : missed)
        found += m.size();
    const std::uint64_t room =
        (shapes.records > rowsHeld + found ? shapes.records - rowsHeld - found : 0) + unreadableRows;
    for (std::size_t i = 0; i < all.size(); ++i) {
        TableState* t = owners[i];
        if (!t)
            continue;
        const std::string& name = t->table->name;
        // A descriptor the table list lost may have taken rows with it that no census can tell apart.
        const bool lost = !stored[i] || !stored[i]->onList || !missed[i].empty() || notRead[i] > 0 ||
                          unreadableOf[i] > 0 || unreadable > 0;
        if (lost && t->rowList.whole)
            t->rowList = FastDbFile::ListedRows::partial(std::move(t->rowList.rows),
                                                        QStringLiteral("rows of its layout that no list holds"));
        if (t->failure.empty() && !missed[i].empty())
            placeFound(t, missed[i]);
        if (t->rowList.whole)
            continue;
        const std::uint64_t read = t->rowList.rows.oids.size();
        std::uint64_t missing = notRead[i] + unreadableOf[i];
        if (stored[i])
            missing = std::max<std::uint64_t>(missing, t->table->nRows > read ? t->table->nRows - read : 0);
        missing = std::min(missing, room);
        if (!stored[i]) {
            reportError(ListNotWhole,
                        "table " + name + ": descriptor lost: " + std::to_string(t->foundRows) +
                            " row(s) found through the object index",
                        name, std::string(), std::to_string(missing));
            continue;
        }
        const std::uint64_t reached = read - t->foundRows;
        std::string message = "table " + name + ": list not whole: " + std::to_string(reached) + " of " +
                              std::to_string(t->table->nRows) + " rows reached from both ends";
        if (t->foundRows)
            message += ", " + std::to_string(t->foundRows) + " more found through the object index";
        if (!stored[i]->onList)
            message += ", its descriptor not on the table list";
        if (notRead[i])
            message += ", " + std::to_string(notRead[i]) + " record(s) of its layout that could be rows of another table too";
        if (unreadableOf[i])
            message += ", " + std::to_string(unreadableOf[i]) + " record(s) linked to its rows that cannot be read";
        if (unreadable)
            message += ", " + std::to_string(unreadable) + " entr" + (unreadable == 1 ? "y" : "ies") +
                       " of the object index that cannot be read";
        reportError(ListNotWhole, message, name, std::string(), std::to_string(missing));
    }
}

const FastDbFile::ListedRows& OldMailStore::rowsOf(TableState* t)
{
    if (!m_surveyed) {
        try {
            survey();
        } catch (...) {
            // A survey cut short (memory ran out) tells nothing of any table: what it set is undone, the
            // query fails, and the next one surveys again.
            m_surveyed = false;
            for (auto& entry : m_tables) {
                TableState& state = entry.second;
                state.rowList = FastDbFile::ListedRows::failed(QStringLiteral("the survey was cut short"));
                state.foundRows = 0;
                state.found.clear();
                state.indexes.clear();
            }
            throw;
        }
    }
    return t->rowList;
}

bool OldMailStore::holdsNoRows(const char* tableName)
{
    TableState* t = state(tableName);
    if (!t)
        return false;
    const FastDbFile::RowList& rows = rowsOf(t).rows;
    return rows.oids.empty() && rows.broken.empty();
}

bool OldMailStore::whole(const char* tableName)
{
    TableState* t = state(tableName);
    return t && rowsOf(t).whole;
}

const OldMailStore::Index* OldMailStore::indexOf(TableState* t, const char* column)
{
    const auto found = t->indexes.find(column);
    if (found != t->indexes.end())
        return &found->second;
    const FastDbFile::ListedRows& listed = rowsOf(t);
    const FastDbFile::RowList& rows = listed.rows;
    Index index;
    index.keysUnknown = !listed.whole;
    if (t->table) {
        const Column* key = t->table->column(column);
        if (!key) {
            t->failure = "table " + t->table->name + ", column " + column + ": missing from the store";
            reportError(SchemaMismatch, t->failure, t->table->name);
            return nullptr;
        }
        // Only the key column of each row is read here; the rest of a row is read when it is selected.
        index.rows.reserve(rows.oids.size());
        for (const std::uint32_t oid : rows.oids) {
            FastDbFile::Row row;
            std::uint64_t value = 0;
            if (!m_file.row(*t->table, oid, &row) || !m_file.readUnsigned(row, *key, &value)) {
                reportRow(t, oid, m_file.error());
                index.keysUnknown = true;
                continue;
            }
            index.rows[static_cast<std::uint32_t>(value)].push_back(oid);
        }
        // A broken row's key often survives the damage (a record size beyond the file, a file cut
        // inside the row): the selections of that key fail, the others do not.
        for (const FastDbFile::BrokenRow& b : rows.broken) {
            std::uint64_t value = 0;
            if (m_file.readUnsignedOfBroken(b, *key, &value))
                index.damaged.insert(static_cast<std::uint32_t>(value));
            else
                index.keysUnknown = true;
        }
    }
    return &t->indexes.emplace(column, std::move(index)).first->second;
}

// One row of a table read into its value; a row that cannot be read is reported (once) and false.
template <typename Row, typename Read>
bool OldMailStore::readRow(TableState* t, std::uint32_t oid, Read read, Row* value)
{
    FastDbFile::Row row;
    bool ok = m_file.row(*t->table, oid, &row);
    if (ok) {
        RowReader reader(m_file, row, t->columns);
        ok = read(reader, value);
    }
    if (!ok)
        reportRow(t, oid, m_file.error());
    return ok;
}

template <typename Row, typename Read>
bool OldMailStore::readAll(const char* tableName, std::vector<Row>* out, Read read)
{
    TableState* t = state(tableName);
    if (!t)
        return unusable(tableName);
    const FastDbFile::RowList& rows = rowsOf(t).rows;
    out->reserve(out->size() + rows.oids.size());
    for (const std::uint32_t oid : rows.oids) {
        Row value;
        if (!readRow(t, oid, read, &value))
            continue;
        out->push_back(std::move(value));
    }
    return true;
}

template <typename Row, typename Read>
bool OldMailStore::readWhere(const char* tableName, const char* column, std::uint32_t key, std::vector<Row>* out,
                             Read read, Miss miss)
{
    TableState* t = state(tableName);
    if (!t)
        return unusable(tableName);
    const Index* index = indexOf(t, column);
    if (!index)
        return failed(t->failure);
    auto row = [&]() { return std::string(tableName) + " row of " + column + " " + std::to_string(key); };
    if (index->damaged.count(key))
        return failed(row() + ": its record is damaged");
    const auto hit = index->rows.find(key);
    if (hit == index->rows.end()) {
        if (miss == Miss::FailsOnLoss && index->keysUnknown)
            return failed(row() + " not found: the list of " + tableName + " is not whole");
        return true;
    }
    const std::vector<std::uint32_t>* oids = &hit->second;
    std::vector<std::uint32_t> listed;
    // Only for a key the older client kept unique (a mail's, folder's or label's id): a record no list holds
    // that carries the key of a listed row is a copy gone astray (an earlier state of the row, a record
    // left behind): the listed row answers, and the copy is told. Rows of other keys (the mails of a
    // folder, the attachments of a mail) that the list lost are rows like any other.
    if (miss == Miss::FailsOnLoss && oids->size() > 1) {
        for (const std::uint32_t oid : *oids)
            if (!t->found.count(oid))
                listed.push_back(oid);
        if (!listed.empty() && listed.size() < oids->size()) {
            for (const std::uint32_t oid : *oids)
                if (t->found.count(oid))
                    reportRow(t, oid,
                              row() + ": oid " + std::to_string(oid) +
                                  " is no row of the table's list, yet holds the key of the listed row oid " +
                                  std::to_string(listed.front()) + ", which answers");
            oids = &listed;
        }
        // A key held by several rows of the list is told; which of them answers is the command's.
        if (oids->size() > 1) {
            std::string which;
            for (const std::uint32_t oid : *oids)
                which += (which.empty() ? "" : ", ") + std::to_string(oid);
            reportError(ReadFailed, row() + " is held by " + std::to_string(oids->size()) + " rows (oid " + which + ")",
                        tableName);
        }
    }
    for (const std::uint32_t oid : *oids) {
        Row value;
        if (!readRow(t, oid, read, &value))
            return failed(row() + ": " + m_file.error());
        out->push_back(std::move(value));
    }
    return true;
}

bool OldMailStore::folders(std::vector<CMailFolderInfo>* out) { return readAll("CMailFolderInfo", out, readFolder); }

bool OldMailStore::foldersById(std::uint32_t folderId, std::vector<CMailFolderInfo>* out)
{
    return readWhere("CMailFolderInfo", "uFolderId", folderId, out, readFolder, Miss::FailsOnLoss);
}

bool OldMailStore::mailsById(std::uint32_t mailId, std::vector<CMailInfo>* out)
{
    return readWhere("CMailInfo", "uDbMailUid", mailId, out, readMail, Miss::FailsOnLoss);
}

bool OldMailStore::mailsByFolder(std::uint32_t folderId, std::vector<CMailInfo>* out)
{
    return readWhere("CMailInfo", "uFolderID", folderId, out, readMail);
}

bool OldMailStore::mailsByAccountFolder(std::uint32_t folderId, std::vector<CMailInfo>* out)
{
    return readWhere("CMailInfo", "uAccountFolderID", folderId, out, readMail);
}

bool OldMailStore::extendsByMail(std::uint32_t mailId, std::vector<CMailExtendInfo>* out)
{
    return readWhere("CMailExtendInfo", "uDbMailUid", mailId, out, readExtend);
}

bool OldMailStore::attachmentsByMail(std::uint32_t mailId, std::vector<CAttachmentInfo>* out)
{
    return readWhere("CAttachmentInfo", "uDbMailUid", mailId, out, readAttachment);
}

bool OldMailStore::rules(std::vector<CRuleInfo>* out) { return readAll("CRuleInfo", out, readRule); }

bool OldMailStore::imapNumbers(std::vector<CImapNumContol>* out)
{
    return readAll("CImapNumContol", out, readImapNumber);
}

bool OldMailStore::imapCommands(std::vector<CImapCommand>* out)
{
    return readAll("CImapCommand", out, readImapCommand);
}

bool OldMailStore::labels(std::vector<CMailLabel>* out) { return readAll("CMailLabel", out, readLabel); }

bool OldMailStore::labelsById(std::uint32_t labelId, std::vector<CMailLabel>* out)
{
    return readWhere("CMailLabel", "uLabelID", labelId, out, readLabel, Miss::FailsOnLoss);
}

bool OldMailStore::labelRefs(std::vector<CMailLabelRef>* out) { return readAll("CMailLabelRef", out, readLabelRef); }

bool OldMailStore::keptMails(std::vector<KeptMail>* out)
{
    TableState* t = state("CMailInfo");
    if (!t)
        return unusable("CMailInfo");
    const Column* id = t->table->column("uDbMailUid");
    const Column* folder = t->table->column("uFolderID");
    const Column* deleted = t->table->column("iDelFalg");
    const Column* type = t->table->column("iMailType");
    if (!id || !folder || !deleted || !type)
        return failed("table CMailInfo: a column of the mail's id, folder, deletion or type is missing");
    const FastDbFile::RowList& rows = rowsOf(t).rows;
    out->reserve(rows.oids.size());
    // Only these four columns of each row are read; a row that cannot be read is told by its query.
    for (const std::uint32_t oid : rows.oids) {
        FastDbFile::Row row;
        std::uint64_t key = 0, in = 0, flag = 0, kind = 0;
        if (!m_file.row(*t->table, oid, &row) || !m_file.readUnsigned(row, *id, &key) ||
            !m_file.readUnsigned(row, *folder, &in) || !m_file.readUnsigned(row, *deleted, &flag) ||
            !m_file.readUnsigned(row, *type, &kind))
            continue;
        if (static_cast<std::uint16_t>(flag) != 2 && static_cast<std::uint16_t>(kind) != 3)
            out->push_back({static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(in)});
    }
    return true;
}

bool OldMailStore::maxMailId(std::optional<std::uint32_t>* out)
{
    TableState* t = state("CMailInfo");
    if (!t)
        return unusable("CMailInfo");
    const Index* index = indexOf(t, "uDbMailUid");
    if (!index)
        return failed(t->failure);
    // The column is an int4: an id of 2^31 or more orders below every smaller one.
    for (const auto& entry : index->rows)
        if (!*out || static_cast<std::int32_t>(entry.first) > static_cast<std::int32_t>(**out))
            *out = entry.first;
    // No mail read from a table that lost rows is not a table without mail.
    if (!*out && !t->rowList.whole)
        return failed("no row of CMailInfo can be read and its list is not whole");
    return true;
}
