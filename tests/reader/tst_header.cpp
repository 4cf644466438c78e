// The header block's HTML: hostile names and addresses stay text, chips carry "address,name", empty
// fields leave no lines, the compact line stops with " ..." and a selection reads back as entries.
#include "MailHeader.h"
#include "MailHeaderHtml.h"
#include "SafeMailPage.h"

#include <QApplication>
#include <QPushButton>
#include <QTranslator>
#include <QDateTime>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

using namespace MailHeaderHtml;

class tst_Header : public QObject
{
    Q_OBJECT

private slots:
    void chipHtml_data();
    void chipHtml();
    void hostileHeaderRendersAsText();
    void emptyFieldsLeaveNoLines();
    void compactLineStopsWithDots();
    void compactLineEndsBeforeTheButton_data();
    void compactLineEndsBeforeTheButton();
    void compactLineKeepsItsBlanks();
    void compactFit_data();
    void compactFit();
    void compactSender_data();
    void compactSender();
    void recipientShowsWholeOrElided_data();
    void recipientShowsWholeOrElided();
    void drawnLineStopsBeforeTheButton_data();
    void drawnLineStopsBeforeTheButton();
    void selectionReadsBackAsEntries();
    void chipTarget_data();
    void chipTarget();
    void addressListRoundTrip();
    void sizeTexts_data();
    void sizeTexts();
    void timeText();

private:
    static Layout wide()
    {
        Layout l;
        l.viewWidth = 4000;
        l.buttonWidth = 100;
        l.font = QApplication::font();
        return l;
    }
};

void tst_Header::chipHtml_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("html");
    QTest::newRow("name and address")
        << "Alice <alice@example.com>"
        << "<a href=\"alice@example.com,Alice\">Alice &lt;alice@example.com&gt;</a>";
    QTest::newRow("bare address")
        << "bob@example.com" << "<a href=\"bob@example.com,\">bob@example.com</a>";
    QTest::newRow("quoted name")
        << "\"Carol Smith\" <carol@example.com>"
        << "<a href=\"carol@example.com,Carol Smith\">&quot;Carol Smith&quot; &lt;carol@example.com&gt;</a>";
    QTest::newRow("quote breaking out of the attribute")
        << "Evil\" onmouseover=\"alert(1) <e@x.com>"
        << "<a href=\"e@x.com,Evil&quot; onmouseover=&quot;alert(1)\">"
           "Evil&quot; onmouseover=&quot;alert(1) &lt;e@x.com&gt;</a>";
    QTest::newRow("tags in the name")
        << "<script>alert(1)</script> <s@x.com>"
        << "<a href=\"s@x.com,&lt;script&gt;alert(1)&lt;/script&gt;\">"
           "&lt;script&gt;alert(1)&lt;/script&gt; &lt;s@x.com&gt;</a>";
    QTest::newRow("single quote and ampersand")
        << "O'Brien & Sons <ob@x.ie>"
        << "<a href=\"ob@x.ie,O&#39;Brien &amp; Sons\">O&#39;Brien &amp; Sons &lt;ob@x.ie&gt;</a>";
    QTest::newRow("decoded RFC 2047 name")
        << QString::fromUtf8("Jürgen Müller <j@x.de>")
        << QString::fromUtf8("<a href=\"j@x.de,Jürgen Müller\">Jürgen Müller &lt;j@x.de&gt;</a>");
    QTest::newRow("decoded RFC 2047 CJK name")
        << QString::fromUtf8("张三 <zhang@x.cn>")
        << QString::fromUtf8("<a href=\"zhang@x.cn,张三\">张三 &lt;zhang@x.cn&gt;</a>");
}

void tst_Header::chipHtml()
{
    QFETCH(QString, entry);
    QFETCH(QString, html);
    QCOMPARE(chip(entry, 4000, QApplication::font()), html);
}

