// The main window's decisions without a window: login-failure boxes, relogin steps, closing, geometry,
// and how the tool bar shares its width out.
#include "LabelMenuRules.h"
#include "MainWindowRules.h"
#include "ToolBarFit.h"
#include "gantry/TextHelpers.h"
#include "marrow/MarrowTypes.h"

#include <QtTest>

using namespace MainWindowRules;

// Each test slot pairs with a `_data` slot whose rows it reads back with QFETCH. Every check calls
// a plain function of MainWindowRules, LabelMenuRules or ToolBarFit with chosen inputs, and no
// window or widget is built.
class TestMainRules : public QObject {
    Q_OBJECT
private slots:
    void loginFailure_data();
    void loginFailure();
    void relogin_data();
    void relogin();
    void closing_data();
    void closing();
    void geometry_data();
    void geometry();
    void firstPlacement_data();
    void firstPlacement();
    void asyncResult_data();
    void asyncResult();
    void serviceDomain_data();
    void serviceDomain();
    void previewText_data();
    void previewText();
    void labelToggle_data();
    void labelToggle();
    void clearAllDropsSelection();
    void labelIcon();
    void toolBarFit_data();
    void toolBarFit();
};

// Worked rows for the items "g10 p100/40 g10 p60/40 f200", whose hints total 380. At 370 the 10 px
// short comes out of the gaps first (10,10 to 5,5). At 340 both gaps reach 0 and the remaining 20
// comes off the widest caption (100 to 80). At 300 the 100 px left beside the fixed 200 is shared
// as 50 and 50. At 200 each caption stops at its least of 40, so the widths total 280 and exceed
// what is available.
void TestMainRules::toolBarFit_data()
{
    // Items: "gN" a gap of N px, "pH/L" a button of H px that may be shortened to L, "fH" one that may not
    // (a picture, an arrow), "s" a stretch.
    QTest::addColumn<QString>("items");
    // The total width handed to ToolBarFit::widths, in pixels.
    QTest::addColumn<int>("available");
    // The expected widths joined by single spaces, one per item in input order, stretch included.
    QTest::addColumn<QString>("widths");
    // Hints total 6+100+200 = 306, so at 400 the stretch takes the 94 left over, and at exactly
    // 306 it gets 0.
    QTest::newRow("room to spare goes to the stretch") << "g6 p100/40 f200 s" << 400 << "6 100 200 94";
    QTest::newRow("just room") << "g6 p100/40 f200 s" << 306 << "6 100 200 0";
    QTest::newRow("the gaps give way first") << "g10 p100/40 g10 p60/40 f200" << 370 << "5 100 5 60 200";
    QTest::newRow("then the widest caption") << "g10 p100/40 g10 p60/40 f200" << 340 << "0 80 0 60 200";
    QTest::newRow("captions cut to one level") << "g10 p100/40 g10 p60/40 f200" << 300 << "0 50 0 50 200";
    QTest::newRow("no caption below its least") << "g10 p100/40 g10 p60/40 f200" << 200 << "0 40 0 40 200";
    QTest::newRow("a picture keeps its width") << "p80/20 f200" << 230 << "30 200";
    // Two equal captions sharing 101 px split 51/50: the odd pixel goes to the first one cut.
    QTest::newRow("odd pixel to the first cut") << "p101/10 p101/10" << 101 << "51 50";
    // The hints total 66, so 8 px must go. The gaps shrink in proportion to their hints, 4 and 12
    // becoming 2 and 6, and the caption keeps its 50.
    QTest::newRow("gaps in proportion") << "g4 p50/10 g12" << 58 << "2 50 6";
    QTest::newRow("no stretch when short") << "p100/40 s" << 80 << "80 0";
}

