/*
 * Data-driven checks of text and file helpers: formatting byte counts, escaping and restoring
 * HTML, parsing, normalising and splitting mail addresses, taking a first line, turning mail
 * bodies into displayable HTML with active content stripped, making file names safe, copying files
 * without overwriting, spotting runnable files and choosing where a save dialog starts. Each _data
 * slot fills rows that the slot of the same name reads with QFETCH, so a column's name and type
 * must match in both. The file tests work only inside QTemporaryDir folders, and the save-folder
 * test points HOME and XDG_CONFIG_HOME at one while it runs.
 */
#include "gantry/FileHelpers.h"
#include "gantry/TextHelpers.h"
#include "tessel/SafeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest/QTest>

class TextTest : public QObject {
    Q_OBJECT
private slots:
    // The unit grows in steps of 1024, and a value below 1024 is shown as whole bytes whatever
    // number of decimals is asked for.
    void humanSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << 1 << "0B";
        QTest::newRow("bytes keep no decimals") << qint64(1023) << 2 << "1023B";
        QTest::newRow("one kilobyte") << qint64(1024) << 1 << "1.0KB";
        QTest::newRow("one and a half KB") << qint64(1536) << 1 << "1.5KB";
        QTest::newRow("two megabytes, two decimals") << qint64(2097152) << 2 << "2.00MB";
        QTest::newRow("one megabyte, two decimals") << qint64(1048576) << 2 << "1.00MB";
        // 1048575 / 1024 = 1023.999..., which stays in kilobytes and rounds to one decimal as
        // 1024.0, so the unit is picked before rounding.
        QTest::newRow("just below a megabyte") << qint64(1048575) << 1 << "1024.0KB";
        QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << 1 << "3.0GB";
        QTest::newRow("terabytes") << qint64(5) * 1024 * 1024 * 1024 * 1024 << 0 << "5TB";
        // A negative count is shown as zero bytes rather than with a sign.
        QTest::newRow("negative is nothing") << qint64(-5) << 1 << "0B";
    }
    void humanSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(GetHumanSize(bytes, decimals), text);
    }

    // The rows show text left as it is unless it would be read as markup; then it is escaped and
    // wrapped in a paragraph that keeps its blanks and line breaks.
    void plainToolTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("plain name unchanged") << "report 2026.pdf" << "report 2026.pdf";
        QTest::newRow("a lone angle bracket") << "a < b.txt" << "a < b.txt";
        QTest::newRow("markup escaped") << "<b>x</b>.pdf" << "<p style=\"white-space:pre-wrap\">&lt;b&gt;x&lt;/b&gt;.pdf</p>";
        QTest::newRow("empty") << "" << "";
    }
    void plainToolTip()
    {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QCOMPARE(PlainToolTip(text), tip);
    }

    void htmlEscape_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("markup") << "<b>&\"'" << "&lt;b&gt;&amp;&quot;&#39;";
        // Blank and equals sign are encoded too, so the escaped text can stand in an unquoted
        // attribute without ending it.
        QTest::newRow("blank and equals cannot end an unquoted attribute") << "a b=c" << "a&nbsp;b&#61;c";
        QTest::newRow("address") << "user@example.com" << "user@example.com";
        QTest::newRow("chinese") << QString::fromUtf8("张三") << QString::fromUtf8("张三");
        QTest::newRow("empty") << "" << "";
    }
    void htmlEscape()
    {
        QFETCH(QString, plain);
        QFETCH(QString, escaped);
        QCOMPARE(HtmlEscaped(plain), escaped);
        // RestoreHtml must undo HtmlEscaped exactly; this holds for blanks because it turns &nbsp;
        // back into a plain blank.
        QCOMPARE(RestoreHtml(HtmlEscaped(plain)), plain);
        // Neither a blank nor '>' may survive escaping, whatever the row.
        QVERIFY(!HtmlEscaped(plain).contains(' '));
        QVERIFY(!HtmlEscaped(plain).contains('>'));
    }

    void linkTargetRoundTrip_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("plain") << "Zhang San <zs@example.com>";
        QTest::newRow("comma in the name") << "\"Doe, John\" <jd@example.com>";
        // Markup and a blank in the name must not reach the link target.
        QTest::newRow("markup in the name") << "<script>x</script> <evil@example.com>";
        QTest::newRow("bare address") << "only@example.com";
    }
    void linkTargetRoundTrip()
    {
        // The header writes "address,name" as an unquoted link target and reads it back by
        // splitting at the comma: the name must neither break the attribute nor add a comma.
        QFETCH(QString, entry);
        // The address goes through the ordinary escape and the name through HtmlEscapedName, which
        // the following checks require to add no comma of its own.
        const QString target = HtmlEscaped(MailAddress(entry)) + ',' + HtmlEscapedName(MailAddressName(entry));
        QVERIFY(!target.contains(' '));
        QVERIFY(!target.contains('<'));
        QCOMPARE(target.count(','), 1);
        const QString back = RestoreHtmlName(target);
        QCOMPARE(back.section(',', 0, 0), MailAddress(entry));
        // A comma in the name may come back as a full-width comma or not at all; each side drops
        // its comma variant so either outcome passes.
        QCOMPARE(back.section(',', 1).remove(QChar(0xFF0C)), MailAddressName(entry).remove(','));
    }

    void restoreHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // Decimal and hexadecimal numeric entities are both decoded.
        QTest::newRow("numeric entities") << "&#60;&#x3e;" << "<>";
        QTest::newRow("no-break spaces become blanks") << QString("a&nbsp;b") + QChar(0xA0) + "c" << "a b c";
        QTest::newRow("unknown entity stays") << "&bogus;" << "&bogus;";
        // Percent-encoded blanks are left alone here; only RestoreHtmlName decodes them.
        QTest::newRow("url blanks only in names") << "a%20b" << "a%20b";
    }
    void restoreHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(RestoreHtml(html), text);
    }

    void restoreHtmlNameDecodesUrlBlanks()
    {
        // Both %20 and the UTF-8 bytes of a no-break space, %C2%A0, become an ordinary blank.
        QCOMPARE(RestoreHtmlName("a@b.c,John%20Doe"), QString("a@b.c,John Doe"));
        QCOMPARE(RestoreHtmlName("a@b.c,John%C2%A0Doe"), QString("a@b.c,John Doe"));
    }

    void mailAddress_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        // The name is the text before the angle brackets, trimmed and without its quotes.
        QTest::newRow("name and address") << "Zhang San <zs@example.com>" << "zs@example.com" << "Zhang San";
        QTest::newRow("quoted name") << "\"Li, Si\" <ls@example.com>" << "ls@example.com" << "Li, Si";
        QTest::newRow("no blank before bracket") << "Wang<w@example.com>" << "w@example.com" << "Wang";
        // With no name, the entry is trimmed and the part before '@' stands in as the name.
        QTest::newRow("bare address gives local part") << " bob@example.com " << "bob@example.com" << "bob";
        QTest::newRow("brackets only") << "<x@example.com>" << "x@example.com" << "x";
        // A mailto: prefix is dropped before the address is taken.
        QTest::newRow("mailto") << "mailto:m@example.com" << "m@example.com" << "m";
        QTest::newRow("empty") << "" << "" << "";
    }
    void mailAddress()
    {
        QFETCH(QString, entry);
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(MailAddress(entry), address);
        QCOMPARE(MailAddressName(entry), name);
    }

    void mailAddressNames()
    {
        // Names are joined with ", " and an empty entry adds nothing, not even a separator.
        QCOMPARE(MailAddressNames({"A <a@x.com>", "b@x.com", ""}), QString("A, b"));
        QCOMPARE(MailAddressNames({}), QString());
    }

    void standardAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("key");
        // The false form keeps the entry as written; the true form is the bare address used as a
        // key.
        QTest::newRow("name and address") << "Zhang San <zs@Example.COM>" << "Zhang San <zs@Example.COM>" << "zs@example.com";
        QTest::newRow("bare") << "  a@b.com " << "a@b.com" << "a@b.com";
        // A name equal to its address is dropped from the display form.
        QTest::newRow("name equal to address") << "a@b.com <a@b.com>" << "a@b.com" << "a@b.com";
        QTest::newRow("name needing quotes") << "\"Doe, John\" <jd@x.org>" << "\"Doe, John\" <jd@x.org>" << "jd@x.org";
        // Only the domain is lowercased in the key; the part before '@' keeps its case.
        QTest::newRow("local part keeps its case") << "Bob <Bob@X.org>" << "Bob <Bob@X.org>" << "Bob@x.org";
    }
    void standardAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, display);
        QFETCH(QString, key);
        QCOMPARE(ChangeEmailToStandardAddress(text, false), display);
        QCOMPARE(ChangeEmailToStandardAddress(text, true), key);
        // The display form names the same mailbox.
        QCOMPARE(ChangeEmailToStandardAddress(display, true), key);
    }

    void splitAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        // Commas, semicolons, their full-width forms and line breaks all separate entries, and
        // blank entries are dropped.
        QTest::newRow("commas and semicolons") << "a@x.com, b@x.com;c@x.com" << QStringList{"a@x.com", "b@x.com", "c@x.com"};
        // A comma inside double quotes belongs to the name and does not split.
        QTest::newRow("quoted comma stays") << "\"Doe, J\" <j@x.com>, k@x.com" << QStringList{"\"Doe, J\" <j@x.com>", "k@x.com"};
        QTest::newRow("full-width separators") << QString::fromUtf8("a@x.com，b@x.com；c@x.com") << QStringList{"a@x.com", "b@x.com", "c@x.com"};
        QTest::newRow("lines") << "a@x.com\r\nb@x.com\n" << QStringList{"a@x.com", "b@x.com"};
        QTest::newRow("nothing") << " ; , " << QStringList{};
    }
    void splitAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QCOMPARE(SplitEmailAddress(text), entries);
    }

    void firstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("one line") << "Hello" << "Hello";
        // The line ends at LF, CR, CRLF or U+2028, whichever comes first; blanks around it are
        // kept, and a break at the very start gives an empty line.
        QTest::newRow("LF") << "Hello\nworld" << "Hello";
        QTest::newRow("CRLF") << "Hello\r\nworld" << "Hello";
        QTest::newRow("CR") << "Hello\rworld" << "Hello";
        QTest::newRow("line separator") << QString("Hello") + QChar(0x2028) + "world" << "Hello";
        QTest::newRow("leading break") << "\nworld" << "";
        QTest::newRow("blanks kept") << "  Hi  \nx" << "  Hi  ";
        QTest::newRow("empty") << "" << "";
    }
    void firstLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(FirstLineText(text), line);
    }

    void compatHtmlEscapesPlainText()
    {
        // A body with no markup is escaped and shown in a pre-wrap block so its line break
        // survives.
        const QString html = CompatHtml(QByteArray("a < b & c\nnext line"), "utf-8");
        QVERIFY(html.contains("a &lt; b &amp; c"));
        QVERIFY(html.contains("pre-wrap"));
    }

    // Each row is a mail body and a string that must not appear anywhere in the converted HTML, in
    // any letter case.
    void compatHtmlRemovesActiveContent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("forbidden");
        QTest::newRow("script") << QByteArray("<html><body><p>hi</p><script>alert(1)</script></body></html>") << "alert";
        QTest::newRow("SCRIPT upper case") << QByteArray("<div>x</div><SCRIPT src=a.js></SCRIPT>") << "a.js";
        QTest::newRow("event handler") << QByteArray("<p><img src=x.png onerror=\"steal()\">") << "steal";
        QTest::newRow("javascript link") << QByteArray("<p><a href=\"javascript:steal()\">x</a>") << "javascript:";
        QTest::newRow("iframe") << QByteArray("<p>a</p><iframe src=\"http://x\"></iframe>") << "iframe";
        // The base element must go entirely, so its address is nowhere left for relative links
        // such as login to resolve against.
        QTest::newRow("base href") << QByteArray("<html><head><base href=\"http://evil.example/\"></head><a href=\"login\">x</a>")
                                   << "evil.example";
        QTest::newRow("BASE with target") << QByteArray("<BASE target=_blank HREF='http://evil.example/'><a href=a>x</a>")
                                          << "evil.example";
        QTest::newRow("meta refresh") << QByteArray("<html><head><meta http-equiv=\"refresh\" content=\"0;url=http://x\"></head><p>a") << "refresh";
        // Media elements would start the system's media framework; plug-ins would scan their folders.
        QTest::newRow("video") << QByteArray("<p>a</p><VIDEO src=\"clip.mp4\" autoplay>fallback</VIDEO>") << "video";
        QTest::newRow("audio with sources") << QByteArray("<p>a</p><audio autoplay><source src=\"a.ogg\"><track src=\"t.vtt\"></audio>")
                                            << "a.ogg";
        QTest::newRow("embed") << QByteArray("<p>a</p><embed src=\"thing.swf\" type=\"application/x-shockwave-flash\">") << "thing.swf";
        QTest::newRow("object") << QByteArray("<p>a</p><object data=\"file:///etc/passwd\"></object>") << "passwd";
        QTest::newRow("file frame") << QByteArray("<p>a</p><iframe src=\"file:///etc/passwd\"></iframe>") << "passwd";
        QTest::newRow("frameset frame") << QByteArray("<p>a</p><frameset><frame src=\"file:///home\"></frameset>") << "file:";
        // 30000 script openings without a close, and 30000 with a blank after '<' closed only once
        // at the end, must still leave no trace of their source or code.
        QTest::newRow("thousands of unclosed scripts")
            << QByteArray("<p>a</p>") + QByteArray("<script src=a.js>").repeated(30000) << "a.js";
        QTest::newRow("thousands of scripts closed once")
            << QByteArray("<p>a</p>") + QByteArray("< SCRIPT>steal()").repeated(30000) + "</script >" << "steal";
    }
    void compatHtmlRemovesActiveContent()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, forbidden);
        const QString html = CompatHtml(body, "utf-8");
        // On failure the whole converted HTML is printed to show what slipped through.
        QVERIFY2(!html.contains(forbidden, Qt::CaseInsensitive), qPrintable(html));
    }

    void compatHtmlDecodesCharsets()
    {
        const QString text = QString::fromUtf8("<p>你好</p>");
        // GBK bytes are declared as gb2312 and must still decode to the same two characters.
        const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(text);
        QVERIFY(CompatHtml(gbk, "gb2312").contains(QString::fromUtf8("你好")));
        // Unknown charset: the HTML's own meta charset decides.
        const QByteArray withMeta = QByteArray("<html><head><meta charset=\"gbk\"></head><body>") + gbk + "</body></html>";
        // With an unknown charset name, the meta charset inside the HTML chooses the decoding.
        QVERIFY(CompatHtml(withMeta, "no-such-charset").contains(QString::fromUtf8("你好")));
        // An empty charset must still decode UTF-8 bytes correctly.
        QVERIFY(CompatHtml(text.toUtf8(), QString()).contains(QString::fromUtf8("你好")));
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "report.pdf" << "report.pdf";
        // Path separators, drive colons and other reserved characters become '_', so no part of a
        // name can point outside the target folder.
        QTest::newRow("traversal") << "../../.bashrc" << "_._.bashrc";
        QTest::newRow("windows path") << "C:\\temp\\a.doc" << "C__temp_a.doc";
        // Control characters are removed outright, while ':' and '?' become '_'.
        QTest::newRow("control and reserved") << "a\x01" "b:c?.txt" << "ab_c_.txt";
        // A name that is empty or only dots is replaced by "attachment".
        QTest::newRow("empty") << "" << "attachment";
        QTest::newRow("dots only") << ".." << "attachment";
        // A reserved device name as the whole stem, in any case and with or without a suffix, gets
        // a leading '_'; console.txt only starts with one and is kept.
        QTest::newRow("device name") << "CON.txt" << "_CON.txt";
        QTest::newRow("device name, no suffix") << "lpt1" << "_lpt1";
        QTest::newRow("not a device name") << "console.txt" << "console.txt";
        // The right-to-left override U+202E is removed, so the shown name matches the real suffix.
        QTest::newRow("right-to-left override") << QString::fromUtf8("invoice\u202Efdp.exe") << "invoicefdp.exe";
        QTest::newRow("trailing dots and blanks") << "run.exe. . " << "run.exe";
        // The result is cut to 200 characters, 196 'a's plus ".pdf", taking the length from the
        // stem so the suffix survives.
        QTest::newRow("too long keeps the suffix") << QString(300, 'a') + ".pdf" << QString(196, 'a') + ".pdf";
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(SafeFileName(name), safe);
    }

    // The names saved files get in a folder that already holds some: the plain name first, then the
    // lowest free number, per name, over a whole run of files.
    void freeNames_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("saved");
        const QString a = QStringLiteral("a.txt");
        QTest::newRow("one name four times") << QStringList() << QStringList({a, a, a, a})
                                             << QStringList({"a.txt", "a (1).txt", "a (2).txt", "a (3).txt"});
        // Numbers are taken lowest first: (2) fills the gap, (3) is present, so the next two are
        // (4) and (5).
        QTest::newRow("gaps among the present files are filled in order")
            << QStringList({"a.txt", "a (1).txt", "a (3).txt"}) << QStringList({a, a, a})
            << QStringList({"a (2).txt", "a (4).txt", "a (5).txt"});
        // Each name counts its own numbers; b.txt is already present, so the first b gets (1).
        QTest::newRow("names in turns") << QStringList({"b.txt"})
                                        << QStringList({"a.txt", "b.txt", "a.txt", "b.txt"})
                                        << QStringList({"a.txt", "b (1).txt", "a (1).txt", "b (2).txt"});
        // A file saved as a (1).txt takes that number, so the third a.txt skips to (2).
        QTest::newRow("a numbered name saved before the plain one")
            << QStringList() << QStringList({"a (1).txt", a, a}) << QStringList({"a (1).txt", "a.txt", "a (2).txt"});
        // The number goes before the whole of .tar.gz, not between its two parts.
        QTest::newRow("two suffixes stay together") << QStringList({"r.tar.gz"}) << QStringList({"r.tar.gz"})
                                                    << QStringList({"r (1).tar.gz"});
        QTest::newRow("no suffix") << QStringList({"README"}) << QStringList({"README", "README"})
                                   << QStringList({"README (1)", "README (2)"});
        // Names are made safe before numbering, so all three map to x_y.txt and are numbered as
        // one.
        QTest::newRow("names that become one when made safe")
            << QStringList() << QStringList({"x/y.txt", "x_y.txt", QStringLiteral("x\u202E_y.txt")})
            << QStringList({"x_y.txt", "x_y (1).txt", "x_y (2).txt"});
        // A "dir:" entry is created as a folder, and a folder of that name blocks the plain name
        // just as a file does.
        QTest::newRow("a folder of the name is taken too") << QStringList({"dir:a.txt"}) << QStringList({a})
                                                           << QStringList({"a (1).txt"});
    }
    void freeNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, names);
        QFETCH(QStringList, saved);
        // Each source file is called "file" in its own numbered folder and holds its index, so the
        // saved name comes only from names and the content shows which source landed where.
        QTemporaryDir src, dst;
        QStringList paths;
        for (int i = 0; i < names.size(); ++i) {
            QDir().mkpath(src.path() + QStringLiteral("/%1").arg(i));
            QFile f(src.path() + QStringLiteral("/%1/file").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(i));
            paths << f.fileName();
        }
        for (const QString& name : present) {
            if (name.startsWith(QLatin1String("dir:"))) {
                QVERIFY(QDir().mkpath(dst.path() + QLatin1Char('/') + name.mid(4)));
                continue;
            }
            QFile f(dst.path() + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList expected;
        for (const QString& name : saved)
            expected << dst.path() + QLatin1Char('/') + name;
        // CopyFilesTo returns the full paths written, in the order of the sources.
        QCOMPARE(CopyFilesTo(paths, names, dst.path()), expected);
        // Each file holds what was saved under its name.
        for (int i = 0; i < expected.size(); ++i) {
            QFile f(expected[i]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray::number(i));
        }
    }

    void copyNeverOverwrites()
    {
        QTemporaryDir src, dst;
        QFile a(src.path() + "/a.txt");
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("new");
        a.close();
        QFile old(dst.path() + "/a.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Without a list of names each copy is named after its source, so both copies number past
        // the existing a.txt.
        const QStringList written = CopyFilesTo({a.fileName(), a.fileName()}, dst.path());
        QCOMPARE(written, QStringList({dst.path() + "/a (1).txt", dst.path() + "/a (2).txt"}));
        QFile keep(dst.path() + "/a.txt");
        QVERIFY(keep.open(QIODevice::ReadOnly));
        // The file that was already there keeps its old content.
        QCOMPARE(keep.readAll(), QByteArray("old"));
    }

    void runnableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("runnable");
        // Files count as runnable by suffix, matched without regard to case as install.SH shows.
        QTest::newRow("desktop entry") << "x.desktop" << true;
        QTest::newRow("shell script") << "install.SH" << true;
        QTest::newRow("windows exe") << "setup.exe" << true;
        QTest::newRow("pdf") << "a.pdf" << false;
        QTest::newRow("picture") << "a.png" << false;
    }
    void runnableFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, runnable);
        QTemporaryDir dir;
        QFile f(dir.path() + '/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(IsRunnableFile(f.fileName()), runnable);
        // Setting the owner's execute bit makes even a pdf or a picture count as runnable.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QVERIFY(IsRunnableFile(f.fileName()));
    }

    // A save question starts in Downloads (home when there is none), then where the last save went;
    // never in the program's working folder.
    void saveStartFolder()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // HOME and XDG_CONFIG_HOME point into the temporary folder, so both the Downloads lookup
        // and the remembered folder stay inside it.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        // With no Downloads folder yet, the home folder is the start.
        QCOMPARE(SaveStartFolder(), home.path());
        QVERIFY(QDir(home.path()).mkdir("Downloads"));
        QCOMPARE(SaveStartFolder(), home.path() + "/Downloads");
        QVERIFY(QDir(home.path()).mkdir("mail"));
        RememberSaveFolder(home.path() + "/mail");
        QCOMPARE(SaveStartFolder(), home.path() + "/mail");
        // An empty path does not clear the remembered folder.
        RememberSaveFolder(QString());
        QCOMPARE(SaveStartFolder(), home.path() + "/mail");
        // The old environment is put back so later tests see the real home.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets needed.
QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