void tst_Header::hostileHeaderRendersAsText()
{
    Fields f;
    f.sender = QStringLiteral("Evil\" onmouseover=\"alert(1) <e@x.com>");
    f.to = QStringList{QStringLiteral("<img src=x onerror=alert(1)> <t@x.com>"),
                       QString::fromUtf8("Jürgen Müller <j@x.de>")};
    f.cc = QStringList{QStringLiteral("</a><script>document.title='pwned'</script> <c@x.com>")};
    f.time = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
    f.size = 2048;

    QWebView view;
    view.setPage(new SafeMailPage(true, &view));   // even with script allowed nothing may run
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(fullHtml(f, wide()));
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    QWebFrame* frame = view.page()->mainFrame();
    QCOMPARE(frame->findAllElements(QStringLiteral("script")).count(), 0);
    QCOMPARE(frame->findAllElements(QStringLiteral("img")).count(), 0);
    const QWebElementCollection links = frame->findAllElements(QStringLiteral("a"));
    QCOMPARE(links.count(), 4);
    QCOMPARE(links.at(0).attribute(QStringLiteral("href")),
             QStringLiteral("e@x.com,Evil\" onmouseover=\"alert(1)"));
    QVERIFY(!links.at(0).hasAttribute(QStringLiteral("onmouseover")));
    QCOMPARE(links.at(0).toPlainText(), f.sender);
    QCOMPARE(links.at(1).toPlainText(), f.to.at(0));
    QCOMPARE(links.at(2).toPlainText(), f.to.at(1));
    QCOMPARE(links.at(3).toPlainText(), f.cc.at(0));
    QVERIFY(frame->title() != QLatin1String("pwned"));
    const QString text = frame->toPlainText();
    QVERIFY(text.contains(QStringLiteral("2024/03/05(")));
    QVERIFY(text.contains(QStringLiteral("2.0 KB")));
}

void tst_Header::emptyFieldsLeaveNoLines()
{
    Fields f;
    f.sender = QStringLiteral("A <a@x.com>");
    f.to = QStringList{QStringLiteral("B <b@x.com>"), QString()};
    const QString html = fullHtml(f, wide());
    QVERIFY(html.contains(QStringLiteral("<br>recipient : <a href=\"b@x.com,B\">")));
    QVERIFY(!html.contains(QStringLiteral("CC :")));
    QVERIFY(!html.contains(QStringLiteral("BCC :")));
    QCOMPARE(html.count(QStringLiteral("<a href=")), 2);
    QCOMPARE(addressLine(QStringLiteral("CC"), QStringList{QString(), QStringLiteral(" ")}, 500,
                         QApplication::font()),
             QString());
    // Without a label the line is only the chips.
    QCOMPARE(addressLine(QString(), QStringList{QStringLiteral("B <b@x.com>")}, 500, QApplication::font()),
             QStringLiteral("<a href=\"b@x.com,B\">B &lt;b@x.com&gt;</a>"));
}

void tst_Header::compactLineStopsWithDots()
{
    const QFont font = QApplication::font();
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Recipient Number %1 <r%1@example.com>").arg(i);
    // A chip is its text and a 22-pixel frame (padding, border, margin); " ..." must fit after the last.
    const int one = QFontMetrics(font).horizontalAdvance(many.first()) + 22;
    const int dots = QFontMetrics(font).horizontalAdvance(QStringLiteral(" ..."));
    // Room for exactly three entries and the dots.
    const QString line = compactRecipients(many, 3 * one + dots + 5, 4000, font);
    QCOMPARE(line.count(QStringLiteral("<a href=")), 3);
    QVERIFY(line.endsWith(QStringLiteral(" ...</span>")));
    QCOMPARE(line.count(QStringLiteral("...")), 1);
    // Everything fits: no dots.
    const QString all = compactRecipients(many.mid(0, 2), 100000, 4000, font);
    QCOMPARE(all.count(QStringLiteral("<a href=")), 2);
    QVERIFY(!all.contains(QStringLiteral("...")));

    Fields f;
    f.sender = QStringLiteral("A <a@x.com>");
    f.to = many;
    Layout narrow = wide();
    narrow.viewWidth = 900;
    const QString compact = compactHtml(f, narrow);
    QVERIFY(compact.contains(QStringLiteral(" ...</span></div></body></html>")));
    QVERIFY(compact.count(QStringLiteral("<a href=")) < 41);
}

