// Reading the web API's icon and bubble replies: good replies, refusals and malformed ones.
#include "SkyletParse.h"
#include "skyletBack.h"

#include <QFile>
#include <QtTest/QTest>

#include <string>
#include <vector>

namespace {

// "@name" reads tests/data/push/name; anything else is the reply itself.
std::string reply(const QString& text)
{
    if (!text.startsWith('@'))
        return text.toStdString();
    // The ZEDO_SOURCE_DIR environment variable wins; the compile-time ZEDO_TEST_SOURCE_DIR is used
    // only when that variable is unset or empty.
    QString source = QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR"));
    if (source.isEmpty())
        source = QStringLiteral(ZEDO_TEST_SOURCE_DIR);
    // mid(1) drops the '@', so "@icon_truncated.json" opens tests/data/push/icon_truncated.json
    // under the chosen root.
    QFile f(source + QStringLiteral("/tests/data/push/") + text.mid(1));
    // A missing fixture stops the whole run through qFatal instead of failing only the current
    // row.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(text));
    // The file's bytes are handed over unchanged, so the parser sees exactly the fixture's text.
    return f.readAll().toStdString();
}

// A record with recognisable values, to see which fields a parse touched.
skyletBack marked()
{
    skyletBack back;
    // An expected -7 or "before" in the tables means the parse left that field as set here. code
    // is not set, so rows expecting code 0 show skyletBack's own initial value.
    back.activityId = -7;
    back.subject = "before";
    back.picIconUrl = "before";
    back.summary = "before";
    back.errorCode = "before";
    return back;
}

// Copies bubblePictures into a vector so a test can index one position directly.
std::vector<std::string> pictures(const skyletBack& back)
{
    return std::vector<std::string>(back.bubblePictures.begin(), back.bubblePictures.end());
}

} // namespace

class ParseTest : public QObject {
    Q_OBJECT
private slots:
    // One row per icon reply: ok and code are the parse result, and the rest are the fields
    // expected afterwards.
    void iconReplies_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("activityId");
        QTest::addColumn<QString>("picIconUrl");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("errorCode");