void TestMainRules::toolBarFit()
{
    QFETCH(QString, items);
    QFETCH(int, available);
    QFETCH(QString, widths);
    // Tokens are split on single spaces, and the letter decides the kind. A "p" token must carry
    // both numbers around "/", because sizes.at(1) is read. An "f" token sets least equal to hint,
    // so it cannot be shortened. Any letter other than g, p or f makes a stretch with no size.
    QVector<ToolBarFit::Item> fit;
    for (const QString& token : items.split(QLatin1Char(' '))) {
        ToolBarFit::Item item;
        const QStringList sizes = token.mid(1).split(QLatin1Char('/'));
        switch (token.at(0).toLatin1()) {
        case 'g':
            item.kind = ToolBarFit::Kind::Gap;
            item.hint = sizes.at(0).toInt();
            break;
        case 'p':
            item.hint = sizes.at(0).toInt();
            item.least = sizes.at(1).toInt();
            break;
        case 'f':
            item.hint = item.least = sizes.at(0).toInt();
            break;
        default:
            // The stretch keeps the Item defaults for hint and least.
            item.kind = ToolBarFit::Kind::Stretch;
            break;
        }
        fit << item;
    }
    QStringList got;
    for (int w : ToolBarFit::widths(fit, available))
        got << QString::number(w);
    QCOMPARE(got.join(QLatin1Char(' ')), widths);
}

// Zero mails yields the account text as it stands, even when empty. One mail yields an empty text.
// Two or more yield a count sentence with the size formatted by GetHumanSize(size, 1), so the
// expected text does not depend on that function's unit choice.
void TestMainRules::previewText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("text");
    QTest::newRow("none shows the account") << 0 << qint64(0) << "me@example.com" << "me@example.com";
    QTest::newRow("none without account") << 0 << qint64(0) << "" << "";
    QTest::newRow("one goes to the reader") << 1 << qint64(2048) << "me@example.com" << "";
    QTest::newRow("three mails")
        << 3 << qint64(3 * 1024 * 1024) << "me@example.com"
        << QStringLiteral("You chose 3 mails, a total of %1.").arg(GetHumanSize(3 * 1024 * 1024, 1));
    QTest::newRow("two small mails")
        << 2 << qint64(900) << "" << QStringLiteral("You chose 2 mails, a total of %1.").arg(GetHumanSize(900, 1));
}

void TestMainRules::previewText()
{
    QFETCH(int, count);
    QFETCH(qint64, size);
    QFETCH(QString, account);
    QFETCH(QString, text);
    QCOMPARE(MainWindowRules::previewText(count, size, account), text);
}

// One inner list per selected mail holds the label ids that mail carries. If any mail lacks the
// label it is attached to all; only when every mail has it is it removed. The folder type and
// folder label describe the folder being shown, and -1 stands as the folder label in rows whose
// type is not 11.
void TestMainRules::labelToggle_data()
{
    using Labels = QList<QList<int>>;
    QTest::addColumn<Labels>("carried");
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("folderType");
    QTest::addColumn<int>("folderLabel");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("dropSelection");
    QTest::newRow("one mail without it") << Labels{{}} << 7 << 3 << -1 << true << false;
    QTest::newRow("one mail with it") << Labels{{7}} << 7 << 3 << -1 << false << false;
    // Some carry it: it goes onto all.
    QTest::newRow("only some carry it") << Labels{{7}, {}, {7, 8}} << 7 << 3 << -1 << true << false;
    QTest::newRow("all carry it") << Labels{{7}, {7, 8}} << 7 << 3 << -1 << false << false;
    // Shown in the label node: mails whose only label goes leave the list.
    QTest::newRow("label node, only label") << Labels{{7}, {7}} << 7 << 10 << -1 << false << true;
    QTest::newRow("label node, more labels") << Labels{{7}, {7, 8}} << 7 << 10 << -1 << false << false;
    // With type 11 the selection is dropped only when the folder's own label equals the one
    // toggled (7 here, not 8).
    QTest::newRow("label folder of this label") << Labels{{7, 8}} << 7 << 11 << 7 << false << true;
    QTest::newRow("label folder of another label") << Labels{{7, 8}} << 7 << 11 << 8 << false << false;
    QTest::newRow("attaching in the label node") << Labels{{8}} << 7 << 10 << -1 << true << false;
}

void TestMainRules::labelToggle()
{
    QFETCH(QList<QList<int>>, carried);
    QFETCH(int, label);
    QFETCH(int, folderType);
    QFETCH(int, folderLabel);
    QFETCH(bool, attach);
    QFETCH(bool, dropSelection);
    // Only the two booleans of the decision are compared.
    const LabelMenuRules::ToggleDecision d = LabelMenuRules::toggleLabel(carried, label, folderType, folderLabel);
    QCOMPARE(d.attach, attach);
    QCOMPARE(d.clearSelectionFirst, dropSelection);
}

