// Quick search parsing, date labels, the advanced panel's keys and summary, grid arithmetic, the
// pane's title and older-mail bar, the layout switch and the sort bar's texts.
#include "maillist/AdvancedSearchLogic.h"
#include "maillist/MailListPaneLogic.h"
#include "maillist/MailSearchLogic.h"

#include <QtTest>

// Checks the mail list's search and pane helpers with Qt Test's data-driven style: each `_data`
// slot builds a table whose columns the matching slot fetches by name before it calls one function
// and compares the result. The helper k pairs key text with a scope given as a plain int. The
// helper state builds an EditState whose shownText comes from keysText, so each parse row starts
// from text that agrees with its keys and fragment. No slot depends on another, and no order is
// needed beyond Qt Test pairing each `_data` slot with the slot of the same base name. The macro
// registers EditState with Qt's meta-type system.
Q_DECLARE_METATYPE(MailSearch::EditState)

static QPair<QString, SearchScope_e> k(const char* text, int scope)
{
    // The cast lets tables write scopes as bare numbers; nothing checks that the int is a declared
    // enumerator.
    return qMakePair(QString::fromUtf8(text), static_cast<SearchScope_e>(scope));
}

// keysText renders shownText, so a row lists only keys and fragment and cannot disagree with what
// the box displays.
static MailSearch::EditState state(const KeyList& keys, const QString& fragment)
{
    MailSearch::EditState s;
    s.keys = keys;
    s.fragment = fragment;
    s.shownText = MailSearch::keysText(keys, fragment);
    return s;
}

class TestSearchLogic : public QObject {
    Q_OBJECT
private slots:
    // Each shown key renders as prefix, colon, text and a trailing space, and the fragment follows
    // unchanged: keys ab (3) and xy (0) with fragment q give "text:ab sender:xy q".
    void keysText_data()
    {
        QTest::addColumn<KeyList>("keys");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << KeyList() << QString() << QString();
        QTest::newRow("fragment only") << KeyList() << "ab" << "ab";
        QTest::newRow("one text key") << KeyList{k("ab", 3)} << QString() << "text:ab ";
        QTest::newRow("two keys and fragment") << KeyList{k("ab", 3), k("xy", 0)} << "q" << "text:ab sender:xy q";
        // A scope-5 key shows dateLabel of its text instead of the text itself; "5" has no label,
        // so the next row leaves only "date: ".
        QTest::newRow("date shows its label") << KeyList{k("14", 5)} << QString() << "date:in two week ";
        QTest::newRow("date without label") << KeyList{k("5", 5)} << QString() << "date: ";
        // Scopes 6, 8 and 9 render nothing, not even a space, so the whole result is empty.
        QTest::newRow("contact keys hidden") << KeyList{k("1", 6), k("me@x", 9), k("a@b", 8)} << QString() << QString();
    }
    void keysText()
    {
        QFETCH(KeyList, keys);
        QFETCH(QString, fragment);
        QFETCH(QString, shown);
        QCOMPARE(MailSearch::keysText(keys, fragment), shown);
    }

