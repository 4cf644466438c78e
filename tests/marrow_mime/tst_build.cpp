// Building messages and read receipts, checked by reading them back with parse().
#include "../shared/HeaderWords.h"
#include "MimeFixtures.h"
#include "../shared/SentPictures.h"
#include "mime/LocalPictures.h"
#include "mime/MimeMessage.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace marrow::mime;

namespace {
// Writes data to path and reports success only when the file opened and every byte was written; an
// empty array counts as written, since write() then returns 0, which the "empty file named .png"
// row in picturesAreTypedByTheirBytes needs.
bool writeFile(const QString& path, const QByteArray& data)
{
    // Creates every missing parent folder first, so callers can name deep paths such as
    // cache/inline/7/a/one.png under the temporary folder without making the folders themselves.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The header block of a built message, unfolded, one field per line.
QString headerBlock(const QByteArray& raw)
{
    // The header block ends at the first blank line; when there is none, indexOf gives -1 and
    // left() then returns the whole data.
    QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    // Unfolds folded fields by turning each CRLF plus space or tab into a single space, so
    // "Subject: a\r\n b" becomes "Subject: a b" and searches for "\nBcc:" match only lines that
    // really begin a field.
    head.replace("\r\n ", " ").replace("\r\n\t", " ");
    return QString::fromLatin1(head);
}

// The From and To display names and the subject as Python's email package reads a message: another
// mailer's reading.
QStringList readByPython(const QByteArray& raw)
{
    // Runs python3 on the raw message fed through stdin and prints the first From and To display
    // names and the subject, one per line, so the result compares directly against a three-item
    // list.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, email\nfrom email import policy\n"
                                 "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)\n"
                                 "out = [m['From'].addresses[0].display_name, m['To'].addresses[0].display_name, str(m['Subject'])]\n"
                                 "sys.stdout.buffer.write('\\n'.join(out).encode('utf-8'))\n")});
    // Every failure returns a one-item list holding the reason, which cannot equal the expected
    // three names, so the test fails and QCOMPARE shows the reason.
    if (!python.waitForStarted())
        return {QStringLiteral("python3 did not start")};
    python.write(raw);
    // Closing the write channel gives Python end of input; without it sys.stdin.buffer.read()
    // would wait until the 30-second timeout below.
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {QString::fromUtf8(python.readAllStandardError())};
    // Splits on LF only, so a name or subject holding a line break would come back as more items
    // than expected.
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
}
} // namespace

// Each private slot is a test case run in declaration order after initTestCase; the *_data slots
// supply rows for the slot of the same name without the suffix.
class BuildTest : public QObject {
    Q_OBJECT
private:
    // Holds every file the tests write; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // The bytes written to data.bin in initTestCase, kept to compare with the decoded first
    // attachment.
    QByteArray m_binary;

