// The pieces under Cistern's protocol: the escaped record layout, the message-file paths of the older
// store, and the folder-number table of the engine's configuration file.
#include "CMailDbExport.h"
#include "CqrFileOject.h"
#include "DumpFormat.h"
#include "MailFileStore.h"

#include "tessel/AppPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Registers std::string as a test data type, so the rows below can carry raw bytes as they are,
// including an embedded zero byte.
Q_DECLARE_METATYPE(std::string)

namespace {
using Table = QVector<QPair<int, int>>;
}

// Each private slot is one test. A slot ending in _data supplies the rows that QFETCH hands to the
// slot of the same name.
class TestDumpFormat : public QObject {
    Q_OBJECT
private slots:
    // Every row is a field content that the record text has to carry unchanged. Tab ends a record
    // and form feed separates fields (see textEndsAtLineEnd), raw line breaks must not appear in
    // the output, and backslash is the escape character itself.
    void roundTrip_data()
    {
        QTest::addColumn<std::string>("field");
        QTest::newRow("plain") << std::string("Quarterly figures");
        QTest::newRow("empty") << std::string();
        QTest::newRow("tab") << std::string("a\tb");
        QTest::newRow("form feed") << std::string("a\fb");
        QTest::newRow("line breaks") << std::string("a\r\nb\n");
        QTest::newRow("zero in the middle") << std::string("a\0b", 3);
        QTest::newRow("backslashes and escapes as text") << std::string("\\n \\t \\\\ \\");
        QTest::newRow("utf-8") << std::string("项目进度 Übersicht");
    }

    // Writes a three-field record and a one-field record, then parses the text back. The number 42
    // returns as its decimal text "42", because parsed records hold only strings.
    void roundTrip()
    {
        QFETCH(std::string, field);
        DumpFormat::RecordWriter w;
        w.text(field);
        w.number(42);
        w.text(field);
        w.endRecord();
        w.text(field);
        w.endRecord();
        const std::string text = w.result();
        // The escaped output never holds a raw newline, even for the "line breaks" row, so a whole
        // dump can sit on one line.
        QVERIFY(text.find('\n') == std::string::npos);
        QCOMPARE(text.back(), '\t');
        std::vector<DumpFormat::Record> records;
        // The appended "\n" marks where the text ends; parseRecords stops there, as
        // textEndsAtLineEnd shows.
        QVERIFY(DumpFormat::parseRecords(text + "\n", &records));
        const std::vector<DumpFormat::Record> expected{{field, "42", field}, {field}};
        QCOMPARE(records, expected);
    }

