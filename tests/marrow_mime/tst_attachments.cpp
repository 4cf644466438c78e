// Attachments: decoded names and sizes, hostile names, inline images by cid, and safe extraction to disk.
#include "MimeFixtures.h"
#include "mime/MimeMessage.h"
#include "tessel/SafeText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace marrow::mime;

namespace {
// Reads a whole file, giving an empty array when it cannot be opened. Unlike the fixture helpers,
// which stop the run with qFatal, a missing extracted file here becomes an ordinary failed
// comparison against non-empty data.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Data-driven Qt test class. Each slot ending in _data fills rows, and the slot of the same name
// without the suffix runs once per row, fetching values by column name.
class AttachmentsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a raw attachment name with the exact string SafeFileName must return. The
    // expected values show path separators and the characters : * ? " < > | becoming "_", leading
    // dots and trailing dots or blanks dropped, control and bidirectional characters removed, and
    // names made only of dots becoming empty.
    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary") << "report.pdf" << "report.pdf";
        QTest::newRow("unicode kept") << QStringLiteral("年度报告.doc") << QStringLiteral("年度报告.doc");
        // Every separator becomes "_", and the expected result "_._etc_passwd" contains no "/" at
        // all, so the name cannot climb out of the folder it is written to.
        QTest::newRow("parent path") << "../../etc/passwd" << "_._etc_passwd";
        QTest::newRow("absolute path") << "/etc/passwd" << "_etc_passwd";
        QTest::newRow("both separators") << "a/b\\c" << "a_b_c";
        QTest::newRow("dot dot alone") << ".." << "";
        QTest::newRow("dot alone") << "." << "";
        QTest::newRow("hidden file") << ".bashrc" << "bashrc";
        // The explicit byte count keeps the embedded NUL in the string. Without it, fromUtf8 would
        // stop at the NUL and the row would test only "evil".
        QTest::newRow("NUL and controls") << QString::fromUtf8("evil\0name\r\n.txt", 16) << "evilname.txt";
        // U+202E is the right-to-left override. It must vanish so that the displayed name shows
        // the real ".exe" ending.
        QTest::newRow("right-to-left override") << QStringLiteral("invoice\u202Etxt.exe") << "invoicetxt.exe";
        QTest::newRow("windows reserved characters") << "a:b*c?d\"e<f>g|h" << "a_b_c_d_e_f_g_h";
        // The trailing ". . " is stripped until a real character is reached, leaving "name".
        QTest::newRow("trailing dots and blanks") << "name. . " << "name";
        QTest::newRow("empty") << "" << "";
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Every row passes an empty second argument, so only the sanitising of the first argument
        // is exercised.
        QCOMPARE(SafeFileName(name, QString()), expected);
    }

    // Worked sizes: 300 "x" plus ".pdf" is 304 UTF-8 bytes, and 150 copies of U+4E2D plus ".txt"
    // is 150×3+4 = 454 bytes. Both must come back at 200 bytes or fewer with their extension still
    // at the end.
    void sanitizeKeepsExtensionWhenShortening()
    {
        const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".pdf");
        const QString s = SafeFileName(longName, QString());
        QVERIFY(s.toUtf8().size() <= 200);
        QVERIFY(s.endsWith(QStringLiteral(".pdf")));
        const QString cjk = QString(150, QChar(0x4E2D)) + QStringLiteral(".txt"); // 3 bytes each in UTF-8
        const QString c = SafeFileName(cjk, QString());
        QVERIFY(c.toUtf8().size() <= 200);
        QVERIFY(c.endsWith(QStringLiteral(".txt")));
        // A replacement character would appear if the shortening cut a three-byte UTF-8 sequence
        // in half and decoded the remainder. Its absence shows that the cut fell on a character
        // boundary.
        QVERIFY(!c.contains(QChar(QChar::ReplacementCharacter)));
    }

    // The index column is the attachment's position in hostile_names.eml. Each row gives the
    // sanitised name, the content type and the decoded size in bytes that parse() must report for
    // that position. Position 3 is covered separately by veryLongName.
    void hostileNames_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<qint64>("size");
        // Here "../../etc/passwd" arrives as a raw file name, so the same sanitising seen in
        // safeFileName must be applied during parsing.
        QTest::newRow("../../etc/passwd") << 0 << "_._etc_passwd" << "text/plain" << qint64(10);
        QTest::newRow("a/b\\c") << 1 << "a_b_c" << "application/octet-stream" << qint64(3);
        QTest::newRow("NUL from RFC 2231") << 2 << "evilname.txt" << "application/octet-stream" << qint64(3);
        QTest::newRow("RFC 2231 Chinese") << 4 << QStringLiteral("中文文件.txt") << "text/plain" << qint64(7);
        QTest::newRow("RFC 2231 GBK continuation") << 5 << QStringLiteral("年度报告.doc") << "text/plain" << qint64(8);
        QTest::newRow("RFC 2047 inside quotes") << 6 << QStringLiteral("报告.xlsx") << "application/octet-stream"
                                                << qint64(17);
        // A part with no file name still gets a name, built from its image/png type.
        QTest::newRow("no name: made from the type") << 7 << "attachment-8.png" << "image/png" << qint64(8);
    }
    // The whole fixture is parsed again for every row. The test asserts the fixed count of eight
    // attachments and the text body, then checks one attachment's metadata.
    void hostileNames()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, contentType);
        QFETCH(qint64, size);
        const QByteArray raw = mimeFixture(QStringLiteral("hostile_names.eml"));
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QCOMPARE(m.attachments.size(), 8);
        QCOMPARE(m.textBody.trimmed(), QStringLiteral("See attached."));
        const AttachmentInfo& a = m.attachments.at(index);
        QCOMPARE(a.index, index);
        QCOMPARE(a.name, name);
        QCOMPARE(a.contentType, contentType);
        QCOMPARE(a.size, size);
        // attachmentData decodes the part independently. Its length must equal the size parse()
        // reported, so the two paths have to agree on the transfer decoding.
        QCOMPARE(attachmentData(raw, index).size(), size);
    }

    // The raw GBK bytes in the headers carry no charset of their own. The expected Chinese text
    // appears only if the parser borrows the charset of the text part.
    void rawEightBitNamesUseThePartCharset()
    {
        // Older Chinese mailers write raw GBK subjects and file names; only the text part names the charset.
        const QByteArray raw = mimeFixture(QStringLiteral("raw_gbk_names_multipart.eml"));
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QCOMPARE(m.subject, QStringLiteral("季度报告"));
        // The header-only parse is held to the same decoded subject as the full parse.
        QCOMPARE(parseHeadersOnly(raw).subject, QStringLiteral("季度报告"));
        QCOMPARE(m.textBody.trimmed(), QStringLiteral("请查收附件"));
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments.at(0).name, QStringLiteral("报表.xls"));
        QCOMPARE(m.attachments.at(0).size, qint64(3));
    }

    // Attachment 3 carries an overlong name. Shortening it must keep the ".pdf" ending and the
    // 200-byte bound, while its decoded content stays "hello world".
    void veryLongName()
    {
        const ParsedMail m = parse(mimeFixture(QStringLiteral("hostile_names.eml")));
        const AttachmentInfo& a = m.attachments.at(3);
        QVERIFY(a.name.toUtf8().size() <= 200);
        QVERIFY(a.name.endsWith(QStringLiteral(".pdf")));
        QCOMPARE(attachmentData(mimeFixture(QStringLiteral("hostile_names.eml")), 3), QByteArray("hello world"));
    }

    // Out-of-range requests return empty data instead of failing. The indexes are -1 and 8, the
    // latter one past the eight attachments, plus an empty message.
    void attachmentDataOutOfRange()
    {
        const QByteArray raw = mimeFixture(QStringLiteral("hostile_names.eml"));
        QVERIFY(attachmentData(raw, -1).isEmpty());
        QVERIFY(attachmentData(raw, 8).isEmpty());
        QVERIFY(attachmentData(QByteArray(), 0).isEmpty());
    }

    // Every attachment is extracted into a folder that does not exist yet. Each one must land
    // directly inside it, under the sanitised name that parse() reported, with bytes identical to
    // attachmentData.
    void extractionStaysInsideTheFolder()
    {
        QTemporaryDir tmp;
        // canonicalPath resolves symlinks in the temporary path. Without it, the comparison with
        // QFileInfo::absolutePath would fail on systems whose temporary folder sits behind a link.
        const QString root = QDir(tmp.path()).canonicalPath();
        const QString target = root + QStringLiteral("/cache/attachments");   // created on demand
        const QByteArray raw = mimeFixture(QStringLiteral("hostile_names.eml"));
        const ParsedMail m = parse(raw);
        for (const AttachmentInfo& a : m.attachments) {
            const QString path = extractAttachment(raw, a.index, target);
            QVERIFY2(!path.isEmpty(), qPrintable(a.name));
            QCOMPARE(QFileInfo(path).absolutePath(), target);
            QCOMPARE(QFileInfo(path).fileName(), a.name);
            QCOMPARE(readFile(path), attachmentData(raw, a.index));
        }
        // Nothing anywhere but directly inside the target folder.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        // The walk covers the whole temporary root, including hidden and system files and
        // subdirectories. Each file must sit directly in the target folder, and the total must
        // equal the attachment count, so no name wrote outside the folder or onto another
        // attachment's file.
        int files = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            QCOMPARE(QFileInfo(file).absolutePath(), target);
            ++files;
        }
        QCOMPARE(files, m.attachments.size());
    }

    // Existing files are never replaced. The chosen name gains " (2)" before the extension, or at
    // the end when there is no extension.
    void extractionNeverOverwrites()
    {
        QTemporaryDir tmp;
        const QString dir = QDir(tmp.path()).canonicalPath();
        const QByteArray raw = mimeFixture(QStringLiteral("hostile_names.eml"));
        {
            QFile existing(dir + QStringLiteral("/a_b_c"));
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("keep me");
        }
        // Attachment 1 sanitises to "a_b_c", which is already taken, so the result becomes "a_b_c
        // (2)". The original file must keep its content.
        const QString first = extractAttachment(raw, 1, dir);
        QCOMPARE(first, dir + QStringLiteral("/a_b_c (2)"));
        QCOMPARE(readFile(dir + QStringLiteral("/a_b_c")), QByteArray("keep me"));
        // Extracting the same index twice counts as a clash. The second call gets "中文文件 (2).txt",
        // with the suffix placed before ".txt".
        const QString again = extractAttachment(raw, 4, dir);
        const QString third = extractAttachment(raw, 4, dir);
        QCOMPARE(again, dir + QStringLiteral("/中文文件.txt"));
        QCOMPARE(third, dir + QStringLiteral("/中文文件 (2).txt"));
    }

    // A symlink is planted under the name attachment 2 sanitises to, pointing at a file that does
    // not exist yet.
    void extractionDoesNotFollowPlantedLinks()
    {
        QTemporaryDir tmp;
        const QString root = QDir(tmp.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/dir")));
        const QString outside = root + QStringLiteral("/outside.txt");
        QVERIFY(QFile::link(outside, root + QStringLiteral("/dir/evilname.txt")));
        const QByteArray raw = mimeFixture(QStringLiteral("hostile_names.eml"));
        const QString path = extractAttachment(raw, 2, root + QStringLiteral("/dir"));
        // The link counts as an occupied name, so the data goes to "evilname (2).txt".
        QCOMPARE(path, root + QStringLiteral("/dir/evilname (2).txt"));
        // If the write had followed the link, outside.txt would now exist.
        QVERIFY(!QFileInfo::exists(outside));
    }

    // A bad index, a non-mail input (junk.bin) and an empty target folder each make extraction
    // return an empty path.
    void extractionFailures()
    {
        QTemporaryDir tmp;
        const QByteArray raw = mimeFixture(QStringLiteral("hostile_names.eml"));
        QVERIFY(extractAttachment(raw, 99, tmp.path()).isEmpty());
        QVERIFY(extractAttachment(mimeFixture(QStringLiteral("junk.bin")), 0, tmp.path()).isEmpty());
        QVERIFY(extractAttachment(raw, 0, QString()).isEmpty());
        // None of the failed calls may leave a partial file behind.
        QVERIFY(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    }

    // Attachment 0 is inline because the HTML names its Content-ID. Attachment 1 has an id, but
    // the HTML never refers to it, so it stays a plain attachment.
    void inlineImagesByCid()
    {
        const QByteArray raw = mimeFixture(QStringLiteral("inline_cid.eml"));
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QVERIFY(m.htmlBody.contains(QStringLiteral("cid:logo@example.com")));
        QCOMPARE(m.attachments.size(), 2);
        QCOMPARE(m.attachments.at(0).name, QStringLiteral("logo.png"));
        QCOMPARE(m.attachments.at(0).contentId, QStringLiteral("logo@example.com"));
        QVERIFY(m.attachments.at(0).isInline);
        QCOMPARE(m.attachments.at(1).contentId, QStringLiteral("unused@example.com"));
        QVERIFY(!m.attachments.at(1).isInline);

        QString type;
        // The cid: form as written in the HTML is accepted directly. The third argument receives
        // the part's content type.
        const QByteArray png = partByContentId(raw, QStringLiteral("cid:logo@example.com"), &type);
        QCOMPARE(png, QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUg=="));
        QCOMPARE(type, QStringLiteral("image/png"));
        // The bracketed Content-ID form finds the same bytes.
        QCOMPARE(partByContentId(raw, QStringLiteral("<logo@example.com>"), nullptr), png);
        // "%40" is percent-decoded to "@" before matching.
        QCOMPARE(partByContentId(raw, QStringLiteral("cid:logo%40example.com"), nullptr), png); // as a URL writes it
        QVERIFY(partByContentId(raw, QStringLiteral("cid:missing@example.com"), &type).isEmpty());
        // The previous call left "image/png" in type. A lookup that finds nothing must empty it
        // again, not leave it unchanged.
        QVERIFY(type.isEmpty());
    }

    // A part is the body's own picture only when a cid: reference of the HTML names its whole id: one
    // id being the start of another ("ab_1" of "ab_1234") hides nothing from the attachment list.
    void inlineOnlyByWholeReference_data()
    {
        // Each row becomes one message: the HTML part, then one part per id in order, with the
        // types column giving each part's type. The inlined string has one digit per part.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("ids");     // the Content-ID headers as written; empty: none
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("inlined");     // per part: 1 inline, 0 an attachment
        const QString png = QStringLiteral("image/png");
        const QString pdf = QStringLiteral("application/pdf");
        // "ab_1" and "ab_12" are both prefixes of "ab_1234". Only the third part, whose id matches
        // in full, may become inline, giving "001".
        QTest::newRow("ids that start the referenced one")
            << "<img src=\"cid:ab_1234\">" << QStringList{"<ab_1>", "<ab_12>", "<ab_1234>"}
            << QStringList{pdf, QStringLiteral("application/x-msdownload"), png} << "001";
        // The shorter id "ab_1" is a prefix of the referenced "ab_12" but is not marked, even
        // though both parts are pictures.
        QTest::newRow("a picture whose id starts the referenced one")
            << "<img src=\"cid:ab_12\">" << QStringList{"<ab_1>", "<ab_12>"} << QStringList{png, png} << "01";
        QTest::newRow("domain that goes on") << "<img src=\"cid:a@x.y\">" << QStringList{"<a@x>", "<a@x.y>"}
                                             << QStringList{png, png} << "01";
        QTest::newRow("unquoted attribute") << "<img src=cid:a@x.y width=1>" << QStringList{"<a@x>", "<a@x.y>"}
                                            << QStringList{png, png} << "01";
        QTest::newRow("single quotes") << "<img src='cid:a@x'>" << QStringList{"<a@x>", "<a@x.y>"}
                                       << QStringList{png, png} << "10";
        QTest::newRow("style url()") << "<div style=\"background: url(cid:bg@x)\">" << QStringList{"<bg>", "<bg@x>"}
                                     << QStringList{png, png} << "01";
        // The &quot; entities are decoded before the url() is read, so the reference is
        // "cid:bg@x". The id that literally contains "&quot;" stays an attachment.
        QTest::newRow("style url() with quote entities")
            << "<div style=\"background:url(&quot;cid:bg@x&quot;)\">" << QStringList{"<bg@x>", "<bg@x&quot;>"}
            << QStringList{png, png} << "10";
        QTest::newRow("style sheet") << "<style>td { background-image: url('cid:t@x'); }</style>"
                                     << QStringList{"<t@x>"} << QStringList{png} << "1";
        // Each srcset candidate counts. "<a@>" is only a prefix of "a@x", so it stays "0".
        QTest::newRow("srcset") << "<img srcset=\"cid:a@x 1x, cid:b@x 2x\">"
                                << QStringList{"<a@x>", "<b@x>", "<a@>"} << QStringList{png, png, png} << "110";
        // The whole reference is percent-decoded to "a/b@x" before comparison. The id "<a>"
        // matches only the start of the reference and stays "0".
        QTest::newRow("percent-encoded id") << "<img src=\"cid:a%2Fb%40x\">" << QStringList{"<a/b@x>", "<a>"}
                                            << QStringList{png, png} << "10";
        QTest::newRow("partly percent-encoded id") << "<img src=\"cid:a%2Fb@x\">" << QStringList{"<a/b@x>"}
                                                   << QStringList{png} << "1";
        QTest::newRow("percent-encoded quotes") << "<img src=\"cid:%22x%22@y\">" << QStringList{"<\"x\"@y>"}
                                                << QStringList{png} << "1";
        // Matching ignores letter case in both the HTML and the id when only one candidate exists.
        QTest::newRow("letter case differs") << "<IMG SRC=\"CID:LOGO@Example.COM\">"
                                             << QStringList{"<logo@example.com>"} << QStringList{png} << "1";
        // When one id matches with the exact case and another only ignoring case, only the exact
        // one is marked: "01".
        QTest::newRow("the id written as it is wins over another case")
            << "<img src=\"cid:Pic@x\">" << QStringList{"<pic@x>", "<Pic@x>"} << QStringList{png, png} << "01";
        // Angle brackets around the reference are removed, so "<logo@x>" matches.
        QTest::newRow("angle brackets in the URL") << "<img src=\"cid:<logo@x>\">" << QStringList{"<logo@x>", "<logo>"}
                                                   << QStringList{png, png} << "10";
        QTest::newRow("percent-encoded angle brackets") << "<img src=\"cid:%3Clogo@x%3E\">"
                                                        << QStringList{"<logo@x>"} << QStringList{png} << "1";
        QTest::newRow("Content-ID without angle brackets") << "<img src=\"cid:logo@x\">" << QStringList{"logo@x"}
                                                           << QStringList{png} << "1";
        // "cid:" must begin the URL. "acid:" and "x-cid:" in plain text mark nothing.
        QTest::newRow("inside another word") << "<img src=\"acid:logo@x\"><p>x-cid:logo@x</p>"
                                             << QStringList{"<logo@x>"} << QStringList{png} << "0";
        // Neither an empty reference nor "<>" matches anything. That holds for the part with "<>"
        // and for the part without a Content-ID header.
        QTest::newRow("empty reference and empty id") << "<img src=\"cid:\"><img src=\"cid:<>\">"
                                                      << QStringList{"<>", QString()} << QStringList{png, png} << "00";
        // An invalid escape such as "%zz" is kept literally, so "<%zz@x>" matches and "<%>" does
        // not.
        QTest::newRow("broken percent escape") << "<img src=\"cid:%zz@x\">" << QStringList{"<%zz@x>", "<%>"}
                                               << QStringList{png, png} << "10";
        // A cid: link in an href keeps the document in the attachment list. Only the img src is a
        // place where a picture loads.
        QTest::newRow("a document the HTML links to stays an attachment")
            << "<a href=\"cid:doc@x\">report</a><img src=\"cid:pic@x\">" << QStringList{"<doc@x>", "<pic@x>"}
            << QStringList{pdf, png} << "01";
        // The text "cid:pic@x2" is not a reference, and "pic@x" is only its prefix.
        QTest::newRow("named in plain words") << "<p>the picture cid:pic@x2 is missing</p>"
                                              << QStringList{"<pic@x>"} << QStringList{png} << "0";

        // In a quoted value the URL runs to the closing quote; unquoted, to white space or the tag's end.
        QTest::newRow("a quote inside double quotes") << "<img src=\"cid:o'brien@x.example\">"
                                                      << QStringList{"<o>", "<o'brien@x.example>"}
                                                      << QStringList{png, png} << "01";
        // A quoted value may contain a space, so the whole "Chart 1.png" is the id, not just
        // "Chart".
        QTest::newRow("a space inside quotes") << "<img src=\"cid:Chart 1.png\">"
                                               << QStringList{"<Chart>", "<Chart 1.png>"} << QStringList{png, png}
                                               << "01";
        QTest::newRow("brackets inside quotes") << "<img src=\"cid:photo(1)%40x\">"
                                                << QStringList{"<photo>", "<photo(1)@x>"} << QStringList{png, png}
                                                << "01";
        QTest::newRow("comma and semicolon inside single quotes")
            << "<img src='cid:a,b;c@x'>" << QStringList{"<a>", "<a,b;c@x>"} << QStringList{png, png} << "01";
        QTest::newRow("a quote in an unquoted value") << "<img src=cid:o'k@x alt=x>"
                                                      << QStringList{"<o>", "<o'k@x>"} << QStringList{png, png}
                                                      << "01";
        QTest::newRow("a space in a quoted background") << "<table background=\"cid:t 1@x\"><tr><td>x</td></tr></table>"
                                                        << QStringList{"<t>", "<t 1@x>"} << QStringList{png, png}
                                                        << "01";
        QTest::newRow("brackets in a video poster") << "<video poster=\"cid:v(2)@x\"></video>"
                                                    << QStringList{"<v>", "<v(2)@x>"} << QStringList{png, png} << "01";
        QTest::newRow("a space in a quoted style url()") << "<div style=\"background:url('cid:s 1@x')\">x</div>"
                                                         << QStringList{"<s>", "<s 1@x>"} << QStringList{png, png}
                                                         << "01";
        QTest::newRow("a quote in a style sheet's url()") << "<style>td{background:url(\"cid:o'k@x\")}</style>"
                                                          << QStringList{"<o>", "<o'k@x>"} << QStringList{png, png}
                                                          << "01";
        QTest::newRow("an SVG picture's id with a space") << "<svg><image xlink:href=\"cid:a b@x\"/></svg>"
                                                          << QStringList{"<a>", "<a b@x>"} << QStringList{png, png}
                                                          << "01";

        // A CSS url() without quotes ends at white space or ")", and one holding white space, a quote or "("
        // loads nothing, so it names no part, not even the one its first word is the id of.
        QTest::newRow("a space in an unquoted style url()") << "<div style=\"background:url(cid:my photo.jpg)\">x</div>"
                                                            << QStringList{"<my>", "<my photo.jpg>"}
                                                            << QStringList{png, png} << "00";
        // An unquoted url() holding "(" loads nothing, so none of the three ids, partial or whole,
        // is marked.
        QTest::newRow("a bracket in an unquoted url()") << "<style>p{background:url(cid:x(y)@z)}</style><p>x</p>"
                                                        << QStringList{"<x(y>", "<x(y)@z>", "<x>"}
                                                        << QStringList{png, png, png} << "000";
        QTest::newRow("a quote in an unquoted url()") << "<div style=\"background:url(cid:o'k@x)\">x</div>"
                                                      << QStringList{"<o>", "<o'k@x>"} << QStringList{png, png}
                                                      << "00";
        // Extra text after a quoted url() makes the declaration load nothing.
        QTest::newRow("text after a quoted url()") << "<style>p{background:url('cid:a@x' b)}</style>"
                                                   << QStringList{"<a@x>"} << QStringList{png} << "0";
        // Blanks around an unquoted url() are trimmed, leaving exactly "cid:a@x".
        QTest::newRow("blanks around an unquoted url()") << "<style>p{background:url(  cid:a@x\t)}</style>"
                                                         << QStringList{"<a@x>", "<a>"} << QStringList{png, png}
                                                         << "10";
        // CSS escapes are decoded: "\20 " becomes a space and swallows the one blank after it, and
        // "\(" and "\)" become brackets. This yields the ids "my photo.jpg" and "x(y)@z", giving
        // "0110".
        QTest::newRow("escaped space and brackets in an unquoted url()")
            << "<style>p{background:url(cid:my\\20 photo.jpg)} td{background:url(cid:x\\(y\\)@z)}</style>"
            << QStringList{"<my>", "<my photo.jpg>", "<x(y)@z>", "<x>"} << QStringList{png, png, png, png} << "0110";
        // A srcset candidate is a URL up to white space and descriptors up to a comma; one whose descriptors
        // are not a width, a density or a height (the rest of a name with a space) loads nothing.
        QTest::newRow("a space in a srcset candidate") << "<img srcset=\"cid:my photo.jpg 2x, cid:b@x 1x\">"
                                                       << QStringList{"<my>", "<my photo.jpg>", "<b@x>"}
                                                       << QStringList{png, png, png} << "001";
        // With a single candidate, "photo.jpg" is read as an invalid descriptor, so not even
        // "<my>" becomes inline.
        QTest::newRow("a space in a srcset's only URL") << "<img srcset=\"cid:my photo.jpg\">"
                                                        << QStringList{"<my>", "<my photo.jpg>"}
                                                        << QStringList{png, png} << "00";
        // Width descriptors are valid, so both candidates are marked. The sizes attribute changes
        // nothing.
        QTest::newRow("srcset widths") << "<img srcset=\"cid:a@x 100w, cid:b@x 200w\" sizes=\"50vw\">"
                                       << QStringList{"<a@x>", "<b@x>"} << QStringList{png, png} << "11";
        // A candidate with both a width and a density is invalid, and so is a zero width. Only
        // "1.5x" is accepted: "001".
        QTest::newRow("srcset: a width and a density together, a zero width")
            << "<img srcset=\"cid:a@x 100w 2x, cid:b@x 0w, cid:c@x 1.5x\">" << QStringList{"<a@x>", "<b@x>", "<c@x>"}
            << QStringList{png, png, png} << "001";
        // The comma inside "f(...)" does not split candidates, so "cid:b@x" is only descriptor
        // text. "f(...)" is not a valid descriptor, so "a@x" is dropped too.
        QTest::newRow("srcset: a comma inside brackets stays in the descriptor")
            << "<img srcset=\"cid:a@x f(1,cid:b@x), cid:c@x\">" << QStringList{"<a@x>", "<b@x>", "<c@x>"}
            << QStringList{png, png, png} << "001";
        // Trailing commas are removed from the URL, so the reference is "a@x". The id that
        // literally ends in "," does not match.
        QTest::newRow("srcset: commas end a URL") << "<img srcset=\"cid:a@x,, cid:b@x\">"
                                                  << QStringList{"<a@x>", "<b@x>", "<a@x,>"}
                                                  << QStringList{png, png, png} << "110";

        // Content-ID: <id> with comments (RFC 5322 CFWS) around it: the id is what the brackets hold.
        QTest::newRow("Content-ID with a comment after it") << "<img src=\"cid:logo@x\">"
                                                            << QStringList{"<logo@x> (the logo)"} << QStringList{png}
                                                            << "1";
        // Nested comments, and a bracketed "<b>" inside a comment, are skipped, so the id is still
        // "logo@x".
        QTest::newRow("Content-ID with comments before and after")
            << "<img src=\"cid:logo@x\">" << QStringList{"(made by x) <logo@x> (a (nested) comment, <b>)"}
            << QStringList{png} << "1";
        QTest::newRow("Content-ID without brackets, with a comment") << "<img src=\"cid:logo@x\">"
                                                                     << QStringList{"logo@x (the logo)"}
                                                                     << QStringList{png} << "1";
        // Without angle brackets, "(y)" inside the id is kept as part of it and is not treated as
        // a comment.
        QTest::newRow("Content-ID without brackets, brackets inside the id") << "<img src=\"cid:x(y)@z\">"
                                                                             << QStringList{"x(y)@z"}
                                                                             << QStringList{png} << "1";

        // Only where a browser loads a picture: a "cid:" anywhere else hides nothing.
        QTest::newRow("named only in the text") << "<p>see cid:pic@x</p>" << QStringList{"<pic@x>"}
                                                << QStringList{png} << "0";
        // An alt attribute is not a loading place, so the picture stays an attachment.
        QTest::newRow("named only in an alt") << "<img alt=\"cid:pic@x\" src=\"other.png\">"
                                              << QStringList{"<pic@x>"} << QStringList{png} << "0";
        QTest::newRow("named only in the title") << "<head><title>cid:pic@x</title></head><p>x</p>"
                                                 << QStringList{"<pic@x>"} << QStringList{png} << "0";
        QTest::newRow("named only in a script") << "<script>var u = \"<img src='cid:pic@x'>\";</script>"
                                                << QStringList{"<pic@x>"} << QStringList{png} << "0";
        QTest::newRow("named only in a comment") << "<!-- <img src=\"cid:pic@x\"> -->"
                                                 << QStringList{"<pic@x>"} << QStringList{png} << "0";
        QTest::newRow("named only in a style sheet's comment") << "<style>/* url(cid:pic@x) */ p{}</style>"
                                                               << QStringList{"<pic@x>"} << QStringList{png} << "0";
        // "cid:" appearing inside an https path is not a cid URL.
        QTest::newRow("in the path of an https URL") << "<img src=\"https://img.example/cid:pic@x\">"
                                                     << QStringList{"<pic@x>"} << QStringList{png} << "0";
        // A link alone does not make even a picture inline.
        QTest::newRow("a picture named only by a link") << "<a href=\"cid:pic@x\">the picture</a>"
                                                        << QStringList{"<pic@x>"} << QStringList{png} << "0";
        // When an attribute is repeated, only its first occurrence counts, so "b@x" stays an
        // attachment.
        QTest::newRow("the first of an attribute written twice") << "<img src=\"cid:a@x\" src=\"cid:b@x\">"
                                                                 << QStringList{"<a@x>", "<b@x>"}
                                                                 << QStringList{png, png} << "10";

        // Ids in UTF-8, and ids written with HTML character references.
        QTest::newRow("UTF-8 id, percent-encoded URL") << "<img src=\"cid:caf%C3%A9@x\">"
                                                       << QStringList{QStringLiteral("<caf\u00e9@x>")}
                                                       << QStringList{png} << "1";
        QTest::newRow("UTF-8 id written as it is") << QStringLiteral("<img src=\"cid:\u6587\u4ef6@x\">")
                                                   << QStringList{QStringLiteral("<\u6587\u4ef6@x>")}
                                                   << QStringList{png} << "1";
        QTest::newRow("decimal character reference") << "<img src=\"cid:logo&#64;x.example\">"
                                                     << QStringList{"<logo>", "<logo@x.example>"}
                                                     << QStringList{png, png} << "01";
        // Hex references ("&#x40;") and named references ("&commat;") decode to "@" in the same
        // way.
        QTest::newRow("hex and named character references")
            << "<img src=\"cid:a&#x40;x\"><img src=\"cid:b&commat;x\">" << QStringList{"<a@x>", "<b@x>"}
            << QStringList{png, png} << "11";
        QTest::newRow("character reference in srcset") << "<img srcset=\"cid:a&#64;x 1x, cid:b@x 2x\">"
                                                       << QStringList{"<a@x>", "<b@x>"} << QStringList{png, png}
                                                       << "11";
    }

    // Every generated part carries "Content-Disposition: inline". The expected zeros therefore
    // show that isInline follows the HTML reference, not the disposition header.
    void inlineOnlyByWholeReference()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, types);
        QFETCH(QString, inlined);
        // The message uses bare LF line endings and a single multipart/mixed boundary "r". The
        // HTML part comes first.
        QByteArray raw = "From: a@example.com\nTo: me@example.com\nSubject: cid\nMIME-Version: 1.0\n"
                         "Content-Type: multipart/mixed; boundary=\"r\"\n\n--r\nContent-Type: text/html; charset=utf-8\n\n"
                         + html.toUtf8() + "\n";
        for (int i = 0; i < ids.size(); ++i) {
            raw += "--r\nContent-Type: " + types.at(i).toLatin1() + "\n";
            // An empty entry writes no Content-ID header at all, giving a part without an id.
            if (!ids.at(i).isEmpty())
                raw += "Content-ID: " + ids.at(i).toUtf8() + "\n";
            raw += "Content-Disposition: inline; filename=\"part" + QByteArray::number(i) + "\"\n\nx\n";
        }
        raw += "--r--\n";
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        // Inline parts still appear in the attachment list, so the count equals the number of
        // generated parts.
        QCOMPARE(m.attachments.size(), ids.size());
        QString got;
        // The digits are collected in attachment order, which matches the order of the ids column.
        for (const AttachmentInfo& a : m.attachments)
            got += a.isInline ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, inlined);
    }

    // One reading of a message gives every attachment and inline part byte for byte as reading it again
    // for each one does, under the same numbering as parse().
    void oneReadingGivesTheSameParts_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("MIME fixtures") << QStringLiteral("marrow_mime");
        QTest::newRow("engine fixtures") << QStringLiteral("marrow");
    }
    // Every file in the folder is checked, including ones that do not parse. For those,
    // MessageParts must report zero parts.
    void oneReadingGivesTheSameParts()
    {
        QFETCH(QString, folder);
        // Both fixture folders are read from ZEDO_SOURCE_DIR, the same root the fixture helpers
        // use.
        const QDir dir(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/") + folder);
        int checked = 0;
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QByteArray raw = readFile(dir.filePath(file));
            const ParsedMail m = parse(raw);
            const MessageParts parts(raw);
            // A failed parse is expected to give a count of 0, matching an empty attachment list.
            QCOMPARE(parts.count(), m.ok ? m.attachments.size() : 0);
            for (const AttachmentInfo& a : m.attachments) {
                const QByteArray once = parts.data(a.index);
                QVERIFY2(once == attachmentData(raw, a.index), qPrintable(file + QLatin1Char(' ') + a.name));
                QCOMPARE(qint64(once.size()), a.size);
                if (!a.contentId.isEmpty())
                    QCOMPARE(parts.byContentId(a.contentId, nullptr), partByContentId(raw, a.contentId, nullptr));
                ++checked;
            }
            // Just past the last index and -1 must both give empty data from the single-reading
            // object, as they do from attachmentData.
            QVERIFY(parts.data(m.attachments.size()).isEmpty());
            QVERIFY(parts.data(-1).isEmpty());
        }
        // At least one attachment must have been compared, so an empty or unreadable folder cannot
        // pass the test without checking anything.
        QVERIFY(checked > 0);
    }

    // 300 base64 parts are all named "same.bin", with CRLF line endings, read through one
    // MessageParts object.
    void oneReadingExtractsManyParts()
    {
        QByteArray raw = "From: a@b.c\r\nSubject: many\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nhi\r\n";
        // Each part decodes to "part i", so every extracted file can be matched back to its index.
        for (int i = 0; i < 300; ++i)
            raw += "--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"same.bin\"\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n" + (QByteArray("part ") + QByteArray::number(i)).toBase64() + "\r\n";
        raw += "--B--\r\n";
        QTemporaryDir tmp;
        const MessageParts parts(raw);
        // The leading text/plain part "hi" is not counted as an attachment, leaving exactly 300.
        QCOMPARE(parts.count(), 300);
        QSet<QString> paths;
        for (int i = 0; i < 300; ++i) {
            const QString path = parts.extract(i, tmp.path());
            QCOMPARE(readFile(path), QByteArray("part ") + QByteArray::number(i));
            paths.insert(path);
        }
        // 300 distinct paths show that repeated extraction of the same name kept choosing a new
        // free name.
        QCOMPARE(paths.size(), 300);   // "same.bin", "same (2).bin", ...: none replaced
    }
};

// The test runs with a QCoreApplication and no GUI. The moc include is needed because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(AttachmentsTest)
#include "tst_attachments.moc"
