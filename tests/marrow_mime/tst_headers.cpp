// Header decoding: RFC 2047 subjects in several charsets, addresses, dates, receipt requests, priorities.
#include "MimeFixtures.h"
#include "mime/MimeMessage.h"

#include <QtTest/QTest>

using namespace marrow::mime;

namespace {

// UTF-8 bytes as a run of "B" encoded words, one word per piece.
QByteArray encodedWords(const QList<QByteArray>& pieces)
{
    // Each piece is base64-encoded on its own, so a piece can end partway through a UTF-8
    // character and each word carries its own padding. The words are joined with single blanks,
    // the separator the decoder is expected to drop between adjacent encoded words.
    QByteArrayList words;
    for (const QByteArray& piece : pieces)
        words << "=?utf-8?B?" + piece.toBase64() + "?=";
    return words.join(' ');
}

} // namespace

// Each `_data` slot fills a table that QtTest runs through the slot of the same name without the
// suffix, once per row; `QFETCH` reads that row's columns there.
class HeadersTest : public QObject {
    Q_OBJECT
private slots:
    // Rows are raw header bytes paired with the exact QString that `decodeHeaderText` must return.
    // Invalid or unknown words are expected back exactly as written rather than dropped or
    // half-decoded.
    void decodeHeaderText_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain ascii") << QByteArray("Hello world") << QStringLiteral("Hello world");
        QTest::newRow("utf-8 B") << QByteArray("=?UTF-8?B?5Lit5paH?=") << QStringLiteral("中文");
        QTest::newRow("utf-8 Q with underscores") << QByteArray("=?utf-8?q?Caf=C3=A9_au_lait?=")
                                                  << QStringLiteral("Café au lait");
        // Only the blank between two encoded words disappears; compare the "text around a word"
        // row, where blanks next to plain text survive.
        QTest::newRow("words in a row drop the blank between them")
            << QByteArray("=?UTF-8?B?5L2g5aW9?= =?UTF-8?B?5LiW55WM?=") << QStringLiteral("你好世界");
        // A CRLF followed by a blank is a folded line, and it is treated like the single blank
        // between encoded words, so nothing is left between the two decoded halves.
        QTest::newRow("folded words") << QByteArray("=?UTF-8?B?5L2g5aW9?=\r\n =?UTF-8?B?5LiW55WM?=")
                                      << QStringLiteral("你好世界");
        QTest::newRow("padding at the end of each word")
            << QByteArray("=?UTF-8?B?5Lit5paHYQ==?= =?UTF-8?B?5Li76aKYYmM=?=") << QStringLiteral("中文a主题bc");
        // The first word ends partway through a character's bytes and the second word finishes it,
        // so the decoder has to join the bytes of adjacent words before converting them to text.
        QTest::newRow("utf-8 character split between words")
            << QByteArray("=?UTF-8?B?5L2g5a?= =?UTF-8?B?W9?=") << QStringLiteral("你好");
        QTest::newRow("text around a word keeps its blanks")
            << QByteArray("Re: =?utf-8?Q?W=C3=B6rld?= news") << QStringLiteral("Re: Wörld news");
        QTest::newRow("gbk") << QByteArray("=?GBK?B?xOO6ww==?=") << QStringLiteral("你好");
        // The label says gb2312, but the bytes include a character that only GBK has, so decoding
        // under this label has to accept the wider GBK set.
        QTest::newRow("gb2312 label, GBK-only character") << QByteArray("=?gb2312?B?1uzpRrv5?=")
                                                          << QStringLiteral("朱镕基");
        QTest::newRow("gb18030") << QByteArray("=?GB18030?B?xOO6ww==?=") << QStringLiteral("你好");
        QTest::newRow("big5") << QByteArray("=?big5?B?wWPF6Q==?=") << QStringLiteral("繁體");
        QTest::newRow("iso-8859-1 Q") << QByteArray("=?ISO-8859-1?Q?J=F6rg?=") << QStringLiteral("Jörg");
        QTest::newRow("iso-8859-2 Q") << QByteArray("=?iso-8859-2?Q?=A3=F3d=BC?=") << QStringLiteral("Łódź");
        QTest::newRow("raw utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("café");
        QTest::newRow("raw latin-1") << QByteArray("caf\xe9") << QStringLiteral("café");
        // An unrecognised charset leaves the whole word untouched, including its `=?` and `?=`
        // markers, and the following plain text keeps its leading blank.
        QTest::newRow("unknown charset keeps the word as written") << QByteArray("=?x-unknown?Q?abc?= def")
                                                                   << QStringLiteral("=?x-unknown?Q?abc?= def");
        // This row and the four after it each make one word invalid in a different way; the
        // expected value is always the input unchanged.
        QTest::newRow("base64 with characters outside base64") << QByteArray("=?utf-8?B?!!junk**?= x")
                                                               << QStringLiteral("=?utf-8?B?!!junk**?= x");
        // An `=` inside the base64 text, rather than only at the end, makes the word invalid.
        QTest::newRow("base64 with padding inside") << QByteArray("=?utf-8?B?5L=2g5aW9?=")
                                                    << QStringLiteral("=?utf-8?B?5L=2g5aW9?=");
        // A base64 length that leaves a single 6-bit group over can't form a whole byte, so the
        // word is refused. Compare the "unpadded base64" row, where the leftover groups do form
        // whole bytes.
        QTest::newRow("base64 of one sextet too many") << QByteArray("=?utf-8?B?5L2g5?=")
                                                       << QStringLiteral("=?utf-8?B?5L2g5?=");
        // `=E` at the end of the word is an escape with only one hex digit, so the Q word is left
        // as written.
        QTest::newRow("Q with a bad escape") << QByteArray("=?utf-8?Q?caf=E?=") << QStringLiteral("=?utf-8?Q?caf=E?=");
        QTest::newRow("Q with an escape of non-hex digits") << QByteArray("=?utf-8?Q?a=ZZb?=")
                                                            << QStringLiteral("=?utf-8?Q?a=ZZb?=");
        // Because the middle word fails, both blanks around it count as ordinary text: the result
        // has a blank on each side instead of the three words running together.
        QTest::newRow("invalid word between good ones keeps its blanks")
            << QByteArray("=?utf-8?Q?a?= =?utf-8?B?***?= =?utf-8?Q?b?=") << QStringLiteral("a =?utf-8?B?***?= b");
        QTest::newRow("empty word between plain text keeps both blanks") << QByteArray("a =?utf-8?Q?\?= b")
                                                                        << QStringLiteral("a  b");
        // An empty encoded word between two encoded words still counts as an encoded word, so both
        // blanks next to it are dropped and the result is just "ab".
        QTest::newRow("empty word between encoded words: no blanks") << QByteArray("=?utf-8?Q?a?= =?utf-8?B?\?= =?utf-8?Q?b?=")
                                                                     << QStringLiteral("ab");
        // The blank between two encoded words goes, but the blank before the plain "b" stays,
        // giving "a b".
        QTest::newRow("empty word before plain text") << QByteArray("=?utf-8?Q?a?= =?utf-8?Q?\?= b") << QStringLiteral("a b");
        // An empty word on its own decodes to an empty string, the same result as the empty input
        // in the "empty" row.
        QTest::newRow("empty word alone") << QByteArray("=?utf-8?B?\?=") << QString();
        // Missing `=` padding is accepted when the leftover bits still make whole bytes.
        QTest::newRow("unpadded base64 is forgiven") << QByteArray("=?utf-8?B?5Lit5paHYQ?=") << QStringLiteral("中文a");
        QTest::newRow("unfinished word stays as text") << QByteArray("=?utf-8?B?broken")
                                                       << QStringLiteral("=?utf-8?B?broken");
        // A null QByteArray must give an empty QString.
        QTest::newRow("empty") << QByteArray() << QString();

        // Mailers that cut the text between bytes: a character cut at every word, all the way along.
        const QByteArray text = QStringLiteral("你好世界中文主题测试邮件标题很长的一行字").toUtf8();
        // Splitting starts with one byte and then takes 3-byte pieces from offset 1. Every
        // character here is 3 bytes in UTF-8, so each piece holds the last two bytes of one
        // character and the first byte of the next. The 20 characters are 60 bytes, which gives 21
        // words, the last with 2 bytes.
        QList<QByteArray> cut{text.left(1)};
        // The last `mid` at i = 58 returns only the 2 bytes that remain; `mid` stops at the end of
        // the array.
        for (int i = 1; i < text.size(); i += 3)
            cut << text.mid(i, 3);
        QTest::newRow("character cut at every word") << encodedWords(cut) << QString::fromUtf8(text);

        // Hostile runs of words that never make a whole text: each word keeps its damage to itself, and
        // the decoding stays linear in the length of the field.
        QList<QByteArray> broken;
        // 3000 words, each a single byte that is not valid UTF-8 on its own. The expected value is
        // exactly one replacement character per word, so damage must not spread into or merge with
        // neighbouring words.
        for (int i = 0; i < 3000; ++i)
            broken << QByteArray("\x80");
        QTest::newRow("thousands of broken words") << encodedWords(broken)
                                                   << QString(broken.size(), QChar(QChar::ReplacementCharacter));
        // The bytes of consecutive words would line up into whole characters, but the run as a
        // whole ends on an unfinished lead byte. The expected value below says the result must
        // equal decoding every word separately.
        QList<QByteArray> neverWhole{QByteArray("a\xe4")};
        for (int i = 0; i < 3000; ++i)
            neverWhole << QByteArray("\xb8\xad\xe4");
        // The expected string is built by calling the function under test on one word at a time.
        // This row checks that decoding the run matches per-word decoding, not that it matches a
        // fixed string.
        QString eachOnItsOwn;
        for (const QByteArray& word : qAsConst(neverWhole))
            eachOnItsOwn += marrow::mime::decodeHeaderText(encodedWords({word}));
        QTest::newRow("thousands of cut words that never end a character") << encodedWords(neverWhole) << eachOnItsOwn;
    }
    // Runs once per row of `decodeHeaderText_data`.
    void decodeHeaderText()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        QCOMPARE(marrow::mime::decodeHeaderText(raw), expected);
    }

    // Each fixture is read through both parsing entry points, which must agree on the decoded
    // subject.
    void subjectsFromFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("subject");
        QTest::newRow("utf-8 B") << "subject_utf8_b.eml" << QStringLiteral("中文主题");
        QTest::newRow("utf-8 Q") << "subject_utf8_q.eml" << QStringLiteral("Café au lait");
        QTest::newRow("gbk") << "subject_gbk.eml" << QStringLiteral("你好世界");
        QTest::newRow("several words, folded") << "subject_multi_words.eml" << QStringLiteral("你好世界。");
        QTest::newRow("= padding") << "subject_padding.eml" << QStringLiteral("中文a主题bc");
        // Padded base64 words that split a two-byte GBK character must still be joined before
        // conversion.
        QTest::newRow("GBK character split across padded words") << "subject_split_gbk.eml"
                                                                 << QStringLiteral("你好世界");
        // An encoded word that never closes stays as raw text after the decoded words before it,
        // with the blank between them kept.
        QTest::newRow("broken word") << "subject_broken_word.eml" << QStringLiteral("你好 =?UTF-8?Q?broken");
        // A word in an unrecognised charset keeps its `=?`/`?=` markers unchanged, and the plain
        // text after it keeps its leading blank.
        QTest::newRow("unknown charset word") << "subject_unknown_charset_word.eml"
                                                 << QStringLiteral("=?x-unknown?B?csOpc3Vtw6k=?= ok");
        // A subject of raw 8-bit bytes with no encoded word is read in the charset the message
        // body declares.
        QTest::newRow("raw GBK bytes, body charset gbk") << "subject_raw_8bit_gbk.eml" << QStringLiteral("原始标题");
    }
    // `parseHeadersOnly` and the full `parse` are both checked so the two paths cannot disagree on
    // the subject.
    void subjectsFromFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, subject);
        const ParsedMail headers = parseHeadersOnly(mimeFixture(file));
        QVERIFY(headers.ok);
        QCOMPARE(headers.subject, subject);
        const ParsedMail full = parse(mimeFixture(file));
        QVERIFY(full.ok);
        QCOMPARE(full.subject, subject);
    }

    // Messages as they are: the sender and subject shown for each.
    void sendersFromFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        // The display name keeps the broken word as written, and the angle address after it is
        // still shown.
        QTest::newRow("broken encoded word in the name: the address stays")
            << "from_broken_word.eml" << QStringLiteral("你好 =?utf-8?Q?broken_name <alice@example.com>")
            << QStringLiteral("Broken name");
        QTest::newRow("bare local part: no domain added") << "from_bare.eml" << QStringLiteral("foo")
                                                          << QStringLiteral("Bare sender");
        // A `<>` sender yields an empty QString, not "<>" or a placeholder.
        QTest::newRow("empty <> sender shows as empty") << "from_empty_angle.eml" << QString() << QStringLiteral("Bounce");
        // A GBK lead byte left without its second byte becomes one replacement character, and the
        // "ABC" after it stays intact instead of being consumed as the missing byte.
        QTest::newRow("leftover GBK byte does not swallow the next word")
            << "subject_spill_gbk.eml" << QStringLiteral("Alice <alice@example.com>") << QStringLiteral("你\uFFFDABC");
    }
    // Checks `from` and `subject` through `parse`, then `from` again through `parseHeadersOnly`,
    // so both paths format the sender the same way.
    void sendersFromFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, from);
        QFETCH(QString, subject);
        const ParsedMail m = parse(mimeFixture(file));
        QVERIFY(m.ok);
        QCOMPARE(m.from, from);
        QCOMPARE(m.subject, subject);
        QCOMPARE(parseHeadersOnly(mimeFixture(file)).from, from);
    }

    // Address-list values: each entry decoded on its own, kept as written, never completed.
    void addressLists_data()
    {
        // Each row gives the raw value of a To field and the list of strings it must show. The
        // message around it is built in `addressLists`.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("bare names and addresses") << QByteArray("foo, Bar Baz <bar>, baz@example.com")
                                                  << QStringList{"foo", "Bar Baz <bar>", "baz@example.com"};
        // A trailing comment after a bare address becomes the display name and is shown in "Name
        // <address>" form.
        QTest::newRow("comment as name") << QByteArray("alice@example.com (Alice Liddell)")
                                         << QStringList{"Alice Liddell <alice@example.com>"};
        QTest::newRow("quoted encoded name") << QByteArray("\"=?UTF-8?B?5L2g5aW9?=\" <a@example.com>")
                                             << QStringList{QStringLiteral("你好 <a@example.com>")};
        // The comma inside quotes does not split the entry, and the backslash-escaped quotes come
        // out as plain quote characters.
        QTest::newRow("quoted comma and escaped quote") << QByteArray("\"Doe, \\\"J\\\"\" <j@example.com>, k@example.com")
                                                        << QStringList{"Doe, \"J\" <j@example.com>", "k@example.com"};
        // The group label "Team:" is dropped, its members are listed, and the `;` closes the
        // group, so the entry after it is a normal list member.
        QTest::newRow("group") << QByteArray("Team: a@example.com, B <b@example.com>;, c@example.com")
                               << QStringList{"a@example.com", "B <b@example.com>", "c@example.com"};
        // A group with no members and an empty `<>` both give an empty list rather than an entry
        // for the label or the brackets.
        QTest::newRow("empty group") << QByteArray("undisclosed-recipients:;") << QStringList{};
        QTest::newRow("empty angle") << QByteArray("<>") << QStringList{};
        // An encoded word with an invalid Q escape, or one in an unknown charset, stays in the
        // name exactly as written, and the address is still shown.
        QTest::newRow("broken Q word keeps the address") << QByteArray("=?utf-8?Q?Bad=ZZname?= <x@example.com>")
                                                         << QStringList{"=?utf-8?Q?Bad=ZZname?= <x@example.com>"};
        QTest::newRow("unknown charset in the name") << QByteArray("=?x-nothing?Q?Nobody?= <n@example.com>")
                                                     << QStringList{"=?x-nothing?Q?Nobody?= <n@example.com>"};
        // A source route before the colon is dropped; only the final address is shown.
        QTest::newRow("source route") << QByteArray("<@relay.example.com:r@example.com>") << QStringList{"r@example.com"};
        QTest::newRow("display name only") << QByteArray("Undisclosed recipients") << QStringList{"Undisclosed recipients"};
        // Blanks around `@` are removed.
        QTest::newRow("blanks around @") << QByteArray("joe @ example.com") << QStringList{"joe@example.com"};
        // A quote that never closes is dropped, and the rest is still split into a name and an
        // angle address.
        QTest::newRow("unterminated quote") << QByteArray("\"Alice <alice@example.com>")
                                            << QStringList{"Alice <alice@example.com>"};
        // The name is 200,002 bytes: 100,000 'x', the `=?` that starts an encoded word, then
        // 100,000 colons. No encoded word is ever completed, so the whole name must come back
        // unchanged.
        const QByteArray name = QByteArray(100000, 'x') + "=?" + QByteArray(100000, ':');
        QTest::newRow("long run of colons after an encoded word's start") << name + " <x@example.com>"
                                                                         << QStringList{name + " <x@example.com>"};
    }
    void addressLists()
    {
        QFETCH(QByteArray, value);
        QFETCH(QStringList, shown);
        // The field is wrapped in a minimal header block, a Subject line and the To line, ended by
        // the blank line, so only the To value varies between rows.
        const ParsedMail m = parseHeadersOnly("Subject: s\r\nTo: " + value + "\r\n\r\n");
        QCOMPARE(m.to, shown);
    }

    void addressesAndFlags()
    {
        const ParsedMail m = parseHeadersOnly(mimeFixture(QStringLiteral("receipt_request.eml")));
        QVERIFY(m.ok);
        QCOMPARE(m.subject, QStringLiteral("请回执"));
        QCOMPARE(m.from, QStringLiteral("Alice <alice@example.com>"));
        QCOMPARE(m.to, QStringList{QStringLiteral("Bob <bob@example.org>")});
        // The comma inside Carol's quoted display name stays part of one entry, so Cc has exactly
        // two entries.
        QCOMPARE(m.cc, (QStringList{QStringLiteral("Carol, C. <carol@example.net>"), QStringLiteral("dave@example.net")}));
        QCOMPARE(m.replyTo, QStringList{QStringLiteral("回复人 <reply@example.com>")});
        QVERIFY(m.readReceiptRequested);
        QCOMPARE(m.dispositionNotificationTo, QStringLiteral("Alice <alice@example.com>"));
        // Priority 1 comes from the fixture's headers; see `priority_data` for how the header
        // values map onto numbers.
        QCOMPARE(m.priority, 1);
        QCOMPARE(m.messageId, QStringLiteral("<fixture@example.com>"));
        QCOMPARE(m.date, QDateTime(QDate(2026, 12, 13), QTime(22, 16, 23), Qt::UTC));
        // QDateTime equality compares instants, not time specs, so the spec is checked on its own
        // to require a result expressed in UTC.
        QCOMPARE(m.date.timeSpec(), Qt::UTC);
        QVERIFY(m.htmlBody.isEmpty());
        // `size` is the byte count of the whole raw message, even when only the headers are
        // parsed.
        QCOMPARE(m.size, qint64(mimeFixture(QStringLiteral("receipt_request.eml")).size()));
    }

    // A field name 122 characters long must still be read as a header line, so the Subject after
    // it is found and the body is not taken from the middle of the header.
    void longFieldNamesDoNotEndTheHeader()
    {
        const QByteArray raw = "From: a@b.c\r\nX-" + QByteArray(120, 'L') + ": v\r\nSubject: after it\r\n\r\nbody\r\n";
        const ParsedMail m = parse(raw);
        QCOMPARE(m.subject, QStringLiteral("after it"));
        QCOMPARE(m.textBody.trimmed(), QStringLiteral("body"));
    }

    void dates_data()
    {
        // Each row is the value of a Date field and the UTC instant expected from it; an invalid
        // QDateTime means the date must be refused.
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QDateTime>("expected");
        // The zone offset is subtracted to reach UTC: 10:52:37 at +0200 is 08:52:37 UTC. In the
        // next row, -0100 adds an hour and gives 11:52:37.
        QTest::newRow("rfc 5322") << QByteArray("Tue, 1 Jul 2003 10:52:37 +0200")
                                  << QDateTime(QDate(2003, 7, 1), QTime(8, 52, 37), Qt::UTC);
        QTest::newRow("no weekday") << QByteArray("1 Jul 2003 10:52:37 -0100")
                                    << QDateTime(QDate(2003, 7, 1), QTime(11, 52, 37), Qt::UTC);
        // The zone name GMT means offset zero, and the trailing parenthesised comment is ignored.
        QTest::newRow("zone name and comment") << QByteArray("Tue, 01 Jul 2003 10:52:37 GMT (UTC)")
                                               << QDateTime(QDate(2003, 7, 1), QTime(10, 52, 37), Qt::UTC);
        QTest::newRow("garbage") << QByteArray("yesterday-ish") << QDateTime();
        // Numbers beyond any real date are refused, never multiplied into an overflow.
        QTest::newRow("zone of many digits") << QByteArray("Tue, 1 Jul 2003 10:52:37 +99999999999999999999")
                                             << QDateTime();
        QTest::newRow("zone of nine digits") << QByteArray("1 Jul 2003 10:52:37 -999999999") << QDateTime();
        QTest::newRow("zone of many digits, no seconds") << QByteArray("1 Jul 2003 10:52 +4294967296") << QDateTime();
        // +9959 reads as 99 hours 59 minutes, more than a day, so the whole date is refused rather
        // than only the zone being clamped.
        QTest::newRow("zone beyond a day") << QByteArray("Tue, 1 Jul 2003 10:52:37 +9959") << QDateTime();
        // A year of 2^31, one more than the largest 32-bit signed int, must be refused, as must
        // the day and hour of 11 digits in the next two rows.
        QTest::newRow("huge year") << QByteArray("Tue, 1 Jul 2147483648 10:52:37 +0200") << QDateTime();
        QTest::newRow("huge day") << QByteArray("99999999999 Jul 2003 10:52:37 +0200") << QDateTime();
        QTest::newRow("huge hour") << QByteArray("1 Jul 2003 99999999999:52:37 +0200") << QDateTime();
        QTest::newRow("missing") << QByteArray() << QDateTime();
    }
    // Builds a small message around each row's Date value and checks only `parseHeadersOnly`.
    void dates()
    {
        QFETCH(QByteArray, date);
        QFETCH(QDateTime, expected);
        QByteArray raw = "From: a@b.c\r\nSubject: d\r\n";
        // For the empty row the Date field is left out entirely, so "missing" tests an absent
        // field rather than an empty value.
        if (!date.isEmpty())
            raw += "Date: " + date + "\r\n";
        raw += "\r\nbody\r\n";
        const ParsedMail m = parseHeadersOnly(raw);
        QVERIFY(m.ok);
        // Validity is compared first so a refused date and an expected one report a clear
        // mismatch; the instants are compared only when a valid date is expected.
        QCOMPARE(m.date.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(m.date, expected);
    }

    // With no priority header the value is 3. X-Priority values 2 and 5 are taken as given, 9
    // falls back to 3, and "Importance: High" maps to 1.
    void priority_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("priority");
        QTest::newRow("none") << QByteArray() << 3;
        // Text after the number, such as "(Lowest)", is ignored; only the leading digit counts.
        QTest::newRow("x-priority 5") << QByteArray("X-Priority: 5 (Lowest)") << 5;
        QTest::newRow("x-priority 2") << QByteArray("X-Priority: 2") << 2;
        QTest::newRow("x-priority out of range") << QByteArray("X-Priority: 9") << 3;
        QTest::newRow("importance high") << QByteArray("Importance: High") << 1;
    }
    // The optional header goes right after From, and the message ends with the blank line and no
    // body.
    void priority()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, priority);
        QByteArray raw = "From: a@b.c\r\n";
        if (!header.isEmpty())
            raw += header + "\r\n";
        raw += "\r\n";
        QCOMPARE(parseHeadersOnly(raw).priority, priority);
    }

    // Zero bytes, binary junk and lines holding only whitespace are all refused as not being mail
    // at all.
    void notMail_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("0 bytes") << mimeFixture(QStringLiteral("empty.eml"));
        QTest::newRow("binary junk") << mimeFixture(QStringLiteral("junk.bin"));
        QTest::newRow("blank") << QByteArray(" \r\n\t\r\n");
    }
    // Text without any header line, and headers with a stray NUL, are messages: what can be read is shown.
    void poisonMessagesAreRead_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        // Prose with no header line is still a message: no subject, no sender, and the prose
        // becomes the text body.
        QTest::newRow("prose") << QByteArray("Dear diary, today I wrote no mail.\n") << QString() << QString()
                               << QStringLiteral("Dear diary, today I wrote no mail.");
        // A line starting with a blank looks like a continuation, but with no field before it
        // there is nothing to continue, so the line is body text.
        QTest::newRow("continuation first") << QByteArray(" Subject: x\r\n\r\n") << QString() << QString()
                                            << QStringLiteral("Subject: x");
        QTest::newRow("no header, fixture") << marrowFixture(QStringLiteral("poison_no_header.eml")) << QString() << QString()
                                            << QStringLiteral("Hello Bob,\n\nthis message came without any header line at all.\n\nAlice");
        QTest::newRow("NUL in the subject") << marrowFixture(QStringLiteral("poison_nul_header.eml")) << QStringLiteral("Nul in the subject")
                                            << QStringLiteral("Alice <alice@example.com>")
                                            << QStringLiteral("The body after a NUL byte in a header.");
        // `QByteArrayLiteral` keeps the embedded NUL. Once a NUL appears in a field name the
        // header ends there: From is kept, and everything from that line on becomes body text,
        // with the NUL shown as U+FFFD.
        QTest::newRow("NUL in a field name ends the headers")
            << QByteArrayLiteral("From: a@example.com\nX-B\0ad: 1\nSubject: later\n\nbody\n") << QString()
            << QStringLiteral("a@example.com") << QStringLiteral("X-B\uFFFDad: 1\nSubject: later\n\nbody");
    }
    // `parse` has to read these messages and return their fields, and `parseHeadersOnly` has to
    // accept them too.
    void poisonMessagesAreRead()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, subject);
        QFETCH(QString, from);
        QFETCH(QString, text);
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QCOMPARE(m.subject, subject);
        QCOMPARE(m.from, from);
        QCOMPARE(m.textBody.trimmed(), text);
        QCOMPARE(parseHeadersOnly(raw).ok, true);
    }

    // Every refused input must give `ok` false, a non-empty error, and no subject, sender, HTML or
    // attachments from either entry point.
    void notMail()
    {
        QFETCH(QByteArray, raw);
        // The braced list builds both results up front, so each check runs once for the
        // headers-only parse and once for the full parse.
        for (const ParsedMail& m : {parseHeadersOnly(raw), parse(raw)}) {
            QVERIFY(!m.ok);
            QVERIFY(!m.error.isEmpty());
            QVERIFY(m.subject.isEmpty());
            QVERIFY(m.from.isEmpty());
            QVERIFY(m.htmlBody.isEmpty());
            QVERIFY(m.attachments.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(HeadersTest)
#include "tst_headers.moc"
