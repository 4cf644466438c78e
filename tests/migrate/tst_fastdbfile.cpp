// The reader of the older client's FastDB store against stores written by the FastDB library: every
// row of every table the migration reads, both offset widths, a store left dirty, one with holes; the
// store's declared columns; and hand-made faults, each a clean error naming what was wrong.
#include "FastDbFile.h"
#include "FastDbFixtures.h"
#include "OldMailStore.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>

using FieldType = FastDbFile::FieldType;

// Lets the expected layout be a column of test data.
Q_DECLARE_METATYPE(FastDbFile::Layout)

namespace {

// Returns the whole file, or an empty array when the file cannot be opened. Callers catch the
// empty case through a size check or through findLandmarks failing.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Views the array's bytes as unsigned char for the reader's openBytes. The pointer stays valid
// only while the array is neither resized nor freed.
const unsigned char* bytesOf(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Compares one stored row with its expected JSON object, column by column by name; "" when equal.
QString compareRow(const FastDbFile& file, const FastDbFile::Row& row, const QJsonObject& expected)
{
    // The "table" key names the row's table, not a column, so it is skipped. Every other key must
    // name a column of that table.
    const FastDbFile::Table& table = *row.table;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.key() == QLatin1String("table"))
            continue;
        const std::string name = it.key().toStdString();
        const FastDbFile::Column* c = table.column(name);
        if (!c)
            return QStringLiteral("no column %1").arg(it.key());
        const QString where = QStringLiteral("%1.%2 oid %3").arg(QString::fromStdString(table.name), it.key()).arg(row.oid);
        // Strings are compared as UTF-8 bytes and int4 arrays element by element. Date-time
        // structures are compared through their ".stamp" sub-column, read signed. Every other type
        // is read unsigned and compared with the JSON number converted to quint64; a JSON number
        // is a double, so only whole values up to 2^53 compare exactly.
        if (c->type == FieldType::String) {
            std::string s;
            if (!file.readString(row, *c, &s))
                return where + ": " + QString::fromStdString(file.error());
            if (QByteArray::fromStdString(s) != it.value().toString().toUtf8())
                return where + QStringLiteral(": text differs");
        } else if (c->type == FieldType::Array) {
            std::vector<std::int32_t> a;
            if (!file.readInt4Array(row, *c, &a))
                return where + ": " + QString::fromStdString(file.error());
            const QJsonArray e = it.value().toArray();
            if (int(a.size()) != e.size())
                return where + QStringLiteral(": %1 elements, expected %2").arg(a.size()).arg(e.size());
            for (int i = 0; i < e.size(); ++i)
                if (a[std::size_t(i)] != qint64(e.at(i).toDouble()))
                    return where + QStringLiteral(": element %1 differs").arg(i);
        } else if (c->type == FieldType::Structure) {
            // The date-time columns: their stamp, signed.
            const FastDbFile::Column* stamp = table.column(name + ".stamp");
            std::int64_t v = 0;
            if (!stamp || !file.readSigned(row, *stamp, &v))
                return where + QStringLiteral(": no stamp");
            if (v != qint64(it.value().toDouble()))
                return where + QStringLiteral(": %1, expected %2").arg(v).arg(qint64(it.value().toDouble()));
        } else {
            std::uint64_t v = 0;
            if (!file.readUnsigned(row, *c, &v))
                return where + ": " + QString::fromStdString(file.error());
            if (v != quint64(it.value().toDouble()))
                return where + QStringLiteral(": %1, expected %2").arg(v).arg(quint64(it.value().toDouble()));
        }
    }
    return QString();
}

// Compares every row of the tables the rows were written into with the reader's; "" when all agree.
QString compareStore(const FastDbFile& file, const QString& kind)
{
    // Groups the written rows by table, in the order they were written. For the large store, rows
    // that removedFromLarge picks out are dropped, because the store no longer lists them.
    QMap<QString, QList<QJsonObject>> expected;
    for (const QJsonObject& row : FastDbFixtures::expectedRows(kind))
        if (kind != QLatin1String("large") || !FastDbFixtures::removedFromLarge(row))
            expected[row.value(QStringLiteral("table")).toString()].append(row);
    // The written rows cover 10 tables. The store has 13 (see everyRow), so this count also shows
    // that the fixture rows were read at all.
    if (expected.size() != 10)
        return QStringLiteral("%1 tables in the expected rows").arg(expected.size());
    for (auto t = expected.begin(); t != expected.end(); ++t) {
        const FastDbFile::Table* table = file.table(t.key().toStdString());
        if (!table)
            return QStringLiteral("no table %1").arg(t.key());
        // The count in the table descriptor and the length of its row list must both match the
        // rows written. The i-th listed oid is then compared with the i-th written row, so the
        // list must keep write order.
        if (table->nRows != std::uint32_t(t.value().size()))
            return QStringLiteral("%1: nRows %2, expected %3").arg(t.key()).arg(table->nRows).arg(t.value().size());
        std::vector<std::uint32_t> oids;
        if (!file.rowIds(*table, &oids))
            return QString::fromStdString(file.error());
        if (int(oids.size()) != t.value().size())
            return QStringLiteral("%1: %2 rows listed").arg(t.key()).arg(oids.size());
        for (int i = 0; i < t.value().size(); ++i) {
            FastDbFile::Row row;
            if (!file.row(*table, oids[std::size_t(i)], &row))
                return QString::fromStdString(file.error());
            const QString difference = compareRow(file, row, t.value().at(i));
            if (!difference.isEmpty())
                return difference;
        }
    }
    return QString();
}