// Types 10 and 11 clear the selection when every label is cleared, while 3 and -1 do not.
void TestMainRules::clearAllDropsSelection()
{
    QVERIFY(LabelMenuRules::clearAllDropsSelection(10));
    QVERIFY(LabelMenuRules::clearAllDropsSelection(11));
    QVERIFY(!LabelMenuRules::clearAllDropsSelection(3));
    QVERIFY(!LabelMenuRules::clearAllDropsSelection(-1));
}

void TestMainRules::labelIcon()
{
    // The label text is lowercased and placed between ":/rs/mainframe/" and ".png".
    QCOMPARE(LabelMenuRules::labelIconPath(QStringLiteral("#F95451")), QStringLiteral(":/rs/mainframe/#f95451.png"));
}

// Codes 0, 1, 2 and 8 take the account address as the title, and codes 0 to 2 also append "(code)"
// to the message, even an empty one. Every other code, negative and above 8 included, takes the
// title "Receive mail fail". Code 4 ignores the message. An empty message with code 6 or a
// negative code becomes "unknown error!".
void TestMainRules::loginFailure_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString acc = QStringLiteral("me@example.com");
    QTest::newRow("0") << 0 << "server busy" << acc << "server busy(0)";
    QTest::newRow("1 with x") << 1 << "x" << acc << "x(1)";
    QTest::newRow("2 empty text") << 2 << "" << acc << "(2)";
    QTest::newRow("3 other") << 3 << "timeout" << "Receive mail fail" << "timeout";
    QTest::newRow("4 locked") << 4 << "ignored" << "Receive mail fail" << "account locked!";
    QTest::newRow("6 empty") << 6 << "" << "Receive mail fail" << "unknown error!";
    QTest::newRow("7") << 7 << "no route" << "Receive mail fail" << "no route";
    QTest::newRow("8 address title") << 8 << "disabled by admin" << acc << "disabled by admin";
    QTest::newRow("negative") << -3 << "" << "Receive mail fail" << "unknown error!";
    QTest::newRow("above 8") << 99 << "strange" << "Receive mail fail" << "strange";
}

void TestMainRules::loginFailure()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // The address is fixed here and matches the `acc` used in the rows.
    const LoginFailureBox box = loginFailureBox(code, QStringLiteral("me@example.com"), message);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
}

// An accepted dialog stores the password. A pending wait (bWait) holds back resuming receive or
// send. A resumed send with text left to send also resends it. The contacts service is woken even
// when the dialog is cancelled or never shown, whereas a cancelled or dropped receive or send does
// nothing.
void TestMainRules::relogin_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("bWait");
    QTest::addColumn<QString>("sendText");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("steps");   // s store, r receive, S send, R resend, w wake contacts
    const int receive = LoginFailData::ReceiveService;
    const int send = LoginFailData::SendService;
    const int contacts = LoginFailData::ContactsService;
    QTest::newRow("receive resumed") << receive << false << "" << true << true << "sr";
    QTest::newRow("receive waits") << receive << true << "" << true << true << "s";
    QTest::newRow("send resumed, no text") << send << false << "" << true << true << "sS";
    QTest::newRow("send resumed with text") << send << false << "body" << true << true << "sSR";
    QTest::newRow("send waits") << send << true << "body" << true << true << "s";
    QTest::newRow("contacts waiting") << contacts << true << "" << true << true << "sw";
    QTest::newRow("contacts cancelled still woken") << contacts << true << "" << true << false << "w";
    QTest::newRow("contacts dropped report still woken") << contacts << true << "" << false << false << "w";
    QTest::newRow("cancelled receive") << receive << false << "" << true << false << "";
    QTest::newRow("dropped send") << send << false << "x" << false << false << "";
}

void TestMainRules::relogin()
{
    QFETCH(int, type);
    QFETCH(bool, bWait);
    QFETCH(QString, sendText);
    QFETCH(bool, shown);
    QFETCH(bool, accepted);
    QFETCH(QString, steps);
    const ReloginSteps s = reloginSteps(type, bWait, sendText, shown, accepted);
    // The letters are appended in a fixed order, so comparing strings checks both that each
    // expected step is present and that no extra step slipped in.
    QString got;
    if (s.storePassword)
        got += 's';
    if (s.resumeReceive)
        got += 'r';
    if (s.resumeSend)
        got += 'S';
    if (s.resend)
        got += 'R';
    if (s.wakeContacts)
        got += 'w';
    QCOMPARE(got, steps);
}