void tst_Header::compactLineEndsBeforeTheButton_data()
{
    QTest::addColumn<int>("viewWidth");
    QTest::newRow("narrow pane") << 640;
    QTest::newRow("wide pane") << 900;
    QTest::newRow("very wide pane") << 1400;
}

// The recipients of the one-line header stop (with " ...") before the "Show details" button at the
// right end: the sender's chip, the time and every shown chip with its frame fit left of it.
void tst_Header::compactLineEndsBeforeTheButton()
{
    QFETCH(int, viewWidth);
    const QFont font = QApplication::font();
    Fields f;
    f.sender = QStringLiteral("Dave Example <dave@example.org>");
    f.time = QDateTime(QDate(2026, 12, 14), QTime(11, 5));
    for (int i = 0; i < 12; ++i)
        f.to << QStringLiteral("Ann Example %1 <ann%1@zedo.test>").arg(i);
    Layout l;
    l.viewWidth = viewWidth;
    l.buttonWidth = 110;
    l.font = font;
    const QString html = compactHtml(f, l);
    const QFontMetrics m(font);
    const int lead = 30 + m.horizontalAdvance(f.sender) + 22
                     + m.horizontalAdvance(QStringLiteral("at ") + MailHeaderHtml::timeText(f.time) + QStringLiteral(" send to ")
                                           + QLatin1Char(' '));
    const int room = viewWidth - 28 - l.buttonWidth - lead;
    int chips = 0;
    int shown = 0;
    for (const QString& e : f.to)
        if (html.contains(QLatin1Char('>') + e.toHtmlEscaped() + QStringLiteral("</a>"))) {
            chips += m.horizontalAdvance(e) + 22;
            ++shown;
        }
    QVERIFY2(chips <= qMax(room, 0), qPrintable(QStringLiteral("%1 chips take %2 of %3 px").arg(shown).arg(chips).arg(room)));
    QVERIFY(html.contains(QStringLiteral(" ...")));
    if (room > 2 * (m.horizontalAdvance(f.to.first()) + 22) + 35)
        QVERIFY(shown >= 1);
}

// How the one-line header fits its recipients, in pixels: chips whole while they fit, " ..." kept free
// only where an entry is left out, and the first recipient cut at its end rather than left out.
void tst_Header::compactFit_data()
{
    QTest::addColumn<QList<int>>("widths");   // the entries' text widths
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("elided");          // text width the first entry is cut to; 0: none
    QTest::addColumn<bool>("more");
    // A chip adds 22 px to its text; " ..." is 20 px; an entry is not cut below 30 px; chips at most 400.
    using W = QList<int>;
    QTest::newRow("nothing to show") << W{} << 500 << 0 << 0 << false;
    QTest::newRow("one fits") << W{200} << 222 << 1 << 0 << false;
    QTest::newRow("one fits without room for dots it does not need") << W{200} << 230 << 1 << 0 << false;
    QTest::newRow("one just too wide: cut at its end") << W{200} << 221 << 0 << 199 << false;
    QTest::newRow("one far too wide: cut at its end") << W{200} << 120 << 0 << 98 << false;
    QTest::newRow("first cut, the rest after dots") << W{200, 50} << 150 << 0 << 108 << true;
    QTest::newRow("two fit") << W{100, 100} << 244 << 2 << 0 << false;
    QTest::newRow("second left out") << W{100, 100} << 243 << 1 << 0 << true;
    QTest::newRow("first fits only with dots after it") << W{100, 100} << 142 << 1 << 0 << true;
    QTest::newRow("first fits, dots do not: cut for them") << W{100, 100} << 141 << 0 << 99 << true;
    QTest::newRow("too little room to cut into") << W{200} << 51 << 0 << 0 << true;
    QTest::newRow("just enough room to cut into") << W{200} << 52 << 0 << 30 << false;
    QTest::newRow("a chip wider than a chip may be") << W{900} << 430 << 1 << 0 << false;
}

