// The tests' FastDB writer: the stores it writes (for every migration test) must be the older client's
// stores. Its table descriptors are byte for byte those of stores the FastDB library wrote with the
// older client's declarations; the file holds what the library needs to open it (header, both index
// copies, allocation bitmap over everything in use); every value written reads back; a damaged
// extension row fails its own mail only.
#include "FastDbFixtures.h"
#include "OldMailStore.h"
#include "OldStoreFile.h"
#include "OldStoreFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>

using Width = FastDbWriter::OffsetWidth;
// Checks the store writer used by the migration tests against the FastDB library's own files and
// against a reader. Each test writes a store from fixture content and then does one of two things.
// It either parses the raw file bytes, comparing table descriptors with a library-written fixture
// and checking header fields, both index copies and the allocation bitmap, or it reopens the store
// through OldMailStore and reads every value back. RawStore is the shared byte parser: load finds
// the current root's index, entry and record follow an oid to its bytes, and descriptors walks the
// metatable's chain of tables. Registering OffsetWidth lets QTest carry it in data columns.
Q_DECLARE_METATYPE(FastDbWriter::OffsetWidth)

namespace {

// Returns an empty array when the file cannot be opened, which RawStore::load then rejects through
// its 4096-byte minimum.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian 32-bit value by folding bytes from the highest down, so bytes 01 02 00 00
// give 0x0201 = 513; the caller keeps at + 4 within b.
quint32 u32(const QByteArray& b, qint64 at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(int(at + i)));
    return v;
}

// An 8-byte offset is a low word followed by a high word, each little-endian.
quint64 offsetAt(const QByteArray& b, qint64 at, int width)
{
    return width == 4 ? u32(b, at) : (quint64(u32(b, at + 4)) << 32) | u32(b, at);
}

// The raw view of a store's committed state: where each object is.
struct RawStore {
    // Whole file contents; every offset below indexes into this array.
    QByteArray bytes;
    int width = 4;
    // File offsets of the current root's index and its shadow copy.
    quint64 index = 0, shadow = 0;
    // indexSize is the index capacity in entries; indexUsed bounds the oids the tests scan.
    quint32 indexSize = 0, indexUsed = 0;

    // Picks the root named by curr, the u32 just after the size field. Roots start at 16 (width 4)
    // or 24 (width 8) and are 24 or 32 bytes each. For example, width 4 with curr 1 puts the root
    // at 40: index at 40, shadow at 44, indexSize at 48, indexUsed at 56. Fails for files under
    // 4096 bytes or when the used entries run past the end.
    bool load(const QString& path, int w)
    {
        bytes = readFile(path);
        width = w;
        if (bytes.size() < 4096)
            return false;
        const int roots = w == 4 ? 16 : 24, rootSize = w == 4 ? 24 : 32;
        const qint64 root = roots + rootSize * qint64(u32(bytes, w));   // root[curr]
        index = offsetAt(bytes, root, w);
        shadow = offsetAt(bytes, root + w, w);
        indexSize = u32(bytes, root + 2 * w);
        indexUsed = u32(bytes, root + 2 * w + 8);
        // Only the used entries must lie in the file; indexSize is not checked here.
        return index + quint64(indexUsed) * quint64(w) <= quint64(bytes.size());
    }
    // An index entry is the width-sized offset at index + oid * width; its low three bits are tag
    // bits that callers mask or test.
    quint64 entry(quint32 oid) const { return offsetAt(bytes, qint64(index + quint64(oid) * quint64(width)), width); }
    QByteArray record(quint32 oid) const
    {
        // With the tag bits cleared, the object's first u32 is its own byte size. So entry 0x1003
        // with size 0x40 yields bytes 0x1000 to 0x103F.
        const quint64 at = entry(oid) & ~quint64(7);
        return bytes.mid(int(at), int(u32(bytes, qint64(at))));
    }
    // Table descriptors by name, with what differs between two stores of the same schema cleared:
    // the row links, row counts and index objects.
    std::map<QString, QByteArray> descriptors() const
    {
        std::map<QString, QByteArray> out;
        // The name's offset within the descriptor is at 16 and its length at 12; the length counts
        // a terminator, which the -1 drops.
        auto add = [&out](QByteArray d) {
            const QString name = QString::fromUtf8(d.mid(int(u32(d, 16)), int(u32(d, 12)) - 1));
            d.replace(4, 8, QByteArray(8, '\0'));    // next, prev
            d.replace(32, 4, QByteArray(4, '\0'));   // nRows
            d.replace(40, 12, QByteArray(12, '\0'));   // firstRow, lastRow, count
            // The field count at 20 and the offset of the field array at 24 come from the
            // descriptor itself, so each 44-byte field entry has its 8 bytes at offset 36 cleared.
            for (quint32 f = 0; f < u32(d, 20); ++f)
                d.replace(int(u32(d, 24) + 44 * f + 36), 8, QByteArray(8, '\0'));   // hash table, T-tree
            // Keying by name compares tables whatever oids they got; a duplicate name keeps the
            // later descriptor.
            out[name] = d;
        };
        // Oid 1 is the metatable's own descriptor. Its firstRow at 40 starts the chain of table
        // descriptors, linked through next at 4 until a zero oid.
        add(record(1));
        for (quint32 oid = u32(record(1), 40); oid; oid = u32(record(oid), 4))
            add(record(oid));
        return out;
    }
};

