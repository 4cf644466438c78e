/*
 * Tests the support library: where the data root comes from (the ZEDO_HOME variable, a portable
 * marker beside the program, or the user data folder), settings kept under that root, the log
 * files, the Singleton template, splitting e-mail addresses, turning HTML into text, removing tag
 * blocks and converting numbers. Slots that change the environment call ResetDataRootForTests
 * before reading the root, so the new variables take effect. Variables a slot sets stay set for
 * the slots after it unless one removes them.
 */
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <log4cpp/Category.hh>

class SupportTest : public QObject {
    Q_OBJECT
private slots:
    // ZEDO_HOME names the root, and GetDataRoot returns its canonical form, so a temporary folder
    // reached through a symbolic link still compares equal.
    void dataRootFromEnvironment()
    {
        QTemporaryDir dir;
        qputenv("ZEDO_HOME", dir.path().toLocal8Bit());
        ResetDataRootForTests();
        QCOMPARE(GetDataRoot(), QDir(dir.path()).canonicalPath());
        QCOMPARE(GetTarvikAppDataPath(), GetDataRoot() + '/');
        // DataPath turns backslashes into slashes and joins the path to the root; the log folder
        // exists afterwards.
        const QString log = DataPath(QStringLiteral("log\\main.log"));
        QCOMPARE(log, GetDataRoot() + QStringLiteral("/log/main.log"));
        QVERIFY(QDir(GetDataRoot() + QStringLiteral("/log")).exists());
    }