void tst_Header::compactFit()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, available);
    QFETCH(int, whole);
    QFETCH(int, elided);
    QFETCH(bool, more);
    const CompactFit fit = fitCompact(widths, available, 400, 20, 30);
    QCOMPARE(fit.whole, whole);
    QCOMPARE(fit.elidedWidth, elided);
    QCOMPARE(fit.more, more);
}

// How much of the sender the one-line header shows beside its first recipient, in pixels of text: whole
// while both fit, else they share the room, the shorter whole where it needs less than half.
void tst_Header::compactSender_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<int>("recipient");   // 0: no recipients
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("shown");
    // A chip adds 22 px to its text; chips at most 400; nothing cut below 30.
    QTest::newRow("both fit") << 200 << 200 << 444 << 200;
    QTest::newRow("no recipients") << 200 << 0 << 222 << 200;
    QTest::newRow("no recipients, too little room") << 200 << 0 << 122 << 100;
    QTest::newRow("short sender stays whole") << 100 << 300 << 344 << 100;
    QTest::newRow("short recipient stays whole") << 300 << 100 << 344 << 200;
    QTest::newRow("both long: halves") << 300 << 300 << 344 << 150;
    QTest::newRow("odd room: the sender takes the smaller half") << 300 << 300 << 345 << 150;
    QTest::newRow("no room: a few characters") << 300 << 300 << 60 << 30;
    QTest::newRow("a short sender is not cut below itself") << 20 << 300 << 10 << 20;
    QTest::newRow("never wider than a chip") << 900 << 0 << 2000 << 400;
}

void tst_Header::compactSender()
{
    QFETCH(int, sender);
    QFETCH(int, recipient);
    QFETCH(int, line);
    QFETCH(int, shown);
    QCOMPARE(compactSenderWidth(sender, recipient, line, 400, 30), shown);
}

enum class RecipientShown { DotsOnly, CutOrWhole, Whole };
Q_DECLARE_METATYPE(RecipientShown)

void tst_Header::recipientShowsWholeOrElided_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("viewWidth");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<RecipientShown>("shown");
    // Header widths from a narrow pane to a wide one: at 520 px the time leaves no room for a recipient;
    // from about 640 px the first recipient shows, cut at its end until it fits whole.
    for (const char* language : {"en", "zh_CN"})
        for (int recipients : {1, 3}) {
            const QString row = QStringLiteral("%1 %2 recipients, %3 px").arg(QLatin1String(language)).arg(recipients);
            QTest::newRow(qPrintable(row.arg(520))) << QString::fromLatin1(language) << 520 << recipients << RecipientShown::DotsOnly;
            for (int width : {640, 700, 800, 940, 1000, 1100, 1200, 1300})
                QTest::newRow(qPrintable(row.arg(width))) << QString::fromLatin1(language) << width << recipients << RecipientShown::CutOrWhole;
            QTest::newRow(qPrintable(row.arg(1500))) << QString::fromLatin1(language) << 1500 << recipients << RecipientShown::Whole;
        }
}