        // A good reply fills activityId, picIconUrl and subject from var. It leaves summary and
        // errorCode alone even though the reply carries them empty.
        QTest::newRow("good reply")
            << "{\"code\":\"S_OK\",\"summary\":\"\",\"errorCode\":\"\",\"var\":{\"activityId\":42,\"picIcon\":\"\",\"picIconUrl\":\"http://n/i.png\",\"subject\":\"Offer\"}}"
            << true << 0 << 42 << "http://n/i.png" << "Offer" << "before" << "before";
        // The status comparison ignores case, so s_ok succeeds like S_OK. picIconUrl is absent
        // from var and is written as empty, not left at "before".
        QTest::newRow("status in lower case")
            << "{\"code\":\"s_ok\",\"var\":{\"activityId\":1,\"subject\":\"x\"}}" << true << 0 << 1 << "" << "x" << "before" << "before";
        // Replies quoted with apostrophes instead of double quotes are accepted.
        QTest::newRow("apostrophes instead of quotes")
            << "@icon_apostrophes.json" << true << 0 << 7 << "http://notice.example/i.png" << "Spring offer" << "before" << "before";
        // After the apostrophes are converted, an escaped apostrophe inside a value comes out as a
        // double quote, so subject reads say "hi".
        QTest::newRow("escaped apostrophe in a value becomes a quote")
            << "@icon_escaped_apostrophe.json" << true << 0 << 3 << "" << "say \"hi\"" << "before" << "before";
        // A reply already in double quotes keeps its apostrophes. activityId is missing from var,
        // so it reads 0.
        QTest::newRow("apostrophe in a good reply stays")
            << "{\"code\":\"S_OK\",\"var\":{\"subject\":\"it's\"}}" << true << 0 << 0 << "" << "it's" << "before" << "before";
        // An unescaped apostrophe inside an apostrophe-quoted value breaks the text. The parse
        // fails with code 2 and every marked field stays unchanged.
        QTest::newRow("apostrophe inside an apostrophe-quoted value")
            << "@icon_apostrophe_in_value.json" << false << 2 << -7 << "before" << "before" << "before" << "before";
        // INVALID_REQUEST fails with code 8. It copies summary but not errorCode, although the
        // reply holds E1.
        QTest::newRow("INVALID_REQUEST")
            << "{\"code\":\"INVALID_REQUEST\",\"summary\":\"bad sid\",\"errorCode\":\"E1\"}" << false << 8 << -7 << "before" << "before" << "bad sid" << "before";
        QTest::newRow("invalid_request in lower case")
            << "{\"code\":\"invalid_request\",\"summary\":\"s\"}" << false << 8 << -7 << "before" << "before" << "s" << "before";
        // Any other status fails with code 9 and copies both summary and errorCode.
        QTest::newRow("other status")
            << "{\"code\":\"FA_BUSY\",\"summary\":\"later\",\"errorCode\":\"503\"}" << false << 9 << -7 << "before" << "before" << "later" << "503";
        // A reply without code is treated as an unknown status, code 9. summary and errorCode are
        // written as empty because the reply lacks them.
        QTest::newRow("no status")
            << "{\"var\":{\"activityId\":1}}" << false << 9 << -7 << "before" << "before" << "" << "";
        // Empty text fails with code 1 without touching the record, which is the same code a null
        // pointer gets.
        QTest::newRow("empty text") << "" << false << 1 << -7 << "before" << "before" << "before" << "before";
        // A null var, or no var at all, still succeeds, but nothing from var is written, so
        // activityId stays -7.
        QTest::newRow("var null sets nothing")
            << "{\"code\":\"S_OK\",\"var\":null}" << true << 0 << -7 << "before" << "before" << "before" << "before";
        QTest::newRow("no var sets nothing")
            << "{\"code\":\"S_OK\"}" << true << 0 << -7 << "before" << "before" << "before" << "before";
        // A null activityId reads 0, and the absent subject is written as empty.
        QTest::newRow("activityId null reads 0")
            << "{\"code\":\"S_OK\",\"var\":{\"activityId\":null,\"picIconUrl\":\"u\"}}" << true << 0 << 0 << "u" << "" << "before" << "before";
        // Text fields holding a number or an array read empty instead of failing. An activityId of
        // the wrong type fails the whole parse, as the malformed table shows.
        QTest::newRow("number where text expected reads empty")
            << "{\"code\":\"S_OK\",\"var\":{\"activityId\":2,\"picIconUrl\":5,\"subject\":[\"x\"]}}" << true << 0 << 2 << "" << "" << "before" << "before";
    }

    void iconReplies()
    {
        QFETCH(QString, json);
        QFETCH(bool, ok);
        QFETCH(int, code);
        skyletBack back = marked();
        const std::string text = reply(json);
        // text outlives the call, so the c_str pointer stays valid while the parser reads it.
        QCOMPARE(SkyletParse::ParseSkyletIconInfo(text.c_str(), back), ok);
        QCOMPARE(back.code, code);
        QTEST(back.activityId, "activityId");
        QTEST(QString::fromStdString(back.picIconUrl), "picIconUrl");
        QTEST(QString::fromStdString(back.subject), "subject");
        QTEST(QString::fromStdString(back.summary), "summary");
        QTEST(QString::fromStdString(back.errorCode), "errorCode");
        // The icon parser leaves bubblePictures empty in every row.
        QVERIFY(back.bubblePictures.empty());
    }

    // A null pointer is handled like empty text: both parsers return false and set code 1.
    void nullTextIsCodeOne()
    {
        skyletBack back;
        QVERIFY(!SkyletParse::ParseSkyletIconInfo(nullptr, back));
        QCOMPARE(back.code, 1);
        skyletBack bubble;
        QVERIFY(!SkyletParse::ParseSkyletBubbleInfo(nullptr, bubble));
        QCOMPARE(bubble.code, 1);
    }

    // Success does not write code, so the caller's 5 survives. This is why success rows in the
    // tables expect skyletBack's initial 0.
    void successLeavesCallersCode()
    {
        skyletBack back;
        back.code = 5;
        QVERIFY(SkyletParse::ParseSkyletIconInfo("{\"code\":\"S_OK\",\"var\":{\"activityId\":9}}", back));
        QCOMPARE(back.code, 5);
        QCOMPARE(back.activityId, 9);
    }

    // pictures lists the bubble entries in order, five per var element, one for each of picBubble1
    // to picBubble5.
    void bubbleReplies_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("activityId");
        QTest::addColumn<QStringList>("pictures");

        QTest::newRow("all five pictures")
            << "{\"code\":\"S_OK\",\"var\":[{\"activityId\":4,\"picBubble1\":\"a\",\"picBubble2\":\"b\",\"picBubble3\":\"c\",\"picBubble4\":\"d\",\"picBubble5\":\"e\"}]}"
            << true << 0 << 4 << QStringList{"a", "b", "c", "d", "e"};
        // A missing picBubble2 leaves an empty string in slot two rather than moving later
        // pictures forward.
        QTest::newRow("missing second picture gives an empty entry")
            << "@bubble_missing_picture.json" << true << 0 << 4 << QStringList{"one", "", "three", "four", "five"};
        // Only picBubble3 is given, yet the other four slots are still added as empty strings, so
        // the list is five long for the element.
        QTest::newRow("apostrophes")
            << "{'code':'S_OK','var':[{'activityId':8,'picBubble3':'c'}]}" << true << 0 << 8 << QStringList{"", "", "c", "", ""};
        // An empty, missing or null var succeeds with no pictures and activityId untouched.
        QTest::newRow("empty var") << "{\"code\":\"S_OK\",\"var\":[]}" << true << 0 << -7 << QStringList{};
        QTest::newRow("no var") << "{\"code\":\"S_OK\"}" << true << 0 << -7 << QStringList{};
        QTest::newRow("var null") << "{\"code\":\"S_OK\",\"var\":null}" << true << 0 << -7 << QStringList{};
        // Unlike the icon parser, the bubble parser does not single out INVALID_REQUEST: in either
        // case it fails with code 9, the same as the other statuses.
        QTest::newRow("INVALID_REQUEST is code 9 here")
            << "{\"code\":\"INVALID_REQUEST\",\"summary\":\"s\",\"errorCode\":\"e\"}" << false << 9 << -7 << QStringList{};
        QTest::newRow("invalid_request in lower case")
            << "{\"code\":\"invalid_request\"}" << false << 9 << -7 << QStringList{};
        QTest::newRow("empty text") << "" << false << 1 << -7 << QStringList{};
    }

    void bubbleReplies()
    {
        QFETCH(QString, json);
        QFETCH(bool, ok);
        QFETCH(int, code);
        QFETCH(QStringList, pictures);
        skyletBack back = marked();
        const std::string text = reply(json);
        QCOMPARE(SkyletParse::ParseSkyletBubbleInfo(text.c_str(), back), ok);
        QCOMPARE(back.code, code);
        QTEST(back.activityId, "activityId");
        // Converting to QStringList lets QCOMPARE print both lists when they differ.
        QStringList got;
        for (const std::string& p : back.bubblePictures)
            got << QString::fromStdString(p);
        QCOMPARE(got, pictures);
    }

    void bubbleFieldsAndRefusalTexts()
    {
        skyletBack back;
        // This fixture also carries the bubble timing fields, picBubbleUrl and subject, which the
        // bubble parser copies as numbers and text.
        QVERIFY(SkyletParse::ParseSkyletBubbleInfo(reply("@bubble_missing_picture.json").c_str(), back));
        QCOMPARE(back.bubbleShowTimes, 3);
        QCOMPARE(back.bubbleDuration, 10);
        QCOMPARE(back.bubbleTurnsSec, 60);
        QCOMPARE(back.picBubbleUrl, std::string("http://notice.example/b"));
        QCOMPARE(back.subject, std::string("Bubble"));

        skyletBack refused;
        // A refused bubble reply copies summary and errorCode.
        QVERIFY(!SkyletParse::ParseSkyletBubbleInfo("{\"code\":\"FA_X\",\"summary\":\"sum\",\"errorCode\":\"err\"}", refused));
        QCOMPARE(refused.summary, std::string("sum"));
        QCOMPARE(refused.errorCode, std::string("err"));
    }

    void bubbleAppendsOnEveryParse()
    {
        skyletBack back;
        const char* json = "{\"code\":\"S_OK\",\"var\":[{\"picBubble1\":\"x\"}]}";
        QVERIFY(SkyletParse::ParseSkyletBubbleInfo(json, back));
        QVERIFY(SkyletParse::ParseSkyletBubbleInfo(json, back));
        // The parser appends rather than clearing. Two parses of a one-element reply give 5 + 5 =
        // 10 entries, and index 5 is picBubble1 of the second parse.
        QCOMPARE(back.bubblePictures.size(), std::size_t(10));
        QCOMPARE(pictures(back)[5], std::string("x"));
    }

    // Replies that are broken or carry unexpected types: each ends in a failure code and leaves
    // the record as it was.
    void malformedReplies_data()
    {
        // bubble selects which parser the row is fed to.
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("bubble");
        QTest::addColumn<int>("code");

        // 5 MiB of text, used below both as a string where a number belongs and as an unterminated
        // value.
        const QString huge(5 * 1024 * 1024, QChar('a'));
        // 200000 brackets that do close again, so nesting depth alone has to make the parse fail.
        const QString deep = QString(200000, '[') + QString(200000, ']');

        QTest::newRow("icon truncated") << "@icon_truncated.json" << false << 2;
        QTest::newRow("bubble truncated") << "{\"code\":\"S_OK\",\"var\":[{\"activityId\":1," << true << 2;
        QTest::newRow("html error page") << "<html><body>502 Bad Gateway</body></html>" << false << 2;
        QTest::newRow("root array icon") << "[{\"code\":\"S_OK\"}]" << false << 2;
        QTest::newRow("root array bubble") << "[{\"code\":\"S_OK\"}]" << true << 2;
        QTest::newRow("root text") << "\"S_OK\"" << false << 2;
        QTest::newRow("root number") << "42" << true << 2;
        QTest::newRow("root null") << "null" << false << 2;
        QTest::newRow("icon var is text") << "{\"code\":\"S_OK\",\"var\":\"x\"}" << false << 2;
        // The icon parser needs var as an object, so the array form that the bubble parser takes
        // fails here.
        QTest::newRow("icon var is array") << "{\"code\":\"S_OK\",\"var\":[{\"activityId\":1}]}" << false << 2;
        QTest::newRow("bubble var is object") << "@bubble_var_object.json" << true << 2;
        QTest::newRow("bubble var is number") << "{\"code\":\"S_OK\",\"var\":3}" << true << 2;
        QTest::newRow("bubble element is not an object") << "{\"code\":\"S_OK\",\"var\":[1,2]}" << true << 2;
        // activityId must be an integer number: numeric text, fractions, booleans and objects all
        // fail the whole parse, unlike text fields of the wrong type.
        QTest::newRow("activityId as text") << "{\"code\":\"S_OK\",\"var\":{\"activityId\":\"12\"}}" << false << 2;
        QTest::newRow("activityId fraction") << "@icon_activity_fraction.json" << false << 2;
        // 99999999999 is above the int maximum of 2147483647, so the parse fails instead of
        // cutting the value down.
        QTest::newRow("activityId beyond int") << "{\"code\":\"S_OK\",\"var\":{\"activityId\":99999999999}}" << false << 2;
        QTest::newRow("activityId boolean") << "{\"code\":\"S_OK\",\"var\":{\"activityId\":true}}" << false << 2;
        QTest::newRow("activityId object") << "{\"code\":\"S_OK\",\"var\":{\"activityId\":{}}}" << false << 2;
        // 1e999 is beyond the range of a double.
        QTest::newRow("number too big") << "{\"code\":\"S_OK\",\"var\":{\"activityId\":1e999}}" << false << 2;
        // Bubble counts follow the same rule as activityId: text and a negative fraction both
        // fail.
        QTest::newRow("bubble count as text")
            << "{\"code\":\"S_OK\",\"var\":[{\"activityId\":1,\"bubbleDuration\":\"10\",\"picBubble1\":\"a\"}]}" << true << 2;
        QTest::newRow("bubble count negative fraction")
            << "{\"code\":\"S_OK\",\"var\":[{\"bubbleTurnsSec\":-0.5}]}" << true << 2;
        QTest::newRow("huge text where a number belongs")
            << QStringLiteral("{\"code\":\"S_OK\",\"var\":{\"activityId\":\"%1\"}}").arg(huge) << false << 2;
        QTest::newRow("huge unterminated text") << QStringLiteral("{\"code\":\"S_OK\",\"var\":{\"subject\":\"%1").arg(huge) << false << 2;
        QTest::newRow("deep nesting icon") << deep << false << 2;
        QTest::newRow("deep nesting bubble")
            << QStringLiteral("{\"code\":\"S_OK\",\"var\":[%1]}").arg(deep) << true << 2;
        // 300000 opening braces that never close.
        QTest::newRow("nesting without end") << QString(300000, '{') << true << 2;
    }

    void malformedReplies()
    {
        QFETCH(QString, json);
        QFETCH(bool, bubble);
        QFETCH(int, code);
        skyletBack back = marked();
        const std::string text = reply(json);
        const bool ok = bubble ? SkyletParse::ParseSkyletBubbleInfo(text.c_str(), back)
                               : SkyletParse::ParseSkyletIconInfo(text.c_str(), back);
        // Each failure writes only code. activityId, subject and bubblePictures must still be as
        // marked() built them.
        QVERIFY(!ok);
        QCOMPARE(back.code, code);
        QCOMPARE(back.activityId, -7);
        QCOMPARE(back.subject, std::string("before"));
        QVERIFY(back.bubblePictures.empty());
    }

    void hugeTextValueIsKept()
    {
        const std::string picture(4 * 1024 * 1024, 'A');
        const std::string json = "{\"code\":\"S_OK\",\"var\":{\"activityId\":1,\"picIcon\":\"" + picture + "\"}}";
        skyletBack back;
        QVERIFY(SkyletParse::ParseSkyletIconInfo(json.c_str(), back));
        // A 4 MiB text value in a well-formed reply is kept whole, so the huge rows in the
        // malformed table fail because of their shape, not their size.
        QCOMPARE(back.picIcon.size(), picture.size());
    }
};

QTEST_GUILESS_MAIN(ParseTest)
#include "tst_parse.moc"
