// The subject line's rich text: key highlighting, long-word breaking and label chips.
#include "MailSubjectHtml.h"

#include <QTest>

using namespace MailSubjectHtml;

namespace {
// The exact opening and closing tags highlight() is expected to wrap each match in. Rows build
// their expected HTML through hl(), so a change to the tag only has to be made here.
const QString kOn = QStringLiteral("<span style='background-color:#FFFF00;'>");
const QString kOff = QStringLiteral("</span>");
QString hl(const QString& s)
{
    return kOn + s + kOff;
}
// Every character 8 pixels wide: 100 characters make 800 pixels.
int eightPixels(const QString& s)
{
    // Passed as the width callback to breakLongWords() and build(). The break positions expected
    // in longWords_data follow from this fixed width.
    return 8 * s.size();
}
} // namespace

// Tests only the free functions of MailSubjectHtml on plain strings. No engine and no widget is
// involved.
class tst_Subject : public QObject
{
    Q_OBJECT

private slots:
    void highlighting_data();
    void highlighting();
    void longWords_data();
    void longWords();
    void chips();
    void wholeLine();
};

// Each row gives a subject, its keys and the exact HTML expected. Together the rows fix these
// rules. Matching ignores letter case but keeps the subject's own letters. Every occurrence is
// marked, but matches never overlap. At one position the earlier key in the list wins, so
// "notebook" with keys note, notebook marks only "note". The subject is escaped first, so "<b"
// matches "&lt;b" but "lt" never matches inside an entity. Empty keys are ignored.
void tst_Subject::highlighting_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("html");
    QTest::newRow("one key") << "Meeting notes" << QStringList{"note"}
                             << QStringLiteral("Meeting <span style='background-color:#FFFF00;'>note</span>s");
    QTest::newRow("two keys, leftmost first") << "Meeting notes" << QStringList{"note", "meeting"}
                                              << hl("Meeting") + " " + hl("note") + "s";
    QTest::newRow("other letter case keeps the subject's") << "URGENT: Budget" << QStringList{"urgent", "BUDGET"}
                                                           << hl("URGENT") + ": " + hl("Budget");
    QTest::newRow("every occurrence") << "ab ab ab" << QStringList{"ab"}
                                      << hl("ab") + " " + hl("ab") + " " + hl("ab");
    QTest::newRow("same place: earlier key wins") << "notebook" << QStringList{"note", "notebook"}
                                                  << hl("note") + "book";
    // After a match the scan resumes past it: "aa" takes the first two letters of "aaa", and the
    // third is left plain.
    QTest::newRow("no overlap") << "aaa" << QStringList{"aa"} << hl("aa") + "a";
    QTest::newRow("less-than escaped and matched") << "a<b & c" << QStringList{"<b"}
                                                   << "a" + hl("&lt;b") + " &amp; c";
    QTest::newRow("key never matches inside an entity") << "x < y" << QStringList{"lt"}
                                                        << QStringLiteral("x &lt; y");
    QTest::newRow("script in subject stays text") << "<script>alert(1)</script>" << QStringList{"alert"}
                                                  << "&lt;script&gt;" + hl("alert") + "(1)&lt;/script&gt;";
    QTest::newRow("key missing") << "Meeting notes" << QStringList{"zzz"} << QStringLiteral("Meeting notes");
    QTest::newRow("empty key ignored") << "Meeting" << QStringList{""} << QStringLiteral("Meeting");
    QTest::newRow("no keys") << "R&D" << QStringList{} << QStringLiteral("R&amp;D");
}

void tst_Subject::highlighting()
{
    QFETCH(QString, subject);
    QFETCH(QStringList, keys);
    QFETCH(QString, html);
    QCOMPARE(highlight(subject, keys), html);
}

// With eightPixels, 150 letters come back as the first 102, a blank, the remaining 48 and a
// trailing blank. 300 letters are cut after 102 and 204. A run of 99 stays as it is. Rows with a
// break also get one blank appended at the end of the whole result, even after a short final word
// ("end ").
void tst_Subject::longWords_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("result");
    const QString letters150(150, QLatin1Char('a'));
    QTest::newRow("150 letters: blank after the 102nd")
        << letters150 << letters150.left(102) + " " + letters150.mid(102) + " ";
    QTest::newRow("99 characters unchanged") << QString(99, QLatin1Char('a')) << QString(99, QLatin1Char('a'));
    const QString digits(150, QLatin1Char('7'));
    // Only runs of letters are broken: 150 digits come back unchanged.
    QTest::newRow("long run of non-letters unchanged") << digits << digits;
    const QString words = QStringLiteral("word ").repeated(30).trimmed();
    QTest::newRow("many short words unchanged") << words << words;
    QTest::newRow("long word among others") << "Re: " + letters150 + " end"
                                            << "Re: " + letters150.left(102) + " " + letters150.mid(102) + " end ";
    const QString letters300(300, QLatin1Char('b'));
    QTest::newRow("300 letters: two breaks")
        << letters300 << letters300.left(102) + " " + letters300.mid(102, 102) + " " + letters300.mid(204) + " ";
}

void tst_Subject::longWords()
{
    QFETCH(QString, subject);
    QFETCH(QString, result);
    QCOMPARE(breakLongWords(subject, eightPixels), result);
}

// Each chip is preceded by a spacer span, so three labels give three spacers. Label text is
// HTML-escaped. A colour holding a quote and a semicolon never reaches the style attribute and is
// replaced by #808080. An empty list yields an empty string.
void tst_Subject::chips()
{
    const QList<Label> labels{{QStringLiteral("#FF0000"), QStringLiteral("Work")},
                              {QStringLiteral("green"), QStringLiteral("<b>Home</b>")},
                              {QStringLiteral("red;' onclick='x"), QStringLiteral("Bad colour")}};
    const QString html = labelChips(labels);
    const QString first = QStringLiteral(
        "<span>          </span><span style='marign-left:10px;color:#ffffff;background-color:#FF0000;' "
        "marign-right:'5px';>&nbsp;Work&nbsp;</span>");
    QVERIFY(html.startsWith(first));
    QVERIFY(html.contains(QStringLiteral("background-color:green;' marign-right:'5px';>&nbsp;&lt;b&gt;Home&lt;/b&gt;&nbsp;")));
    QVERIFY(!html.contains(QStringLiteral("onclick")));
    QVERIFY(html.contains(QStringLiteral("background-color:#808080;")));
    QCOMPARE(html.count(QStringLiteral("<span>          </span>")), 3);
    QCOMPARE(labelChips({}), QString());
}

void tst_Subject::wholeLine()
{
    // Subject keys come before text keys; chips follow the subject.
    const QString html = build(QStringLiteral("Meeting notes"), QStringList{QStringLiteral("meeting")},
                               QStringList{QStringLiteral("notes")},
                               QList<Label>{{QStringLiteral("#123456"), QStringLiteral("Work")}}, eightPixels);
    // The prefix shows "Meeting" marked through the subject keys and "notes" through the text
    // keys. The first chip's spacer follows right after the subject.
    QVERIFY(html.startsWith(hl("Meeting") + " " + hl("notes") + "<span>          </span>"));
}

// Only string functions are under test, so no GUI application object is needed.
QTEST_GUILESS_MAIN(tst_Subject)
#include "tst_subject.moc"
