// Folder names as they travel to and from an IMAP server: the modified UTF-7 of RFC 3501 (5.1.3), with
// characters beyond the basic plane as UTF-16 surrogate pairs. The wire forms below are worked out by hand
// from the UTF-16 units (or quoted from the RFC), e.g. U+1F4F7 = D83D DCF7 -> bytes D8 3D DC F7 ->
// 110110 000011 110111 011100 111101 11(0000) -> "2D3c9w".
#include "net/MailboxNames.h"

#include <QtTest/QTest>

using namespace marrow::net;

// Checks encodeMailboxName, decodeMailboxName and the path functions against hand-made wire forms,
// in both directions where a name is valid.
class MailboxNamesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row must encode to exactly its wire bytes and decode back to exactly its name.
    void bothWays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("ascii") << QStringLiteral("INBOX") << QByteArray("INBOX");
        // A literal "&" is written as "&-", outside any base64 run.
        QTest::newRow("ampersand") << QStringLiteral("Tom & Jerry") << QByteArray("Tom &- Jerry");
        // é is U+00E9: bytes 00 E9 -> 000000 001110 1001(00) -> "AOk", closed with "-".
        QTest::newRow("latin-1") << QStringLiteral("caf\u00e9") << QByteArray("caf&AOk-");
        QTest::newRow("rfc: chinese") << QStringLiteral("\u53f0\u5317") << QByteArray("&U,BTFw-");
        QTest::newRow("rfc: japanese") << QStringLiteral("\u65e5\u672c\u8a9e") << QByteArray("&ZeVnLIqe-");
        // Adjacent non-ASCII characters share one run; closing and reopening between them would be
        // a superfluous shift.
        QTest::newRow("rfc: one run, no superfluous shift")
            << QStringLiteral("\u53f0\u5317\u65e5\u672c\u8a9e") << QByteArray("&U,BTF2XlZyyKng-");
        // The "-" that ends a run comes before the following ASCII character.
        QTest::newRow("rfc: shift back before ascii") << QStringLiteral("\u263a!") << QByteArray("&Jjo-!");
        QTest::newRow("emoji U+1F4F7") << QStringLiteral("Fotos\U0001F4F7") << QByteArray("Fotos&2D3c9w-");
        QTest::newRow("cjk extension b U+20000") << QStringLiteral("Akte\U00020000") << QByteArray("Akte&2EDcAA-");
        // Four UTF-16 units are 64 bits, which take 11 base64 characters with 2 zero padding bits.
        QTest::newRow("two pairs in one run")
            << QStringLiteral("\U00020000\U0001F4F7") << QByteArray("&2EDcANg93Pc-");
        // Three units are 48 bits, exactly 8 base64 characters, so there are no padding bits.
        QTest::newRow("basic plane and a pair in one run")
            << QStringLiteral("\u00e9\U0001F4F7") << QByteArray("&AOnYPdz3-");
        QTest::newRow("pair between ascii") << QStringLiteral("a\U0001F4F7b") << QByteArray("a&2D3c9w-b");
    }

    // ok is cleared before each call, so the checks prove that each function sets it to true.
    void bothWays()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, wire);
        bool ok = false;
        QCOMPARE(encodeMailboxName(name, &ok), wire);
        QVERIFY(ok);
        ok = false;
        QCOMPARE(decodeMailboxName(wire, &ok), name);
        QVERIFY(ok);
    }

    // What a server may send that is not valid modified UTF-7: the raw text is kept, and said to be raw.
    void brokenFormsKeepTheRawName_data()
    {
        // Each row gives bytes a server might send and the text that must come back when they are
        // not valid modified UTF-7.
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("raw");
        // The run is never closed with "-" before the "!".
        QTest::newRow("rfc: no shift back") << QByteArray("&Jjo!") << QStringLiteral("&Jjo!");
        // Two runs touch with "-&" between them, which the encoder never writes (see the "one run"
        // row above).
        QTest::newRow("rfc: superfluous shift") << QByteArray("&U,BTFw-&ZeVnLIqe-") << QStringLiteral("&U,BTFw-&ZeVnLIqe-");
        // The name ends inside a run.
        QTest::newRow("unfinished run") << QByteArray("caf&AOk") << QStringLiteral("caf&AOk");
        // "=" is not part of the modified base64 alphabet.
        QTest::newRow("not base64") << QByteArray("&A=k-") << QStringLiteral("&A=k-");
        // "l" differs from the valid "k" of "&AOk-" only in the two low bits, which are padding
        // and must be zero.
        QTest::newRow("padding bits set") << QByteArray("&AOl-") << QStringLiteral("&AOl-");
        // Four base64 characters are 24 bits: one 16-bit unit and 8 leftover bits, more than
        // padding can be.
        QTest::newRow("a char too many") << QByteArray("&AOkA-") << QStringLiteral("&AOkA-");
        QTest::newRow("lone high surrogate") << QByteArray("&2D0-") << QStringLiteral("&2D0-");
        QTest::newRow("lone low surrogate") << QByteArray("&3Pc-") << QStringLiteral("&3Pc-");
        QTest::newRow("pair reversed") << QByteArray("&3PfYPQ-") << QStringLiteral("&3PfYPQ-");
        // Each half is alone in its own run, so the pair is not joined across runs.
        QTest::newRow("pair split over two runs") << QByteArray("&2D0-&3Pc-") << QStringLiteral("&2D0-&3Pc-");
        // A character that could be written directly must not appear inside a run.
        QTest::newRow("printable ascii in base64") << QByteArray("&AGE-") << QStringLiteral("&AGE-");
        QTest::newRow("separator in base64") << QByteArray("a&AC4-b") << QStringLiteral("a&AC4-b");
        // NUL and the control characters in the next rows decode to characters a name may not
        // hold.
        QTest::newRow("nul") << QByteArray("&AAA-") << QStringLiteral("&AAA-");
        QTest::newRow("control character U+001F") << QByteArray("a&AB8-b") << QStringLiteral("a&AB8-b");
        QTest::newRow("delete U+007F") << QByteArray("&AH8-") << QStringLiteral("&AH8-");
        // "ZZZ" is 18 bits: one unit and two padding bits, of which the low one is set.
        QTest::newRow("padding bits set, server-made") << QByteArray("Bad&ZZZ-") << QStringLiteral("Bad&ZZZ-");
        // Bytes above ASCII are read as UTF-8 for the returned text, but ok still reports the name
        // as not valid.
        QTest::newRow("8-bit utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
    }

    // ok starts true so the check proves the decoder clears it.
    void brokenFormsKeepTheRawName()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QString, raw);
        bool ok = true;
        QCOMPARE(decodeMailboxName(wire, &ok), raw);
        QVERIFY(!ok);
    }

    void unsendableNames_data()
    {
        QTest::addColumn<QString>("name");
        // A null QString: an empty name cannot be sent.
        QTest::newRow("empty") << QString();
        QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + QStringLiteral("x");
        QTest::newRow("lone low surrogate at the end") << QStringLiteral("x") + QString(QChar(0xdcf7));
        // fromLatin1 with an explicit length keeps the embedded NUL as part of the name.
        QTest::newRow("nul") << QString::fromLatin1("a\0b", 3);
        // Control characters: a name read back never holds one (see brokenFormsKeepTheRawName).
        QTest::newRow("U+0001") << QStringLiteral("a\u0001b");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        QTest::newRow("U+001E") << QStringLiteral("\u001eab");
        QTest::newRow("U+001F") << QStringLiteral("a\u001fb");
        QTest::newRow("delete U+007F") << QStringLiteral("a\u007f");
    }

    // A name that cannot be sent must give empty bytes and a false ok, not a partial encoding.
    void unsendableNames()
    {
        QFETCH(QString, name);
        bool ok = true;
        QVERIFY(encodeMailboxName(name, &ok).isEmpty());
        QVERIFY(!ok);
    }

    // Paths join per-part encodings with the server's separator; '\0' stands for a server without
    // hierarchy, which takes one part only.
    void paths_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QByteArray>("wire");
        // Each part is encoded on its own, so every run closes before the next separator.
        QTest::newRow("rfc example") << QStringList{"~peter", "mail", "\u53f0\u5317", "\u65e5\u672c\u8a9e"} << '/'
                                     << QByteArray("~peter/mail/&U,BTFw-/&ZeVnLIqe-");
        QTest::newRow("namespace prefix and a child")
            << QStringList{"INBOX", "Fotos\U0001F4F7", "Kinder"} << '.' << QByteArray("INBOX.Fotos&2D3c9w-.Kinder");
        QTest::newRow("flat server") << QStringList{"Akte\U00020000"} << '\0' << QByteArray("Akte&2EDcAA-");
    }

    // Encodes the parts and splits the wire form back, both with ok cleared first.
    void paths()
    {
        QFETCH(QStringList, path);
        QFETCH(char, separator);
        QFETCH(QByteArray, wire);
        bool ok = false;
        QCOMPARE(encodeMailboxPath(path, separator, &ok), wire);
        QVERIFY(ok);
        ok = false;
        QCOMPARE(decodeMailboxPath(wire, separator, &ok), path);
        QVERIFY(ok);
    }

    void unsendablePaths_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<char>("separator");
        // The separator inside a part would split it into two levels when read back.
        QTest::newRow("separator in a name") << QStringList{"INBOX", "a.b"} << '.';
        QTest::newRow("empty name") << QStringList{"INBOX", ""} << '.';
        // With no separator a second level cannot be written.
        QTest::newRow("two levels on a flat server") << QStringList{"a", "b"} << '\0';
        // An empty list has no name to send.
        QTest::newRow("no path") << QStringList{} << '/';
    }

    void unsendablePaths()
    {
        QFETCH(QStringList, path);
        QFETCH(char, separator);
        bool ok = true;
        // A refused path gives empty bytes, as a refused name does.
        QVERIFY(encodeMailboxPath(path, separator, &ok).isEmpty());
        QVERIFY(!ok);
    }

    // A listed name as the engine keeps it: valid parts decoded, every other part kept as the server's bytes,
    // which go back out unchanged (also below it), and shown as UTF-8 as far as that reads.
    void listedPaths_data()
    {
        // The bytes as a server listed them.
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QStringList>("shown");
        // For each part, whether it is kept as the server's bytes rather than decoded.
        QTest::addColumn<QList<bool>>("raw");
        // The value ok must have afterwards.
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("valid") << QByteArray("INBOX.caf&AOk-") << '.' << QStringList{"INBOX", "caf\u00e9"}
                               << QList<bool>{false, false} << true;
        // Only the broken part stays raw; the parts on either side are still decoded.
        QTest::newRow("broken parent, valid child") << QByteArray("INBOX.Bad&ZZZ-.Kind") << '.'
                                                    << QStringList{"INBOX", "Bad&ZZZ-", "Kind"}
                                                    << QList<bool>{false, true, false} << false;
        // A UTF-8 part is shown decoded, but it stays raw and makes the path not well formed.
        QTest::newRow("utf-8") << QByteArray("INBOX.Caf\xc3\xa9") << '.' << QStringList{"INBOX", "Caf\u00e9"}
                               << QList<bool>{false, true} << false;
        // The byte E9 alone is not valid UTF-8, so it is shown as U+FFFD while the raw bytes are
        // kept.
        QTest::newRow("neither utf-7 nor utf-8") << QByteArray("Caf\xe9.x") << '.' << QStringList{"Caf\ufffd", "x"}
                                                 << QList<bool>{true, false} << false;
        // With no separator the "." is not split on, so the whole name is one raw part.
        QTest::newRow("flat server") << QByteArray("a.b&ZZZ-") << '\0' << QStringList{"a.b&ZZZ-"} << QList<bool>{true}
                                     << false;
        // An empty level is a level of its own: "INBOX..Old" is not "INBOX.Old".
        QTest::newRow("an empty level") << QByteArray("INBOX..Old") << '.' << QStringList{"INBOX", "", "Old"}
                                        << QList<bool>{false, true, false} << true;
        // An empty first level counts as raw, as the empty middle level above does, but neither
        // makes the path not well formed.
        QTest::newRow("an empty first level") << QByteArray("/home/x") << '/' << QStringList{"", "home", "x"}
                                              << QList<bool>{true, false, false} << true;
    }

    void listedPaths()
    {
        QFETCH(QByteArray, wire);
        QFETCH(char, separator);
        QFETCH(QStringList, shown);
        QFETCH(QList<bool>, raw);
        QFETCH(bool, wellFormed);
        // ok starts as the opposite of the expected value, so the comparison proves
        // listedMailboxPath set it.
        bool ok = !wellFormed;
        const QStringList path = listedMailboxPath(wire, separator, &ok);
        QCOMPARE(ok, wellFormed);
        // shownMailboxPath gives the text to show for each part, raw or decoded.
        QCOMPARE(shownMailboxPath(path), shown);
        QList<bool> isRaw;
        for (const QString& part : path)
            isRaw << isRawMailboxPart(part);
        QCOMPARE(isRaw, raw);
        ok = false;
        // Raw parts go back out as the server's bytes, so the whole path must encode to the exact
        // wire form it came from.
        QCOMPARE(encodeMailboxPath(path, separator, &ok), wire);
        QVERIFY(ok);
        // A folder made below it keeps the parent's bytes.
        if (separator != '\0') {
            // The new child is encoded as usual (é as "&AOk-") and joined after the parent's bytes
            // and the separator.
            QCOMPARE(encodeMailboxPath(path + QStringList{"Neu\u00e9"}, separator, &ok), wire + separator + "Neu&AOk-");
            QVERIFY(ok);
        }
    }

    // Bytes that a raw part cannot be sent with.
    void unsendableRawParts_data()
    {
        // Each row is one raw part that must make the path it is in unsendable.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("the separator") << QByteArray("a.b");
        QTest::newRow("line end") << QByteArray("a\r\nb");
        QTest::newRow("nul") << QByteArray("a\0b", 3);
        // An empty raw part is refused as the last part, although an empty level read from a
        // listing round-trips in the middle of a path.
        QTest::newRow("nothing, as the last part") << QByteArray();
    }

    void unsendableRawParts()
    {
        QFETCH(QByteArray, bytes);
        bool ok = true;
        // rawMailboxPart wraps bytes as a part that isRawMailboxPart reports as raw.
        QVERIFY(encodeMailboxPath({"INBOX", rawMailboxPart(bytes)}, '.', &ok).isEmpty());
        QVERIFY(!ok);
    }

    // A broken part keeps its raw text; the others are read as usual.
    void brokenPartOfAPath()
    {
        // ok starts true so the check proves the decoder clears it.
        bool ok = true;
        // The lone high surrogate part comes back as its raw text, while the parts before and
        // after it decode as usual.
        QCOMPARE(decodeMailboxPath("INBOX.&2D0-.caf&AOk-", '.', &ok),
                 (QStringList{"INBOX", "&2D0-", "caf\u00e9"}));
        QVERIFY(!ok);
    }
};

// Builds a main() that runs the test under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(MailboxNamesTest)
#include "tst_mailboxnames.moc"