// Reads every column of every row of every table, then every query of the store; the first error, or "".
QString readEverything(const unsigned char* bytes, std::size_t size)
{
    FastDbFile file;
    if (!file.openBytes(bytes, size))
        return QString::fromStdString(file.error());
    for (const FastDbFile::Table& t : file.tables()) {
        std::vector<std::uint32_t> oids;
        if (!file.rowIds(t, &oids))
            return QString::fromStdString(file.error());
        for (const std::uint32_t oid : oids) {
            FastDbFile::Row row;
            if (!file.row(t, oid, &row))
                return QString::fromStdString(file.error());
            for (const FastDbFile::Column& c : t.columns) {
                bool ok = true;
                std::string s;
                std::vector<std::int32_t> a;
                std::uint64_t u = 0;
                if (c.type == FieldType::String)
                    ok = file.readString(row, c, &s);
                else if (c.type == FieldType::Array)
                    ok = file.readInt4Array(row, c, &a);
                else if (c.type != FieldType::Structure && c.type != FieldType::Real4 && c.type != FieldType::Real8)
                    ok = file.readUnsigned(row, c, &u);
                if (!ok)
                    return QString::fromStdString(file.error());
            }
        }
    }
    QStringList errors;
    OldMailStore store;
    store.setErrorHandler([&](const OldMailStore::Problem& p) { errors << QString::fromStdString(p.message); });
    if (store.openBytes(bytes, size)) {
        std::vector<OldStore::CMailInfo> mails;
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
        // Asks at most for ids 0 to 19, and none when maxMailId gives no value.
        for (std::uint32_t id = 0; max && id <= *max && id < 20; ++id) {
            std::vector<OldStore::CMailExtendInfo> extends;
            std::vector<OldStore::CAttachmentInfo> attachments;
            mails.clear();
            store.mailsById(id, &mails);
            store.extendsByMail(id, &extends);
            store.attachmentsByMail(id, &attachments);
        }
    }
    // The first problem reported, so a fault's own message wins over any that follow from it.
    return errors.isEmpty() ? QString() : errors.front();
}

// Where things lie in a store, found through the reader itself.
struct Landmarks {
    // 4 for the Offset4 layout and 8 otherwise; this is the width of index entries and of root
    // fields.
    unsigned width = 4;
    qint64 index = 0;           // the committed object index
    qint64 rootCounts = 0;      // indexSize of the committed root; indexUsed 8 bytes on
    qint64 metatable = 0;
    // Its oid is also the position of its entry in the object index.
    std::uint32_t mailTableOid = 0;
    qint64 mailTable = 0;       // the CMailInfo descriptor record
    qint64 mailFields = 0;      // its first field descriptor
    std::uint32_t mailFieldCount = 0;
    std::uint32_t hugeMailOid = 0;   // the mail with the 5,001-byte subject
    qint64 hugeMail = 0;
    // Byte length of that row's record.
    std::uint32_t hugeMailSize = 0;
    std::vector<std::uint32_t> mailOids;
    std::vector<std::uint32_t> mailIds;   // of the rows of mailOids
    std::uint32_t extendOid = 0;     // the extension row of mail 4
    qint64 extend = 0;
    std::uint32_t extendSize = 0;
    // Byte offsets of these columns inside their rows: the subject and sender in CMailInfo, the
    // encrypted password in CMailExtendInfo.
    std::uint32_t subjectAt = 0, senderAt = 0, encryptedPwdAt = 0;
    // File offset of the CMailFolderInfo descriptor record.
    qint64 folderTable = 0;
};

// Reads four bytes at `at` in host byte order; memcpy allows offsets that are not multiples of
// four.
quint32 u32(const QByteArray& b, qint64 at)
{
    quint32 v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// Copies the oid's index entry (width bytes) into the start of a zeroed 64-bit value. On a
// little-endian machine this gives the entry's number for both widths.
quint64 entry(const QByteArray& b, const Landmarks& l, std::uint32_t oid)
{
    quint64 v = 0;
    std::memcpy(&v, b.constData() + l.index + qint64(oid) * l.width, l.width);
    return v;
}

// Damages a store in place and puts it back as it was when it goes.
class Damage {
public:
    // The reported length starts at the whole array; cut can only shorten it.
    explicit Damage(QByteArray& bytes) : m_bytes(bytes), m_length(bytes.size()) {}
    // Restores the saved ranges newest first. Where two puts touched the same bytes, the oldest
    // copy is written last, so the array ends exactly as it began. Tests depend on this because
    // the cached stores in m_small are damaged in place, row after row.
    ~Damage()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            std::memcpy(m_bytes.data() + it->first, it->second.constData(), std::size_t(it->second.size()));
    }
    // Saves the old bytes before overwriting them, so the destructor can put them back.
    void put(qint64 at, const void* value, int size)
    {
        m_saved.append({at, m_bytes.mid(int(at), size)});
        std::memcpy(m_bytes.data() + at, value, std::size_t(size));
    }
    void put32(qint64 at, quint32 v) { put(at, &v, 4); }
    // The bytes stay in the array; only the size handed to the reader shrinks, so nothing needs
    // restoring.
    void cut(qint64 length) { m_length = std::min(m_length, length); }
    const unsigned char* data() const { return bytesOf(m_bytes); }
    std::size_t size() const { return std::size_t(m_length); }

private:
    // Refers to the caller's array, which must outlive this object.
    QByteArray& m_bytes;
    qint64 m_length;
    QVector<QPair<qint64, QByteArray>> m_saved;
};

// Overwrites oid's index entry with the low width bytes of v.
void putEntry(Damage& d, const Landmarks& l, std::uint32_t oid, quint64 v)
{
    d.put(l.index + qint64(oid) * l.width, &v, int(l.width));
}

// The field descriptor of `column` in the table descriptor at `table`.
qint64 fieldDescriptor(const QByteArray& b, qint64 table, const char* column)
{
    const quint32 count = u32(b, table + 20);
    const qint64 first = table + qint32(u32(b, table + 24));
    for (quint32 i = 0; i < count; ++i) {
        const qint64 f = first + qint64(i) * 44;
        if (std::strcmp(b.constData() + f + qint32(u32(b, f + 4)), column) == 0)
            return f;
    }
    return -1;
}