// Exit-on-close quits, whatever the lock or tray. Otherwise a lock password on an unlocked window
// closes and locks, even without a tray. An already locked window goes to the tray. With no lock
// password, the tray decides between hiding and minimising.
void TestMainRules::closing_data()
{
    QTest::addColumn<bool>("exitOnClose");
    QTest::addColumn<bool>("lockPassword");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<int>("action");
    QTest::newRow("to tray") << false << false << false << true << int(CloseToTray);
    QTest::newRow("no tray minimises") << false << false << false << false << int(CloseMinimizes);
    QTest::newRow("lock password locks") << false << true << false << true << int(CloseAndLock);
    QTest::newRow("lock password, no tray still locks") << false << true << false << false << int(CloseAndLock);
    QTest::newRow("already locked hides") << false << true << true << true << int(CloseToTray);
    QTest::newRow("exit quits") << true << false << false << true << int(CloseQuits);
    QTest::newRow("exit quits with a lock password") << true << true << false << false << int(CloseQuits);
}

void TestMainRules::closing()
{
    QFETCH(bool, exitOnClose);
    QFETCH(bool, lockPassword);
    QFETCH(bool, locked);
    QFETCH(bool, tray);
    QFETCH(int, action);
    QCOMPARE(int(closeAction(exitOnClose, lockPassword, locked, tray)), action);
}

// The stored rectangle is used only when it lies wholly inside the available area. Otherwise the
// 1000 x 700 default is centred there: x = (1920-1000)/2 = 460 and y = (1040-700)/2 = 170. The row
// at x 1500 ends at 2400, past 1920, and the row at x -20 starts left of 0.
void TestMainRules::geometry_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("expectMax");
    QTest::addColumn<bool>("expectStored");
    QTest::addColumn<QRect>("expected");
    const QSize size(1000, 700);
    // Centred in the available area (1920 x 1040 above a 40 px panel), not on the whole screen.
    QTest::newRow("valid inside") << QRect(100, 50, 900, 600) << false << false << true << QRect(100, 50, 900, 600);
    QTest::newRow("off-screen right") << QRect(1500, 50, 900, 600) << false << false << false
                                      << QRect(QPoint(460, 170), size);
    QTest::newRow("partly outside") << QRect(-20, 0, 900, 600) << false << false << false << QRect(QPoint(460, 170), size);
    QTest::newRow("invalid") << QRect() << false << false << false << QRect(QPoint(460, 170), size);
    QTest::newRow("maximised") << QRect(100, 50, 900, 600) << true << true << false << QRect();
}

void TestMainRules::geometry()
{
    QFETCH(QRect, stored);
    QFETCH(bool, maximized);
    QFETCH(bool, expectMax);
    QFETCH(bool, expectStored);
    QFETCH(QRect, expected);
    const QRect available(0, 0, 1920, 1040);
    const GeometryChoice choice = chooseGeometry(stored, maximized, available, QSize(1000, 700), QSize(800, 500));
    QCOMPARE(choice.maximize, expectMax);
    QCOMPARE(choice.useStored, expectStored);
    // When maximising, the rectangle is left unchecked, since only the maximise and stored flags
    // are set for that row.
    if (!expectMax)
        QCOMPARE(choice.geometry, expected);
}

