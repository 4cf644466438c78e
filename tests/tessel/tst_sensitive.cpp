// The sensitive-word checker: the user's list as the setting stores it, and what a check finds.
#include "tessel/SensitiveWord.h"

#include <QtTest>

class TestSensitive : public QObject {
    Q_OBJECT
private slots:
    void wordList_data();
    void wordList();
    void check_data();
    void check();
};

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
    SensitiveWord::Instance()->setWords(SensitiveWord::parseWordList(setting));
    QCOMPARE(SensitiveWord::Instance()->words(), words);
}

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
    QStringList got{"already"};
    QCOMPARE(SensitiveWord::Instance()->CheckSensitiveWords(text, got), found);
    QCOMPARE(got, QStringList{"already"} + words);
    // An empty list finds nothing.
    SensitiveWord::Instance()->setWords({});
    QStringList none;
    QVERIFY(!SensitiveWord::Instance()->CheckSensitiveWords(text, none));
    QVERIFY(none.isEmpty());
}

QTEST_GUILESS_MAIN(TestSensitive)
#include "tst_sensitive.moc"