// The reader supplies the layout, the committed root, the tables and the rows. The raw offsets
// that the faults write to are then worked out from the bytes.
bool findLandmarks(const QByteArray& b, Landmarks* l)
{
    FastDbFile file;
    if (!file.openBytes(bytesOf(b), std::size_t(b.size())))
        return false;
    l->width = file.layout() == FastDbFile::Layout::Offset4 ? 4 : 8;
    const int curr = file.committedRoot();
    // The root records follow the header: 24 bytes each from 16 for 4-byte offsets, 32 bytes each
    // from 24 for 8-byte ones. For example, committed root 1 with width 4 lies at 40.
    const qint64 root = l->width == 4 ? 16 + curr * 24 : 24 + curr * 32;
    // The index offset is the root's first field; an 8-byte one is put together low word first.
    l->index = l->width == 4 ? qint64(u32(b, root)) : qint64(u32(b, root)) | qint64(u32(b, root + 4)) << 32;
    l->rootCounts = root + 2 * l->width;
    // Object 1's entry locates the metatable.
    l->metatable = qint64(entry(b, *l, 1));
    const FastDbFile::Table* mails = file.table("CMailInfo");
    const FastDbFile::Table* extends = file.table("CMailExtendInfo");
    const FastDbFile::Table* folders = file.table("CMailFolderInfo");
    if (!mails || !extends || !folders)
        return false;
    l->mailTableOid = mails->oid;
    l->mailTable = qint64(entry(b, *l, mails->oid));
    l->folderTable = qint64(entry(b, *l, folders->oid));
    l->mailFieldCount = u32(b, l->mailTable + 20);
    l->mailFields = l->mailTable + qint32(u32(b, l->mailTable + 24));
    l->subjectAt = mails->column("sSubject")->offset;
    l->senderAt = mails->column("sSender")->offset;
    l->encryptedPwdAt = extends->column("sEncryptedPwd")->offset;
    file.rowIds(*mails, &l->mailOids);
    for (const std::uint32_t oid : l->mailOids) {
        FastDbFile::Row row;
        std::uint64_t id = 0;
        file.row(*mails, oid, &row);
        file.readUnsigned(row, *mails->column("uDbMailUid"), &id);
        l->mailIds.push_back(std::uint32_t(id));
        // Mail 7 is the one with the 5,001-byte subject, which the string faults damage.
        if (id == 7) {
            l->hugeMailOid = oid;
            l->hugeMail = qint64(row.offset);
            l->hugeMailSize = row.size;
        }
    }
    std::vector<std::uint32_t> extendOids;
    file.rowIds(*extends, &extendOids);
    for (const std::uint32_t oid : extendOids) {
        FastDbFile::Row row;
        std::uint64_t id = 0;
        file.row(*extends, oid, &row);
        file.readUnsigned(row, *extends->column("uDbMailUid"), &id);
        // The extension row of mail 4 is the one VaryingBeyondRecord damages.
        if (id == 4) {
            l->extendOid = oid;
            l->extend = qint64(row.offset);
            l->extendSize = row.size;
        }
    }
    // The faults use the first three mails of the list, the huge mail and the extension row.
    // Without all of them the store is of no use here.
    return l->hugeMailOid && l->extendOid && l->mailOids.size() >= 3;
}

// Each value is one damage applyFault makes. It travels through test data as an int.
enum class Fault {
    TruncatedHeader, TruncatedIndex, TruncatedMetatable, TruncatedTableDescriptor, TruncatedFieldDescriptors,
    TruncatedRow, TruncatedString, IndexEntryOutsideFile, FreeHandleInRowList, VaryingBeyondRecord,
    NegativeVaryingOffset, StringWithoutZero, RowListLoops, RowListLoopsWithCountMax, RowListEndsEarly,
    RowCountMax, IndexUsedMax, IndexSizeAndUsedMax, VaryingCountMax, FieldsOverlap, FieldBeyondFixedPart,
    FieldCountMax, ColumnMissing, ColumnOtherType, MailSizeBeyondFile, ExtendSizeBeyondFile, LoopAndLastRowGone
};

