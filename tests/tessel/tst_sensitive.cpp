// The sensitive-word checker: the user's list as the setting stores it, and what a check finds.
#include "tessel/SensitiveWord.h"

#include <QtTest>

// Data-driven QtTest cases: QtTest runs each slot once per row added by its _data partner and
// fetches the columns by name. All cases share the SensitiveWord::Instance() singleton, so each
// sets its own word list first. cjkAndOverlaps, maskHtml and the end of check leave an empty list
// behind, while wordList leaves its last parsed list in place.
class TestSensitive : public QObject {
    Q_OBJECT
private slots:
    void wordList_data();
    void wordList();
    void check_data();
    void check();
    void cjkAndOverlaps_data();
    void cjkAndOverlaps();
    void maskHtml_data();
    void maskHtml();
};

// Rows for parseWordList: newlines, commas, semicolons and their full-width forms all split words,
// blanks around a word are trimmed, and empty pieces such as the one between ';;' are dropped. A
// word repeated in another case keeps only its first spelling, so 'Secret\nsecret' yields just
// 'Secret'.
void TestSensitive::wordList_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty by default") << "" << QStringList();
    QTest::newRow("lines") << "secret\nconfidential\n" << QStringList{"secret", "confidential"};
    QTest::newRow("commas and semicolons") << " secret , internal;;draft " << QStringList{"secret", "internal", "draft"};
    QTest::newRow("same word twice") << "Secret\nsecret" << QStringList{"Secret"};
    QTest::newRow("wide separators") << QString::fromUtf8("机密，内部；x") << QStringList{QString::fromUtf8("机密"), QString::fromUtf8("内部"), "x"};
}

void TestSensitive::wordList()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, words);
    // The parsed list goes through setWords and is read back through words(), so each row checks
    // parsing and storing together.
    SensitiveWord::Instance()->setWords(SensitiveWord::parseWordList(setting));
    QCOMPARE(SensitiveWord::Instance()->words(), words);
}

// Rows for CheckSensitiveWords with the list {secret, internal}: matching ignores case and finds a
// word inside a longer one. Found words come in list order and the list's spelling, not in text
// order or case.
void TestSensitive::check_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("nothing") << "A plain note" << false << QStringList();
    QTest::newRow("one word, other case") << "This is SECRET stuff" << true << QStringList{"secret"};
    QTest::newRow("two words in list order") << "internal and secret" << true << QStringList{"secret", "internal"};
    QTest::newRow("inside a longer word") << "secretary" << true << QStringList{"secret"};
    QTest::newRow("empty text") << "" << false << QStringList();
}

void TestSensitive::check()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(QStringList, words);
    SensitiveWord::Instance()->setWords({"secret", "internal"});
    // Starting from a non-empty list shows that found words are appended after what the caller
    // passed, not put in its place; the return value tells whether any word was found.
    QStringList got{"already"};
    QCOMPARE(SensitiveWord::Instance()->CheckSensitiveWords(text, got), found);
    QCOMPARE(got, QStringList{"already"} + words);
    // An empty list finds nothing.
    SensitiveWord::Instance()->setWords({});
    QStringList none;
    QVERIFY(!SensitiveWord::Instance()->CheckSensitiveWords(text, none));
    QVERIFY(none.isEmpty());
}