    // A mail with non-ASCII names, a quoted display name holding a comma, a Bcc, a long
    // mixed-script subject and two attachments; it names files that initTestCase writes, so it is
    // only usable after that slot has run.
    OutgoingMail sample()
    {
        OutgoingMail mail;
        mail.from = QStringLiteral("张三 <zhang@example.com>");
        mail.to = QStringList{QStringLiteral("李四 <li@example.org>"), QStringLiteral("plain@example.org")};
        mail.cc = QStringList{QStringLiteral("\"Ünal, Ayşe\" <u@example.net>")};
        mail.bcc = QStringList{QStringLiteral("Hidden <secret@example.com>")};
        mail.subject = QStringLiteral("测试邮件：一个相当长的中文主题，用来检查编码后的折行是否能完整解码 with ASCII tail");
        mail.html = QStringLiteral("<html><body><p>你好 <b>world</b></p><p>Second line</p></body></html>");
        mail.date = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC);
        // The second attachment has an empty name, and roundTrip expects it to come back as
        // "notes.txt", the file's own name.
        mail.attachments = {OutgoingAttachment{m_dir.filePath(QStringLiteral("data.bin")), QStringLiteral("年度报告 2026.pdf")},
                            OutgoingAttachment{m_dir.filePath(QStringLiteral("notes.txt")), QString()}};
        return mail;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // 131 is odd and so shares no factor with 256, so each run of 256 values of i gives every
        // byte value once (i=0 gives 7, i=1 gives 138, i=2 gives 13), including bytes above 0x7F,
        // which the message may carry only encoded.
        for (int i = 0; i < 5000; ++i)
            m_binary.append(char((i * 131 + 7) % 256));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("data.bin")), m_binary));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "plain notes\n"));
    }

    // Builds the sample mail with a read receipt request, checks the raw form against line rules,
    // then parses it back and compares every field and both attachments.
    void roundTrip()
    {
        OutgoingMail mail = sample();
        mail.requestReadReceipt = true;
        QString error;
        // build() returns an empty array on failure and fills error; success must leave error
        // empty, as checked below.
        const QByteArray raw = build(mail, &error);
        QVERIFY2(!raw.isEmpty(), qPrintable(error));
        QVERIFY(error.isEmpty());

        // Every byte must have its high bit clear, so the non-ASCII headers, body and binary
        // attachment must all go out encoded.
        for (char c : raw)
            QVERIFY2((c & 0x80) == 0, "a built message is 7-bit clean");
        // RFC 5322 limits a line to 998 characters; splitting at LF checks each line of the whole
        // message, headers and body alike.
        for (const QByteArray& line : raw.split('\n'))
            QVERIFY(line.size() <= 998);

        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
        QCOMPARE(m.subject, mail.subject);
        QCOMPARE(m.from, mail.from);
        QCOMPARE(m.to, mail.to);
        // The parser returns the Cc display name without the quotes that were needed around its
        // comma when it was sent.
        QCOMPARE(m.cc, QStringList{QStringLiteral("Ünal, Ayşe <u@example.net>")});
        // Bcc recipients are never written into the message, so the parsed mail has none.
        QVERIFY(m.bcc.isEmpty());
        QCOMPARE(m.date, mail.date);
        QVERIFY(m.htmlBody.contains(QStringLiteral("<b>world</b>")));
        // A plain text part is derived from the HTML with its tags dropped: "<p>你好
        // <b>world</b></p>" yields "你好 world".
        QVERIFY(m.textBody.contains(QStringLiteral("你好 world")));
        QCOMPARE(m.charset, QStringLiteral("utf-8"));
        QVERIFY(m.readReceiptRequested);
        // With requestReadReceipt set, the receipt address read back is the sender's own From
        // value.
        QCOMPARE(m.dispositionNotificationTo, mail.from);
        // A generated Message-ID is one angle-bracketed addr-spec whose domain is example.com, the
        // domain of the From address in sample(), with no spaces, extra brackets or second @.
        QVERIFY(QRegularExpression(QStringLiteral("^<[^<>@\\s]+@example\\.com>$")).match(m.messageId).hasMatch());

        // The attachments arrive in the order given, with the binary one's size equal to the 5000
        // bytes written.
        QCOMPARE(m.attachments.size(), 2);
        QCOMPARE(m.attachments.at(0).name, QStringLiteral("年度报告 2026.pdf"));
        QCOMPARE(m.attachments.at(0).size, qint64(m_binary.size()));
        QCOMPARE(attachmentData(raw, 0), m_binary);
        QCOMPARE(m.attachments.at(1).name, QStringLiteral("notes.txt"));
        QCOMPARE(attachmentData(raw, 1), QByteArray("plain notes\n"));
    }

    // Display names that mix accented and plain words keep their spaces, at another mailer (Python's
    // email package reads the message) and at our own parser (a draft opened again).
    void displayNamesKeepTheirSpaces_data()
    {
        // One column, the display name that is used for From, To and Subject alike.
        QTest::addColumn<QString>("name");
        QTest::newRow("accented first word") << QStringLiteral("Zoë Example");
        QTest::newRow("accented first of three") << QStringLiteral("José Smith Jr");
        QTest::newRow("accented last word") << QStringLiteral("Anna Müller");
        QTest::newRow("comma inside") << QStringLiteral("Ünal, Ayşe");
        QTest::newRow("chinese with a space") << QStringLiteral("张三 李四");
        // Long enough that its encoded form must be folded over several header lines.
        QTest::newRow("long, folded") << QStringLiteral("Zoë Example-Müller von Großenbrode und Sonstwo zu Hohenlohe-Waldenburg am See");
        QTest::newRow("plain") << QStringLiteral("John Smith");
    }
    // Each name must survive being built, parsed by our own reader, and read by Python's email
    // package with its spaces intact, while every header line stays within 78 characters.
    void displayNamesKeepTheirSpaces()
    {
        QFETCH(QString, name);
        OutgoingMail mail;
        mail.from = name + QStringLiteral(" <from@example.com>");
        mail.to = QStringList{name + QStringLiteral(" <to@example.org>")};
        mail.subject = name;
        mail.html = QStringLiteral("<p>x</p>");
        const QByteArray raw = build(mail);
        QVERIFY(!raw.isEmpty());
        // Only the header block, up to the first blank line, is held to the 78-character line
        // length.
        for (const QByteArray& line : raw.left(raw.indexOf("\r\n\r\n")).split('\n'))
            QVERIFY2(line.size() <= 78, line.constData());

        const ParsedMail m = parse(raw);
        QCOMPARE(m.from, mail.from);
        QCOMPARE(m.to, mail.to);
        QCOMPARE(m.subject, name);

        // The Python reading must give the name as From display name, To display name and subject,
        // in that order.
        QCOMPARE(readByPython(raw), (QStringList{name, name, name}));
    }

    // A subject goes out as encoded words of at most 75 characters (RFC 2047), each cut between
    // characters, folded into lines of at most 78; this reader, another mailer and a read receipt for
    // the mail all get the subject back exactly.
    void subjectEncodedWordsStayShort_data()
    {
        // Each row is a subject that needs folding or splitting into several encoded words in its
        // own way.
        QTest::addColumn<QString>("subject");
        QTest::newRow("ASCII, long") << QStringLiteral("Minutes of the quarterly planning meeting, with the budget and the hiring plan for "
                                                       "the next two years, and the open questions of the last review");
        // 125 characters with no space in the first 120, so it cannot be folded at a blank alone.
        QTest::newRow("ASCII, one word longer than a line") << QString(120, QLatin1Char('x')) + QStringLiteral(" tail");
        // Plain text shaped like an encoded word, with underscores and "= ?", which readers must
        // not decode as though it were encoded.
        QTest::newRow("ASCII that looks encoded") << QStringLiteral("See =?utf-8?B?5rWL?= and _underscores_ = ? here, "
                                                                    "repeated until the subject needs more than one line");
        QTest::newRow("accented") << QStringLiteral("Résumé de la réunion : très longue phrase avec des accents é è à ç ô ü "
                                                    "pour voir où l'on coupe les mots encodés, encore et encore");
        // Runs of two and three blanks must come back unchanged, not collapsed to one.
        QTest::newRow("accented, blanks kept") << QStringLiteral("Ünal  and   Ayşe  with  double   blanks");
        QTest::newRow("CJK") << QStringLiteral("测试邮件：一个相当长的中文主题，用来检查编码后的折行是否能完整解码，"
                                               "再加上一些文字让它更长一点儿，日本語のテキストも少し");
        // Characters outside the BMP, joiner sequences, skin-tone modifiers and flags, which must
        // not be cut inside one character when split into words.
        QTest::newRow("emoji") << QStringLiteral("😀😃😄😁😆😅😂🤣😊😇🙂🙃😉😌😍🥰😘😗😙😚 👩‍👩‍👧‍👦 👍🏽 🇩🇪 🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉");
        QTest::newRow("mixed") << QStringLiteral("Re: Fw: 年度报告 — Zoë's Übersicht 👍🏽 (final) 请查收 «ça va» ½ € ✓ 🇩🇪 done");
        QString veryLong;
        // Thirty numbered pieces, 0 to 29, each ending in a space that trimmed() then drops from
        // the last one.
        for (int i = 0; i < 30; ++i)
            veryLong += QStringLiteral("第%1段 Grüße 😀 ").arg(i);
        QTest::newRow("very long") << veryLong.trimmed();
    }
    // Checks the subject's encoded words with HeaderWords, reads the subject back here and with
    // Python, then does the same for a read receipt built from the message.
    void subjectEncodedWordsStayShort()
    {
        QFETCH(QString, subject);
        OutgoingMail mail;
        mail.from = QStringLiteral("Alice <alice@example.com>");
        mail.to = QStringList{QStringLiteral("Bob <bob@example.org>")};
        mail.subject = subject;
        mail.html = QStringLiteral("<p>x</p>");
        mail.requestReadReceipt = true;
        const QByteArray raw = build(mail);
        QVERIFY(!raw.isEmpty());

        QStringList faults = HeaderWords::faults(raw, "Subject");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(parse(raw).subject, subject);
        // value(2) returns an empty string when Python gave fewer than three lines, so a failed
        // run fails this compare instead of crashing.
        QCOMPARE(readByPython(raw).value(2), subject);

        // The receipt is built from the raw sent message, as Bob would build it when answering the
        // receipt request.
        const QByteArray receipt = buildReadReceipt(raw, QStringLiteral("Bob <bob@example.org>"));
        QVERIFY(!receipt.isEmpty());
        faults = HeaderWords::faults(receipt, "Subject");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The receipt's subject is the original prefixed with "Read: ".
        QCOMPARE(parse(receipt).subject, QStringLiteral("Read: ") + subject);
    }

    void attachmentNamesForOlderMailers()
    {
        // Besides RFC 2231 "filename*", the Content-Type "name" carries RFC 2047 words for older mailers.
        OutgoingMail mail = sample();
        // A name long enough to need folding, so the name parameter is written as several encoded
        // words.
        mail.attachments.first().name = QStringLiteral("年度报告 2026 mit einem recht langen Namen, der umbrochen wird.pdf");
        QByteArray raw = build(mail);
        QVERIFY(raw.contains("filename*"));
        // Unfolds continuation lines so the quoted name parameter can be matched on one line.
        raw.replace("\r\n ", " ");
        // Captures the quoted value of the name parameter on the PDF part's Content-Type line.
        const QRegularExpression legacy(QStringLiteral("Content-Type: application/pdf; name=\"([^\"]*)\""));
        const auto match = legacy.match(QString::fromLatin1(raw));
        QVERIFY(match.hasMatch());
        // The captured value, read as RFC 2047 words, must give the full name back.
        QCOMPARE(decodeHeaderText(match.captured(1).toLatin1()), mail.attachments.first().name);
        QCOMPARE(parse(build(mail)).attachments.first().name, mail.attachments.first().name);
    }

    // Even text the sample mail holds only for its Bcc must not appear anywhere in the message,
    // and without a receipt request no Disposition-Notification-To field is written.
    void bccNeverInTheHeaders()
    {
        const QByteArray raw = build(sample());
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains("secret@example.com"));
        QVERIFY(!headerBlock(raw).contains(QStringLiteral("\nBcc:"), Qt::CaseInsensitive));
        QVERIFY(!headerBlock(raw).contains(QStringLiteral("Disposition-Notification-To"), Qt::CaseInsensitive));
    }

    // With every visible recipient removed, To carries the empty group "undisclosed-recipients:;",
    // which parses to no addresses, and the Bcc address still stays out.
    void onlyBccRecipients()
    {
        OutgoingMail mail = sample();
        mail.to.clear();
        mail.cc.clear();
        const QByteArray raw = build(mail);
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains("secret@example.com"));
        QVERIFY(headerBlock(raw).contains(QStringLiteral("To: undisclosed-recipients:;")));
        QVERIFY(parse(raw).to.isEmpty());
    }

    // A mail with neither sender nor recipients still builds, as a draft would; the parsed mail
    // has no From or To but a valid date, which build() supplied since none was set.
    void draftWithoutRecipientsOrSender()
    {
        OutgoingMail mail;
        mail.subject = QStringLiteral("draft");
        mail.html = QStringLiteral("<p>unfinished</p>");
        QString error;
        const QByteArray raw = build(mail, &error);
        QVERIFY2(!raw.isEmpty(), qPrintable(error));
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QCOMPARE(m.subject, QStringLiteral("draft"));
        QVERIFY(m.from.isEmpty());
        QVERIFY(m.to.isEmpty());
        // This string must not appear anywhere in the built draft.
        QVERIFY(!raw.contains("draft@zedo.localhost"));
        QVERIFY(m.date.isValid());
    }

    // A given Message-ID without angle brackets comes back wrapped in them; In-Reply-To and
    // References pass through unchanged.
    void idsAndThreading()
    {
        OutgoingMail mail = sample();
        mail.messageId = QStringLiteral("given-id@example.com");
        mail.inReplyTo = QStringLiteral("<parent@example.org>");
        mail.references = QStringLiteral("<root@example.org> <parent@example.org>");
        const ParsedMail m = parse(build(mail));
        QCOMPARE(m.messageId, QStringLiteral("<given-id@example.com>"));
        QCOMPARE(m.inReplyTo, QStringLiteral("<parent@example.org>"));
        QCOMPARE(m.references, QStringLiteral("<root@example.org> <parent@example.org>"));
        // Two builds never share a generated id.
        QVERIFY(parse(build(sample())).messageId != parse(build(sample())).messageId);
    }

    // Each row places a CRLF or bare LF, followed by text shaped like a header field, in the
    // subject or in a display name.
    void noHeaderInjection_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        QTest::newRow("subject") << QStringLiteral("Hi\r\nBcc: evil@example.com") << QStringLiteral("Bob");
        QTest::newRow("display name") << QStringLiteral("Hi") << QStringLiteral("Bob\r\nBcc: evil@example.com");
        QTest::newRow("bare LF") << QStringLiteral("Hi\nX-Injected: 1") << QStringLiteral("Bob");
    }
    // The line break must not start a new header field: none of the unfolded header lines may
    // begin with Bcc: or X-Injected:, the parsed subject has no LF, and the one To address stays
    // one address.
    void noHeaderInjection()
    {
        QFETCH(QString, subject);
        QFETCH(QString, name);
        OutgoingMail mail = sample();
        mail.subject = subject;
        mail.to = QStringList{name + QStringLiteral(" <bob@example.org>")};
        const QByteArray raw = build(mail);
        QVERIFY(!raw.isEmpty());
        const QString head = headerBlock(raw);
        QVERIFY(!head.contains(QStringLiteral("\nBcc:"), Qt::CaseInsensitive));
        QVERIFY(!head.contains(QStringLiteral("\nX-Injected:"), Qt::CaseInsensitive));
        const ParsedMail m = parse(raw);
        QVERIFY(!m.subject.contains(QLatin1Char('\n')));
        QVERIFY(m.bcc.isEmpty());
        QCOMPARE(m.to.size(), 1);
    }

    // A file that cannot be read fails the whole build with an empty result, and the error names
    // the file.
    void unreadableAttachmentFails()
    {
        OutgoingMail mail = sample();
        mail.attachments.append(OutgoingAttachment{m_dir.filePath(QStringLiteral("missing.pdf")), QStringLiteral("x.pdf")});
        QString error;
        QVERIFY(build(mail, &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("missing.pdf")));
    }

    // An attachment name that climbs folders comes back with no slash and no "..", so a reader
    // saving it by that name stays in its own folder.
    void hostileAttachmentNameIsCleaned()
    {
        OutgoingMail mail = sample();
        mail.attachments = {OutgoingAttachment{m_dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("../../x.txt")}};
        const ParsedMail m = parse(build(mail));
        QCOMPARE(m.attachments.size(), 1);
        QVERIFY(!m.attachments.at(0).name.contains(QLatin1Char('/')));
        QVERIFY(!m.attachments.at(0).name.contains(QLatin1String("..")));
    }

    // The body's local pictures: those inside the folders and files the composer vouches for travel as
    // related parts shown by cid:; every other local reference (one a received mail carried) is left out
    // and nothing of it is read. Layout under the temp folder:
    //   cache/inline/7/a/one.png, cache/inline/7/b/two two.png   the quoted mail's pictures (vouched folder)
    //   cache/inline/7/a/notes.txt                               no picture
    //   cache/inline/7/link.png -> secret.png                    a link out of the folder
    //   inserted/pic.jpg                                         a picture the person inserted (vouched file)
    //   inserted/other.png, secret.png                           not vouched for
    void localPicturesTravelAsRelatedParts_data()
    {
        // Each row's %D is replaced with the pictures folder under the temporary folder before the
        // HTML is used.
        QTest::addColumn<QString>("html");               // "%D" stands for the temp folder
        QTest::addColumn<QStringList>("pictures");       // the files whose bytes arrive, in reference order
        // The number of references embedLocalPictures() refuses because they lie outside what was
        // vouched for.
        QTest::addColumn<int>("refused");
        // The number of vouched-for references that build() reports through leftOut because no
        // picture could be read from them.
        QTest::addColumn<int>("unreadable");
        const QString one = QStringLiteral("file://%D/cache/inline/7/a/one.png");
        const QString two = QStringLiteral("file://%D/cache/inline/7/b/two%20two.png");
        const QString pic = QStringLiteral("file://%D/inserted/pic.jpg");
        QTest::newRow("forward of two pictures")
            << QStringLiteral("<p>fw</p><img src=\"%1\"><blockquote><img src='%2'></blockquote>").arg(one, two)
            << QStringList{"cache/inline/7/a/one.png", "cache/inline/7/b/two two.png"} << 0 << 0;
        QTest::newRow("inserted picture") << QStringLiteral("<img src=\"%1\" width=10>").arg(pic)
                                          << QStringList{"inserted/pic.jpg"} << 0 << 0;
        // Three references to one file give one related part.
        QTest::newRow("one picture named thrice")
            << QStringLiteral("<img src=%1><div style=\"background:url('%1')\"></div><img src=\"%1\">").arg(one)
            << QStringList{"cache/inline/7/a/one.png"} << 0 << 0;
        // A bare absolute path and a file URL with host "localhost" are taken like a plain file
        // URL.
        QTest::newRow("a path without scheme") << QStringLiteral("<img src=\"%D/inserted/pic.jpg\">")
                                               << QStringList{"inserted/pic.jpg"} << 0 << 0;
        QTest::newRow("localhost") << QStringLiteral("<img src=\"file://localhost%D/inserted/pic.jpg\">")
                                   << QStringList{"inserted/pic.jpg"} << 0 << 0;
        QTest::newRow("srcset") << QStringLiteral("<img srcset=\"%1 1x, %2 2x\">").arg(one, two)
                                << QStringList{"cache/inline/7/a/one.png", "cache/inline/7/b/two two.png"} << 0 << 0;
        QTest::newRow("a file the mail named") << QStringLiteral("<img src=\"file://%D/secret.png\">") << QStringList()
                                               << 1 << 0;
        QTest::newRow("beside the inserted one") << QStringLiteral("<img src=\"file://%D/inserted/other.png\">")
                                                 << QStringList() << 1 << 0;
        // The path resolves to secret.png beside the cache folder, outside the vouched folder, so
        // it is refused though it begins inside it.
        QTest::newRow("dot-dot out of the folder")
            << QStringLiteral("<img src=\"file://%D/cache/inline/7/../../../secret.png\">") << QStringList() << 1 << 0;
        // link.png lies inside the vouched folder, but its target does not, so links are judged by
        // where they lead.
        QTest::newRow("a link out of the folder")
            << QStringLiteral("<img src=\"file://%D/cache/inline/7/link.png\">") << QStringList() << 1 << 0;
        QTest::newRow("network share") << QStringLiteral("<img src=\"file://server/share/x.png\">") << QStringList() << 1 << 0;
        QTest::newRow("drive letter") << QStringLiteral("<img src=\"C:\\Users\\x.png\">") << QStringList() << 1 << 0;
        // gone.png is in the vouched folder but does not exist, so it is left out as unreadable
        // while one.png is still sent.
        QTest::newRow("quoted picture gone")
            << QStringLiteral("<img src=\"file://%D/cache/inline/7/c/gone.png\"><img src=\"%1\">").arg(one)
            << QStringList{"cache/inline/7/a/one.png"} << 0 << 1;
        // A vouched-for file that is not a picture is unreadable, not refused.
        QTest::newRow("no picture") << QStringLiteral("<img src=\"file://%D/cache/inline/7/a/notes.txt\">")
                                    << QStringList() << 0 << 1;
        // What a page loads by itself beyond its pictures, and a scheme a browser reads through a tab.
        QTest::newRow("lowsrc") << QStringLiteral("<img lowsrc=\"file://%D/secret.png\" src=\"%1\">").arg(one)
                                << QStringList{"cache/inline/7/a/one.png"} << 1 << 0;
        QTest::newRow("a link's style sheet") << QStringLiteral("<link rel=stylesheet href=\"file://%D/secret.css\">")
                                              << QStringList() << 1 << 0;
        // A link element's reference is refused even when it names a vouched-for picture, and so
        // is lowsrc two rows below.
        QTest::newRow("a link's icon, even a vouched-for one") << QStringLiteral("<LINK rel=icon HREF='%1'>").arg(one)
                                                               << QStringList() << 1 << 0;
        QTest::newRow("lowsrc, even a vouched-for one")
            << QStringLiteral("<img lowsrc='%1' src='%2'>").arg(one, two) << QStringList{"cache/inline/7/b/two two.png"}
            << 1 << 0;
        // Browsers drop tabs and line breaks from a URL, so "fi\tle:" is taken as file: and must
        // be judged like one.
        QTest::newRow("tab inside the scheme") << QStringLiteral("<img src=\"fi\tle://%D/secret.png\">")
                                               << QStringList() << 1 << 0;
        QTest::newRow("tab written as a reference") << QStringLiteral("<img src=\"fi&#9;le://%D/secret.png\">")
                                                    << QStringList() << 1 << 0;
        QTest::newRow("line break inside the scheme") << QStringLiteral("<img src=\"f\nile://%D/secret.png\">")
                                                      << QStringList() << 1 << 0;
        // Dropping the tab gives a vouched-for file URL, which is embedded.
        QTest::newRow("tab inside a vouched-for one")
            << QStringLiteral("<img src=\"fil\te://%D/cache/inline/7/a/one.png\">") << QStringList{"cache/inline/7/a/one.png"}
            << 0 << 0;
        // Remote and data: references are neither embedded nor refused.
        QTest::newRow("remote and data: stay") << QStringLiteral("<img src=\"https://example.com/x.png\"><img src=\"data:image/png;base64,AAAA\">")
                                             << QStringList() << 0 << 0;
    }
    // Writes the picture files, builds the row's mail with the folder and the file vouched for,
    // then checks that no local path leaves the machine and that each expected picture travels
    // once, in order, as a related part.
    void localPicturesTravelAsRelatedParts()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, pictures);
        QFETCH(int, refused);
        QFETCH(int, unreadable);
        const QString root = m_dir.filePath(QStringLiteral("pictures"));
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        QVERIFY(writeFile(root + QStringLiteral("/cache/inline/7/a/one.png"), png + "one"));
        QVERIFY(writeFile(root + QStringLiteral("/cache/inline/7/b/two two.png"), png + "two"));
        QVERIFY(writeFile(root + QStringLiteral("/cache/inline/7/a/notes.txt"), "just words\n"));
        QVERIFY(writeFile(root + QStringLiteral("/inserted/pic.jpg"), QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + "pic"));
        QVERIFY(writeFile(root + QStringLiteral("/inserted/other.png"), png + "other"));
        QVERIFY(writeFile(root + QStringLiteral("/secret.png"), png + "secret"));
        // A symbolic link inside the vouched folder that points outside it, for the "a link out of
        // the folder" row.
        QFile::link(root + QStringLiteral("/secret.png"), root + QStringLiteral("/cache/inline/7/link.png"));
        html.replace(QLatin1String("%D"), root);
        // What is vouched for: the whole cache/inline/7 folder and the single file
        // inserted/pic.jpg, but not the rest of inserted.
        const QStringList sources{root + QStringLiteral("/cache/inline/7"), root + QStringLiteral("/inserted/pic.jpg")};

        OutgoingMail mail = sample();
        mail.attachments.clear();
        mail.html = QStringLiteral("<html><body>%1</body></html>").arg(html);
        mail.pictureSources = sources;
        QString error;
        QStringList leftOut;
        const QByteArray raw = build(mail, &error, &leftOut);
        QVERIFY2(!raw.isEmpty(), qPrintable(error));
        QCOMPARE(leftOut.size(), unreadable);
        // The refused count is read from embedLocalPictures() directly, with the same HTML and
        // sources that build() used.
        QCOMPARE(embedLocalPictures(mail.html, sources, QStringLiteral("example.com")).refused.size(), refused);

        // Nothing of this computer's paths leaves it.
        QVERIFY(!raw.contains("file:"));
        // The pictures folder's absolute path must not appear anywhere in the raw message.
        QVERIFY(!raw.contains(root.toUtf8()));
        const SentPictures::Reading sent = SentPictures::read(raw);
        QVERIFY2(sent.error.isEmpty(), qPrintable(sent.error));
        QCOMPARE(sent.unresolved, 0);
        QCOMPARE(sent.pictureParts, pictures.size());
        QCOMPARE(sent.named.size(), pictures.size());
        for (int i = 0; i < pictures.size(); ++i) {
            QFile f(root + QLatin1Char('/') + pictures.at(i));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Compares the bytes of the i-th named picture with the i-th expected file, so order
            // follows the order of first reference.
            QCOMPARE(sent.named.at(i), f.readAll());
        }
        QVERIFY(!sent.html.contains(QLatin1String("file:")));
        QVERIFY(!sent.html.contains(root));
        if (!pictures.isEmpty()) {
            // The HTML first in a multipart/related, its pictures after it; the plain text (when the body
            // has words) its alternative.
            const int related = sent.types.indexOf(QStringLiteral("multipart/related"));
            QVERIFY2(related >= 0, qPrintable(sent.types.join(QLatin1Char(' '))));
            QCOMPARE(sent.types.value(related + 1), QStringLiteral("text/html"));
            // After the multipart/related entry come exactly the HTML and one entry per picture,
            // with no other part after them.
            QCOMPARE(sent.types.size(), related + 2 + pictures.size());
            if (sent.types.contains(QStringLiteral("text/plain")))
                QCOMPARE(sent.types.mid(0, 3), (QStringList{"multipart/alternative", "text/plain", "multipart/related"}));
        }
        // Our own reading: the pictures are the body's own, not attachments.
        const ParsedMail m = parse(raw);
        int shown = 0;
        for (const AttachmentInfo& a : m.attachments)
            shown += a.isInline ? 1 : 0;
        QCOMPARE(shown, pictures.size());
        QCOMPARE(m.attachments.size(), pictures.size());
    }

    // The fourth argument bounds a picture's size: the file is its short prefix plus 4096 bytes,
    // too large for 1024 but within 8192.
    void tooLargeAPictureIsLeftOut()
    {
        const QString path = m_dir.filePath(QStringLiteral("large/big.png"));
        QVERIFY(writeFile(path, QByteArray::fromBase64("iVBORw0KGgo=") + QByteArray(4096, 'x')));
        const QString html = QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(path).toString());
        const LocalPictures small = embedLocalPictures(html, {path}, QStringLiteral("example.com"), 1024);
        QCOMPARE(small.pictures.size(), 0);
        // A picture over the bound is reported as unreadable, and its path is gone from the HTML.
        QCOMPARE(small.unreadable, QStringList{path});
        QVERIFY(!small.html.contains(path));
        const LocalPictures fits = embedLocalPictures(html, {path}, QStringLiteral("example.com"), 8192);
        QCOMPARE(fits.pictures.size(), 1);
        // A picture that fits replaces the file URL with cid: and the picture's contentId, leaving
        // the rest of the tag as it was.
        QCOMPARE(fits.html, QStringLiteral("<img src=\"cid:%1\">").arg(fits.pictures.first().contentId));
    }

    // A picture is what its bytes are, whatever its name says; its name counts only for bytes of no
    // known kind.
    void picturesAreTypedByTheirBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // An empty type means the file must be left out and reported as unreadable.
        QTest::addColumn<QString>("type");   // empty: left out
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + "pic";
        const QByteArray gif = QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
        QTest::newRow("png named .txt") << "pic.txt" << png << "image/png";
        QTest::newRow("png named .p") << "pic.p" << png << "image/png";
        QTest::newRow("png named .html") << "pic.html" << png << "image/png";
        QTest::newRow("png without a name's end") << "pic" << png << "image/png";
        QTest::newRow("jpeg named .png") << "pic.png" << jpeg << "image/jpeg";
        QTest::newRow("gif named .png") << "pic.png" << gif << "image/gif";
        // Markup, plain words, a script and an empty file carry no known picture bytes, so a .png
        // or .jpg name does not make them pictures.
        QTest::newRow("html named .png") << "pic.png" << QByteArray("<!DOCTYPE html><html><body>hi</body></html>")
                                         << QString();
        QTest::newRow("words named .png") << "pic.png" << QByteArray("just words\n") << QString();
        QTest::newRow("script named .jpg") << "pic.jpg" << QByteArray("#!/bin/sh\necho hi\n") << QString();
        QTest::newRow("empty file named .png") << "pic.png" << QByteArray() << QString();
    }
    void picturesAreTypedByTheirBytes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        // Each row gets its own folder named by its data tag, because several rows use the same
        // file name.
        const QString path = m_dir.filePath(QStringLiteral("typed/%1/%2").arg(QTest::currentDataTag(), name));
        QVERIFY(writeFile(path, bytes));
        const QString html = QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(path).toString());
        const LocalPictures local = embedLocalPictures(html, {path}, QStringLiteral("example.com"));
        QVERIFY(!local.html.contains(path));
        if (type.isEmpty()) {
            QCOMPARE(local.pictures.size(), 0);
            QCOMPARE(local.unreadable, QStringList{path});
            return;
        }
        QCOMPARE(local.pictures.size(), 1);
        QCOMPARE(local.pictures.first().contentType, type);
        // The embedded data is the file's bytes unchanged.
        QCOMPARE(local.pictures.first().data, bytes);
    }

    // Each picture read holds its own bytes and no more room than they take, however large the bound on
    // a picture: a message of hundreds of small pictures holds their size, not hundreds of bounds.
    void picturesHoldTheirOwnSize()
    {
        // Twenty files of growing size, the i-th with i*100 extra bytes of its own letter, so each
        // picture's size and content are distinct.
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        const QString folder = m_dir.filePath(QStringLiteral("many"));
        QString html;
        QList<QByteArray> written;
        for (int i = 0; i < 20; ++i) {
            const QByteArray bytes = png + QByteArray(i * 100, char('a' + i));
            QVERIFY(writeFile(QStringLiteral("%1/p%2.png").arg(folder).arg(i), bytes));
            written << bytes;
            html += QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(QStringLiteral("%1/p%2.png").arg(folder).arg(i)).toString());
        }
        // Uses the default bound, with the folder itself vouched for.
        const LocalPictures local = embedLocalPictures(html, {folder}, QStringLiteral("example.com"));
        QCOMPARE(local.pictures.size(), written.size());
        for (int i = 0; i < written.size(); ++i) {
            QCOMPARE(local.pictures.at(i).data, written.at(i));
            // Capacity equal to size shows the buffer was not reserved up to the bound before
            // reading.
            QCOMPARE(local.pictures.at(i).data.capacity(), written.at(i).size());
        }
    }

    // Builds a receipt for a fixture mail that requests one, as Bob, and checks the report
    // structure, its machine-readable fields and the parsed headers.
    void readReceipt()
    {
        const QByteArray original = mimeFixture(QStringLiteral("receipt_request.eml"));
        QString error;
        const QByteArray mdn = buildReadReceipt(original, QStringLiteral("Bob <bob@example.org>"), &error);
        QVERIFY2(!mdn.isEmpty(), qPrintable(error));
        const QString head = headerBlock(mdn);
        QVERIFY(head.contains(QStringLiteral("multipart/report"), Qt::CaseInsensitive));
        QVERIFY(head.contains(QStringLiteral("report-type=disposition-notification"), Qt::CaseInsensitive));
        QVERIFY(mdn.contains("message/disposition-notification"));
        QVERIFY(mdn.contains("Original-Message-ID: <fixture@example.com>"));
        QVERIFY(mdn.contains("Final-Recipient: rfc822; bob@example.org"));
        // Disposition belongs to the disposition-notification part, not to the message's own
        // header block.
        QVERIFY(!head.contains(QStringLiteral("\nDisposition:")));
        // The space after the semicolon is optional, so either form is accepted.
        QVERIFY(QString::fromLatin1(mdn).contains(QRegularExpression(QStringLiteral("Disposition: manual-action/MDN-sent-manually; ?displayed"),
                                                                     QRegularExpression::CaseInsensitiveOption)));
        const ParsedMail m = parse(mdn);
        QVERIFY(m.ok);
        QCOMPARE(m.from, QStringLiteral("Bob <bob@example.org>"));
        // The receipt goes to the original sender, replies to the original Message-ID, and its
        // text names the original subject.
        QCOMPARE(m.to, QStringList{QStringLiteral("Alice <alice@example.com>")});
        QCOMPARE(m.subject, QStringLiteral("Read: 请回执"));
        QCOMPARE(m.inReplyTo, QStringLiteral("<fixture@example.com>"));
        QVERIFY(m.textBody.contains(QStringLiteral("请回执")));
        QVERIFY(m.date.isValid());
    }

    // Each row lacks something a receipt needs: a receipt request, a parseable mail, any data at
    // all, or a sender for the receipt.
    void readReceiptRefused_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("from");
        QTest::newRow("no request") << mimeFixture(QStringLiteral("alternative.eml")) << QStringLiteral("bob@example.org");
        QTest::newRow("not a mail") << mimeFixture(QStringLiteral("junk.bin")) << QStringLiteral("bob@example.org");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("bob@example.org");
        QTest::newRow("no sender") << mimeFixture(QStringLiteral("receipt_request.eml")) << QString();
    }
    // Every refusal returns an empty array and sets a non-empty error.
    void readReceiptRefused()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, from);
        QString error;
        QVERIFY(buildReadReceipt(original, from, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed; the moc include below is
// required because BuildTest declares Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(BuildTest)
#include "tst_build.moc"