// Applies `fault` to a store.
void applyFault(Damage& d, const QByteArray& b, const Landmarks& l, Fault fault)
{
    // A varying field, as used here, is a count followed by an offset from the start of the row. A
    // string's count includes its closing zero.
    switch (fault) {
    case Fault::TruncatedHeader:
        // 30 bytes is shorter than the header.
        d.cut(30);
        break;
    case Fault::TruncatedIndex:
        // Keeps only the first ten index entries.
        d.cut(l.index + 10 * l.width);
        break;
    case Fault::TruncatedMetatable:
        d.cut(l.metatable + 20);
        break;
    case Fault::TruncatedTableDescriptor:
        // Cuts the mail table's descriptor 30 bytes in; the next case cuts 10 bytes into its
        // fourth field descriptor.
        d.cut(l.mailTable + 30);
        break;
    case Fault::TruncatedFieldDescriptors:
        d.cut(l.mailFields + 3 * 44 + 10);
        break;
    case Fault::TruncatedRow:
        // Cuts 50 bytes into the huge mail's row.
        d.cut(l.hugeMail + 50);
        break;
    case Fault::TruncatedString:
        // Ends the file 2000 bytes into the 5,001-byte subject text.
        d.cut(l.hugeMail + qint32(u32(b, l.hugeMail + l.subjectAt + 4)) + 2000);
        break;
    case Fault::IndexEntryOutsideFile:
        // Points the second mail's entry 4096 bytes past the end of the file, rounded down to a
        // multiple of 8.
        putEntry(d, l, l.mailOids[1], quint64(b.size() + 4096) & ~quint64(7));
        break;
    case Fault::FreeHandleInRowList:
        // Sets the entry's top bit for either width; the error must then call the handle free.
        putEntry(d, l, l.mailOids[1], entry(b, l, l.mailOids[1]) | (l.width == 4 ? 0x80000000ull : 0x8000000000000000ull));
        break;
    case Fault::VaryingBeyondRecord:
        // A pair of one byte just past its record.
        d.put32(l.extend + l.encryptedPwdAt, 1);
        d.put32(l.extend + l.encryptedPwdAt + 4, l.extendSize);
        break;
    case Fault::NegativeVaryingOffset:
        // An offset of -8 from the start of the row.
        d.put32(l.hugeMail + l.senderAt + 4, quint32(-8));
        break;
    case Fault::StringWithoutZero: {
        const qint64 text = l.hugeMail + qint32(u32(b, l.hugeMail + l.subjectAt + 4));
        // Overwrites the subject's last byte, its closing zero, with 'x'.
        d.put(text + u32(b, l.hugeMail + l.subjectAt) - 1, "x", 1);
        break;
    }
    case Fault::RowListLoops:
        // Sets the list link at +4 in the third mail's record to the first mail's oid, so the list
        // turns back on itself.
        d.put32(qint64(entry(b, l, l.mailOids[2])) + 4, l.mailOids[0]);
        break;
    case Fault::RowListLoopsWithCountMax:
        d.put32(qint64(entry(b, l, l.mailOids[2])) + 4, l.mailOids[0]);
        // table+32 holds the table's row count; 2^32-1 shows up in the error as 4294967295.
        d.put32(l.mailTable + 32, 0xffffffffu);
        break;
    case Fault::RowListEndsEarly:
        // A zero link ends the list after the third mail.
        d.put32(qint64(entry(b, l, l.mailOids[2])) + 4, 0);
        break;
    case Fault::RowCountMax:
        d.put32(l.mailTable + 32, 0xffffffffu);
        break;
    case Fault::IndexUsedMax:
        // rootCounts holds indexSize, and rootCounts+8 holds indexUsed.
        d.put32(l.rootCounts + 8, 0xffffffffu);
        break;
    case Fault::IndexSizeAndUsedMax:
        d.put32(l.rootCounts, 0xffffffffu);
        d.put32(l.rootCounts + 8, 0xffffffffu);
        break;
    case Fault::VaryingCountMax:
        d.put32(l.hugeMail + l.subjectAt, 0xffffffffu);
        break;
    case Fault::FieldsOverlap: {
        const qint64 sender = fieldDescriptor(b, l.mailTable, "sSender");
        // Descriptor +28 holds the field's offset within the row. Moving sSender to 4 bytes into
        // sSubject makes the two fields overlap.
        d.put32(sender + 28, l.subjectAt + 4);
        break;
    }
    case Fault::FieldBeyondFixedPart: {
        const qint64 uid = fieldDescriptor(b, l.mailTable, "uFileID");
        // table+28 is the size of the fixed part. uFileID now starts 2 bytes before its end and
        // runs past it.
        d.put32(uid + 28, u32(b, l.mailTable + 28) - 2);
        break;
    }
    case Fault::FieldCountMax:
        d.put32(l.mailTable + 20, 0xffffffffu);
        break;
    case Fault::ColumnMissing: {
        const qint64 subject = fieldDescriptor(b, l.mailTable, "sSubject");
        d.put(subject + qint32(u32(b, subject + 4)) + 7, "x", 1);   // "sSubjecx"
        break;
    }
    case Fault::MailSizeBeyondFile:
        // A row's first word is its size; the whole file's length makes the record run past the
        // end.
        d.put32(l.hugeMail, quint32(b.size()));
        break;
    case Fault::ExtendSizeBeyondFile:
        d.put32(l.extend, quint32(b.size()));
        break;
    case Fault::LoopAndLastRowGone:
        d.put32(qint64(entry(b, l, l.mailOids[2])) + 4, l.mailOids[0]);
        // The loop makes the reader fall back on the object index, and the last mail's entry now
        // points outside the file.
        putEntry(d, l, l.mailOids.back(), quint64(b.size() + 4096) & ~quint64(7));
        break;
    case Fault::ColumnOtherType: {
        const qint64 protocol = fieldDescriptor(b, l.folderTable, "iProtocol");
        d.put32(protocol + 24, u32(b, protocol + 24) & ~0xffu);   // int1 stored as bool
        break;
    }
    }
}

} // namespace