    // Each row must make parseRecords fail: a backslash with nothing to escape, an escape letter
    // it does not know, fields with no closing tab, and bytes after the last closing tab.
    void malformed_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::newRow("dangling backslash") << std::string("abc\\\t");
        QTest::newRow("unknown escape") << std::string("a\\qb\t");
        QTest::newRow("record without its tab") << std::string("a\fb");
        QTest::newRow("field after the last record") << std::string("a\tb");
    }

    void malformed()
    {
        QFETCH(std::string, text);
        std::vector<DumpFormat::Record> records;
        QVERIFY(!DumpFormat::parseRecords(text, &records));
    }

    // Parsing stops at the line end. The well-formed "ignored\t" after "\r\n" is never read, so
    // "a\fb\t" gives the single record {"a", "b"}.
    void textEndsAtLineEnd()
    {
        std::vector<DumpFormat::Record> records;
        QVERIFY(DumpFormat::parseRecords("a\fb\t\r\nignored\t", &records));
        QCOMPARE(records, (std::vector<DumpFormat::Record>{{"a", "b"}}));
    }

    // In "replacement holds the pattern", "aa" with a→aa gives "aaaa": the search goes on after
    // each inserted replacement and never matches inside it. An empty pattern leaves the source
    // unchanged.
    void replaceAll_data()
    {
        QTest::addColumn<std::string>("source");
        QTest::addColumn<std::string>("from");
        QTest::addColumn<std::string>("to");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("each occurrence") << std::string("a\r\nb\r\n") << std::string("\r\n") << std::string("  ")
                                         << std::string("a  b  ");
        QTest::newRow("replacement holds the pattern") << std::string("aa") << std::string("a") << std::string("aa")
                                                       << std::string("aaaa");
        QTest::newRow("nothing to find") << std::string("abc") << std::string("x") << std::string("y")
                                         << std::string("abc");
        QTest::newRow("empty pattern") << std::string("abc") << std::string() << std::string("y")
                                       << std::string("abc");
    }

    void replaceAll()
    {
        QFETCH(std::string, source);
        QFETCH(std::string, from);
        QFETCH(std::string, to);
        QFETCH(std::string, expected);
        QCOMPARE(CMailDbExport::replaceAll(source, from, to), expected);
    }

    // In every row the first folder level is id mod 32 and the second is (id / 32) mod 32, taken
    // as floor division. For example, 1234 = 38·32 + 18 gives 18, and 38 mod 32 gives 6. For -5
    // both levels wrap, to 27 and 31, while the file name stays "-5".
    void mailPaths_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("relative");
        QTest::newRow("0") << 0 << "all/0/0/0";
        QTest::newRow("31") << 31 << "all/31/0/31";
        QTest::newRow("32") << 32 << "all/0/1/32";
        QTest::newRow("1024") << 1024 << "all/0/0/1024";
        QTest::newRow("1234") << 1234 << "all/18/6/1234";
        QTest::newRow("negative stays a plain name") << -5 << "all/27/31/-5";
    }

    // ZEDO_HOME must be set before ResetDataRootForTests, so the data root is worked out again
    // from the new temporary home. getMailFilePath puts the relative path under <home>/storage/.
    void mailPaths()
    {
        QFETCH(int, id);
        QFETCH(QString, relative);
        QTemporaryDir home;
        qputenv("ZEDO_HOME", home.path().toLocal8Bit());
        ResetDataRootForTests();
        QCOMPARE(QString::fromStdString(MailFileStore::getMailRelativePath("all", id)), relative);
        // The storage folder is made on demand.
        QCOMPARE(QString::fromStdString(MailFileStore::getMailFilePath(id)),
                 home.path() + QStringLiteral("/storage/") + relative);
        QVERIFY(QFileInfo(home.path() + QStringLiteral("/storage")).isDir());
        std::string part;
        // Asking for part 3 of the id gives -1 for every id in the rows.
        QCOMPARE(MailFileStore::getIdPart(id, 3, part), -1);
    }

    // getFileSize gives 0 for an existing empty file and -1 for a missing file or an empty path,
    // so -1 cannot be mistaken for an empty file.
    void fileSizes()
    {
        QTemporaryDir dir;
        const std::string empty = dir.path().toStdString() + "/empty";
        // The temporary QFile creates the file and closes it again when the statement ends.
        QFile(QString::fromStdString(empty)).open(QIODevice::WriteOnly);
        QCOMPARE(MailFileStore::getFileSize(empty), std::int64_t(0));
        QCOMPARE(MailFileStore::getFileSize(dir.path().toStdString() + "/missing"), std::int64_t(-1));
        QCOMPARE(MailFileStore::getFileSize(std::string()), std::int64_t(-1));
    }

    // The file holds 1024 int32 key slots from byte 0 and their values from byte 4096. A key of 0
    // or -1 ends the table, an earlier key wins over a later duplicate, and values may be
    // negative. The "1024 keys" row fills every slot, so reading must also stop at the end of the
    // slots.
    void folderNumbers_data()
    {
        QTest::addColumn<Table>("cells");      // (key, value) from slot 0
        QTest::addColumn<Table>("expected");   // the map, ascending
        QTest::newRow("first key 0 ends the table") << Table{{0, 1}, {5, 6}} << Table{};
        QTest::newRow("first key negative") << Table{{-1, 1}, {5, 6}} << Table{};
        QTest::newRow("keys after a free slot are not read") << Table{{5, 50}, {-1, 0}, {7, 70}} << Table{{5, 50}};
        QTest::newRow("same key twice keeps the first") << Table{{5, 50}, {5, 51}} << Table{{5, 50}};
        QTest::newRow("negative numbers") << Table{{3, -6}} << Table{{3, -6}};
        Table full, fullMap;
        for (int i = 1; i <= 1024; ++i) {
            full.append({i, i * 10});
            fullMap.append({i, i * 10});
        }
        QTest::newRow("1024 keys") << full << fullMap;
    }

    // Builds the 16384-byte image by hand in little-endian order: the key of cell i at i*4 and its
    // value at 4096 + i*4. The std::map read back comes out in ascending key order, which is the
    // order the expected Table is written in.
    void folderNumbers()
    {
        QFETCH(Table, cells);
        QFETCH(Table, expected);
        QTemporaryDir dir;
        QByteArray bytes(16384, '\0');
        // Marks every key slot free first, so that only the cells given count as keys.
        for (int i = 0; i < 1024; ++i)
            qToLittleEndian<qint32>(-1, bytes.data() + i * 4);
        for (int i = 0; i < cells.size(); ++i) {
            qToLittleEndian<qint32>(cells[i].first, bytes.data() + i * 4);
            qToLittleEndian<qint32>(cells[i].second, bytes.data() + 4096 + i * 4);
        }
        const QString path = dir.path() + QStringLiteral("/marrow.conf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        CqrFileOject table;
        QVERIFY(table.open(path));
        std::map<int, int> got;
        QVERIFY(table.readTable(got));
        Table gotTable;
        for (const auto& e : got)
            gotTable.append({e.first, e.second});
        QCOMPARE(gotTable, expected);
    }

    // A 100-byte file is read as if zero-filled up to the full 16384 bytes. Key 9's value sits at
    // byte 4096, past the bytes written, so it reads as 0. After close the file on disk has grown
    // to that size.
    void shortFileIsExtended()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/marrow.conf");
        QByteArray head(100, '\0');
        qToLittleEndian<qint32>(9, head.data());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.close();
        CqrFileOject table;
        QVERIFY(table.open(path));
        std::map<int, int> got;
        QVERIFY(table.readTable(got));
        // Key 9 in slot 0, then key 0 in slot 1: one entry, its value from the zero-filled extension.
        QCOMPARE(got, (std::map<int, int>{{9, 0}}));
        table.close();
        QCOMPARE(QFileInfo(path).size(), qint64(16384));
    }

    void newFileHasAnEmptyTableAndNeedsItsFolder()
    {
        QTemporaryDir dir;
        CqrFileOject table;
        // open does not create a missing parent folder; it fails instead.
        QVERIFY(!table.open(dir.path() + QStringLiteral("/config/marrow.conf")));
        // A new file in an existing folder opens with an empty table, and what writeTable stores
        // reads back as a map.
        QVERIFY(table.open(dir.path() + QStringLiteral("/marrow.conf")));
        std::map<int, int> got;
        QVERIFY(table.readTable(got));
        QVERIFY(got.empty());
        QVERIFY(table.writeTable({{4, 40}, {2, 20}}));
        got.clear();
        table.readTable(got);
        QCOMPARE(got, (std::map<int, int>{{2, 20}, {4, 40}}));
    }
};

// Runs the tests with a core application object, without a GUI.
QTEST_GUILESS_MAIN(TestDumpFormat)
#include "tst_dumpformat.moc"