    // With ZEDO_HOME gone, a marker file in the program's folder makes that folder the root. The
    // root is read before the marker is removed, and the marker is removed before the comparison,
    // so a failing comparison leaves no marker to sway later slots.
    void dataRootFromPortableMarker()
    {
        qunsetenv("ZEDO_HOME");
        const QString marker = GetAppPath() + '/' + PortableMarkerName();
        QFile f(marker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ResetDataRootForTests();
        const QString root = GetDataRoot();
        QFile::remove(marker);
        QCOMPARE(root, QDir(GetAppPath()).absolutePath());
    }

    // With neither ZEDO_HOME nor a marker, the root is 'Zedo' under XDG_DATA_HOME; the variable is
    // unset at the end.
    void dataRootDefaultsToUserFolder()
    {
        QTemporaryDir home;
        qunsetenv("ZEDO_HOME");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        ResetDataRootForTests();
        QCOMPARE(GetDataRoot(), QDir(home.path()).absolutePath() + QStringLiteral("/Zedo"));
        qunsetenv("XDG_DATA_HOME");
    }

    // The inner block destroys the first SettingsSingleton before the second is made, so the
    // second reads what the first wrote to config/settings.ini. A key never set reads as an
    // invalid QVariant, and a string with a comma comes back whole.
    void settingsRoundTripAndDefaults()
    {
        QTemporaryDir dir;
        qputenv("ZEDO_HOME", dir.path().toLocal8Bit());
        ResetDataRootForTests();
        {
            SettingsSingleton s;
            QVERIFY(!s.getValue(QStringLiteral("bInstall")).isValid());
            s.setValue(QStringLiteral("acclist"), QStringLiteral("a@b.c,d@e.f"));
            s.setValue(QStringLiteral("bInstall"), true);
        }
        SettingsSingleton again;
        QCOMPARE(again.getValue(QStringLiteral("acclist")).toString(), QStringLiteral("a@b.c,d@e.f"));
        QVERIFY(again.getValue(QStringLiteral("bInstall")).toBool());
        QVERIFY(QFile::exists(dir.path() + QStringLiteral("/config/settings.ini")));
    }

    // A plain file named config takes the settings folder's place, so nothing can be written
    // there; setValue must still return, and an unknown key still reads as invalid.
    void unwritableSettingsKeepDefaults()
    {
        QTemporaryDir dir;
        QFile bad(dir.path() + QStringLiteral("/config"));
        QVERIFY(bad.open(QIODevice::WriteOnly)); // a file where the folder should be
        bad.close();
        qputenv("ZEDO_HOME", dir.path().toLocal8Bit());
        ResetDataRootForTests();
        SettingsSingleton s;
        s.setValue(QStringLiteral("respond"), QStringLiteral("x"));
        QVERIFY(!s.getValue(QStringLiteral("missing")).isValid());
    }

    // The first argument of the LOG macros picks the log: 0 writes main.log and 1 writes
    // mail_log.log. A null format must not crash. Shutting down the root category closes the
    // appenders before the files are read.
    void logsGoToTheirFiles()
    {
        QTemporaryDir dir;
        qputenv("ZEDO_HOME", dir.path().toLocal8Bit());
        ResetDataRootForTests();
        std::string error;
        QCOMPARE(LogInit::InitLog(error), 0);
        LOG_INFO(0, "main line %d", 7);
        LOG_ERROR(1, "storage line %s", "x");
        LOG_INFO(0, nullptr);
        mainlog.getAppender("mainlog_file");
        log4cpp::Category::getRoot().shutdown();
        QFile main(dir.path() + QStringLiteral("/log/main.log"));
        QVERIFY(main.open(QIODevice::ReadOnly));
        QVERIFY(main.readAll().contains("main line 7"));
        QFile storage(dir.path() + QStringLiteral("/log/mail_log.log"));
        QVERIFY(storage.open(QIODevice::ReadOnly));
        QVERIFY(storage.readAll().contains("storage line x"));
    }

    // A file named log blocks the log folder, so InitLog returns non-zero and puts a reason in
    // error.
    void logFolderThatCannotBeMade()
    {
        QTemporaryDir dir;
        QFile bad(dir.path() + QStringLiteral("/log"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.close();
        qputenv("ZEDO_HOME", dir.path().toLocal8Bit());
        ResetDataRootForTests();
        std::string error;
        QVERIFY(LogInit::InitLog(error) != 0);
        QVERIFY(!error.empty());
    }

    // instance() returns the same object until clear(). Clearing twice is allowed, exists() is
    // then false, and the next instance() builds a fresh default object, so n is 5 again.
    void singletonIsOneObjectUntilCleared()
    {
        struct Thing { int n = 5; };
        Thing* a = Singleton<Thing>::instance();
        QCOMPARE(Singleton<Thing>::instance(), a);
        Singleton<Thing>::clear();
        Singleton<Thing>::clear();
        QVERIFY(!Singleton<Thing>::exists());
        QCOMPARE(Singleton<Thing>::instance()->n, 5);
    }

    // Quotes around the name are dropped. With no name, the part before '@' serves as the name.
    // Blanks around the input are trimmed, and a '<' without '>' gives the whole input back from
    // both helpers.
    void addressHelpers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("name and address") << "Li Lei <lilei@example.com>" << "Li Lei" << "lilei@example.com";
        QTest::newRow("quoted name") << "\"Han, Meimei\" <hm@example.com>" << "Han, Meimei" << "hm@example.com";
        QTest::newRow("bare address") << " bob@example.com " << "bob" << "bob@example.com";
        QTest::newRow("empty name") << "<x@y.z>" << "x" << "x@y.z";
        QTest::newRow("chinese name") << QString::fromUtf8("张三 <zs@example.cn>") << QString::fromUtf8("张三") << "zs@example.cn";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("unclosed bracket") << "Bob <bob@x" << "Bob <bob@x" << "Bob <bob@x";
    }

    void addressHelpers()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QCOMPARE(EMailShowName(input), name);
        QCOMPARE(EMailAddress(input), address);
    }

    // Paragraphs and br end lines, and a run of blank lines shrinks to one, so four br between a
    // and b leave a single blank line. Named, decimal and hexadecimal entities are decoded, an
    // unknown one is kept as written, and script and style lose their content.
    void html2Text_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << "<p>Hello</p><p>World</p>" << "Hello\nWorld";
        QTest::newRow("entities") << "a &lt;b&gt; &amp; &quot;c&quot; &#20320;&#x597D;" << QString::fromUtf8("a <b> & \"c\" 你好");
        QTest::newRow("script dropped") << "<script>alert(1)</script>Hi" << "Hi";
        QTest::newRow("style dropped") << "<style>p{}</style><b>Bold</b>" << "Bold";
        QTest::newRow("br") << "one<br>two<br/>three" << "one\ntwo\nthree";
        QTest::newRow("unknown entity kept") << "&bogus; x" << "&bogus; x";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank lines once") << "a<br><br><br><br>b" << "a\n\nb";
        // A reply's text part: quoted lines keep their breaks and get one mark per level.
        QTest::newRow("quote marks") << "Answer<blockquote><div style=\"white-space:pre-wrap\">one\ntwo\n\nthree</div></blockquote>"
                                     << "Answer\n> one\n> two\n>\n> three";
        // A nested blockquote starts on its own line with one more '>', and the outer level's
        // single mark returns for the text after it.
        QTest::newRow("nested quote on its own line")
            << "<blockquote>too high.<blockquote>Earlier:\nold</blockquote>after</blockquote>end"
            << "> too high.\n>> Earlier:\n>> old\n> after\nend";
        // A mailto link prints as 'text <address>', except when the link text already is the
        // address.
        QTest::newRow("mail link keeps its address")
            << "From: <a href=\"mailto:bob@x.org\">Bob Smith</a>; <a href=\"mailto:ann@x.org\">ann@x.org</a>"
            << "From: Bob Smith <bob@x.org>; ann@x.org";
        QTest::newRow("stand-in characters of the mail dropped") << QString("a") + QChar(0x0E) + "b" << "ab";
        // Hostile HTML: tags that are never closed cost no more than any other text.
        QTest::newRow("thousands of unclosed head tags") << QString("<head>").repeated(50000) + "text" << "text";
        QTest::newRow("thousands of unclosed mail links")
            << QString("<a href='mailto:x@example.org'>").repeated(20000) + "Bob" << "Bob";
        QTest::newRow("thousands of mail links closed once")
            << QString("<a href='mailto:x@example.org'>").repeated(20000) + "Bob</a>" << "Bob <x@example.org>";
    }

