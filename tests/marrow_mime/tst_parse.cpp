// Whole-message parsing: which body is shown, its charset, and what happens with damaged messages.
#include "MimeFixtures.h"
#include "mime/MimeMessage.h"

#include <QtTest/QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace marrow::mime;

// Each case parses a whole raw message with `parse` and checks the chosen body, its charset, any
// attachments, and whether an error notice was produced.
class ParseTest : public QObject {
    Q_OBJECT
private slots:
    void bodies_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("htmlHas");      // the shown HTML contains this
        QTest::addColumn<QString>("textIs");       // the plain text, trimmed
        QTest::addColumn<QString>("charset");
        // `fellBack` is true when the message had to be read with a fallback or was damaged, so
        // `error` must hold a notice; when false, `error` must be empty.
        QTest::addColumn<bool>("fellBack");        // error text expected
        QTest::addColumn<int>("attachments");

        // In multipart/alternative the HTML is shown, while `textBody` still holds the plain part.
        QTest::newRow("alternative prefers HTML, keeps the plain part")
            << "alternative.eml" << "<p>HTML <b>version</b></p>" << "Plain version" << "utf-8" << false << 0;
        // When there is only HTML, the plain text is derived from it, with entities such as
        // `&amp;` turned back into characters.
        QTest::newRow("html only: text made from the HTML")
            << "html_only.eml" << "<p>Second &amp; last</p>" << "First line\nSecond & last" << "utf-8" << false << 0;
        // A plain-text body is escaped before it goes into the HTML, so markup in it appears as
        // text and never runs.
        QTest::newRow("text only: escaped, line breaks kept")
            << "text_only.eml" << "Line one &lt;script&gt;alert(1)&lt;/script&gt;\nLine two &amp; more"
            << "Line one <script>alert(1)</script>\nLine two & more" << "utf-8" << false << 0;
        QTest::newRow("gbk body") << "gbk_body.eml" << "中文正文内容" << "中文正文内容" << "gbk" << false << 0;
        QTest::newRow("gb2312 label with GBK-only character")
            << "gb2312_label_gbk_bytes.eml" << "朱镕基" << "朱镕基" << "gb2312" << false << 0;
        QTest::newRow("big5 body") << "big5_body.eml" << "繁體中文" << "繁體中文" << "big5" << false << 0;
        QTest::newRow("iso-8859-2 quoted-printable")
            << "latin2_qp.eml" << "Łódź žluťoučký" << "Łódź žluťoučký" << "iso-8859-2" << false << 0;
        // Invalid bytes become one U+FFFD each, the declared charset is still reported, and an
        // error notice is set.
        QTest::newRow("bytes invalid in GBK: replaced, charset kept")
            << "gbk_damaged.eml" << "中\uFFFD\uFFFD文" << "中\uFFFD\uFFFD文" << "gbk" << true << 0;
        // With an unrecognised charset label, the body is read as UTF-8 and reported as "utf-8",
        // with a notice.
        QTest::newRow("unknown charset: UTF-8 guess") << "unknown_charset.eml" << "Käse und Brot" << "Käse und Brot"
                                                      << "utf-8" << true << 0;
        QTest::newRow("unknown transfer encoding: raw text")
            << "unknown_encoding.eml" << "raw text stays" << "raw text stays" << "utf-8" << true << 0;
        // A message cut off inside an attachment keeps the text before the cut, still lists the
        // attachment, and sets a notice.
        QTest::newRow("truncated in an attachment: text kept")
            << "truncated.eml" << "The text before the cut" << "The text before the cut" << "utf-8" << true << 1;
        // Soft line breaks are joined into one paragraph, and quoted lines go into a blockquote in
        // the HTML. The signature marker keeps its trailing blank as "-- ".
        QTest::newRow("format=flowed joins soft breaks")
            << "format_flowed.eml" << "This is a long paragraph that was wrapped by the sender.\n\n</div><blockquote class=\"quote\" style=\"white-space:pre-wrap;word-wrap:break-word;\">quoted"
            << "This is a long paragraph that was wrapped by the sender.\n\n> quoted text that goes on\n"
               "From the start, stuffed\n-- \nAlice" << "utf-8" << false << 0;
        // A message with headers and no body gives an empty HTML and text body without an error.
        QTest::newRow("headers only, no body") << "no_structure.eml" << "" << "" << "utf-8" << false << 0;
        // The reported charset comes from the HTML's meta tag, while the shown HTML has that meta
        // rewritten to say utf-8, because the text has already been converted.
        QTest::newRow("html without charset label: read by its meta, meta now says utf-8")
            << "html_meta_gbk.eml" << "charset=utf-8\"></head><body><p>中文网页</p>" << "中文网页" << "gb2312" << false << 0;
        QTest::newRow("raw GBK subject and body") << "subject_raw_8bit_gbk.eml" << "正文" << "正文" << "gbk" << false << 0;
        QTest::newRow("Content-Type text without subtype is text/plain")
            << "text_no_subtype.eml" << "Plain words without a subtype." << "Plain words without a subtype." << "utf-8"
            << false << 0;
        // Inside a digest, a part labelled just "text" is text/plain, not the message/rfc822 that
        // digest parts default to, and its charset is reported as us-ascii.
        QTest::newRow("text without subtype inside a digest is text/plain, not a message")
            << "text_no_subtype_digest.eml" << "A digest entry that is text." << "A digest entry that is text."
            << "us-ascii" << false << 0;
        QTest::newRow("quoted-printable soft breaks after blanks")
            << "qp_soft_break_blanks.eml" << "A soft break and another plain one; café stays."
            << "A soft break and another plain one; café stays." << "utf-8" << false << 0;
        QTest::newRow("base64 chunks joined after their padding")
            << "base64_chunks.eml" << "Hello world, again. 你好" << "Hello world, again. 你好" << "utf-8" << false << 0;
        // Parts nested beyond the depth limit are not read. What was read before the limit is
        // kept, and the HTML carries a notice.
        QTest::newRow("nested past the limit: what was read, and a notice")
            << "too_deep.eml" << "The message nests its parts too deeply" << "Read before the depth limit." << "utf-8"
            << true << 0;
    }
    // Runs one row of `bodies_data` against the fixture file.
    void bodies()
    {
        QFETCH(QString, file);
        QFETCH(QString, htmlHas);
        QFETCH(QString, textIs);
        QFETCH(QString, charset);
        QFETCH(bool, fellBack);
        QFETCH(int, attachments);
        const QByteArray raw = mimeFixture(file);
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        // `QVERIFY2` prints the HTML actually produced when the check fails.
        QVERIFY2(m.htmlBody.contains(htmlHas), qPrintable(m.htmlBody));
        QCOMPARE(m.textBody.trimmed(), textIs);
        QCOMPARE(m.charset, charset);
        // `error` must be non-empty exactly when `fellBack` is true.
        QVERIFY2(m.error.isEmpty() != fellBack, qPrintable(m.error));
        QCOMPARE(m.attachments.size(), attachments);
        // `size` is always the raw byte count of the input.
        QCOMPARE(m.size, qint64(raw.size()));
    }

    // Rows compare only the part between `<body>` and `</body>` of the generated page with the
    // expected blocks.
    void plainTextToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");   // the body; T(x) is a text block, Q(n, x) a quote n deep
        // T wraps text in the preformatted text block that `plainTextToHtml` emits for unquoted
        // lines.
        auto T = [](const QString& x) {
            return QStringLiteral("<div class=\"text\" style=\"white-space:pre-wrap;word-wrap:break-word;\">") + x
                   + QStringLiteral("</div>");
        };
        // Q nests `depth` blockquote openings, the text, then the same number of closings, for
        // example Q(2, "old") gives two openings, "old" and two closings.
        auto Q = [](int depth, const QString& x) {
            return QString(QStringLiteral("<blockquote class=\"quote\" style=\"white-space:pre-wrap;word-wrap:break-word;\">"))
                       .repeated(depth) + x
                   + QString(QStringLiteral("</blockquote>")).repeated(depth);
        };
        // Line breaks stay line breaks of the preformatted block: no extra break that doubles them.
        QTest::newRow("escaped, breaks kept") << "a < b & c\nnext  line" << T("a &lt; b &amp; c\nnext  line");
        QTest::newRow("blank line once") << "one\n\ntwo" << T("one\n\ntwo");
        // Trailing line breaks are removed, so "one\n\n\n" becomes a block holding just "one".
        QTest::newRow("trailing breaks dropped") << "one\n\n\n" << T("one");
        // The final sentence dot stays outside the link, and `&` is escaped both in the href and
        // in the visible text.
        QTest::newRow("web link, sentence dot left out")
            << "see http://example.com/a?b=1&c=2." << T("see <a href=\"http://example.com/a?b=1&amp;c=2\">http://example.com/a?b=1&amp;c=2</a>.");
        // The surrounding angle brackets and quote characters are escaped and kept outside the
        // link they enclose.
        QTest::newRow("link in angle brackets") << "<https://example.com/x>"
                                                << T("&lt;<a href=\"https://example.com/x\">https://example.com/x</a>&gt;");
        QTest::newRow("quoted link") << "\"http://example.com\"" << T("&quot;<a href=\"http://example.com\">http://example.com</a>&quot;");
        QTest::newRow("www") << "www.example.com" << T("<a href=\"http://www.example.com\">www.example.com</a>");
        QTest::newRow("mail address") << "write to bob@example.org, please"
                                      << T("write to <a href=\"mailto:bob@example.org\">bob@example.org</a>, please");
        // A javascript: scheme is never made into a link.
        QTest::newRow("no script links") << "javascript:alert(1)" << T("javascript:alert(1)");
        QTest::newRow("CRLF") << "one\r\ntwo" << T("one\ntwo");
        // Consecutive quoted lines share one blockquote with their marks removed, and text before
        // and after becomes separate blocks.
        QTest::newRow("quote") << "Hi\n> you wrote\n> more\nok" << T("Hi") + Q(1, "you wrote\nmore") + T("ok");
        // ">>" gives a blockquote two deep, and the next line at depth 1 starts a new blockquote.
        QTest::newRow("nested quote") << ">> old\n> new" << Q(2, "old") + Q(1, "new");
        // Quote marks separated by a blank still count as two levels.
        QTest::newRow("spaced marks") << "> > old" << Q(2, "old");
        // The blank line stays at the end of the text block before the quote.
        QTest::newRow("blank before quote") << "Hi\n\n> q" << T("Hi\n\n") + Q(1, "q");
        // The input holds the literal characters "&gt;", which are escaped like any text and never
        // read as a quote mark.
        QTest::newRow("escaped mark is no quote") << "a &gt; b" << T("a &amp;gt; b");
    }
    // Cuts out the body using the positions of the body tags, then checks that the page styles the
    // text with a sans-serif font and preformatted wrapping.
    void plainTextToHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        const QString out = marrow::mime::plainTextToHtml(text);
        // Adding 6, the length of "<body>", moves the start past the opening tag.
        const int start = out.indexOf(QLatin1String("<body>")) + 6;
        const int end = out.lastIndexOf(QLatin1String("</body>"));
        QCOMPARE(out.mid(start, end - start), html);
        // The interface's sans font, single-spaced preformatted text.
        QVERIFY(out.contains(QLatin1String("font-family:sans-serif")));
        QVERIFY(out.contains(QLatin1String("white-space:pre-wrap")));
    }

    // The fixture's text contains a script tag; only its escaped form may appear in the HTML.
    void plainTextIsNeverLiveHtml()
    {
        const ParsedMail m = parse(mimeFixture(QStringLiteral("text_only.eml")));
        QVERIFY(!m.htmlBody.contains(QStringLiteral("<script>")));
    }

    // Besides the fixed checks on the truncated fixture, the message is re-parsed at every 7th
    // length, from 0 up to its full size.
    void truncatedStillListsWhatItHas()
    {
        const QByteArray raw = mimeFixture(QStringLiteral("truncated.eml"));
        const ParsedMail m = parse(raw);
        QCOMPARE(m.subject, QStringLiteral("truncated"));
        QCOMPARE(m.from, QStringLiteral("Alice <alice@example.com>"));
        QCOMPARE(m.attachments.at(0).name, QStringLiteral("data.bin"));
        QVERIFY(m.error.contains(QStringLiteral("incomplete")));
        // Cut at every length: never a crash, always a result for anything with a header.
        const int firstFieldName = raw.indexOf(':') + 1; // "From:"
        for (int len = 0; len <= raw.size(); len += 7) {
            const ParsedMail cut = parse(raw.left(len));
            // A prefix counts as mail exactly when it reaches past the first field name's colon.
            QCOMPARE(cut.ok, len >= firstFieldName);
            // The return value is ignored: the call only has to come back for any cut, even one
            // inside the attachment.
            attachmentData(raw.left(len), 0);
        }
    }

    void hostileStructures_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // The top-level multipart uses boundary b0. Each loop step opens part i-1 with a new
        // multipart of boundary bi, giving 200 levels of nesting with a text part inside the
        // innermost.
        QByteArray deep = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
        for (int i = 1; i < 200; ++i)
            deep += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b"
                    + QByteArray::number(i) + "\"\r\n\r\n";
        deep += "--b199\r\nContent-Type: text/plain\r\n\r\ndeep\r\n";
        QTest::newRow("200 nested multiparts") << deep;
        QTest::newRow("multipart without boundary")
            << QByteArray("From: a@b.c\r\nContent-Type: multipart/mixed\r\n\r\nno parts here\r\n");
        // An empty boundary makes the delimiter a bare "--".
        QTest::newRow("empty boundary") << QByteArray("From: a@b.c\r\nContent-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\n\r\nx\r\n");
        QTest::newRow("bad base64") << QByteArray("From: a@b.c\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!***\r\n");
        // The explicit length of 20 keeps the two NUL bytes, which the single-argument QByteArray
        // constructor would stop at.
        QTest::newRow("NUL in body") << QByteArray("From: a@b.c\r\n\r\nx\0y\0z", 20);
        QTest::newRow("headers without blank line") << QByteArray("From: a@b.c\r\nSubject: s\r\nthis is body text\r\n");
        QTest::newRow("bare LF line ends") << QByteArray("From: a@b.c\nSubject: s\n\nbody\n");
        // The leading "From " line without a colon is an mbox separator; the sender must come from
        // the "From:" field after it.
        QTest::newRow("mbox separator") << QByteArray("From a@b.c Mon Dec 14 06:16:23 2026\nFrom: a@b.c\nSubject: s\n\nbody\n");
    }
    // Each listed attachment is also extracted with `attachmentData` on the same raw bytes; the
    // results are ignored and each call only has to return.
    void hostileStructures()
    {
        QFETCH(QByteArray, raw);
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QCOMPARE(m.from, QStringLiteral("a@b.c"));
        for (int i = 0; i < m.attachments.size(); ++i)
            attachmentData(raw, i);
    }

    // One text part followed by 200,000 one-byte attachments. The listing is capped below 1000
    // entries, and the HTML states that the message has more than 1000 parts.
    void partCountIsCapped()
    {
        QByteArray raw = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=\"p\"\r\n\r\n"
                         "--p\r\nContent-Type: text/plain\r\n\r\nThe text comes first.\r\n";
        for (int i = 0; i < 200000; ++i)
            raw += "--p\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n";
        raw += "--p--\r\n";
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QVERIFY2(m.attachments.size() < 1000, qPrintable(QString::number(m.attachments.size())));
        QVERIFY(m.attachments.size() > 900);
        QCOMPARE(m.textBody.trimmed(), QStringLiteral("The text comes first."));
        QVERIFY2(m.htmlBody.contains(QStringLiteral("more than 1000 parts")), qPrintable(m.htmlBody.left(500)));
        // The last listed attachment can still be extracted and holds just "x"; the CRLF before
        // the next delimiter belongs to the delimiter, not to the data.
        QCOMPARE(attachmentData(raw, m.attachments.size() - 1), QByteArray("x"));
    }

    void nulDoesNotCutTheText()
    {
        static const char raw[] = "From: a@b.c\r\n\r\nbefore\0after";
        // Taking `sizeof - 1` keeps everything up to, but not including, the literal's terminating
        // NUL, so the NUL between "before" and "after" stays in the input.
        const ParsedMail m = parse(QByteArray(raw, sizeof(raw) - 1));
        QVERIFY2(m.textBody.contains(QStringLiteral("after")), qPrintable(m.textBody));
    }

    // Columns: the message, its trimmed text body, the names of listed attachments, the decoded
    // data of the first attachment, and whether an error notice is expected.
    void structures_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("firstData");
        QTest::addColumn<bool>("problems");
        const QByteArray top = "From: a@b.c\r\nMIME-Version: 1.0\r\n";
        // The inner boundary "abc-1" begins with the outer "abc". Its delimiter lines must not end
        // the outer part, so the zip part is still found after the inner multipart closes.
        QTest::newRow("inner boundary starts with the outer one")
            << top + "Content-Type: multipart/mixed; boundary=\"abc\"\r\n\r\npreamble\r\n--abc\r\n"
                     "Content-Type: multipart/alternative; boundary=\"abc-1\"\r\n\r\n--abc-1\r\nContent-Type: text/plain\r\n\r\n"
                     "inner text\r\n--abc-1--\r\n--abc\r\nContent-Type: application/zip; name=\"z.zip\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\nUEsDBA==\r\n--abc--\r\nepilogue\r\n"
            << "inner text" << QStringList{"z.zip"} << QByteArray("PK\x03\x04") << false;
        // Delimiters with bare LF line ends and trailing blanks or tabs still separate parts.
        QTest::newRow("bare LF line ends and blanks after the delimiter")
            << QByteArray("From: a@b.c\nContent-Type: multipart/mixed; boundary=XX\n\n--XX  \nContent-Type: text/plain\n\n"
                          "lf text\n--XX\t\nContent-Type: text/plain; name=n.txt\n\nnote\n--XX--\n")
            << "lf text" << QStringList{"n.txt"} << QByteArray("note") << false;
        // A part with no header lines is treated as text/plain.
        QTest::newRow("part without headers is plain text")
            << top + "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nno headers here\r\n--B--\r\n"
            << "no headers here" << QStringList() << QByteArray() << false;
        // "=3D" becomes "=", "=" at a line end joins the lines, the invalid "=ZZ" stays as
        // written, and the final lone "=" is dropped. The encoding name is matched without regard
        // to case.
        QTest::newRow("quoted-printable: soft breaks, escapes, stray =")
            << top + "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: Quoted-Printable\r\n\r\n"
                     "a=3Db soft=\r\nbreak caf=C3=A9 50% =ZZ end="
            << "a=b softbreak café 50% =ZZ end" << QStringList() << QByteArray() << false;
        // Characters outside the base64 alphabet, such as "!" and blanks, are skipped between the
        // valid groups.
        QTest::newRow("base64 with junk between the lines")
            << top + "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nbody\r\n--B\r\n"
                     "Content-Type: application/octet-stream; name=b.bin\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                     "aGVs\r\n!! bG8g\r\nd29y bGQ=\r\n--B--\r\n"
            << "body" << QStringList{"b.bin"} << QByteArray("hello world") << false;
        // A digest part with no headers is read as a whole inner message. It is listed under its
        // subject plus ".eml", and its data is the inner message without the CRLF before the
        // delimiter.
        QTest::newRow("digest parts default to message/rfc822")
            << top + "Content-Type: multipart/digest; boundary=D\r\n\r\n--D\r\n\r\nFrom: x@y.z\r\nSubject: inner one\r\n\r\nhi\r\n--D--\r\n"
            << "" << QStringList{"inner one.eml"} << QByteArray("From: x@y.z\r\nSubject: inner one\r\n\r\nhi") << false;
        QTest::newRow("x-uuencode attachment")
            << top + "Content-Type: multipart/mixed; boundary=U\r\n\r\n--U\r\nContent-Type: text/plain\r\n\r\nsee file\r\n--U\r\n"
                     "Content-Type: application/octet-stream; name=u.txt\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\n"
                     "begin 644 u.txt\r\n%:&5L;&\\`\r\n`\r\nend\r\n--U--\r\n"
            << "see file" << QStringList{"u.txt"} << QByteArray("hello") << false;
        // A single named text part is both shown as the body and listed. Its data keeps the
        // trailing CRLF, while the shown text is trimmed.
        QTest::newRow("only a named inline text: shown and listed")
            << top + "Content-Type: text/plain; charset=utf-8; name=\"note.txt\"\r\n\r\nthe note\r\n"
            << "the note" << QStringList{"note.txt"} << QByteArray("the note\r\n") << false;
        // A multipart that never closes keeps its part but sets an error notice.
        QTest::newRow("no closing delimiter")
            << top + "Content-Type: multipart/mixed; boundary=C\r\n\r\n--C\r\nContent-Type: text/plain\r\n\r\nopen end\r\n"
            << "open end" << QStringList() << QByteArray() << true;
    }
    // Runs one row of `structures_data`.
    void structures()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, firstData);
        QFETCH(bool, problems);
        const ParsedMail m = parse(raw);
        QVERIFY(m.ok);
        QCOMPARE(m.textBody.trimmed(), text);
        QStringList got;
        for (const AttachmentInfo& a : m.attachments)
            got << a.name;
        QCOMPARE(got, names);
        if (!names.isEmpty()) {
            QCOMPARE(attachmentData(raw, 0), firstData);
            // `size` is the decoded byte count, not the encoded length in the message.
            QCOMPARE(m.attachments.first().size, qint64(firstData.size()));
        }
        // `error` must be set exactly when the row expects problems.
        QVERIFY2(m.error.isEmpty() != problems, qPrintable(m.error));
    }

    // The mbox "From " line is skipped, and the real From field, the Subject and the body are read
    // normally.
    void mboxSeparatorIsNotAHeader()
    {
        const ParsedMail m = parse("From a@b.c Mon Dec 14 06:16:23 2026\nFrom: x@y.z\nSubject: s\n\nbody\n");
        QCOMPARE(m.from, QStringLiteral("x@y.z"));
        QCOMPARE(m.subject, QStringLiteral("s"));
        QCOMPARE(m.textBody.trimmed(), QStringLiteral("body"));
    }

    void parsesOnSeveralThreadsAtOnce()
    {
        // The engine parses on its worker threads while the reader parses on the GUI thread.
        const QStringList files{QStringLiteral("alternative.eml"), QStringLiteral("gbk_body.eml"),
                                QStringLiteral("hostile_names.eml"), QStringLiteral("inline_cid.eml"),
                                QStringLiteral("subject_split_gbk.eml"), QStringLiteral("big5_body.eml")};
        QList<QByteArray> raws;
        QStringList expected;
        // The expected results are worked out first on this thread alone, so the workers compare
        // against results made without any concurrency.
        for (const QString& f : files) {
            raws << mimeFixture(f);
            const ParsedMail m = parse(raws.last());
            expected << m.subject + m.textBody + QString::number(m.attachments.size());
        }
        // An atomic counter, because four threads may add to it at once. It is checked only after
        // all of them are joined.
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The lambda captures `raws`, `expected` and the counter by reference; the threads
            // only read the first two. Each thread makes 50 passes over the 6 files, 300 parses
            // per thread and 1200 in all.
            threads.emplace_back([&]() {
                for (int round = 0; round < 50; ++round)
                    for (int i = 0; i < raws.size(); ++i) {
                        const ParsedMail m = parse(raws.at(i));
                        if (m.subject + m.textBody + QString::number(m.attachments.size()) != expected.at(i))
                            ++mismatches;
                    }
            });
        }
        // Every thread must finish before the counter is read and before `raws` and `expected` go
        // out of scope.
        for (auto& th : threads)
            th.join();
        QCOMPARE(mismatches.load(), 0);
    }

    // Each row gives bytes, a charset label, the expected text and the expected value of the
    // success flag.
    void decodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("utf-8") << QByteArray("\xe4\xb8\xad") << "UTF-8" << QStringLiteral("中") << true;
        // Quotes around the label, and the alias "utf8", must both be accepted.
        QTest::newRow("quoted utf8 alias") << QByteArray("\xe4\xb8\xad") << "\"utf8\"" << QStringLiteral("中") << true;
        // An invalid byte becomes U+FFFD, and the flag reports failure.
        QTest::newRow("bad utf-8 gets replacement") << QByteArray("a\xff" "b") << "utf-8"
                                                    << QStringLiteral("a\uFFFDb") << false;
        QTest::newRow("gbk") << QByteArray("\xd6\xd0\xce\xc4") << "gbk" << QStringLiteral("中文") << true;
        QTest::newRow("gb18030 four-byte") << QByteArray("\x81\x30\x81\x30") << "GB18030" << QStringLiteral("\u0080") << true;
        QTest::newRow("windows-1252 quote") << QByteArray("\x93hi\x94") << "windows-1252"
                                            << QStringLiteral("\u201chi\u201d") << true;
        // An unknown label whose bytes are not valid UTF-8 falls back to Latin-1, and the flag
        // reports failure. With an empty label, the next row, the same Latin-1 reading counts as
        // success.
        QTest::newRow("unknown, not utf-8: latin-1") << QByteArray("K\xe4se") << "x-unknown" << QStringLiteral("Käse") << false;
        QTest::newRow("no charset, latin-1") << QByteArray("K\xe4se") << "" << QStringLiteral("Käse") << true;
        QTest::newRow("gbk with invalid bytes") << QByteArray("\xd6\xd0\xff\xff\xce\xc4") << "gbk"
                                               << QStringLiteral("中\uFFFD\uFFFD文") << false;
        // An invalid byte under euc-kr must come out as U+FFFD rather than the ASCII SUB control
        // character.
        QTest::newRow("euc-kr invalid bytes: replacement, not SUB") << QByteArray("\xb0\xa1\xff") << "euc-kr"
                                                                    << QStringLiteral("가\uFFFD") << false;
        QTest::newRow("koi8-r") << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << "koi8-r" << QStringLiteral("Привет") << true;
        QTest::newRow("shift_jis") << QByteArray("\x93\xfa\x96\x7b") << "shift_jis" << QStringLiteral("日本") << true;
    }
    // Runs one row of `decodeText_data`, checking both the returned text and the success flag.
    void decodeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, charset);
        QFETCH(QString, expected);
        QFETCH(bool, ok);
        // The flag starts as the opposite of the expected value, so the check fails if
        // `decodeText` never writes it.
        bool decodedOk = !ok;
        QCOMPARE(marrow::mime::decodeText(bytes, charset, &decodedOk), expected);
        QCOMPARE(decodedOk, ok);
    }
};

QTEST_GUILESS_MAIN(ParseTest)
#include "tst_parse.moc"