// Each maximal run of characters covered by matches becomes a single '**', whatever its length.
// With {abc, bcd}, the matches in 'xabcdx' cover positions 1 to 4, giving 'x**x'; 'aa' matches
// 'aaa' at 0 and 1, covering all three characters, giving '**'.
void TestSensitive::cjkAndOverlaps_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("masked");
    const QString secretCn = QString::fromUtf8("机密");
    const QString insideCn = QString::fromUtf8("内部");
    QTest::newRow("cjk word amid cjk text") << QStringList{secretCn} << QString::fromUtf8("这是机密文件")
                                           << QStringList{secretCn} << QString::fromUtf8("这是**文件");
    QTest::newRow("cjk and latin mixed") << QStringList{secretCn, "plan"} << QString::fromUtf8("Plan：机密，plan")
                                         << QStringList{secretCn, "plan"} << QString::fromUtf8("**：**，**");
    QTest::newRow("latin, every letter case") << QStringList{"secret"} << "Secret, SECRET and secret"
                                              << QStringList{"secret"} << "**, ** and **";
    QTest::newRow("overlapping words join") << QStringList{"abc", "bcd"} << "xabcdx" << QStringList{"abc", "bcd"} << "x**x";
    QTest::newRow("word inside a word") << QStringList{"top secret", "secret"} << "a top secret plan"
                                        << QStringList{"top secret", "secret"} << "a ** plan";
    QTest::newRow("touching words join") << QStringList{"ab", "cd"} << "abcd" << QStringList{"ab", "cd"} << "**";
    QTest::newRow("repeated inside itself") << QStringList{"aa"} << "aaa" << QStringList{"aa"} << "**";
    QTest::newRow("cjk neighbours") << QStringList{secretCn, insideCn} << QString::fromUtf8("内部机密")
                                    << QStringList{secretCn, insideCn} << "**";
    QTest::newRow("nothing") << QStringList{secretCn} << QString::fromUtf8("秘密") << QStringList() << QString::fromUtf8("秘密");
}

void TestSensitive::cjkAndOverlaps()
{
    QFETCH(QStringList, list);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QFETCH(QString, masked);
    SensitiveWord::Instance()->setWords(list);
    QStringList got;
    QCOMPARE(SensitiveWord::Instance()->CheckSensitiveWords(text, got), !found.isEmpty());
    QCOMPARE(got, found);
    QCOMPARE(SensitiveWord::Instance()->maskText(text), masked);
    // What is masked is found no more.
    QStringList again;
    QVERIFY(!SensitiveWord::Instance()->CheckSensitiveWords(SensitiveWord::Instance()->maskText(text), again));
    SensitiveWord::Instance()->setWords({});
}

// Only text outside tags, comments, style and script is matched, so the 'div' tag name and the
// attribute values stay. Text runs on across tags: in 'sec<b>ret</b>' the one '**' goes where the
// match starts, and the later text of the match is emptied while the tags remain. Entities match
// as their decoded characters, so 'R&amp;D' matches 'r&d', yet 'nbsp' never matches inside
// '&nbsp;'.
void TestSensitive::maskHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("masked");
    QTest::newRow("text only") << "<p>the secret plan</p>" << "<p>the ** plan</p>";
    QTest::newRow("markup keeps its names") << "<div class=\"secret\" title='Div'>div secret</div>"
                                            << "<div class=\"secret\" title='Div'>** **</div>";
    QTest::newRow("a word across tags") << "<p>sec<b>ret</b> x</p>" << "<p>**<b></b> x</p>";
    QTest::newRow("entities count as their character") << "<p>R&amp;D and r&#38;d</p>" << "<p>** and **</p>";
    QTest::newRow("an entity name is no text") << "<p>a&nbsp;b</p>" << "<p>a&nbsp;b</p>";
    QTest::newRow("style, script and comments stay") << "<style>.secret{}</style><!-- secret --><script>secret()</script>Secret"
                                                     << "<style>.secret{}</style><!-- secret --><script>secret()</script>**";
    QTest::newRow("cjk between tags") << QString::fromUtf8("<span>机</span><span>密</span>件")
                                      << QString::fromUtf8("<span>**</span><span></span>件");
}

void TestSensitive::maskHtml()
{
    QFETCH(QString, html);
    QFETCH(QString, masked);
    // 'div', 'nbsp' and 'r&d' are listed so that rows can show tag names and entity names are not
    // text, while a decoded entity is.
    SensitiveWord::Instance()->setWords({"secret", "div", "r&d", "nbsp", QString::fromUtf8("机密")});
    QCOMPARE(SensitiveWord::Instance()->maskHtml(html), masked);
    SensitiveWord::Instance()->setWords({});
}

QTEST_GUILESS_MAIN(TestSensitive)
#include "tst_sensitive.moc"