// The one-line header as drawn beside the header's own button: the first recipient shows whole where
// it fits and cut at its end where it does not (not " ..." alone while there is room for its beginning),
// nothing runs under the button, and the tool tip of the recipients names every one of them.
void tst_Header::recipientShowsWholeOrElided()
{
    QFETCH(QString, language);
    QFETCH(int, viewWidth);
    QFETCH(int, recipients);
    QFETCH(RecipientShown, shown);
    QTranslator translator;
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
    }
    Fields f;
    f.sender = QStringLiteral("Bob Jones <bob.jones@example.org>");
    f.time = QDateTime(QDate(2026, 12, 16), QTime(11, 5));
    f.to << QStringLiteral("Margaret Featherstonehaugh <margaret.featherstonehaugh@unknown-domain.test>");
    for (int i = 1; i < recipients; ++i)
        f.cc << QStringLiteral("Colleague %1 <colleague%1@zedo.test>").arg(i);
    MailHeader header;
    header.resize(viewWidth, 40);
    QWebView view;
    view.setPage(new SafeMailPage(false, &view));
    view.resize(viewWidth, 40);
    Layout l = header.layout();
    l.viewWidth = viewWidth;
    const int buttonLeft = viewWidth - 28 - header.showButton()->width();
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(compactHtml(f, l));
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    QCoreApplication::removeTranslator(&translator);

    const QWebElement span = view.page()->mainFrame()->findFirstElement(QStringLiteral("#compactRecipients"));
    QVERIFY(!span.isNull());
    QCOMPARE(span.attribute(QStringLiteral("title")), allRecipients(f).join(QStringLiteral("; ")));
    const QWebElementCollection chips = span.findAll(QStringLiteral("a"));
    const QString text = span.toPlainText();
    if (shown == RecipientShown::DotsOnly) {
        QCOMPARE(chips.count(), 0);
        QCOMPARE(text.trimmed(), QStringLiteral("..."));
        return;
    }
    QVERIFY2(chips.count() >= 1, qPrintable(QStringLiteral("the recipients read \"%1\"").arg(text)));
    const QString first = chips.at(0).toPlainText();
    const QString whole = f.to.first();
    if (shown == RecipientShown::Whole)
        QCOMPARE(first, whole);
    if (first != whole) {
        QVERIFY2(first.endsWith(QChar(0x2026)) && first.size() >= 4 && whole.startsWith(first.chopped(1)),
                 qPrintable(QStringLiteral("\"%1\" is neither whole nor its beginning").arg(first)));
        // Only the one that does not fit whole is cut; the others wait in the tool tip.
        QCOMPARE(chips.count(), 1);
    }
    for (const QWebElement& chip : chips)
        QVERIFY2(chip.geometry().right() < buttonLeft,
                 qPrintable(QStringLiteral("\"%1\" ends at %2, the button starts at %3")
                                .arg(chip.toPlainText()).arg(chip.geometry().right()).arg(buttonLeft)));
    QCOMPARE(text.endsWith(QStringLiteral("...")), chips.count() < recipients);
}

void tst_Header::compactLineKeepsItsBlanks()
{
    // "A at 2017/09/28(Thursday)14:05 send to B" as rendered, not "at2017/...14:05send to".
    Fields f;
    f.sender = QStringLiteral("A <a@x.com>");
    f.to = QStringList{QStringLiteral("B <b@x.com>")};
    f.time = QDateTime(QDate(2017, 9, 28), QTime(14, 5));
    QWebView view;
    view.setPage(new SafeMailPage(false, &view));
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(compactHtml(f, wide()));
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    const QString text = view.page()->mainFrame()->toPlainText().simplified();
    QVERIFY2(QRegularExpression(QStringLiteral("\\bat 2017/09/28\\(")).match(text).hasMatch(), qPrintable(text));
    QVERIFY2(QRegularExpression(QStringLiteral("14:05 send to\\s+B")).match(text).hasMatch(), qPrintable(text));
}

void tst_Header::drawnLineStopsBeforeTheButton_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("viewWidth");
    for (const char* language : {"en", "zh_CN"})
        for (int width : {520, 640, 900, 1400})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 px").arg(QLatin1String(language)).arg(width)))
                << QString::fromLatin1(language) << width;
}