// One test object keeps its folder and caches for the whole run, so stores are unpacked and
// examined once and then shared by later rows.
class TestFastDbFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QMap<QString, QByteArray> m_small;   // the small stores by width, read once
    // Offsets found in the undamaged store, kept beside its bytes in m_small.
    QMap<QString, Landmarks> m_landmarks;

    // Unpacks <store>.fdb into the run's folder on first use and reuses the file after that.
    // Returns "" when unpacking fails. everyRow deletes some files, so they are unpacked again if
    // asked for later.
    QString unpacked(const QString& store)
    {
        const QString path = m_dir.filePath(store);
        if (!QFile::exists(path) && !FastDbFixtures::unpack(store + QStringLiteral(".fdb"), path))
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(FastDbFixtures::dataFolder() + QStringLiteral("/small.expected.jsonl")),
                 "ZEDO_SOURCE_DIR must name the source tree");
    }

    // Width "32" stands for 4-byte offsets and "40" for 8-byte ones. The dirty store holds the
    // small rows but is flagged dirty, and only the large store has committed root 1.
    void everyRow_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FastDbFile::Layout>("layout");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("committedRoot");
        for (const char* width : {"32", "40"}) {
            const auto layout = QByteArray(width) == "32" ? FastDbFile::Layout::Offset4 : FastDbFile::Layout::Offset8;
            for (const char* kind : {"small", "dirty", "large"}) {
                const QString store = QStringLiteral("mailDb-%1-%2").arg(QLatin1String(width), QLatin1String(kind));
                QTest::newRow(qPrintable(store))
                    << store << QString::fromLatin1(kind == QByteArray("large") ? "large" : "small") << layout
                    << (kind == QByteArray("dirty")) << (kind == QByteArray("large") ? 1 : 0);
            }
        }
    }

    void everyRow()
    {
        QFETCH(QString, store);
        QFETCH(QString, kind);
        const QString path = unpacked(store);
        QVERIFY(!path.isEmpty());
        FastDbFile file;
        QVERIFY2(file.open(path.toStdString()), file.error().c_str());
        QFETCH(FastDbFile::Layout, layout);
        QCOMPARE(file.layout(), layout);
        QTEST(file.dirty(), "dirty");
        QTEST(file.committedRoot(), "committedRoot");
        QCOMPARE(file.tables().size(), std::size_t(13));   // all of the older client's tables

        const QString difference = compareStore(file, kind);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        if (kind == QLatin1String("large")) {
            // The removed mails left holes in the file, none in the list.
            QCOMPARE(file.table("CMailInfo")->nRows, std::uint32_t(3000));
            OldMailStore s;
            QVERIFY(s.open(path.toStdString()));
            for (const std::uint32_t removed : {31u, 62u, 3069u}) {
                std::vector<OldStore::CMailInfo> none;
                QVERIFY(s.mailsById(removed, &none));
                QVERIFY(none.empty());
            }
            std::optional<std::uint32_t> max;
            QVERIFY(s.maxMailId(&max));
            QCOMPARE(*max, std::uint32_t(3099));
        }
        // The 8-byte files are large: one at a time.
        if (store.startsWith(QLatin1String("mailDb-40")) && kind != QLatin1String("small"))
            QFile::remove(path);
    }

    // The large 8-byte store is left out.
    void rowsFoundByShape_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("kind");
        for (const char* store : {"mailDb-32-small", "mailDb-40-small", "mailDb-32-large"})
            QTest::newRow(store) << QString::fromLatin1(store)
                                 << QString::fromLatin1(QByteArray(store).endsWith("large") ? "large" : "small");
    }

    // Through the object index alone, with no row list: every row of a table whose layout no other table
    // shares is found by its shape, and nothing else; the label references and IMAP numbers (two int4
    // columns each) cannot be told apart, so neither is taken. The counts come from the rows written.
    void rowsFoundByShape()
    {
        QFETCH(QString, store);
        QFETCH(QString, kind);
        FastDbFile file;
        QVERIFY2(file.open(unpacked(store).toStdString()), file.error().c_str());
        QMap<QString, int> written;
        for (const QJsonObject& row : FastDbFixtures::expectedRows(kind))
            if (kind != QLatin1String("large") || !FastDbFixtures::removedFromLarge(row))
                ++written[row.value(QStringLiteral("table")).toString()];
        std::vector<const FastDbFile::Table*> layouts;
        for (const FastDbFile::Table& t : file.tables())
            layouts.push_back(&t);
        // Every table is passed as a layout to look for, so that rows which fit two tables are
        // seen to fit both.
        const std::vector<std::vector<std::uint32_t>> found = file.findRows(layouts, std::vector<bool>());
        QCOMPARE(found.size(), layouts.size());
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const QString name = QString::fromStdString(layouts[i]->name);
            if (!written.contains(name))
                continue;   // the tables the migration never reads are not in the rows written
            // These two tables share one layout, so none of their rows may be taken.
            const bool shared = name == QLatin1String("CMailLabelRef") || name == QLatin1String("CImapNumContol");
            QVERIFY2(int(found[i].size()) == (shared ? 0 : written.value(name)),
                     qPrintable(QStringLiteral("%1: %2 found, %3 written").arg(name).arg(found[i].size()).arg(written.value(name))));
        }
    }

    // Builds the packed layout out of the small 8-byte store.
    void rootsAtTwenty()
    {
        // A 32-bit compiler that aligns 8-byte integers to 4 puts the roots of an 8-byte-offset file at 20.
        QByteArray bytes = readFile(unpacked(QStringLiteral("mailDb-40-small")));
        QVERIFY(bytes.size() > 100);
        // Moves the two 32-byte roots from 24 to 20 and the 12 bytes after them from 88 to 84.
        // Bytes 96 to 99, left over from the old place, are then zeroed.
        const QByteArray roots = bytes.mid(24, 64), versions = bytes.mid(88, 12);
        bytes.replace(20, 64, roots);
        bytes.replace(84, 12, versions);
        bytes.replace(96, 4, QByteArray(4, '\0'));
        FastDbFile file;
        QVERIFY2(file.openBytes(bytesOf(bytes), std::size_t(bytes.size())), file.error().c_str());
        QCOMPARE(file.layout(), FastDbFile::Layout::Offset8Packed);
        const QString difference = compareStore(file, QStringLiteral("small"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void queriesOverTheStore_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("4-byte offsets") << QStringLiteral("mailDb-32-small");
        QTest::newRow("8-byte offsets") << QStringLiteral("mailDb-40-small");
    }

    // Each query checks a value at an edge of its type, or a lookup by a key other than the mail
    // id. None of them may report a problem.
    void queriesOverTheStore()
    {
        QFETCH(QString, store);
        QStringList errors;
        OldMailStore s;
        s.setErrorHandler([&](const OldMailStore::Problem& p) { errors << QString::fromStdString(p.message); });
        QVERIFY(s.open(unpacked(store).toStdString()));
        std::vector<OldStore::CMailInfo> mails;
        QVERIFY(s.mailsById(11, &mails));
        QCOMPARE(mails.size(), std::size_t(1));
        // 65535 is the 16-bit value with every bit set.
        QCOMPARE(mails[0].iDelFalg, std::uint16_t(65535));   // top bit set, read unsigned
        mails.clear();
        QVERIFY(s.mailsById(9, &mails));
        QCOMPARE(mails[0].rAdudSize, std::uint32_t(4294967280u));
        mails.clear();
        QVERIFY(s.mailsById(7, &mails));
        QCOMPARE(mails[0].sSubject.size(), std::size_t(5001));
        mails.clear();
        QVERIFY(s.mailsById(5, &mails));
        QCOMPARE(mails[0].cMailTime, std::int64_t(0));
        mails.clear();
        QVERIFY(s.mailsByFolder(9, &mails));
        QCOMPARE(mails.size(), std::size_t(1));
        QCOMPARE(mails[0].uDbMailUid, std::uint32_t(6));
        mails.clear();
        QVERIFY(s.mailsByAccountFolder(7, &mails));
        QCOMPARE(mails.size(), std::size_t(3));   // mails 5, 6, 12, in table order
        QCOMPARE(mails[2].uDbMailUid, std::uint32_t(12));
        std::vector<OldStore::CMailLabel> labels;
        QVERIFY(s.labelsById(2, &labels));
        QCOMPARE(labels.size(), std::size_t(1));
        QCOMPARE(labels[0].sLabelName, std::string("工作"));
        std::vector<OldStore::CMailExtendInfo> extends;
        QVERIFY(s.extendsByMail(4, &extends));
        QCOMPARE(extends.size(), std::size_t(1));
        QCOMPARE(extends[0].sSentList, std::string("x@example.com"));
        std::vector<OldStore::CAttachmentInfo> attachments;
        QVERIFY(s.attachmentsByMail(5, &attachments));
        QCOMPARE(attachments.size(), std::size_t(1));
        QCOMPARE(attachments[0].uTime, std::int64_t(0));
        QVERIFY(errors.isEmpty());
    }

    // In every row the result is the value's lowest bit: 3, 1, -1 and 0xFFFFFFFF read as 1, while
    // the even values and the lowest 64-bit number read as 0.
    void isMailRead_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("read");
        QTest::newRow("3") << qint64(3) << qint64(1);
        QTest::newRow("2") << qint64(2) << qint64(0);
        QTest::newRow("0") << qint64(0) << qint64(0);
        QTest::newRow("1") << qint64(1) << qint64(1);
        QTest::newRow("0xFFFFFFFF") << qint64(0xFFFFFFFFll) << qint64(1);
        QTest::newRow("0xFFFFFFFE") << qint64(0xFFFFFFFEll) << qint64(0);
        QTest::newRow("-1") << qint64(-1) << qint64(1);
        QTest::newRow("-2") << qint64(-2) << qint64(0);
        QTest::newRow("lowest 64-bit") << std::numeric_limits<qint64>::min() << qint64(0);
    }

    void isMailRead()
    {
        QFETCH(qint64, value);
        QTEST(qint64(OldMailStore::isMailRead(value)), "read");
    }

    void whatIsAStore_data()
    {
        // Each reason must contain the text given in "why". For the real store "why" is empty,
        // which any reason contains.
        QTest::addColumn<QByteArray>("bytes");   // empty: the small 4-byte store
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("why");
        QByteArray sqlite("SQLite format 3\0", 16);
        sqlite.append(4096, '\0');
        QTest::newRow("older client's store") << QByteArray() << true << QString();
        QTest::newRow("SQLite database") << sqlite << false << QStringLiteral("SQLite");
        QTest::newRow("zeros") << QByteArray(8192, '\0') << false << QStringLiteral("initialized");
        QTest::newRow("short") << QByteArray("mailDb") << false << QStringLiteral("shorter than the header");
    }

    // isStoreFile must give its verdict and a reason. OldMailStore.open then fails on every
    // non-store and reports it exactly once.
    void whatIsAStore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QString path = unpacked(QStringLiteral("mailDb-32-small"));
        if (!bytes.isEmpty()) {
            path = m_dir.filePath(QStringLiteral("other.fdb"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file closes when this block ends, before isStoreFile reads it.
            f.write(bytes);
        }
        std::string reason;
        QTEST(FastDbFile::isStoreFile(path.toStdString(), &reason), "store");
        QVERIFY2(QString::fromStdString(reason).contains(why), reason.c_str());
        QStringList errors;
        OldMailStore s;
        s.setErrorHandler([&](const OldMailStore::Problem& p) { errors << QString::fromStdString(p.message); });
        QCOMPARE(s.open(path.toStdString()), bytes.isEmpty());
        QCOMPARE(errors.size(), bytes.isEmpty() ? 0 : 1);
    }

    // Every fault runs on the small store of both widths. The error must contain every string in
    // "mentions".
    void faults_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QStringList>("mentions");   // the error names these
        const QStringList mailRow{QStringLiteral("CMailInfo"), QStringLiteral("oid")};
        const QStringList subject{QStringLiteral("CMailInfo"), QStringLiteral("sSubject"), QStringLiteral("oid")};
        const struct {
            const char* name;
            Fault fault;
            QStringList mentions;
        } faults[] = {
            {"truncated header", Fault::TruncatedHeader, {QStringLiteral("shorter than the header")}},
            {"truncated index", Fault::TruncatedIndex, {QStringLiteral("the file")}},
            {"truncated metatable", Fault::TruncatedMetatable, {QStringLiteral("the file")}},
            {"truncated table descriptor", Fault::TruncatedTableDescriptor, {QStringLiteral("the file")}},
            {"truncated field descriptors", Fault::TruncatedFieldDescriptors, {QStringLiteral("the file")}},
            {"truncated row", Fault::TruncatedRow, {QStringLiteral("the file")}},
            {"truncated string", Fault::TruncatedString, {QStringLiteral("the file")}},
            {"index entry outside the file", Fault::IndexEntryOutsideFile,
             {QStringLiteral("CMailInfo"), QStringLiteral("oid"), QStringLiteral("outside the file")}},
            {"free handle in a row list", Fault::FreeHandleInRowList, mailRow + QStringList{QStringLiteral("free")}},
            {"varying field beyond its record", Fault::VaryingBeyondRecord,
             {QStringLiteral("CMailExtendInfo"), QStringLiteral("sEncryptedPwd"), QStringLiteral("oid"),
              QStringLiteral("beyond its record")}},
            {"negative varying offset", Fault::NegativeVaryingOffset,
             {QStringLiteral("CMailInfo"), QStringLiteral("sSender"), QStringLiteral("negative")}},
            {"string without its zero byte", Fault::StringWithoutZero, subject + QStringList{QStringLiteral("zero byte")}},
            {"row list that loops", Fault::RowListLoops, {QStringLiteral("CMailInfo"), QStringLiteral("loops")}},
            {"row list that loops, nRows 2^32-1", Fault::RowListLoopsWithCountMax,
             {QStringLiteral("CMailInfo"), QStringLiteral("loops")}},
            {"row list that ends early", Fault::RowListEndsEarly, {QStringLiteral("CMailInfo"), QStringLiteral("ends")}},
            {"nRows 2^32-1", Fault::RowCountMax, {QStringLiteral("CMailInfo"), QStringLiteral("4294967295")}},
            {"indexUsed 2^32-1", Fault::IndexUsedMax, {QStringLiteral("indexUsed")}},
            {"indexSize and indexUsed 2^32-1", Fault::IndexSizeAndUsedMax, {QStringLiteral("outside the file")}},
            {"string size 2^32-1", Fault::VaryingCountMax, subject + QStringList{QStringLiteral("4294967295")}},
            {"fields overlap", Fault::FieldsOverlap,
             {QStringLiteral("CMailInfo"), QStringLiteral("sSubject"), QStringLiteral("sSender"),
              QStringLiteral("overlap")}},
            {"field beyond the fixed part", Fault::FieldBeyondFixedPart,
             {QStringLiteral("CMailInfo"), QStringLiteral("uFileID")}},
            {"field count 2^32-1", Fault::FieldCountMax, {QStringLiteral("CMailInfo"), QStringLiteral("fields")}},
            {"declared column missing", Fault::ColumnMissing,
             {QStringLiteral("CMailInfo"), QStringLiteral("sSubject"), QStringLiteral("missing")}},
            {"declared column of another type", Fault::ColumnOtherType,
             {QStringLiteral("CMailFolderInfo"), QStringLiteral("iProtocol"), QStringLiteral("int1")}},
        };
        for (const char* width : {"32", "40"})
            for (const auto& f : faults)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(f.name), QLatin1String(width))))
                    << QStringLiteral("mailDb-%1-small").arg(QLatin1String(width)) << int(f.fault) << f.mentions;
    }

    // The first row for a store checks that the undamaged store reads with no error, so any error
    // afterwards comes from the fault. It then finds and caches the landmarks.
    void faults()
    {
        QFETCH(QString, store);
        QFETCH(int, fault);
        QFETCH(QStringList, mentions);
        if (!m_small.contains(store)) {
            const QByteArray bytes = readFile(unpacked(store));
            QCOMPARE(readEverything(bytesOf(bytes), std::size_t(bytes.size())), QString());
            Landmarks l;
            QVERIFY(findLandmarks(bytes, &l));
            m_small.insert(store, bytes);
            m_landmarks.insert(store, l);
        }
        QByteArray& bytes = m_small[store];
        // Restores the cached bytes when the row ends, so the next row starts from an undamaged
        // store.
        Damage damage(bytes);
        applyFault(damage, bytes, m_landmarks[store], Fault(fault));
        const QString error = readEverything(damage.data(), damage.size());
        QVERIFY2(!error.isEmpty(), "the fault went unnoticed");
        // An error must fit on one line.
        QVERIFY2(!error.contains('\n'), qPrintable(error));
        for (const QString& m : mentions)
            QVERIFY2(error.contains(m), qPrintable(error));
    }

    // A failing position of -2 stands for mail 7 alone. An empty list means every mail still
    // reads.
    void damagedRowLists_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QList<int>>("failing");   // positions in the mail list whose mails cannot be read;
                                                   // -1: every mail from the 5,001-byte subject's on
        QTest::addColumn<int>("extendFailing");   // the mail whose extension rows cannot be read; 0: none,
                                                  // -1: not asked (where the cut falls among them)
        const struct {
            const char* name;
            Fault fault;
            QList<int> failing;
            int extendFailing;
        } rows[] = {
            {"mail record beyond the file", Fault::MailSizeBeyondFile, {-2}, 0},
            {"extension record beyond the file", Fault::ExtendSizeBeyondFile, {}, 4},
            {"index entry outside the file", Fault::IndexEntryOutsideFile, {1}, 0},
            {"free handle in a row list", Fault::FreeHandleInRowList, {1}, 0},
            {"row list that loops", Fault::RowListLoops, {}, 0},
            {"row list that loops, nRows 2^32-1", Fault::RowListLoopsWithCountMax, {}, 0},
            {"row list that ends early", Fault::RowListEndsEarly, {}, 0},
            // The rows the list no longer leads to are found through the object index; the last is gone.
            {"row list that loops, its last row gone", Fault::LoopAndLastRowGone, {11}, 0},
            {"file cut inside a mail row", Fault::TruncatedRow, {-1}, -1},
        };
        // Every row runs on both widths, except the cut row, which runs only on the 4-byte store.
        for (const char* width : {"32", "40"})
            for (const auto& r : rows)
                // The library puts the object index of an 8-byte store after its rows: a cut there
                // loses the index, and with it the store.
                if (r.fault != Fault::TruncatedRow || width == QByteArray("32"))
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(r.name), QLatin1String(width))))
                    << QStringLiteral("mailDb-%1-small").arg(QLatin1String(width)) << int(r.fault) << r.failing
                    << r.extendFailing;
    }

    // A damaged row list is read as far as it can be followed, forward and back: only the mails whose
    // rows are damaged or cannot be reached fail, each fault is told once, and the lists are walked once
    // per table, however often and however long they are asked (a looped list included).
    void damagedRowLists()
    {
        QFETCH(QString, store);
        QFETCH(int, fault);
        QFETCH(QList<int>, failing);
        QFETCH(int, extendFailing);
        // Unlike faults, this test does not check the undamaged store first.
        if (!m_small.contains(store)) {
            const QByteArray bytes = readFile(unpacked(store));
            Landmarks l;
            QVERIFY(findLandmarks(bytes, &l));
            m_small.insert(store, bytes);
            m_landmarks.insert(store, l);
        }
        QByteArray& bytes = m_small[store];
        const Landmarks& l = m_landmarks[store];
        Damage damage(bytes);
        applyFault(damage, bytes, l, Fault(fault));
        QSet<std::uint32_t> failingIds;
        // Where the huge mail sits in the mail list; -1 counts from here on.
        const auto huge = std::find(l.mailOids.begin(), l.mailOids.end(), l.hugeMailOid) - l.mailOids.begin();
        // Turns list positions into mail ids: -2 gives 7, a position gives the mail there, and -1
        // gives every mail from the huge mail on.
        for (int position : failing) {
            if (position == -2)
                failingIds.insert(7);
            for (std::size_t i = 0; i < l.mailIds.size(); ++i)
                if (int(i) == position || (position == -1 && std::ptrdiff_t(i) >= huge))
                    failingIds.insert(l.mailIds[i]);
        }

        QStringList errors;
        OldMailStore s;
        s.setErrorHandler([&](const OldMailStore::Problem& p) { errors << QString::fromStdString(p.message); });
        QVERIFY(s.openBytes(damage.data(), damage.size()));
        int listed = 0;
        // Every written small row outside CDBVersion counts toward the bound on rows visited.
        for (const QJsonObject& row : FastDbFixtures::expectedRows(QStringLiteral("small")))
            listed += row.value(QStringLiteral("table")).toString() != QLatin1String("CDBVersion") ? 1 : 0;
        // Three rounds of the same queries: later rounds must not walk the lists again or report a
        // fault a second time.
        for (int round = 0; round < 3; ++round) {
            for (const std::uint32_t id : l.mailIds) {
                std::vector<OldStore::CMailInfo> mails;
                const bool read = s.mailsById(id, &mails);
                QVERIFY2(read != failingIds.contains(id), qPrintable(QStringLiteral("mail %1").arg(id)));
                if (read) {
                    QCOMPARE(mails.size(), std::size_t(1));
                    QCOMPARE(mails[0].uDbMailUid, id);
                }
                std::vector<OldStore::CMailExtendInfo> extends;
                // An extendFailing of -1 skips the extension check.
                if (extendFailing >= 0)
                    QCOMPARE(s.extendsByMail(id, &extends), int(id) != extendFailing);
            }
            std::vector<OldStore::CMailFolderInfo> folders;
            std::vector<OldStore::CMailLabel> labels;
            std::vector<OldStore::CMailLabelRef> refs;
            QVERIFY(s.folders(&folders));
            // The cut takes the label tables' descriptors with it: their rows are looked for through the
            // object index, as the older client declared them.
            QVERIFY(s.labels(&labels) && s.labelRefs(&refs));
            // A label is found, or its table lost rows it may be among.
            for (const auto& ref : refs) {
                labels.clear();
                QVERIFY(s.labelsById(ref.uLabelID, &labels) || !s.whole("CMailLabel"));
            }
            // Each table's list is followed once: at most two visits per row (forward and back).
            QVERIFY2(s.rowsVisited() <= std::uint64_t(2 * listed + 18), qPrintable(QString::number(s.rowsVisited())));
        }
        // Any failing mail must have been reported.
        QVERIFY(!errors.isEmpty() || failing.isEmpty());
        const int told = errors.size();
        errors.removeDuplicates();
        QCOMPARE(errors.size(), told);   // each fault once
    }

    // Reads the undamaged bytes fresh, so the stores cached for other tests stay untouched.
    void brokenRowIsAnErrorEachTimeItIsRead()
    {
        // One extension row whose text points beyond its record: every read of it fails and it is told
        // once; the other mails read as before.
        QByteArray bytes = readFile(unpacked(QStringLiteral("mailDb-32-small")));
        Landmarks l;
        QVERIFY(findLandmarks(bytes, &l));
        Damage damage(bytes);
        applyFault(damage, bytes, l, Fault::VaryingBeyondRecord);
        QStringList errors;
        OldMailStore s;
        s.setErrorHandler([&](const OldMailStore::Problem& p) { errors << QString::fromStdString(p.message); });
        QVERIFY(s.openBytes(damage.data(), damage.size()));
        // Mail 4's own row still reads, and so does mail 2's extension. Only the damaged extension
        // fails, and the error count stays at one in every round.
        for (int round = 1; round <= 3; ++round) {
            std::vector<OldStore::CMailExtendInfo> extends;
            QVERIFY(!s.extendsByMail(4, &extends));
            QCOMPARE(errors.size(), 1);
            QVERIFY(s.extendsByMail(2, &extends));
            QCOMPARE(extends.size(), std::size_t(1));
            std::vector<OldStore::CMailInfo> mails;
            QVERIFY(s.mailsById(4, &mails));
            QCOMPARE(mails.size(), std::size_t(1));
        }
        // The report names the table, the column and the row's oid.
        QVERIFY(errors.front().contains(QLatin1String("CMailExtendInfo, column sEncryptedPwd, oid")));
    }
};

QTEST_GUILESS_MAIN(TestFastDbFile)
#include "tst_fastdbfile.moc"