// Starts from standard(24) and bends each mail by its 1-based position k. Labels: k % 3 == 0 gets
// 301 labels from -5 to 295, k % 3 == 1 gets three labels including -1, and the rest keep theirs.
OldStoreFixture::Content awkwardContent(Width width)
{
    OldStoreFixture::Content c = OldStoreFixture::standard(24);
    c.offsetWidth = width;
    int k = 0;
    for (auto& mail : c.mails) {
        OldStore::CMailInfo& m = mail.row;
        ++k;
        if (k % 3 == 0)
            for (int j = 0; j < 301; ++j)
                m.arrayLabel.push_back(j - 5);
        else if (k % 3 == 1)
            m.arrayLabel = {1, 2, -1};
        if (k % 5 == 0)
            m.cMailTime = -86400 * k;
        // Checked after the multiple-of-5 case, so a k divisible by both 5 and 7 ends with time 0.
        if (k % 7 == 0)
            m.cMailTime = 0;
        // Multiples of 4 get high-bit integers, every listed flag set and a 70000-byte plain text.
        if (k % 4 == 0) {
            m.iMailStatus = 0xffff;
            m.iDelFalg = 0x8001;
            m.uFileID = 0xfffffff0u;
            m.uLastFolderID = 0x80000000u;
            m.rAdudReplayFlag = m.uReadReceipt = m.uAgentStatus = m.rAdudGroup = m.uEncrypt = true;
            m.sPlainText = std::string(70000, 'p');
            // The length argument keeps the embedded NUL byte, which a plain C string would end
            // at.
            m.sBccReceiver = std::string("\xc3\xbc\0\x01", 4);
        }
    }
    return c;
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows its namesake runs
// once per row.
class TestFastDbWriter : public QObject {
    Q_OBJECT
private slots:
    void descriptorsAreTheOlderClients_data()
    {
        QTest::addColumn<Width>("width");
        QTest::addColumn<QString>("fixture");
        // Each width is compared with a library-written fixture of the same width.
        QTest::newRow("4-byte offsets") << Width::Four << QStringLiteral("mailDb-32-small.fdb");
        QTest::newRow("8-byte offsets") << Width::Eight << QStringLiteral("mailDb-40-small.fdb");
    }
    void descriptorsAreTheOlderClients()
    {
        QFETCH(Width, width);
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        // The fixture is unpacked beside the subdirectory "ours", where the writer puts its store,
        // so both live in one temporary directory.
        QVERIFY(FastDbFixtures::unpack(fixture, dir.filePath(fixture)));
        QString error;
        QVERIFY2(OldStoreFixture::write(dir.filePath(QStringLiteral("ours")), awkwardContent(width), &error),
                 qPrintable(error));
        RawStore library, ours;
        QVERIFY(library.load(dir.filePath(fixture), int(width)));
        QVERIFY(ours.load(dir.filePath(QStringLiteral("ours/mailDb.fdb")), int(width)));
        const auto expected = library.descriptors();
        const auto written = ours.descriptors();
        QCOMPARE(written.size(), std::size_t(14));   // the metatable and the thirteen tables
        // Loops over the library's names, so an extra table of ours is caught only by the size
        // check above.
        for (const auto& d : expected) {
            QVERIFY2(written.count(d.first), qPrintable(d.first));
            QVERIFY2(written.at(d.first) == d.second,
                     qPrintable(d.first + QStringLiteral(": ") + written.at(d.first).toHex() + QStringLiteral(" / ") +
                                d.second.toHex()));
        }
        // The metatable lists the tables newest registration first, as the older client's store does.
        QStringList order, libraryOrder;
        for (quint32 oid = u32(ours.record(1), 40); oid; oid = u32(ours.record(oid), 4))
            order << QString::fromUtf8(ours.record(oid).mid(int(u32(ours.record(oid), 16))).constData());
        for (quint32 oid = u32(library.record(1), 40); oid; oid = u32(library.record(oid), 4))
            libraryOrder << QString::fromUtf8(library.record(oid).mid(int(u32(library.record(oid), 16))).constData());
        QCOMPARE(order, libraryOrder);
    }

    void fileHoldsWhatTheLibraryNeeds_data()
    {
        QTest::addColumn<Width>("width");
        QTest::addColumn<quint32>("indexSize");
        QTest::addColumn<quint32>("mode");
        // The expected indexSize and mode per width are compared literally with what the writer
        // stores.
        QTest::newRow("4-byte offsets") << Width::Four << quint32(524288) << quint32(0x80004);
        QTest::newRow("8-byte offsets") << Width::Eight << quint32(4195328) << quint32(0x80006);
    }
    void fileHoldsWhatTheLibraryNeeds()
    {
        QFETCH(Width, width);
        QFETCH(quint32, indexSize);
        QFETCH(quint32, mode);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(OldStoreFixture::write(dir.path(), awkwardContent(width), &error), qPrintable(error));
        RawStore s;
        QVERIFY(s.load(dir.filePath(QStringLiteral("mailDb.fdb")), int(width)));
        const int w = int(width);
        const QByteArray& b = s.bytes;
        // The size field at offset 0 must equal the file length.
        QCOMPARE(offsetAt(b, 0, w), quint64(b.size()));   // size: closed cleanly
        QCOMPARE(u32(b, w), 0u);                           // curr
        QCOMPARE(u32(b, w + 4), 0u);                       // dirty
        QCOMPARE(u32(b, w + 8), 1u);                       // initialized
        // The version fields follow the two roots: 16 + 2 * 24 = 64 for width 4, and 24 + 2 * 32 =
        // 88 for width 8.
        const int versions = w == 4 ? 64 : 88;
        QCOMPARE(u32(b, versions), 3u);
        QCOMPARE(u32(b, versions + 4), 75u);
        QCOMPARE(u32(b, versions + 8), mode);
        QCOMPARE(s.indexSize, indexSize);
        // Both roots name the same committed index, the shadow copy holding the same entries.
        const int rootSize = w == 4 ? 24 : 32, roots = w == 4 ? 16 : 24;
        // curr is 0 here, so root 1 must hold root 0's shadow as its index and root 0's index as
        // its shadow.
        QCOMPARE(offsetAt(b, roots + rootSize, w), s.shadow);
        QCOMPARE(offsetAt(b, roots + rootSize + w, w), s.index);
        // Compares all indexSize entries of both copies, not only the used ones.
        QCOMPARE(b.mid(int(s.index), int(indexSize) * w), b.mid(int(s.shadow), int(indexSize) * w));

        // Every object lies in the file, in whole allocation units that no other object shares, and is
        // marked in the allocation bitmap (its pages are the objects tagged 1 from oid 2 on).
        const quint64 freeHandle = quint64(1) << (8 * w - 1);
        // Oid 0 holds only the free flag, the top bit of an entry.
        QCOMPARE(s.entry(0), freeHandle);
        // The header page and both index copies take part in the overlap check as objects too.
        std::vector<std::pair<quint64, quint64>> objects = {{0, 4096},
                                                            {s.index, quint64(indexSize) * quint64(w)},
                                                            {s.shadow, quint64(indexSize) * quint64(w)}};
        QByteArray bitmap;
        // Bitmap pages run from oid 2 up to the first free entry. Each is tagged 1 and is one
        // 4096-byte page, concatenated in oid order so that bit n covers 16-byte unit n.
        for (quint32 oid = 2; s.entry(oid) != freeHandle; ++oid) {
            QCOMPARE(s.entry(oid) & 7, quint64(1));
            bitmap += b.mid(int(s.entry(oid) & ~quint64(7)), 4096);
            objects.push_back({s.entry(oid) & ~quint64(7), 4096});
        }
        // Each page covers 4096 * 8 * 16 = 524288 bytes of file, so the pages together must reach
        // the file's length.
        QVERIFY(quint64(bitmap.size()) * 8 * 16 >= quint64(b.size()));
        for (quint32 oid = 1; oid < s.indexUsed; ++oid) {
            const quint64 e = s.entry(oid);
            if (e & freeHandle)
                continue;
            // Tag 1 is expected from oid 2 below 2 + 8192 (width 4) or 2 + 2097152 (width 8); tag
            // 0 is expected for oid 1 and beyond that range.
            QCOMPARE(e & 7, oid == 1 || oid >= 2 + (w == 4 ? 8192u : 2097152u) ? quint64(0) : quint64(1));
            if ((e & 7) == 0) {
                // Tag-0 objects must start on a 16-byte boundary; their size is their first u32.
                QCOMPARE(e % 16, quint64(0));
                objects.push_back({e, u32(b, qint64(e))});
            }
        }
        // Sorted by offset, each object only has to end before its next neighbour starts.
        std::sort(objects.begin(), objects.end());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto [at, size] = objects[i];
            QVERIFY(at + size <= quint64(b.size()));
            if (i + 1 < objects.size())
                QVERIFY2(at + size <= objects[i + 1].first, qPrintable(QString::number(at, 16)));
            // Every 16-byte unit an object touches must be marked, with its end rounded up: at
            // 0x20 with size 20 that is units 2 and 3.
            for (quint64 unit = at / 16; unit < (at + size + 15) / 16; unit += 1)
                QVERIFY2(quint8(bitmap.at(int(unit / 8))) & (1u << (unit % 8)), qPrintable(QString::number(at, 16)));
        }
    }

    void everyValueReadsBack_data()
    {
        QTest::addColumn<Width>("width");
        QTest::newRow("4-byte offsets") << Width::Four;
        QTest::newRow("8-byte offsets") << Width::Eight;
    }
    void everyValueReadsBack()
    {
        QFETCH(Width, width);
        const OldStoreFixture::Content c = awkwardContent(width);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(OldStoreFixture::write(dir.path(), c, &error), qPrintable(error));
        OldMailStore store;
        QStringList errors;
        // Every problem the reader reports is collected, and the test ends by requiring none.
        store.setErrorHandler([&errors](const OldMailStore::Problem& p) { errors << QString::fromStdString(p.message); });
        QVERIFY(store.open(dir.filePath(QStringLiteral("mailDb.fdb")).toStdString()));
        for (const auto& mail : c.mails) {
            std::vector<OldStore::CMailInfo> rows;
            // Looks mails up by uDbMailUid and expects exactly one row for each.
            QVERIFY(store.mailsById(mail.row.uDbMailUid, &rows));
            QCOMPARE(rows.size(), std::size_t(1));
            const OldStore::CMailInfo& m = rows.front();
            const OldStore::CMailInfo& e = mail.row;
            QCOMPARE(m.sMailUid, e.sMailUid);
            QCOMPARE(m.cMailTime, e.cMailTime);
            QCOMPARE(m.sSubject, e.sSubject);
            QCOMPARE(m.sSender, e.sSender);
            QCOMPARE(m.sReceiver, e.sReceiver);
            QCOMPARE(m.sCcReceiver, e.sCcReceiver);
            QCOMPARE(m.sBccReceiver, e.sBccReceiver);
            QCOMPARE(m.rAdudSize, e.rAdudSize);
            QCOMPARE(m.rAdudStar, e.rAdudStar);
            QCOMPARE(m.iMailStatus, e.iMailStatus);
            QCOMPARE(m.rAdudReplayFlag, e.rAdudReplayFlag);
            QCOMPARE(m.rAdudFwFlag, e.rAdudFwFlag);
            QCOMPARE(m.iDelFalg, e.iDelFalg);
            QCOMPARE(m.sPlainText, e.sPlainText);
            QCOMPARE(m.iReceiveStatus, e.iReceiveStatus);
            QCOMPARE(m.iFilterStatus, e.iFilterStatus);
            QCOMPARE(m.uAgentStatus, e.uAgentStatus);
            QCOMPARE(m.uFolderID, e.uFolderID);
            QCOMPARE(m.uLastFolderID, e.uLastFolderID);
            QCOMPARE(m.uAccountFolderID, e.uAccountFolderID);
            QCOMPARE(m.uFileID, e.uFileID);
            QCOMPARE(m.sAttachName, e.sAttachName);
            QCOMPARE(m.uHaveAttach, e.uHaveAttach);
            QCOMPARE(m.rAdudGroup, e.rAdudGroup);
            QCOMPARE(m.uEncrypt, e.uEncrypt);
            QCOMPARE(m.iSendStatus, e.iSendStatus);
            QCOMPARE(m.iMailType, e.iMailType);
            QCOMPARE(m.uReadReceipt, e.uReadReceipt);
            QCOMPARE(m.arrayLabel, e.arrayLabel);
        }
        std::vector<OldStore::CMailFolderInfo> folders;
        QVERIFY(store.folders(&folders));
        // Folders are compared by position, so the reader must return them in content order.
        QCOMPARE(folders.size(), c.folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i) {
            QCOMPARE(folders[i].uFolderId, c.folders[i].uFolderId);
            QCOMPARE(folders[i].iProtocol, c.folders[i].iProtocol);
            QCOMPARE(folders[i].sLocalPath, c.folders[i].sLocalPath);
        }
        std::vector<OldStore::CRuleInfo> rules;
        QVERIFY(store.rules(&rules));
        QCOMPARE(rules.size(), c.rules.size());
        // The checks at fixed positions expect 4000000000 there, a value above the signed 32-bit
        // range.
        QCOMPARE(rules[0].uSize, 4000000000u);
        std::vector<OldStore::CImapNumContol> numbers;
        QVERIFY(store.imapNumbers(&numbers));
        QCOMPARE(numbers.size(), c.imapNumbers.size());
        QCOMPARE(numbers[1].uImapID, 4000000000u);
        std::vector<OldStore::CMailLabelRef> refs;
        QVERIFY(store.labelRefs(&refs));
        QCOMPARE(refs.size(), c.labelRefs.size());
        std::vector<OldStore::CImapCommand> commands;
        QVERIFY(store.imapCommands(&commands));
        QCOMPARE(commands.size(), c.imapCommands.size());
        // Attachments are only checked to be found for their mail, not field by field.
        for (const auto& a : c.attachments) {
            std::vector<OldStore::CAttachmentInfo> rows;
            QVERIFY(store.attachmentsByMail(a.uDbMailUid, &rows));
            QVERIFY(!rows.empty());
        }
        QCOMPARE(errors, QStringList());
    }

    void damagedExtensionRowFailsItsMailOnly()
    {
        // Uses the plain standard content; poisonMailIds lists the mails whose extension rows the
        // writer damages, in no particular order.
        OldStoreFixture::Content c = OldStoreFixture::standard(20);
        c.poisonMailIds = {1, 13, 3};   // mail 3 has no extension row: it gets a damaged one
        QTemporaryDir dir;
        QString error;
        QVERIFY2(OldStoreFixture::write(dir.path(), c, &error), qPrintable(error));
        OldMailStore store;
        int errors = 0;
        store.setErrorHandler([&errors](const OldMailStore::Problem&) { ++errors; });
        QVERIFY(store.open(dir.filePath(QStringLiteral("mailDb.fdb")).toStdString()));
        for (std::uint32_t id = 1; id <= 20; ++id) {
            std::vector<OldStore::CMailExtendInfo> rows;
            const bool poisoned = id == 1 || id == 13 || id == 3;
            // Only the poisoned ids fail, while their mail rows still read.
            QCOMPARE(store.extendsByMail(id, &rows), !poisoned);
            std::vector<OldStore::CMailInfo> mails;
            QVERIFY(store.mailsById(id, &mails));   // the mail row itself reads
            QCOMPARE(mails.size(), std::size_t(1));
        }
        // It fails every time it is read, and each damaged row is told once.
        std::vector<OldStore::CMailExtendInfo> rows;
        // Reading mail 13 again fails once more, yet the count stays at 3, one per damaged row.
        QVERIFY(!store.extendsByMail(13, &rows));
        QCOMPARE(errors, 3);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(TestFastDbWriter)
#include "tst_fastdbwriter.moc"