// Each row is centred in its area and clamped to the area's size. For 1600 x 1000: x =
// (1600-1410)/2 = 95 and y = (1000-720)/2 = 140. With the panel above at y 27 and 741 high: y = 27
// + (741-720)/2 = 37, with integer halving. The 800 x 560 row falls to the 1000 x 600 minimum at
// the area's corner and spills past it.
void TestMainRules::firstPlacement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("expected");
    // The window wants 1410 x 720 (every English tool bar caption whole); its layout allows 1000 x 600.
    const QSize wanted(1410, 720);
    QTest::newRow("1280x800, panel below") << QRect(0, 0, 1280, 770) << wanted << QRect(0, 25, 1280, 720);
    QTest::newRow("1366x768, panel below") << QRect(0, 0, 1366, 740) << wanted << QRect(0, 10, 1366, 720);
    QTest::newRow("1366x768, panel above") << QRect(0, 27, 1366, 741) << wanted << QRect(0, 37, 1366, 720);
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << wanted << QRect(95, 140, 1410, 720);
    // The area starts at x 48, so x = 48 + (1552-1410)/2 = 119.
    QTest::newRow("1600x1000, panel left") << QRect(48, 0, 1552, 1000) << wanted << QRect(119, 140, 1410, 720);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1040) << wanted << QRect(255, 160, 1410, 720);
    QTest::newRow("1920x1080, chinese width") << QRect(0, 0, 1920, 1040) << QSize(1100, 720)
                                              << QRect(410, 160, 1100, 720);
    QTest::newRow("second screen right") << QRect(1920, 0, 1600, 870) << wanted << QRect(2015, 75, 1410, 720);
    QTest::newRow("second screen left, lower") << QRect(-1366, 312, 1366, 768) << wanted
                                               << QRect(-1366, 336, 1366, 720);
    QTest::newRow("small screen: never below the minimum") << QRect(0, 0, 800, 560) << wanted
                                                           << QRect(0, 0, 1000, 600);
}

// With nothing stored the window opens wholly inside the available area of its screen, centred there,
// at its wanted size when the area has room for it.
void TestMainRules::firstPlacement()
{
    QFETCH(QRect, available);
    QFETCH(QSize, wanted);
    QFETCH(QRect, expected);
    const QSize minimum(1000, 600);
    const GeometryChoice choice = chooseGeometry(QRect(), false, available, wanted, minimum);
    QVERIFY(!choice.maximize);
    QVERIFY(!choice.useStored);
    QCOMPARE(choice.geometry, expected);
    // Containment and centring hold only when the area can fit the minimum size. A gap of 1 px is
    // allowed for odd remainders: in the 741 px row there are 10 px above the window and 11 below.
    if (available.width() >= minimum.width() && available.height() >= minimum.height()) {
        QVERIFY(available.contains(choice.geometry));
        const QPoint free = available.bottomRight() - choice.geometry.bottomRight();
        const QPoint before = choice.geometry.topLeft() - available.topLeft();
        QVERIFY(qAbs(free.x() - before.x()) <= 1);
        QVERIFY(qAbs(free.y() - before.y()) <= 1);
    }
    // A stored rectangle partly outside the area is not used: the same placement follows.
    const QRect offside = expected.translated(available.width(), 0);
    QCOMPARE(chooseGeometry(offside, false, available, wanted, minimum).geometry, expected);
}

// The text is split on ";" and empty pieces are skipped. Fewer than two non-empty pieces give an
// empty list, and only the first two pieces are compared.
void TestMainRules::asyncResult_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("title and text") << "Import;12 mails imported" << QStringList{"Import", "12 mails imported"};
    QTest::newRow("empty parts skipped") << ";;Export;;done;" << QStringList{"Export", "done"};
    QTest::newRow("one part") << "Import;" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

void TestMainRules::asyncResult()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    const QStringList got = asyncResultParts(text);
    if (parts.isEmpty())
        QVERIFY(got.isEmpty());
    else
        QCOMPARE(got.mid(0, 2), parts);
}

// The part after "@" must equal the domain exactly: differing case or a longer name ending in the
// domain does not match, and an empty domain matches nothing here.
void TestMainRules::serviceDomain_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("matches");
    QTest::newRow("own domain") << "a@zedo-mail.net" << "zedo-mail.net" << true;
    QTest::newRow("case differs") << "a@ZEDO-mail.net" << "zedo-mail.net" << false;
    QTest::newRow("suffix only") << "a@myzedo-mail.net" << "zedo-mail.net" << false;
    QTest::newRow("no domain set") << "a@zedo-mail.net" << "" << false;
}

void TestMainRules::serviceDomain()
{
    QFETCH(QString, address);
    QFETCH(QString, domain);
    QFETCH(bool, matches);
    QCOMPARE(isServiceDomainAccount(address, domain), matches);
}

// QTEST_GUILESS_MAIN is enough because no widget is created.
QTEST_GUILESS_MAIN(TestMainRules)
#include "tst_mainrules.moc"