    // Only the listed day counts have labels, and the expected strings are compared verbatim with
    // the function's text.
    void dateLabels_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << "0" << "no limit";
        QTest::newRow("1") << "1" << "in one day";
        QTest::newRow("3") << "3" << "in three day";
        QTest::newRow("7") << "7" << "in onw week";
        QTest::newRow("14") << "14" << "in two week";
        QTest::newRow("30") << "30" << "in one month";
        QTest::newRow("60") << "60" << "in two month";
        QTest::newRow("180") << "180" << "in six month";
        QTest::newRow("365") << "365" << "in one year";
        // Any other number, or text that is not a number, gives an empty string rather than a
        // fallback label.
        QTest::newRow("other number") << "5" << QString();
        QTest::newRow("not a number") << "abc" << QString();
    }
    void dateLabels()
    {
        QFETCH(QString, days);
        QFETCH(QString, label);
        QCOMPARE(MailSearch::dateLabel(days), label);
    }

    // An edit of the shown text: what the box holds afterwards, where the cursor is, whether a
    // search runs, and the keys and fragment that remain.
    void parse_data()
    {
        QTest::addColumn<KeyList>("keys");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("search");
        QTest::addColumn<KeyList>("keysAfter");
        QTest::addColumn<QString>("fragmentAfter");

        // Typing without a trailing space only grows the fragment. A trailing space after a
        // non-empty fragment reports a search, but the fragment keeps "ab" without the space. A
        // lone space in an empty box does neither.
        QTest::newRow("typing a word does not search") << KeyList() << "a" << "ab" << 2 << false << KeyList() << "ab";
        QTest::newRow("space at the end commits") << KeyList() << "ab" << "ab " << 3 << true << KeyList() << "ab";
        QTest::newRow("space into an empty box") << KeyList() << QString() << " " << 1 << false << KeyList() << QString();
        // Removing the last token's trailing space turns that key back into editable text: the key
        // list empties and the fragment is the bare "ab", not "text:ab".
        QTest::newRow("deleting the token's space reopens it")
            << KeyList{k("ab", 3)} << QString() << "text:ab" << 7 << false << KeyList() << "ab";
        // Text past the end of the rendered tokens becomes the fragment, and the keys stay.
        QTest::newRow("typing after the tokens")
            << KeyList{k("ab", 3)} << QString() << "text:ab x" << 9 << false << KeyList{k("ab", 3)} << "x";
        // "text:ab " fills positions 0 to 7, so cursor 12 lies in the damaged second token. Only
        // that key is dropped, the first is kept and a search is reported.
        QTest::newRow("deleting inside the second token")
            << KeyList{k("ab", 3), k("xy", 0)} << QString() << "text:ab sendr:xy " << 12 << true << KeyList{k("ab", 3)}
            << QString();
        QTest::newRow("deleting inside the first token")
            << KeyList{k("ab", 3), k("xy", 0)} << QString() << "tex:ab sender:xy " << 3 << true << KeyList{k("xy", 0)}
            << QString();
        // Inserting a character inside a token leaves the keys and fragment as they were and
        // reports no search.
        QTest::newRow("typing inside the tokens is refused")
            << KeyList{k("ab", 3), k("xy", 0)} << QString() << "text:aXb sender:xy " << 8 << false
            << KeyList{k("ab", 3), k("xy", 0)} << QString();
        // "date:in two week " is 17 characters although the key text "14" is 2: deleting inside the
        // sender token after it must remove the sender key, not miss both.
        QTest::newRow("date token shown as its label")
            << KeyList{k("14", 5), k("bob", 0)} << QString() << "date:in two week sendr:bob " << 22 << true
            << KeyList{k("14", 5)} << QString();
        // Cursor 10 lies inside the 17-character date label, so the date key goes and bob stays.
        QTest::newRow("deleting inside the date label")
            << KeyList{k("14", 5), k("bob", 0)} << QString() << "date:in to week sender:bob " << 10 << true
            << KeyList{k("bob", 0)} << QString();
        // The scope-6 key renders nothing, so the text token starts at position 0; cursor 3 inside
        // it drops the text key but keeps the hidden one.
        QTest::newRow("hidden keys take no room")
            << KeyList{k("1", 6), k("ab", 3)} << QString() << "tex:ab " << 3 << true << KeyList{k("1", 6)} << QString();
    }
    // shownText is set by hand to the panel summary rather than from keysText. "search theme:old "
    // is 17 characters, so the z at cursor 18 becomes the fragment, the key survives and no search
    // runs.
    void typingAfterThePanelSummary()
    {
        MailSearch::EditState s;
        s.keys = KeyList{k("old", 2)};
        s.shownText = QStringLiteral("search theme:old ");
        QVERIFY(!MailSearch::parseEditedText(s, QStringLiteral("search theme:old z"), 18));
        QCOMPARE(s.fragment, QStringLiteral("z"));
        QCOMPARE(s.keys, KeyList{k("old", 2)});
    }

    void parse()
    {
        QFETCH(KeyList, keys);
        QFETCH(QString, fragment);
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(bool, search);
        QFETCH(KeyList, keysAfter);
        QFETCH(QString, fragmentAfter);
        MailSearch::EditState s = state(keys, fragment);
        // parseEditedText edits s in place; its return value says whether a search should run.
        QCOMPARE(MailSearch::parseEditedText(s, typed, cursor), search);
        QCOMPARE(s.keys, keysAfter);
        QCOMPARE(s.fragment, fragmentAfter);
    }

    void committed()
    {
        bool oneShot = true;
        // committedKeys trims each text and drops keys left empty: " ab " becomes "ab", while ""
        // and "  " vanish. With a visible key kept, the flag is cleared.
        QCOMPARE(MailSearch::committedKeys(KeyList{k(" ab ", 3), k("", 0), k("  ", 2)}, &oneShot), KeyList{k("ab", 3)});
        QVERIFY(!oneShot);
        // With only a scope-6 key and an empty scope-8 key, the scope-6 key survives and the flag,
        // cleared above, is set again.
        QCOMPARE(MailSearch::committedKeys(KeyList{k("1", 6), k("", 8)}, &oneShot), KeyList{k("1", 6)});
        QVERIFY(oneShot);
        // syncMap indexes by scope, and a later text replaces an earlier one for the same scope (c
        // over a for 3). Scopes 6 and 5 are left out, giving two entries.
        const QMap<int, QString> map = MailSearch::syncMap(KeyList{k("a", 3), k("b", 0), k("c", 3), k("1", 6), k("7", 5)});
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(3), QStringLiteral("c"));
        QCOMPARE(map.value(0), QStringLiteral("b"));
        // Each row is two spaces, the scope name, four spaces and the text, whatever the name's
        // length.
        QCOMPARE(MailSearch::dropdownRowText(0, "ab"), QStringLiteral("  sender    ab"));
        QCOMPARE(MailSearch::dropdownRowText(2, "ab"), QStringLiteral("  subject    ab"));   // every row indented alike
    }

    // summary skips fields whose text is blank after trimming and writes the others as prefix,
    // colon, trimmed text and a space. keyList still emits a key for every non-date field, with
    // possibly empty trimmed text. A date field with rangeIndex 4 gives key "14" and its label,
    // while rangeIndex 0 gives no key at all.
    void advancedKeys_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<KeyList>("keys");
        QTest::newRow("all empty") << QList<int>{0, 1, 2, 3} << QStringList{"", "", "", ""} << 0 << QString()
                                   << KeyList{k("", 0), k("", 1), k("", 2), k("", 3)};
        QTest::newRow("subject of two words")
            << QList<int>{0, 1, 2, 3} << QStringList{"", " ", "two words", ""} << 0 << "search theme:two words "
            << KeyList{k("", 0), k("", 1), k("two words", 2), k("", 3)};
        QTest::newRow("sender and body")
            << QList<int>{0, 1, 2, 3} << QStringList{" bob ", "", "", "plan"} << 0 << "send:bob search body:plan "
            << KeyList{k("bob", 0), k("", 1), k("", 2), k("plan", 3)};
        QTest::newRow("attachment and two weeks")
            << QList<int>{4, 5} << QStringList{"pdf", ""} << 4 << "atta:pdf time:in two week "
            << KeyList{k("pdf", 4), k("14", 5)};
        QTest::newRow("no limit is no key") << QList<int>{5} << QStringList{""} << 0 << QString() << KeyList();
        QTest::newRow("recipient") << QList<int>{1} << QStringList{"zed"} << 0 << "receive:zed " << KeyList{k("zed", 1)};
    }
    void advancedKeys()
    {
        QFETCH(QList<int>, types);
        QFETCH(QStringList, texts);
        QFETCH(int, range);
        QFETCH(QString, summary);
        QFETCH(KeyList, keys);
        QList<AdvancedSearch::Field> fields;
        for (int i = 0; i < types.size(); ++i) {
            AdvancedSearch::Field f;
            f.type = types.at(i);
            f.text = texts.at(i);
            // Only type-5 fields read rangeIndex; the others get 0 so any range value in the row
            // cannot affect them.
            f.rangeIndex = f.type == 5 ? range : 0;
            fields << f;
        }
        QCOMPARE(AdvancedSearch::summary(fields), summary);
        QCOMPARE(AdvancedSearch::keyList(fields), keys);
    }

    // delegateWidth turns the grid width into the width gridFor lays out. In stacked mode the rows
    // show column steps between 812 and 813 (3 to 4) and between 412 and 413 (1 to 2). The side
    // layout at 500 gives one column 113 wide.
    void grid_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<int>("itemWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("813 stacked") << 813 << true << 188 << 4;
        QTest::newRow("812 stacked") << 812 << true << 246 << 3;
        QTest::newRow("613 stacked") << 613 << true << 180 << 3;
        QTest::newRow("413 stacked") << 413 << true << 180 << 2;
        QTest::newRow("412 stacked") << 412 << true << 400 << 1;
        QTest::newRow("500 side") << 500 << false << 113 << 1;
    }
    void grid()
    {
        QFETCH(int, gridWidth);
        QFETCH(bool, stacked);
        QFETCH(int, itemWidth);
        QFETCH(int, columns);
        // A default Grid is passed as the previous grid, so every row computes from scratch.
        const AdvancedSearch::Grid g =
            AdvancedSearch::gridFor(AdvancedSearch::delegateWidth(gridWidth, stacked), stacked, AdvancedSearch::Grid());
        QCOMPARE(g.itemWidth, itemWidth);
        QCOMPARE(g.columns, columns);
    }
    void gridRowsAndHeights()
    {
        // rowCount rounds up, so 5 items in 4 columns need 2 rows; zero columns returns -1 instead
        // of dividing.
        QCOMPARE(AdvancedSearch::rowCount(4, 0), -1);
        QCOMPARE(AdvancedSearch::rowCount(4, 4), 1);
        QCOMPARE(AdvancedSearch::rowCount(5, 4), 2);
        QCOMPARE(AdvancedSearch::rowCount(6, 1), 6);
        QCOMPARE(AdvancedSearch::stackedPanelHeight(2), 116);
        QCOMPARE(AdvancedSearch::sidePanelHeight(4), 50);
        // The side panel grows by 24 between 4 and 5 items.
        QCOMPARE(AdvancedSearch::sidePanelHeight(5), 74);
        // Leaving multi-column mode keeps the column count.
        AdvancedSearch::Grid three;
        three.columns = 3;
        // In side mode gridFor returns the previous grid's three columns instead of choosing its
        // own count.
        QCOMPARE(AdvancedSearch::gridFor(300, false, three).columns, 3);
    }

    void title_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("keysEmpty");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("inContact");
        QTest::addColumn<QString>("title");
        // The folder title is the name, "(total", the count and "package)". Type 1 with no keys
        // and a zero count shows only the bare name, but a search or any other type keeps the
        // count even at 0.
        QTest::newRow("folder") << 12 << 3 << true << QString() << false << "Inbox(total12package)";
        QTest::newRow("empty account node") << 0 << 1 << true << QString() << false << "Inbox";
        QTest::newRow("account node searching") << 0 << 1 << false << QString() << false << "Inbox(total0package)";
        QTest::newRow("empty folder") << 0 << 3 << true << QString() << false << "Inbox(total0package)";
        // In contact mode the title is "Contact: " and the name; once inContact is false the
        // contact name is ignored.
        QTest::newRow("contact") << 4 << 3 << false << "Bob" << true << "Contact: Bob";
        QTest::newRow("contact search over") << 4 << 3 << true << "Bob" << false << "Inbox(total4package)";
    }
    void title()
    {
        QFETCH(int, count);
        QFETCH(int, type);
        QFETCH(bool, keysEmpty);
        QFETCH(QString, contact);
        QFETCH(bool, inContact);
        QFETCH(QString, title);
        QCOMPARE(MailListPane::titleText(QStringLiteral("Inbox"), count, type, keysEmpty, contact, inContact), title);
    }

    void syncOldBar_data()
    {
        QTest::addColumn<bool>("keysEmpty");
        QTest::addColumn<bool>("atAccount");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("more");
        // The bar shows only with no keys, away from the account node, scrolled to the end and
        // with n above 0; -1 hides it. The "more" part appears only above 100, so 100 hides it and
        // 101 shows it.
        QTest::newRow("100 waiting") << true << false << true << 100 << true << false;
        QTest::newRow("101 waiting") << true << false << true << 101 << true << true;
        QTest::newRow("none waiting") << true << false << true << 0 << false << false;
        QTest::newRow("unknown") << true << false << true << -1 << false << false;
        QTest::newRow("searching") << false << false << true << 50 << false << false;
        QTest::newRow("account node") << true << true << true << 50 << false << false;
        QTest::newRow("not scrolled down") << true << false << false << 50 << false << false;
    }
    void syncOldBar()
    {
        QFETCH(bool, keysEmpty);
        QFETCH(bool, atAccount);
        QFETCH(bool, atEnd);
        QFETCH(int, n);
        QFETCH(bool, visible);
        QFETCH(bool, more);
        const MailListPane::SyncOldBar bar = MailListPane::syncOldBar(keysEmpty, atAccount, atEnd, n);
        QCOMPARE(bar.visible, visible);
        QCOMPARE(bar.moreVisible, more);
        // Text is checked only for visible bars, since these rows specify nothing for a hidden
        // bar's text.
        if (visible)
            QCOMPARE(bar.text, QString::number(n) + QStringLiteral("Mails are not collect"));
    }

    void syncOldMenu_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("click");
        // The menu always starts with -1, then adds 600, 200 and 100 in descending order as n
        // reaches each. The click count is n below 100 and 100 from there on.
        QTest::newRow("40") << 40 << QList<int>{-1} << 40;
        QTest::newRow("99") << 99 << QList<int>{-1} << 99;
        QTest::newRow("100") << 100 << QList<int>{-1, 100} << 100;
        QTest::newRow("199") << 199 << QList<int>{-1, 100} << 100;
        QTest::newRow("200") << 200 << QList<int>{-1, 200, 100} << 100;
        QTest::newRow("250") << 250 << QList<int>{-1, 200, 100} << 100;
        QTest::newRow("599") << 599 << QList<int>{-1, 200, 100} << 100;
        QTest::newRow("600") << 600 << QList<int>{-1, 600, 200, 100} << 100;
    }
    void syncOldMenu()
    {
        QFETCH(int, n);
        QFETCH(QList<int>, counts);
        QFETCH(int, click);
        QCOMPARE(MailListPane::syncOldMenuCounts(n), counts);
        QCOMPARE(MailListPane::syncOldClickCount(n), click);
    }

    void layout_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // Orientation 1 is compact up to width 530 and not at 531; orientation 2 at width 300 is
        // not compact.
        QTest::newRow("beside, 530") << 1 << 530 << true;
        QTest::newRow("beside, 531") << 1 << 531 << false;
        QTest::newRow("above, 300") << 2 << 300 << false;
    }
    void layout()
    {
        QFETCH(int, orientation);
        QFETCH(int, width);
        QFETCH(bool, compact);
        QCOMPARE(MailListPane::useCompactLayout(orientation, width), compact);
    }

    void sortBar_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("columnText");
        QTest::addColumn<QString>("orderText");
        QTest::newRow("read desc") << 0 << true << true << "Is Readed" << "Readed";
        QTest::newRow("read asc") << 0 << false << true << "Is Readed" << "UnReaded";
        QTest::newRow("attachment") << 2 << true << true << "Attachment" << "Yes";
        QTest::newRow("sender") << 3 << false << true << "Contact" << "From A to Z";
        QTest::newRow("recipients") << 4 << true << true << "Contact" << "From Z to A";
        QTest::newRow("subject") << 5 << false << true << "Subject" << "From A to Z";
        QTest::newRow("time desc") << 6 << true << true << "Time" << "Newest";
        QTest::newRow("time asc") << 6 << false << true << "Time" << "Oldest";
        QTest::newRow("size desc") << 7 << true << true << "Size" << "Biggest";
        QTest::newRow("size asc") << 7 << false << true << "Size" << "Smallest";
        // Columns 1 and 8 are not known and give empty texts. Columns 3 and 4 share the "Contact"
        // label.
        QTest::newRow("column 1") << 1 << true << false << QString() << QString();
        QTest::newRow("folder") << 8 << false << false << QString() << QString();
    }
    void sortBar()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(bool, known);
        QFETCH(QString, columnText);
        QFETCH(QString, orderText);
        const MailListPane::SortBarTexts t = MailListPane::sortBarTexts(column, descending);
        QCOMPARE(t.known, known);
        QCOMPARE(t.column, columnText);
        QCOMPARE(t.order, orderText);
        // contactSortColumn maps true to 3 and false to 4; it ignores the row data, yet every row
        // checks it again.
        QCOMPARE(MailListPane::contactSortColumn(true), 3);
        QCOMPARE(MailListPane::contactSortColumn(false), 4);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The moc include that follows is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSearchLogic)
#include "tst_searchlogic.moc"
