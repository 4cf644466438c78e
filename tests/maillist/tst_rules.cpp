// Decisions of the mail list that need no window: date texts, header click zones, action enabling,
// the drag payload of mail ids and column fitting.
#include "maillist/MailListRules.h"
#include "gantry/Action.h"
#include "marrow/MarrowTypes.h"

#include <QRect>
#include <QtTest>

// Pure functions of MailListRules, tested without an engine store or a window.
class TestRules : public QObject {
    Q_OBJECT
private slots:
    void dateTexts_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        // 2024 is a leap year, so the day before this fixed today is 29 February.
        const QDate today(2024, 3, 1);
        // Same day gives hh:mm, the day before gives the passed label, the same year gives MM/dd
        // (future dates too), an older year gives yyyy/MM/dd.
        QTest::newRow("today") << QDateTime(today, QTime(9, 5)) << "09:05";
        QTest::newRow("today midnight") << QDateTime(today, QTime(0, 0)) << "00:00";
        QTest::newRow("yesterday across February 29") << QDateTime(QDate(2024, 2, 29), QTime(23, 59)) << "Yestoday";
        QTest::newRow("same year") << QDateTime(QDate(2024, 1, 2), QTime(8, 0)) << "01/02";
        QTest::newRow("older year") << QDateTime(QDate(2023, 12, 31), QTime(8, 0)) << "2023/12/31";
        QTest::newRow("future this year") << QDateTime(QDate(2024, 7, 4), QTime(8, 0)) << "07/04";
    }
    void dateTexts()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        // Today and the yesterday label are passed in, so the result depends on neither the clock
        // nor the language.
        QCOMPARE(MailListRules::twoLineDateText(time, QDate(2024, 3, 1), QStringLiteral("Yestoday")), text);
    }

    void columnTimeHasNoBlanks()
    {
        // The text is the date, a parenthesised part and the time, with no blanks between them.
        const QString text = MailListRules::columnTimeText(QDateTime(QDate(2024, 3, 1), QTime(7, 8)));
        QVERIFY2(text.startsWith(QLatin1String("2024/03/01(")), qPrintable(text));
        QVERIFY2(text.endsWith(QLatin1String(")07:08")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1Char(' ')));
    }

    // x is the click position in the header; in the tested sections x up to 20 sorts by read
    // state, 21 to 60 sorts nothing, and 61 in section 3 sorts by time.
    void headerZones_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("sortId");
        QTest::newRow("read icon at 0") << 0 << 0 << int(SORT_READ);
        QTest::newRow("read icon at 20, any section") << 20 << 3 << int(SORT_READ);
        QTest::newRow("star icon at 21") << 21 << 3 << -1;
        QTest::newRow("attachment icon at 60") << 60 << 3 << -1;
        QTest::newRow("time at 61") << 61 << 3 << int(SORT_TIME);
        QTest::newRow("size") << 500 << 4 << int(SORT_SIZE);
        QTest::newRow("folder") << 700 << 5 << int(SORT_FOLDER);
        QTest::newRow("subject never sorts") << 300 << 2 << -1;
        QTest::newRow("sender title") << 100 << 0 << -1;
        QTest::newRow("recipients title") << 100 << 1 << -1;
        QTest::newRow("summary") << 100 << 6 << -1;
    }
    void headerZones()
    {
        QFETCH(int, x);
        QFETCH(int, section);
        QFETCH(int, sortId);
        QCOMPARE(MailListRules::headerClickSortId(x, section), sortId);
    }

    // The id lists are comma separated and an empty string lists none; ids in neither list are not
    // checked.
    void actions_data()
    {
        QTest::addColumn<int>("folderType");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("usual");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("disabled");
        QTest::newRow("nothing selected") << int(MF_INBOX) << 0 << false << ""
                                          << "0,1,2,3,4,5,6,7,8,9,12,19,21,25";
        QTest::newRow("one in inbox") << int(MF_INBOX) << 1 << false << "0,1,2,3,4,5,6,7,8,9,12,19,21,25" << "";
        QTest::newRow("several in inbox") << int(MF_INBOX) << 3 << false << "3,4,5,6,7,8,9,12,19" << "0,1,2,21,25";
        QTest::newRow("one draft") << int(MF_DRAFTS) << 1 << false << "0,1,2,25" << "21";
        QTest::newRow("deleted folder") << int(MF_DELETED) << 1 << false << "4" << "3";
        QTest::newRow("archive") << int(MF_ARCHIVE) << 2 << false << "9,4,19" << "3,5,6,7,8";
        QTest::newRow("common folders") << int(MF_COMMON) << 1 << true << "3" << "8,9";
    }
    void actions()
    {
        QFETCH(int, folderType);
        QFETCH(int, count);
        QFETCH(bool, usual);
        QFETCH(QString, enabled);
        QFETCH(QString, disabled);
        const QMap<int, bool> states = MailListRules::selectionActionStates(folderType, count, usual);
        // Empty strings give no ids; each listed id must be present in the map, not merely default
        // to false.
        for (const QString& id : enabled.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QVERIFY2(states.contains(id.toInt()), qPrintable(id));
            QVERIFY2(states.value(id.toInt()), qPrintable(QStringLiteral("%1 should be enabled").arg(id)));
        }
        for (const QString& id : disabled.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QVERIFY2(states.contains(id.toInt()), qPrintable(id));
            QVERIFY2(!states.value(id.toInt()), qPrintable(QStringLiteral("%1 should be disabled").arg(id)));
        }
    }

    void spamText()
    {
        // The text comes back as Latin-1 bytes; only the junk folder offers "Non Spam".
        QCOMPARE(QString::fromLatin1(MailListRules::spamActionText(MF_JUNK)), QStringLiteral("Non Spam"));
        QCOMPARE(QString::fromLatin1(MailListRules::spamActionText(MF_INBOX)), QStringLiteral("Spam"));
    }

    void dragPayload()
    {
        // Each id takes four big-endian two's complement bytes: 258 becomes 00 00 01 02 and -2
        // becomes ff ff ff fe, so three ids take 12 bytes.
        const QByteArray bytes = MailListRules::encodeMailIds({1, 258, -2});
        QCOMPARE(bytes.size(), 12);
        QCOMPARE(bytes, QByteArray::fromHex("00000001" "00000102" "fffffffe"));
        QCOMPARE(MailListRules::decodeMailIds(bytes), (QVector<int>{1, 258, -2}));
        QVERIFY(MailListRules::encodeMailIds({}).isEmpty());
        // A cut-off id at the end is dropped, not read as garbage.
        QCOMPARE(MailListRules::decodeMailIds(bytes.left(10)), (QVector<int>{1, 258}));
    }

    // The rect spans y 100 to 159 with its middle at 130; the middle itself still counts as the
    // upper half.
    void halves_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("lower");
        QTest::newRow("top") << 100 << false;
        QTest::newRow("exact half") << 130 << false;
        QTest::newRow("below half") << 131 << true;
    }
    void halves()
    {
        QFETCH(int, y);
        QFETCH(bool, lower);
        QCOMPARE(MailListRules::isLowerHalf(y, QRect(0, 100, 300, 60)), lower);
    }

    // The maximum shrinks when the folder column is shown (1000 gives 730, or 600 with it) and
    // bottoms out at 1; the fitted width raises the current width to 230, then caps it at the
    // maximum.
    void fitting_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("fitted");
        QTest::newRow("wide") << 1000 << false << 230 << 730 << 230;
        QTest::newRow("with folder column") << 1000 << true << 800 << 600 << 600;
        QTest::newRow("narrow column widened") << 1000 << false << 100 << 730 << 230;
        QTest::newRow("tiny view") << 250 << false << 230 << 20 << 20;
        QTest::newRow("no room") << 200 << true << 230 << 1 << 1;
    }
    void fitting()
    {
        QFETCH(int, viewWidth);
        QFETCH(bool, folder);
        QFETCH(int, current);
        QFETCH(int, max);
        QFETCH(int, fitted);
        QCOMPARE(MailListRules::maxSectionWidth(viewWidth, folder), max);
        QCOMPARE(MailListRules::fittedFirstColumnWidth(current, max), fitted);
    }

    // This limit follows maxSectionWidth but never drops below kMinReadableSection; a 391-wide
    // view gives 121, just above that floor.
    void readableLimit_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("limit");
        QTest::newRow("wide view keeps its limit") << 1000 << false << 730;
        QTest::newRow("wide view with folder column") << 1000 << true << 600;
        QTest::newRow("list beside the reader") << 284 << false << MailListRules::kMinReadableSection;
        QTest::newRow("no room") << 200 << true << MailListRules::kMinReadableSection;
        QTest::newRow("just above the floor") << 391 << false << 121;
    }
    void readableLimit()
    {
        QFETCH(int, viewWidth);
        QFETCH(bool, folder);
        QFETCH(int, limit);
        QCOMPARE(MailListRules::readableSectionLimit(viewWidth, folder), limit);
        // The first text column fitted to that limit holds its 60 pixels of icons and some text.
        QVERIFY(MailListRules::fittedFirstColumnWidth(230, limit) >= MailListRules::kMinReadableSection);
    }
};

// Only value types such as QRect and QDateTime are used, so no GUI application is started.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