    void html2Text()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(Html2Text(html), text);
    }

    // Blocks from an opening tag to its closing tag; each case also agrees with the expression that
    // says the same in one line (and takes time quadratic in the text without closing tags).
    void removeTagBlocks_data()
    {
        // With blanksInTags false, a block is '<name', a word boundary, anything up to the first
        // '>', then everything up to the first closing tag of that name. So in '<title
        // </title>x</title>y' the opening tag ends at the '>' of the first '</title>' and the
        // block runs to the second, leaving 'y'. With it true, blanks may follow '<' and surround
        // '/', and the block starts at the name with no '>' needed. An opening tag with no closing
        // tag stays.
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("blanksInTags");
        QTest::addColumn<QString>("kept");
        QTest::newRow("block") << "a<script>x</script>b" << false << "ab";
        QTest::newRow("any case") << "a<SCRIPT type=x>x</Script>b" << false << "ab";
        QTest::newRow("blanks before the closing >") << "a<style>x</style \n>b" << false << "ab";
        QTest::newRow("first closing tag ends it") << "<head>1</head>2</head>3" << false << "2</head>3";
        QTest::newRow("other names inside") << "<style><script></style>x</script>y" << false << "x</script>y";
        QTest::newRow("longer word is not the tag") << "<scripts>x</scripts>y" << false << "<scripts>x</scripts>y";
        QTest::newRow("unclosed stays") << "<title>x" << false << "<title>x";
        QTest::newRow("opening tag without >") << "<title x</title>y" << false << "<title x</title>y";
        QTest::newRow("closing tag inside the opening one") << "<title </title>x</title>y" << false << "y";
        QTest::newRow("unclosed then closed") << "<head>a<title>b</title>c" << false << "<head>ac";
        QTest::newRow("blanks in tags not allowed") << "< script>x</script>y" << false << "< script>x</script>y";
        QTest::newRow("blanks in tags") << "a< script >x< / SCRIPT >b" << true << "ab";
        QTest::newRow("block from the name on") << "<object data='</x>'>y</object>z" << true << "z";
        QTest::newRow("closing tag right after the name") << "<iframe</iframe>x" << true << "x";
        QTest::newRow("two blocks") << "<applet>1</applet>2<frameset>3</frameset>4" << true << "24";
        QTest::newRow("empty") << "" << true << "";
    }
    void removeTagBlocks()
    {
        QFETCH(QString, html);
        QFETCH(bool, blanksInTags);
        QFETCH(QString, kept);
        const QStringList names = blanksInTags
            ? QStringList{"script", "iframe", "frameset", "object", "applet"}
            : QStringList{"script", "style", "head", "title"};
        QCOMPARE(RemoveTagBlocks(html, names, blanksInTags), kept);
        // The expression gives the same results: the lazy '.*?' stops at the first closing tag,
        // '\b' keeps 'scripts' from matching 'script', and '\1' makes the closing name match the
        // opening one.
        const QRegularExpression same(
            blanksInTags ? QStringLiteral("<\\s*(%1)\\b.*?<\\s*/\\s*\\1\\s*>").arg(names.join('|'))
                         : QStringLiteral("<(%1)\\b[^>]*>.*?</\\1\\s*>").arg(names.join('|')),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        QCOMPARE(QString(html).remove(same), kept);
    }
    // Fifty thousand opening tags with no closing tag come back unchanged. Add one closing tag at
    // the end and everything from the first opening tag to it is one block, leaving 'y'. The
    // blank-tolerant mode with no closing tag also returns its input.
    void removeTagBlocksOfHostileText()
    {
        // Thousands of opening tags without their closing tags, then one: all one block.
        const QString opened = QString("<script>").repeated(50000);
        QCOMPARE(RemoveTagBlocks(opened + "x", {"script"}, false), opened + "x");
        QCOMPARE(RemoveTagBlocks(opened + "x</script>y", {"script"}, false), QString("y"));
        QCOMPARE(RemoveTagBlocks(QString("< script ").repeated(50000), {"script"}, true), QString("< script ").repeated(50000));
    }

    // CTrans::STOI reads an optional minus and the leading digits and stops at the first other
    // character. It gives 0 when no digit leads and holds values past 32 bits.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("plain") << "123" << 123LL;
        QTest::newRow("64-bit uid") << "4294967296" << 4294967296LL;
        QTest::newRow("negative") << "-5" << -5LL;
        QTest::newRow("junk after") << "12abc" << 12LL;
        QTest::newRow("empty") << "" << 0LL;
        QTest::newRow("letters") << "abc" << 0LL;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, value);
        QCOMPARE(CTrans::STOI(text.toStdString()), value);
        // ITOS is checked only where the text is exactly how QString::number writes the value, so
        // rows like '12abc', 'abc' and the empty one are skipped.
        if (!text.isEmpty() && text == QString::number(value))
            QCOMPARE(QString::fromStdString(CTrans::ITOS(value, -1, -1, ' ', 8192)), text);
    }
};

QTEST_GUILESS_MAIN(SupportTest)
#include "tst_support.moc"