// The one-line header as the page draws it, with the "Show details" button as the header makes it in
// that language: every chip ends left of the button, in English and in Chinese.
void tst_Header::drawnLineStopsBeforeTheButton()
{
    QFETCH(QString, language);
    QFETCH(int, viewWidth);
    QTranslator translator;
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
    }
    Fields f;
    f.sender = QString::fromUtf8("王小明 Dave Example <dave@example.org>");
    f.time = QDateTime(QDate(2026, 12, 16), QTime(11, 5));   // a Wednesday: "(星期三)" in Chinese
    for (int i = 0; i < 12; ++i)
        f.to << QString::fromUtf8("张安 Ann Example %1 <ann%1@zedo.test>").arg(i);
    // The button the header puts at the right end, with its translated text.
    MailHeader header;
    header.resize(viewWidth, 40);
    QWebView view;
    view.setPage(new SafeMailPage(false, &view));
    view.resize(viewWidth, 40);
    Layout l = header.layout();
    l.viewWidth = viewWidth;
    const int buttonLeft = viewWidth - 28 - header.showButton()->width();
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(compactHtml(f, l));
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    QCoreApplication::removeTranslator(&translator);
    const QWebElementCollection chips = view.page()->mainFrame()->findAllElements(QStringLiteral("a"));
    QVERIFY(chips.count() >= 1);
    for (const QWebElement& chip : chips)
        QVERIFY2(chip.geometry().right() < buttonLeft,
                 qPrintable(QStringLiteral("\"%1\" ends at %2, the button starts at %3")
                                .arg(chip.toPlainText()).arg(chip.geometry().right()).arg(buttonLeft)));
}

void tst_Header::selectionReadsBackAsEntries()
{
    Fields f;
    f.sender = QStringLiteral("\"Doe, John\" <jd@x.com>");
    f.to = QStringList{QStringLiteral("Evil\" x=\"1 <e@x.com>"), QStringLiteral("plain@x.com")};
    QWebView view;
    view.setPage(new SafeMailPage(false, &view));
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(fullHtml(f, wide()));
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    view.page()->triggerAction(QWebPage::SelectAll);
    const QString selected = view.page()->selectedHtml();
    QVERIFY(!selected.isEmpty());
    QCOMPARE(entriesInHtml(selected),
             (QStringList{QStringLiteral("Doe, John<jd@x.com>"), QStringLiteral("Evil\" x=\"1<e@x.com>"),
                          QStringLiteral("<plain@x.com>")}));
    QCOMPARE(entriesInHtml(QStringLiteral("<p>no chips here</p>")), QStringList());
}

void tst_Header::chipTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry");
    QTest::newRow("name") << "a@x.com,Alice" << "a@x.com" << "Alice" << "Alice<a@x.com>";
    QTest::newRow("no name") << "a@x.com," << "a@x.com" << "" << "<a@x.com>";
    QTest::newRow("comma in name") << "a@x.com,Doe, John" << "a@x.com" << "Doe, John" << "Doe, John<a@x.com>";
    QTest::newRow("no comma") << "a@x.com" << "a@x.com" << "" << "<a@x.com>";
}

void tst_Header::chipTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(QString, entry);
    const ChipTarget t = parseChipTarget(target);
    QCOMPARE(t.address, address);
    QCOMPARE(t.name, name);
    QCOMPARE(t.entry(), entry);
}

void tst_Header::addressListRoundTrip()
{
    const QStringList entries{QStringLiteral("Doe, John<jd@x.com>"), QString::fromUtf8("张三<z@x.cn>")};
    const QByteArray bytes = encodeAddressList(entries);
    // Consecutive QStrings, no count in front: the first four bytes are the first string's length.
    QCOMPARE(bytes.left(4), QByteArray::fromHex("00000026"));
    QCOMPARE(decodeAddressList(bytes), entries);
    QCOMPARE(decodeAddressList(bytes.left(7)), QStringList());   // truncated data gives nothing, no crash
}

void tst_Header::sizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(512) << "512 B";
    QTest::newRow("kilobytes") << qint64(1536) << "1.5 KB";
    QTest::newRow("megabytes") << qint64(3 * 1024 * 1024) << "3.0 MB";
    QTest::newRow("gigabytes") << qint64(5) * 1024 * 1024 * 1024 << "5.0 GB";
    QTest::newRow("negative") << qint64(-4) << "0 B";
}

void tst_Header::sizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(sizeText(bytes, 1), text);
}

void tst_Header::timeText()
{
    const QDateTime t(QDate(2024, 12, 31), QTime(23, 5));
    QCOMPARE(MailHeaderHtml::timeText(t),
             QStringLiteral("2024/12/31(%1)23:05").arg(QLocale().dayName(2, QLocale::LongFormat)));
}

QTEST_MAIN(tst_Header)
#include "tst_header.moc"
