// The notice windows over a real engine on a temporary data root: the new-mail popup (placement,
// settings, hiding after input, the lock), the archive-time dialog's ranges, pushed-notice links, the
// web page window against a loopback HTTP server, the about box, the work list's painting rules, the
// status strip, the progress dialog following a real import, and the older-mail decisions.
#include "../shared/EngineTestEnv.h"
#include "AboutDialog.h"
#include "ImportDialog.h"
#include "InputIdleWatcher.h"
#include "NewMailTip.h"
#include "NoticeRules.h"
#include "OlderMailFlow.h"
#include "SelArchiveTimeDlg.h"
#include "WebPageGuard.h"
#include "WebviwDialog.h"
#include "Work.h"
#include "WorkDelegate.h"
#include "WorkModel.h"
#include "WorkTitleBar.h"

#include "gantry/ComboBox.h"
#include "gantry/Messagebox.h"
#include "gantry/TitleBar.h"
#include "marrow/AccountMgr.h"
#include "marrow/CCommonAsyncWithProcess.h"
#include "marrow/CConfigMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/IFilterRule.h"
#include "marrow/SettingsReaders.h"
#include "marrow/CImapAchiveWrapper.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"
#include "tessel/SysInfo.h"
#include "tessel/WorkInfo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTableView>
#include <QTranslator>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

#include <atomic>

namespace {

// Shortcut to the shared configuration singleton; cleanup() puts the popup, sound and lock keys
// set through it back after each test.
CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

// Builds a minimal plain-text message with a fixed recipient and date, using CRLF line ends and a
// blank line between headers and body. n goes into both the Message-ID and the body, so callers
// pass a distinct n for each mail they want told apart. For example, n = 7 gives the body "Body
// 7".
QString eml(const QString& from, const QString& subject, int n)
{
    return QStringLiteral("From: %1\r\nTo: me@example.com\r\nSubject: %2\r\nDate: Mon, 1 Jun 2026 10:00:00 +0000\r\n"
                          "Message-ID: <n%3@example.com>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nBody %3\r\n")
        .arg(from, subject)
        .arg(n);
}

// A loopback HTTP server that answers every request with one page.
class PageServer : public QTcpServer {
public:
    // Served for every request. A test may replace it after listen() and before the first request,
    // as webWindowLoadsLoopbackPage does.
    QByteArray page = "<html><head><title>Loopback page</title></head><body>hello</body></html>";
    // The request target of each request in arrival order, so a test can check which path and
    // query the client asked for.
    QStringList paths;

    // Each accepted connection gets a readyRead handler that answers once and then disconnects.
    // The server keeps no per-connection state besides the socket.
    PageServer()
    {
        // One newConnection signal may stand for several queued connections, so the loop drains
        // nextPendingConnection() until it returns null.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // The socket is the handler's context object, so the connection goes away together
                // with its socket. The handler treats whatever one read returns as the whole
                // request.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // The request line is method, target and protocol separated by spaces, and
                    // element 1 is the target. For example, "GET /notice?x=1 HTTP/1.1" records
                    // "/notice?x=1". value() yields an empty entry if the line has no space.
                    paths << QString::fromLatin1(request.split(' ').value(1));
                    // Content-Length is taken from the current page so the client reads exactly
                    // that body. Connection: close tells it nothing more will be answered on this
                    // socket.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                    // Closing after one answer matches the Connection: close header, so each
                    // further request needs a new connection.
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

} // namespace

// Every test runs against the one engine started in initTestCase, sharing its account and inbox.
// Mails imported by earlier tests stay in that inbox, so later tests count relative to a "before"
// value or find their own mail by subject.
class TestNotices : public QObject {
    Q_OBJECT
private slots:
    // Starts the engine, creates the account and installs the recording sound player. A failed
    // check here stops the whole run, since every test relies on m_account and m_inbox.
    void initTestCase();
    void cleanupTestCase();
    // Runs after each test function and each data row, clearing tips and resetting the popup,
    // sound and lock settings.
    void cleanup();

    // The NoticeRules checks need neither windows nor mail: they feed rectangles and flags in and
    // compare the computed places or decisions.
    void tipPositions_data();
    void tipPositions();
    void noticePosition_data();
    void noticePosition();
    void noticeCascade_data();
    void noticeCascade();
    void noticesKeepTitleStripsInView_data();
    void noticesKeepTitleStripsInView();
    void noticeArea_data();
    void noticeArea();
    void noticeMayShow_data();
    void noticeMayShow();
    // The popup tests count shownTips() and poolSize() from zero, which holds only because
    // cleanup() cleared every tip before them.
    void popupStacksTwoMails();
    void popupCountsThreeMails();
    void popupShowsMarkupAsText();
    void popupSettings_data();
    void popupSettings();
    void popupHidesAfterInput();
    void lockedPopupShowsNoContent();
    void archiveCutOff_data();
    void archiveCutOff();
    void archiveDialogDefaults();
    void archiveDialogShowsItsWholeNote_data();
    void archiveDialogShowsItsWholeNote();
    void skyletLink_data();
    void skyletLink();
    void webWindowRefuses_data();
    void webWindowRefuses();
    void webWindowLoadsLoopbackPage();
    void webWindowStaysShutWhileLocked();
    void aboutTexts_data();
    void aboutTexts();
    void workBar_data();
    void workBar();
    void stripNetworkTexts_data();
    void stripNetworkTexts();
    void stripSummaryEndsShort_data();
    void stripSummaryEndsShort();
    void stripQuietAfterALook_data();
    void stripQuietAfterALook();
    void progressFollowsImport();
    void progressStopsImport();
    void asyncOperationNeedsNoNestedLoop();
    void filterRunStartsFromTheDialog();
    void workListControls();
    void workTextEndsBeforeTheTime_data();
    void workTextEndsBeforeTheTime();
    void archiveSuccessAnnounced();
    void olderMailStep_data();
    void olderMailStep();

private:
    QStringList writeMails(int count);

    // Owns the engine and its temporary data root; released in cleanupTestCase after the notice
    // windows are cleared.
    std::unique_ptr<EngineTest::Env> m_env;
    // Directory prepended to PATH. It holds the fake paplay script and the "played" marker that
    // script appends to.
    QTemporaryDir m_bin;
    // Account id from addAccount; -1 until initTestCase succeeds, which checks that it is
    // positive.
    int m_account = -1;
    // The account's inbox folder id, the target of every import and store in this file.
    int m_inbox = -1;
};

void TestNotices::initTestCase()
{
    // The env does not throw when the engine fails to start. It reports failure through started,
    // and the reason comes from MarrowStartupError().
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    // Only the address is set. The count tips' first line and the work list's first column are
    // later compared with this address.
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    // Imports in the tests below go into this folder, and mail counts are read from it.
    m_inbox = IMailFolder::Instance()->inboxID(m_account);
    // A sound player that only records that it was started, first on PATH.
    QFile player(m_bin.filePath(QStringLiteral("paplay")));
    // WriteOnly creates the script file inside the temporary directory.
    QVERIFY(player.open(QIODevice::WriteOnly));
    // The script appends its arguments as one line to a "played" file beside itself. This lets
    // popupSettings check that a sound was started, and which file it named, without any audio
    // device.
    player.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/played\"\n");
    player.close();
    // Owner-execute is needed for the shell to run the script when it is found through PATH.
    player.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Prepending puts this paplay ahead of any installed one. The change to PATH lasts for the
    // rest of the process.
    qputenv("PATH", m_bin.path().toUtf8() + ':' + qgetenv("PATH"));
}

void TestNotices::cleanupTestCase()
{
    // Tips and pushed notices are cleared before the engine and its data root are released.
    NewMailTip::clearAll();
    DeleteAllNotify();
    m_env.reset();
}

void TestNotices::cleanup()
{
    // Cleared tips may be deleted with deleteLater(). Sending DeferredDelete runs those pending
    // deletions now, so the next test starts with no tip objects left over.
    NewMailTip::clearAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty popup setting counts as on (see the "popup only" row in popupSettings), so tips
    // show by default. Sound is set off so that tests not about sound do not start the player.
    config()->set(SET_POPUP_REMIND, QString());
    config()->set(SET_PLAY_SOUND, QStringLiteral("false"));
    // Lock tests set this. Without the reset, every later popup would show the locked,
    // content-free text.
    config()->set(QStringLiteral("isLock"), QStringLiteral("false"));
}

// Writes count message files into a new directory on each call and returns their paths in order.
QStringList TestNotices::writeMails(int count)
{
    // Counts calls over the whole run, keeping directory names and Message-IDs apart even when two
    // calls ask for the same count.
    static int series = 0;
    ++series;
    // For example, the second call asking for 3 mails writes into "mails3-2".
    const QString dir = m_env->dir.filePath(QStringLiteral("mails%1-%2").arg(count).arg(series));
    QDir().mkpath(dir);
    QStringList files;
    for (int n = 0; n < count; ++n) {
        // The message number is series * 100000 + n. For example, the second call's third mail (n
        // = 2) gets 200002, which keeps calls apart while a call writes fewer than 100000 mails.
        const int i = series * 100000 + n;
        const QString path = dir + QStringLiteral("/m%1.eml").arg(n);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Display name "Sender n" and subject "Subject n". popupStacksTwoMails expects the first
        // tip to read "Sender 0".
        f.write(eml(QStringLiteral("Sender %1 <s%1@example.org>").arg(n), QStringLiteral("Subject %1").arg(n), i).toUtf8());
        files << path;
    }
    return files;
}

// A tip is 320 x 100 and sits 20 px inside the bottom-right corner of the available area. Each
// further tip goes 120 px (its height plus 20) higher, and when the next one would leave the top,
// a new column starts 340 px further left. For example, on 1920 x 1040 the first tip is at x =
// 1920 - 320 - 20 = 1580, y = 1040 - 100 - 20 = 920, and the second at y = 800.
void TestNotices::tipPositions_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<QPoint>>("positions");
    QTest::newRow("one tip, 1920x1040") << QRect(0, 0, 1920, 1040) << 1 << QVector<QPoint>{{1580, 920}};
    QTest::newRow("two tips stack upwards") << QRect(0, 0, 1920, 1040) << 2 << QVector<QPoint>{{1580, 920}, {1580, 800}};
    // The area's right and bottom edges count, not its size. Here 64 + 1856 = 1920 again gives x
    // 1580, and 30 + 1050 = 1080 gives y 960, then 840.
    QTest::newRow("panel on the left and top") << QRect(64, 30, 1856, 1050) << 2
                                               << QVector<QPoint>{{1580, 960}, {1580, 840}};
    // Positions stay in global coordinates: 1920 + 1280 - 340 = 2860, and 1024 - 120 = 904.
    QTest::newRow("second screen right of the first") << QRect(1920, 0, 1280, 1024) << 1
                                                       << QVector<QPoint>{{2860, 904}};
    // On a 250 px high screen only two tips fit (y 130, then 10). The third would land at -110, so
    // it starts a second column at 460 - 340 = 120.
    QTest::newRow("low screen starts a second column") << QRect(0, 0, 800, 250) << 3
                                                       << QVector<QPoint>{{460, 130}, {460, 10}, {120, 130}};
    // Zero tips yield an empty vector.
    QTest::newRow("none") << QRect(0, 0, 800, 600) << 0 << QVector<QPoint>{};
}

void TestNotices::tipPositions()
{
    QFETCH(QRect, available);
    QFETCH(int, count);
    QFETCH(QVector<QPoint>, positions);
    // The comparison is in order, first tip first; popupStacksTwoMails relies on the same order
    // when it matches tips to places.
    QCOMPARE(NoticeRules::tipPositions(available, count), positions);
}

// A pushed notice (710x540): the first centred in the available area (where that leaves four steps below
// it), each further one 32 px right and down of the lowest one open; the first free place from the area's
// corner only where no room is left below.
void TestNotices::noticePosition_data()
{
    // A notice centred in a full-HD area sits at (1920 - 710) / 2 = 605 and (1040 - 540) / 2 =
    // 250. Each following notice adds 32 to both coordinates.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QVector<QPoint>>("open");
    QTest::addColumn<QPoint>("position");
    const QRect full(0, 0, 1920, 1040);
    QTest::newRow("first: centred") << full << QVector<QPoint>{} << QPoint(605, 250);
    QTest::newRow("second: right and down of the first") << full << QVector<QPoint>{{605, 250}} << QPoint(637, 282);
    QTest::newRow("third: of the last opened") << full << QVector<QPoint>{{605, 250}, {637, 282}} << QPoint(669, 314);
    // Centring is within the area, so x = 64 + (1856 - 710) / 2 = 637.
    QTest::newRow("panel on the left moves the centre") << QRect(64, 0, 1856, 1040) << QVector<QPoint>{}
                                                         << QPoint(637, 250);
    // 490 + 540 = 1030 leaves only 10 px below the last notice, less than one 32 px step.
    // Placement therefore falls back to free places scanned from the area's top-left corner.
    QTest::newRow("last one at the bottom edge: back to the corner") << full << QVector<QPoint>{{1000, 490}}
                                                                     << QPoint(0, 0);
    // The scan skips a place already held: with 0,0 taken, the next step, 32,32, is chosen.
    QTest::newRow("the corner taken: the next place") << full << QVector<QPoint>{{0, 0}, {1000, 490}}
                                                      << QPoint(32, 32);
    // 1024x600: 60 px of height and 314 of width left by a notice: steps of 15 px down and 78 right; the
    // first as near the middle as leaves four of them.
    const QRect small(0, 0, 1024, 600);
    // Room is 60 px down and 314 px across, giving steps of 60 / 4 = 15 down and 314 / 4 = 78
    // right (rounded down). The first notice then sits at y = 60 - 4 * 15 = 0 and x = 314 - 4 * 78
    // = 2, so four steps still fit after it.
    QTest::newRow("1024x600, first: room for four more") << small << QVector<QPoint>{} << QPoint(2, 0);
    QTest::newRow("1024x600, second: a shorter step down, a longer one right") << small << QVector<QPoint>{{2, 0}}
                                                                               << QPoint(80, 15);
    // Four steps from 2,0 reach 2 + 4 * 78 = 314 and 4 * 15 = 60, the last place with the notice's
    // bottom on the area's edge.
    QTest::newRow("1024x600, fifth: on the bottom edge")
        << small << QVector<QPoint>{{2, 0}, {80, 15}, {158, 30}, {236, 45}} << QPoint(314, 60);
    // The next place follows the lowest open notice (158,30 here), not the last entry in the list.
    QTest::newRow("below the lowest, whatever order they opened in")
        << small << QVector<QPoint>{{158, 30}, {2, 0}, {80, 15}} << QPoint(236, 45);
    // A gap left by a closed notice is not refilled while room remains below the lowest one.
    QTest::newRow("the first one closed: the others keep their places, the next below them")
        << small << QVector<QPoint>{{80, 15}, {158, 30}} << QPoint(236, 45);
    // With 314,60 open nothing fits below it, and 0,0 is free again, so 0,0 is chosen.
    QTest::newRow("no room below the lowest: the first free place from the corner")
        << small << QVector<QPoint>{{2, 0}, {80, 15}, {158, 30}, {236, 45}, {314, 60}} << QPoint(0, 0);
    // 1200 + 32 + 710 would pass 1920, so x is held at 1920 - 710 = 1210 while y still steps down
    // 32.
    QTest::newRow("right edge reached: straight down") << full << QVector<QPoint>{{1200, 100}} << QPoint(1210, 132);
    // 720 - 710 leaves 10 px of room across and none in height, so a step finer than 32 is used:
    // the row expects 8 px right, with y held on the area's top.
    QTest::newRow("little room: a finer step") << QRect(10, 20, 720, 540) << QVector<QPoint>{{10, 20}} << QPoint(18, 20);
}

// Notices opened one after the other over an area: none on the spot of another, all within the area.
void TestNotices::noticeCascade_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("count");
    // Rows ask for more notices than one pass of steps can hold (one pass holds five on 1024 x
    // 600), so the corner-scan fallback has to find a fresh place each time.
    QTest::newRow("1024x600, 5") << QRect(0, 0, 1024, 600) << 5;
    QTest::newRow("1024x600, 25") << QRect(0, 0, 1024, 600) << 25;
    QTest::newRow("1600x900, 12") << QRect(0, 0, 1600, 900) << 12;
    QTest::newRow("800x600, 12") << QRect(0, 0, 800, 600) << 12;
    // An area away from the origin checks that places are relative to the area's own corner.
    QTest::newRow("main window 838x668 at 381,116, 30") << QRect(381, 116, 838, 668) << 30;
    // The area is 480 high, lower than a 540 px notice; see the height rule checked in
    // noticeCascade.
    QTest::newRow("a screen lower than a notice, 6") << QRect(0, 0, 1024, 480) << 6;
}

void TestNotices::noticeCascade()
{
    QFETCH(QRect, available);
    QFETCH(int, count);
    // Only positions are fed back, so each new notice sees all earlier ones still open, as if none
    // were closed.
    const QSize size(710, 540);
    QVector<QPoint> open;
    for (int i = 0; i < count; ++i) {
        // Every earlier position is passed in, so the returned spot has to differ from all of
        // them.
        const QPoint p = NoticeRules::noticePosition(available, size, open);
        QVERIFY2(!open.contains(p), qPrintable(QStringLiteral("notice %1 at %2,%3 on another").arg(i + 1).arg(p.x()).arg(p.y())));
        // A screen lower than a notice: its top on the area's top.
        const QRect notice(p, QSize(size.width(), qMin(size.height(), available.height())));
        // Either the whole notice fits, or it is taller than the area and must start at the area's
        // top. For example, in the 480 px area the 710 x 480 rect must lie inside and p.y() must
        // equal 0.
        QVERIFY2(available.contains(notice) && (size.height() <= available.height() || p.y() == available.y()),
                 qPrintable(QStringLiteral("notice %1 at %2,%3 leaves the area").arg(i + 1).arg(p.x()).arg(p.y())));
        open << p;
    }
}

// Notices opened one after the other over the main window, at the common screen sizes (with and without a
// panel) and main windows: each stands within the screen's available area and the area over the main
// window, and none covers the title strip (the top `strip` pixels) of one opened before it. The strip is
// 32 px where a notice leaves the area room for four such steps, else a quarter of that room.
void TestNotices::noticesKeepTitleStripsInView_data()
{
    // The strip is 32 px while the area leaves room below a notice for four 32 px steps; otherwise
    // it is that room / 4. For example, 600 - 540 = 60 gives 15, and with a 24 px panel 576 - 540
    // = 36 gives 9.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("strip");
    QTest::newRow("1024x600, maximized, 5") << QRect(0, 0, 1024, 600) << QRect(0, 0, 1024, 600) << 5 << 15;
    QTest::newRow("1024x600 with a panel, maximized, 5") << QRect(0, 24, 1024, 576) << QRect(0, 24, 1024, 576) << 5 << 9;
    // With no main window the area is the whole available area, so the strip matches the maximized
    // row.
    QTest::newRow("1024x600, no main window, 5") << QRect(0, 0, 1024, 600) << QRect() << 5 << 15;
    QTest::newRow("1366x768 with a panel, 1100x650 window, 5")
        << QRect(0, 0, 1366, 740) << QRect(100, 50, 1100, 650) << 5 << 32;
    QTest::newRow("1366x768, maximized, 5") << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 768) << 5 << 32;
    QTest::newRow("1600x900, 1000x700 window, 5") << QRect(0, 0, 1600, 900) << QRect(300, 100, 1000, 700) << 5 << 32;
    QTest::newRow("1600x900, maximized, 6") << QRect(0, 0, 1600, 900) << QRect(0, 0, 1600, 900) << 6 << 32;
    QTest::newRow("1600x900, small window, 5") << QRect(0, 0, 1600, 900) << QRect(400, 200, 600, 400) << 5 << 32;
    QTest::newRow("1920x1080 with a panel, maximized, 8")
        << QRect(0, 0, 1920, 1040) << QRect(0, 0, 1920, 1040) << 8 << 32;
    QTest::newRow("1920x1080, 1200x800 window, 5") << QRect(0, 0, 1920, 1080) << QRect(200, 100, 1200, 800) << 5 << 32;
    QTest::newRow("1920x1080, no main window, 9") << QRect(0, 0, 1920, 1080) << QRect() << 9 << 32;
}

void TestNotices::noticesKeepTitleStripsInView()
{
    QFETCH(QRect, available);
    QFETCH(QRect, mainWindow);
    QFETCH(int, count);
    QFETCH(int, strip);
    const QSize size(710, 540);
    // The area comes from noticeArea and each place from noticePosition within it, so the two
    // rules are checked together.
    const QRect area = NoticeRules::noticeArea(available, mainWindow, size);
    QVector<QRect> opened;
    for (int i = 0; i < count; ++i) {
        // Rebuilt each round from the opened rects, so noticePosition sees every notice opened so
        // far.
        QVector<QPoint> open;
        for (const QRect& r : qAsConst(opened))
            open << r.topLeft();
        // The full 710 x 540 size is used here, unlike noticeCascade, because every row's area is
        // at least as high as a notice.
        const QRect notice(NoticeRules::noticePosition(area, size, open), size);
        QVERIFY2(available.contains(notice) && area.contains(notice),
                 qPrintable(QStringLiteral("notice %1 at %2,%3 leaves the area").arg(i + 1).arg(notice.x()).arg(notice.y())));
        // The top strip of every earlier notice must stay uncovered, not just the previous one's.
        // A later notice may still cover an earlier notice's body.
        for (int k = 0; k < opened.size(); ++k) {
            // The title strip spans the notice's full width and its top `strip` pixels.
            const QRect title(opened.at(k).topLeft(), QSize(size.width(), strip));
            QVERIFY2(!notice.intersects(title),
                     qPrintable(QStringLiteral("notice %1 at %2,%3 covers the title of notice %4 at %5,%6")
                                    .arg(i + 1).arg(notice.x()).arg(notice.y())
                                    .arg(k + 1).arg(opened.at(k).x()).arg(opened.at(k).y())));
        }
        opened << notice;
    }
}

// The area notices stand in: over the main window, with room for a cascade, on the screen.
void TestNotices::noticeArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QRect>("area");
    const QRect small(0, 0, 1024, 600);
    const QRect wide(0, 0, 1600, 900);
    // Without a main window, notices may use the whole available area.
    QTest::newRow("no main window: the screen") << wide << QRect() << wide;
    // A main window lying wholly on another screen does not limit the area on this one.
    QTest::newRow("main window on another screen: this one") << wide << QRect(1600, 0, 1000, 700) << wide;
    QTest::newRow("main window over the whole screen") << small << small << small;
    QTest::newRow("large main window: its own area") << wide << QRect(100, 50, 1200, 800) << QRect(100, 50, 1200, 800);
    // The window is clipped to the screen and then stretched to the screen's full height: x and
    // width are kept, y becomes 0 and height 600.
    QTest::newRow("main window over the lower edge: the part on the screen, as high as the screen")
        << small << QRect(20, 20, 1000, 650) << QRect(20, 0, 1000, 600);
    // 838 x 668 is the 710 x 540 notice plus four 32 px steps each way (710 + 128, 540 + 128).
    // Centred on the window's middle (699, 399), it starts at 280, 65.
    QTest::newRow("small main window: room for a cascade around its middle")
        << wide << QRect(400, 200, 600, 400) << QRect(280, 65, 838, 668);
    // Centring would give negative coordinates here, so the area is moved back to start at the
    // screen's corner.
    QTest::newRow("small main window in the corner: kept on the screen")
        << wide << QRect(0, 0, 600, 400) << QRect(0, 0, 838, 668);
}

void TestNotices::noticeArea()
{
    QFETCH(QRect, available);
    QFETCH(QRect, mainWindow);
    QFETCH(QRect, area);
    QCOMPARE(NoticeRules::noticeArea(available, mainWindow, QSize(710, 540)), area);
}

// A notice shows only over the active main window; otherwise it waits.
void TestNotices::noticeMayShow_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("modalOpen");
    QTest::addColumn<bool>("hasMainWindow");
    QTest::addColumn<bool>("mainShown");
    QTest::addColumn<bool>("mainActive");
    QTest::addColumn<bool>("mayShow");
    // Across the rows, a notice shows only when not locked, no modal box is open, and either there
    // is no main window or the main window is shown and active. Every other row waits.
    QTest::newRow("main window active") << false << false << true << true << true << true;
    QTest::newRow("a composer or dialog of ours active") << false << false << true << true << false << false;
    QTest::newRow("a modal box open") << false << true << true << true << true << false;
    QTest::newRow("main window hidden or minimized") << false << false << true << false << false << false;
    QTest::newRow("locked") << true << false << true << true << true << false;
    // Without a main window there is nothing to wait for, so a notice shows at once unless a modal
    // box or the lock holds it back.
    QTest::newRow("no main window: at once") << false << false << false << false << false << true;
    QTest::newRow("no main window, a modal box open") << false << true << false << false << false << false;
    QTest::newRow("no main window, locked") << true << false << false << false << false << false;
}

void TestNotices::noticeMayShow()
{
    // Fields are set from the row one by one; any field of NoticeScene not set here keeps its
    // default.
    NoticeRules::NoticeScene scene;
    QFETCH(bool, locked);
    QFETCH(bool, modalOpen);
    QFETCH(bool, hasMainWindow);
    QFETCH(bool, mainShown);
    QFETCH(bool, mainActive);
    scene.locked = locked;
    scene.modalOpen = modalOpen;
    scene.hasMainWindow = hasMainWindow;
    scene.mainShown = mainShown;
    scene.mainActive = mainActive;
    // QTEST compares the result with the "mayShow" column of the current row.
    QTEST(NoticeRules::noticeMayShow(scene), "mayShow");
}

void TestNotices::noticePosition()
{
    QFETCH(QRect, available);
    QFETCH(QVector<QPoint>, open);
    QFETCH(QPoint, position);
    // The notice size is the same 710 x 540 that the arithmetic in noticePosition_data assumes.
    QCOMPARE(NoticeRules::noticePosition(available, QSize(710, 540), open), position);
}

void TestNotices::popupStacksTwoMails()
{
    const QStringList files = writeMails(2);
    // The import runs as an engine work. waitForIdle blocks for up to 60 s until no work runs, so
    // the mails are stored before their ids are read.
    const int work = Singleton<IWork>::instance()->startImport(files, m_inbox);
    QVERIFY(work > 0);
    QVERIFY(Singleton<IWork>::instance()->waitForIdle(60000));
    QVector<int> ids = MarrowCore::get()->viewIds(m_inbox);
    // Sorted so ids[0] and ids[1] are the two lowest ids. This is the first test in the list to
    // import, so the lowest id is expected to be the mail from "Sender 0", as checked below.
    std::sort(ids.begin(), ids.end());
    QVERIFY(ids.size() >= 2);
    NewMailData data;
    data.accountID = m_account;
    data.mailCount = 2;
    // With two ids, one tip is shown per mail rather than a single count tip.
    data.newMailIDs = {ids[0], ids[1]};
    NewMailTip::showText(data);
    const QList<NewMailTip*> tips = NewMailTip::shownTips();
    QCOMPARE(tips.size(), 2);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Expected places come from the rule tested in tipPositions, applied to the actual primary
    // screen.
    const QVector<QPoint> expected = NoticeRules::tipPositions(available, 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(tips[i]->isVisible());
        QCOMPARE(tips[i]->pos(), expected[i]);
        // tips[i] belongs to ids[i], so the first mail takes the bottom place.
        QCOMPARE(tips[i]->size(), QSize(320, 100));
        QCOMPARE(tips[i]->mailID(), ids[i]);
        QCOMPARE(tips[i]->secondLine(), Singleton<IMail>::instance()->Subject(ids[i]));
    }
    QCOMPARE(tips[0]->firstLine(), QStringLiteral("Sender 0"));
    // poolSize counts tip objects kept for reuse; two mails made two.
    QCOMPARE(NewMailTip::poolSize(), 2);

    // A third mail refills a pooled tip, which moves to the top of the stack.
    data.mailCount = 1;
    data.newMailIDs = {ids[0]};
    NewMailTip::showText(data);
    QCOMPARE(NewMailTip::poolSize(), 2);
    QCOMPARE(NewMailTip::shownTips().size(), 2);
    QCOMPARE(NewMailTip::shownTips().last()->pos(), expected[1]);
    QCOMPARE(NewMailTip::shownTips().first()->pos(), expected[0]);

    // A click inside opens that mail.
    int opened = -1;
    // The first handler receives a mail id when a single-mail tip is clicked; the second receives
    // an account id when a count tip is clicked. Both lambdas capture locals by reference, so the
    // handlers are cleared before the test returns.
    NewMailTip::setOpenHandlers([&opened](int id) { opened = id; }, [](int) {});
    NewMailTip* top = NewMailTip::shownTips().last();
    // 100,50 lies inside the 20 px border (see popupCountsThreeMails), so it counts as a click on
    // the content.
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(opened, ids[0]);
    // Opening a mail hides the tip that was clicked.
    QVERIFY(!top->isVisible());
    NewMailTip::setOpenHandlers(nullptr, nullptr);
}

void TestNotices::popupShowsMarkupAsText()
{
    // Sender and subject come with the mail: tags in them are shown as typed, and nothing after a tag
    // is swallowed.
    const QString dir = m_env->dir.filePath(QStringLiteral("markup"));
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/m.eml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The display name holds an unclosed italic tag and the subject a bold pair. If rendered as
    // rich text, the unclosed tag would affect what follows it.
    f.write(eml(QStringLiteral("\"<i>Boss\" <boss@example.org>"), QStringLiteral("<b>UP</b> x"), 999001)
                .toUtf8());
    f.close();
    QVERIFY(Singleton<IWork>::instance()->startImport({f.fileName()}, m_inbox) > 0);
    QVERIFY(Singleton<IWork>::instance()->waitForIdle(60000));
    int id = -1;
    // The mail is found by subject, since the inbox already holds earlier tests' mails.
    for (int m : MarrowCore::get()->viewIds(m_inbox))
        if (Singleton<IMail>::instance()->Subject(m).startsWith(QLatin1String("<b>UP")))
            id = m;
    QVERIFY(id > 0);
    NewMailData data;
    data.accountID = m_account;
    data.mailCount = 1;
    data.newMailIDs = {id};
    NewMailTip::showText(data);
    QCOMPARE(NewMailTip::shownTips().size(), 1);
    NewMailTip* tip = NewMailTip::shownTips().first();
    QCOMPARE(tip->secondLine(), QStringLiteral("<b>UP</b> x"));
    // The first line is the display name without the address, with its tag kept as typed.
    QCOMPARE(tip->firstLine(), QStringLiteral("<i>Boss"));
    for (const char* name : {"m_accountLabel", "m_textLabel"}) {
        auto* label = tip->findChild<QLabel*>(QLatin1String(name));
        QVERIFY(label);
        // A plain-text format is what keeps the tags from being rendered, so the labels themselves
        // are checked, not just the stored strings.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // An error tip carries the server's words the same way.
    NewMailTip::clearAll();
    // Error tips carry a title and a text directly instead of mail ids.
    NewMailTipData error;
    error.accountID = m_account;
    error.title = QStringLiteral("<b>imap</b>");
    error.text = QStringLiteral("<font color=red>refused</font>");
    NewMailTip::showTextTip(error);
    QCOMPARE(NewMailTip::shownTips().size(), 1);
    for (const char* name : {"m_accountLabel", "m_textLabel"})
        QCOMPARE(NewMailTip::shownTips().first()->findChild<QLabel*>(QLatin1String(name))->textFormat(), Qt::PlainText);
}

void TestNotices::popupCountsThreeMails()
{
    NewMailData data;
    data.accountID = m_account;
    data.mailCount = 3;
    // Ids 1 to 3 need not exist: with three mails the tip shows only the account address and a
    // count, never a single mail.
    data.newMailIDs = {1, 2, 3};
    NewMailTip::showText(data);
    QCOMPARE(NewMailTip::shownTips().size(), 1);
    NewMailTip* tip = NewMailTip::shownTips().first();
    QCOMPARE(tip->firstLine(), QStringLiteral("me@example.com"));
    QCOMPARE(tip->secondLine(), QStringLiteral("You received 3 emails"));
    // -1 means no single mail stands behind the tip.
    QCOMPARE(tip->mailID(), -1);
    int inbox = -1;
    NewMailTip::setOpenHandlers([](int) {}, [&inbox](int account) { inbox = account; });
    // Clicking a count tip calls the inbox handler with the tip's account id.
    QTest::mouseClick(tip, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(inbox, m_account);
    // A press on the 20 px border does not open anything.
    inbox = -1;
    // The clicked tip was hidden, so it is shown again for the border check.
    NewMailTip::showText(data);
    // 5,5 lies inside the 20 px border.
    QTest::mouseClick(NewMailTip::shownTips().first(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(inbox, -1);
    NewMailTip::setOpenHandlers(nullptr, nullptr);
}

void TestNotices::popupSettings_data()
{
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<bool>("tipShown");
    QTest::addColumn<bool>("soundPlayed");
    // An empty value counts as on and "false" as off, whatever the case of its first letter: the
    // last row turns sound off with "False".
    QTest::newRow("both off") << "false" << "false" << false << false;
    QTest::newRow("popup only") << "" << "false" << true << false;
    QTest::newRow("sound only") << "false" << "" << false << true;
    QTest::newRow("both on") << "true" << "true" << true << true;
    QTest::newRow("False with capital F is off too") << "false" << "False" << false << false;
}

void TestNotices::popupSettings()
{
    QFETCH(QString, popup);
    QFETCH(QString, sound);
    QFETCH(bool, tipShown);
    QFETCH(bool, soundPlayed);
    // The fake player appends to this file, so the file's presence shows that a sound was started.
    const QString marker = m_bin.filePath(QStringLiteral("played"));
    QFile::remove(marker);
    // A player left over from an earlier row gets up to 5 s to finish.
    if (QProcess* process = NewMailTip::soundProcess(false))
        process->waitForFinished(5000);
    const qint64 startedBefore = NewMailTip::soundProcess(false) ? NewMailTip::soundProcess(false)->processId() : -1;
    config()->set(SET_POPUP_REMIND, popup);
    config()->set(SET_PLAY_SOUND, sound);
    NewMailData data;
    data.accountID = m_account;
    // mailCount 4 with no ids gives a count tip, which needs no stored mail.
    data.mailCount = 4;
    NewMailTip::showText(data);
    // A tip counts as shown only if it exists and is visible, so a hidden tip left in the list
    // counts as not shown.
    QCOMPARE(!NewMailTip::shownTips().isEmpty() && NewMailTip::shownTips().first()->isVisible(), tipShown);
    QProcess* process = NewMailTip::soundProcess(false);
    if (soundPlayed) {
        QVERIFY(process);
        // The player runs as a separate process; its arguments reach the marker file only once it
        // has run.
        QVERIFY(process->waitForFinished(10000));
        QVERIFY(QFile::exists(marker));
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The script wrote its arguments on one line; the last one must name the new-mail sound
        // file.
        QVERIFY(f.readAll().trimmed().endsWith("newmail.wav"));
    } else {
        // Either no player was started or it is not running, and nothing wrote the marker during
        // this row.
        QVERIFY(!process || process->state() == QProcess::NotRunning);
        QVERIFY(!QFile::exists(marker));
        Q_UNUSED(startedBefore);
    }
}

void TestNotices::popupHidesAfterInput()
{
    NewMailData data;
    data.accountID = m_account;
    data.mailCount = 5;
    NewMailTip::showText(data);
    QCOMPARE(NewMailTip::shownTips().size(), 1);
    // One shared timer hides the popups. It starts only once the user gives some input after a tip
    // appears, so a tip shown while nobody is at the machine stays up.
    QTimer* timer = NewMailTip::hideTimer();
    QVERIFY(timer);
    QVERIFY(!timer->isActive());     // nobody has touched anything yet
    // The input watcher stays armed while it waits for that first input.
    QVERIFY(NewMailTip::inputWatcher()->isArmed());
    QWidget other;
    other.show();
    // A key press in any widget of the application counts as input.
    QTest::keyClick(&other, Qt::Key_A);
    // QTRY lets the event be processed. The watcher then disarms and starts the timer with 5000
    // ms.
    QTRY_VERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5000);
    QVERIFY(!NewMailTip::inputWatcher()->isArmed());
    // Shortening the shared timer shows the hide without waiting 5 s. It is set back to 5000 below
    // because later tests use the same timer.
    timer->setInterval(10);
    timer->start();
    // Hiding empties the pool too, not just the screen.
    QTRY_COMPARE(NewMailTip::poolSize(), 0);
    QTRY_VERIFY(NewMailTip::shownTips().isEmpty());
    timer->setInterval(5000);
}

void TestNotices::lockedPopupShowsNoContent()
{
    const QStringList files = writeMails(1);
    Singleton<IWork>::instance()->startImport(files, m_inbox);
    QVERIFY(Singleton<IWork>::instance()->waitForIdle(60000));
    const QVector<int> ids = MarrowCore::get()->viewIds(m_inbox);
    QVERIFY(!ids.isEmpty());
    // A lock counts only with its password behind it.
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret-lock")), 0);
    // cleanup() resets this flag after the test.
    config()->set(QStringLiteral("isLock"), QStringLiteral("true"));
    NewMailData data;
    data.accountID = m_account;
    data.mailCount = 1;
    data.newMailIDs = {ids.first()};
    NewMailTip::showText(data);
    QCOMPARE(NewMailTip::shownTips().size(), 1);
    NewMailTip* tip = NewMailTip::shownTips().first();
    // While locked, even a single mail gets the account address and a count instead of its sender
    // and subject.
    QCOMPARE(tip->firstLine(), QStringLiteral("me@example.com"));
    QCOMPARE(tip->secondLine(), QStringLiteral("You received 1 emails"));
    int opened = -1;
    int inbox = -1;
    NewMailTip::setOpenHandlers([&opened](int id) { opened = id; }, [&inbox](int account) { inbox = account; });
    QTest::mouseClick(tip, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(opened, -1);           // never a reader window over the lock
    // The locked tip routes the click to the inbox handler with the account id.
    QCOMPARE(inbox, m_account);     // the main window's handler asks for the password
    NewMailTip::setOpenHandlers(nullptr, nullptr);
}

void TestNotices::archiveCutOff_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("cutOff");
    const QDateTime may31(QDate(2026, 5, 31), QTime(14, 30));
    // age picks the dialog's range: 0 all mail (the cut-off is now), 1 three months, 2 six months,
    // 3 one year, 4 two years, and any other value an invalid date. When the target month is
    // shorter, the rows expect its last day.
    QTest::newRow("all") << 0 << may31 << may31;
    QTest::newRow("three months from 31 May") << 1 << may31 << QDateTime(QDate(2026, 2, 28), QTime(14, 30));
    QTest::newRow("six months") << 2 << may31 << QDateTime(QDate(2025, 11, 30), QTime(14, 30));
    QTest::newRow("one year from 29 Feb") << 3 << QDateTime(QDate(2028, 2, 29), QTime(9, 0))
                                           << QDateTime(QDate(2027, 2, 28), QTime(9, 0));
    QTest::newRow("two years") << 4 << may31 << QDateTime(QDate(2024, 5, 31), QTime(14, 30));
    // A cut-off beyond 2038 checks that the seconds value does not overflow a 32-bit count.
    QTest::newRow("past 2038") << 1 << QDateTime(QDate(2040, 6, 15), QTime(12, 0))
                               << QDateTime(QDate(2040, 3, 15), QTime(12, 0));
    QTest::newRow("unknown choice") << 7 << may31 << QDateTime();
}

void TestNotices::archiveCutOff()
{
    QFETCH(int, age);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, cutOff);
    QCOMPARE(NoticeRules::archiveCutOff(age, now), cutOff);
    if (cutOff.isValid()) {
        // The seconds form is the epoch seconds of the same cut-off, and -1 stands for an unknown
        // choice.
        const qint64 seconds = NoticeRules::archiveCutOffSeconds(age, now);
        QCOMPARE(seconds, cutOff.toSecsSinceEpoch());
        QVERIFY(seconds > 0);   // no wrap past 2038
    } else {
        QCOMPARE(NoticeRules::archiveCutOffSeconds(age, now), qint64(-1));
    }
}

void TestNotices::archiveDialogDefaults()
{
    SelArchiveTimeDlg dialog;
    // Five choices, with the one whose data is 1 (three months) selected at first.
    QCOMPARE(dialog.timeRangeCombox()->count(), 5);
    QCOMPARE(dialog.timeRangeCombox()->currentData().toInt(), 1);
    const QDateTime before = QDateTime::currentDateTime().addMonths(-3);
    bool del = true;
    qint64 cut = 0;
    // del and cut start with values opposite to those expected, so a getResult that left them
    // untouched would fail.
    dialog.getResult(del, cut);
    QVERIFY(!del);
    // Two seconds of leeway for the clock moving between the two readings.
    QVERIFY(qAbs(cut - before.toSecsSinceEpoch()) <= 2);
    QVERIFY(dialog.deleteFromServerBox()->isVisibleTo(&dialog));
    dialog.deleteFromServerBox()->setChecked(true);
    // Index 0 (all mail) makes the cut-off the current time, which is checked further below.
    dialog.timeRangeCombox()->setCurrentIndex(0);
    dialog.getResult(del, cut);
    QVERIFY(del);
    // A POP3 account: the choice is not offered and nothing is deleted.
    dialog.offerServerDeletion(false);
    QVERIFY(!dialog.deleteFromServerBox()->isVisibleTo(&dialog));
    dialog.getResult(del, cut);
    QVERIFY(!del);
    dialog.offerServerDeletion(true);
    dialog.deleteFromServerBox()->setChecked(true);
    dialog.getResult(del, cut);
    // With index 0 still selected, the cut-off is now, again within two seconds.
    QVERIFY(qAbs(cut - QDateTime::currentSecsSinceEpoch()) <= 2);
    // Ok accepts; the caller starts the archive only then.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.button(QMessageBox::Ok)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Cancel ends exec() with any result other than Accepted.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.button(QMessageBox::Cancel)->click(); });
    QVERIFY(dialog.exec() != int(QDialog::Accepted));
}

void TestNotices::archiveDialogShowsItsWholeNote_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh_CN";
}

// The red note on deleting from the server is read before the choice is made: every line of it shows, in
// a dialog no smaller than its usual 495 x 180.
void TestNotices::archiveDialogShowsItsWholeNote()
{
    QFETCH(QString, language);
    // The program's own translation, for this test only: the others compare source texts.
    QTranslator translation;
    // English shows the source texts. Other languages load the program's compiled translation from
    // the resources.
    if (language != QLatin1String("en")) {
        QVERIFY(translation.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        // Installed before the dialog is built, so the dialog's texts are translated when it is
        // constructed.
        QCoreApplication::installTranslator(&translation);
    }
    {
        SelArchiveTimeDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("m_tipsLabel"));
        QVERIFY(note && note->isVisible());
        if (language != QLatin1String("en"))
            QVERIFY(note->text().contains(QChar(0x670d)));   // the Chinese text, not the source
        // The dialog is no smaller than its usual 495 x 180.
        QVERIFY(dialog.width() >= 495 && dialog.height() >= 180);
        // heightForWidth gives the height the wrapped text needs at the label's current width,
        // which must not exceed the height the label was given.
        QVERIFY2(note->heightForWidth(note->width()) <= note->height(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(note->heightForWidth(note->width())).arg(note->height())));
        // The label lies wholly inside its parent's area.
        QVERIFY(QRect(QPoint(0, 0), note->parentWidget()->size()).contains(note->geometry()));
        // Mapped into dialog coordinates, the label also lies inside the dialog.
        QVERIFY(dialog.rect().contains(QRect(note->mapTo(&dialog, QPoint(0, 0)), note->size())));
        // Offered again after being hidden (a POP3 account, then an IMAP one), it still fits.
        dialog.offerServerDeletion(false);
        dialog.offerServerDeletion(true);
        QCoreApplication::sendPostedEvents();
        QVERIFY(note->heightForWidth(note->width()) <= note->height());
    }
    // Removed after the dialog's scope has ended. For English nothing was installed, and removal
    // simply finds nothing.
    QCoreApplication::removeTranslator(&translation);
}

void TestNotices::skyletLink_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain link") << "mail.example.com" << "act/page.html"
                                << "https://mail.example.com/act/page.html?sid=S%201&rmkey=R%26K";
    QTest::newRow("link with a query") << "mail.example.com" << "act?id=7"
                                       << "https://mail.example.com/act?id=7&sid=S%201&rmkey=R%26K";
    QTest::newRow("double slashes collapse") << "mail.example.com/" << "/act//x"
                                             << "https://mail.example.com/act/x?sid=S%201&rmkey=R%26K";
    QTest::newRow("blank link") << "mail.example.com" << "   " << "";
    QTest::newRow("no server configured") << "" << "act" << "";
    QTest::newRow("javascript") << "mail.example.com" << "javascript:alert(1)" << "";
    QTest::newRow("data") << "mail.example.com" << "data:text/html,<b>x</b>" << "";
    QTest::newRow("file") << "mail.example.com" << "file:///etc/passwd" << "";
    // A full address on another host is refused, so the sign-in values are not attached to it.
    QTest::newRow("other host keeps the sign-in") << "mail.example.com" << "https://evil.example/steal" << "";
    // A full address on the configured host is accepted and moved to https.
    QTest::newRow("own host, full address") << "mail.example.com" << "http://mail.example.com/a?b=1"
                                            << "https://mail.example.com/a?b=1&sid=S%201&rmkey=R%26K";
    // A leading @ stays part of the path, so the host remains the configured one.
    QTest::newRow("user info trick") << "mail.example.com" << "@evil.example/x" << "https://mail.example.com/@evil.example/x?sid=S%201&rmkey=R%26K";
}

void TestNotices::skyletLink()
{
    QFETCH(QString, base);
    QFETCH(QString, link);
    QFETCH(QString, url);
    const QUrl result = NoticeRules::skyletLinkUrl(base, link, QStringLiteral("S 1"), QStringLiteral("R&K"));
    // FullyEncoded keeps the percent-escapes that the rows compare.
    QCOMPARE(result.toString(QUrl::FullyEncoded), url);
    // Every accepted link points at the configured host.
    if (!url.isEmpty())
        QCOMPARE(result.host(), QStringLiteral("mail.example.com"));
}

void TestNotices::webWindowRefuses_data()
{
    QTest::addColumn<QString>("url");
    // Each row is a scheme or form the window refuses. webWindowLoadsLoopbackPage shows that plain
    // http with a host loads.
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>";
    QTest::newRow("javascript") << "javascript:alert(document.cookie)";
    QTest::newRow("qrc") << "qrc:/rs/mainwindow.qss";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x";
    QTest::newRow("no host") << "http:///x";
}

void TestNotices::webWindowRefuses()
{
    QFETCH(QString, url);
    WebviwDialog window;
    // load() reports a refusal by returning false.
    QVERIFY(!window.load(QUrl(url, QUrl::TolerantMode)));
    // The static entry point refuses too, and leaves the shared window either never created or not
    // visible.
    QVERIFY(!WebviwDialog::openUrl(url));
    QVERIFY(!Singleton<WebviwDialog>::exists() || !Singleton<WebviwDialog>::instance()->isVisible());
    // The network side refuses it too, whatever asks.
    WebSchemeGuard guard;
    QNetworkReply* reply = guard.get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    // The reply may finish later, so QTRY runs the event loop until it does.
    QTRY_VERIFY(reply->isFinished());
    QVERIFY(reply->error() != QNetworkReply::NoError);
    QVERIFY(reply->readAll().isEmpty());
    QCOMPARE(guard.refusedCount(), 1);
    // Deleted here, before the guard on the stack goes out of scope.
    delete reply;
}

void TestNotices::webWindowLoadsLoopbackPage()
{
    PageServer server;
    // LocalHost with no port lets the system pick a free one, read back through serverPort().
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The page embeds a local file: the window must not read it.
    server.page = "<html><head><title>Loopback page</title></head><body>hello<img src=\"file:///etc/hostname\">"
                  "<iframe src=\"data:text/html,inner\"></iframe></body></html>";
    const QString url = QStringLiteral("http://127.0.0.1:%1/notice?x=1").arg(server.serverPort());
    // openUrl shows the shared window and starts loading; refused addresses make it return false
    // (see webWindowRefuses).
    QVERIFY(WebviwDialog::openUrl(url));
    WebviwDialog* window = Singleton<WebviwDialog>::instance();
    // The spy is attached after the load has started; it can still catch loadFinished because the
    // page arrives over a socket and is handled in the event loop that QTRY runs.
    QSignalSpy finished(window->webView(), &QWebView::loadFinished);
    QVERIFY(window->isVisible());
    // Up to 20 s for the page load.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
    QCOMPARE(window->webView()->title(), QStringLiteral("Loopback page"));
    // The recorded paths show the window asked for the exact path and query given.
    QVERIFY(server.paths.contains(QStringLiteral("/notice?x=1")));
    // Navigating away from it to a local file, by the view or by the page's script, goes nowhere.
    const QUrl loaded = window->webView()->url();
    window->webView()->page()->mainFrame()->load(QUrl(QStringLiteral("file:///etc/hostname")));
    window->webView()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.location = 'file:///etc/hostname';"));
    // Gives both attempts time to act before the URL is compared.
    QTest::qWait(300);
    QCOMPARE(window->webView()->url(), loaded);
    QVERIFY(window->webView()->page()->mainFrame()->toPlainText().contains(QStringLiteral("hello")));
    // The window is a shared singleton used by later tests, so it is hidden, not destroyed.
    window->hide();
}

void TestNotices::webWindowStaysShutWhileLocked()
{
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret-lock")), 0);
    config()->set(QStringLiteral("isLock"), QStringLiteral("true"));
    // An earlier test may have left the shared window open; hiding it first means the visibility
    // check below is about this call alone.
    if (Singleton<WebviwDialog>::exists())
        Singleton<WebviwDialog>::instance()->hide();
    // Loopback port 1 is not expected to answer, and openUrl must already return false while the
    // lock is set.
    QVERIFY(!WebviwDialog::openUrl(QStringLiteral("https://127.0.0.1:1/")));
    QVERIFY(!Singleton<WebviwDialog>::exists() || !Singleton<WebviwDialog>::instance()->isVisible());
}

void TestNotices::aboutTexts_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("copyright");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<QString>("copyrightText");
    // A full-width bracketed c, which the rows expect to become the © sign.
    const QString fullWidth = QString(QChar(0xFF08)) + QLatin1Char('c') + QChar(0xFF09);
    // Both items set: the version gets the "version:" prefix and the bracketed sequence is
    // replaced by ©.
    QTest::newRow("both set") << "2.5.1" << fullWidth + "2026 Zedo" << "version:2.5.1" << QString::fromUtf8("\u00a9 2026 Zedo");
    // Without the sequence, the %1 placeholder takes the © instead.
    QTest::newRow("placeholder without the sequence") << "2.5.1" << "Zedo 2026 %1" << "version:2.5.1" << QString::fromUtf8("Zedo 2026 \u00a9");
    QTest::newRow("neither sequence nor placeholder") << "2.5.1" << "Zedo 2026" << "version:2.5.1" << "Zedo 2026";
    // Only the lowest placeholder, %1, is filled; %2 stays as typed.
    QTest::newRow("lowest placeholder only") << "2.5.1" << "%2 Zedo %1" << "version:2.5.1" << QString::fromUtf8("%2 Zedo \u00a9");
    QTest::newRow("empty items") << "" << "" << "version:9.8.7" << "copyright";
}

void TestNotices::aboutTexts()
{
    QFETCH(QString, version);
    QFETCH(QString, copyright);
    QFETCH(QString, versionText);
    QFETCH(QString, copyrightText);
    // Set for every row, so the fallback row has a known version to show.
    Singleton<SysInfo>::instance()->SetSoftVersion(QStringLiteral("9.8.7"));
    config()->set(SET_VERSION, version);
    config()->set(SET_COPYRIGHT, copyright);
    AboutDialog dialog;
    QCOMPARE(dialog.versionText(), versionText);
    QCOMPARE(dialog.copyrightText(), copyrightText);
    // The bottom part stays hidden whatever the texts are.
    QVERIFY(!dialog.bottomWidget()->isVisibleTo(&dialog));
}

void TestNotices::workBar_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("0") << 0 << 0 << 0;
    // Two bars share one percent value: bar 0 covers 0 to 40 %, bar 1 the remaining 60 points. For
    // example, 20 % is half of bar 0, 220 / 2 = 110, and 41 % is 1 of bar 1's 60 points, 360 / 60
    // = 6.
    QTest::newRow("20") << 20 << 110 << 0;
    QTest::newRow("40") << 40 << 220 << 0;
    QTest::newRow("41") << 41 << 220 << 6;
    QTest::newRow("100") << 100 << 220 << 360;
    // Over 100 % neither bar is drawn.
    QTest::newRow("101") << 101 << 0 << 0;
}

void TestNotices::workBar()
{
    QFETCH(int, percent);
    QFETCH(int, first);
    QFETCH(int, second);
    // The arguments are bar index, percent and the bar's full width in px.
    QCOMPARE(WorkModel::barWidth(0, percent, 220), first);
    QCOMPARE(WorkModel::barWidth(1, percent, 360), second);
}

void TestNotices::stripNetworkTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    QTest::newRow("LAN") << int(WorkTitleBar::NetLan) << "LAN" << "normal";
    QTest::newRow("WAN") << int(WorkTitleBar::NetWan) << "WAN" << "normal";
    QTest::newRow("error") << int(WorkTitleBar::NetError) << "network error" << "error";
    QTest::newRow("resetting") << int(WorkTitleBar::NetResetting) << "network reseting" << "reseting";
    // An unknown type keeps the initial checking text and the normal state.
    QTest::newRow("unknown") << 7 << "NETWORK_CHECKING" << "normal";
}

void TestNotices::stripNetworkTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, state);
    WorkTitleBar strip;
    // Before any event, the strip shows the checking text.
    QCOMPARE(strip.networkText(), QStringLiteral("NETWORK_CHECKING"));
    int value = type;
    // The event is delivered through the notify channel and the strip may handle it later, so the
    // check below retries.
    ExecNotify(NOTIFY_STATUS, EV_NETWORK_TYPE, &value);
    QTRY_COMPARE(strip.networkText(), text);
    // The button's work_type property carries the state name given in the row.
    QCOMPARE(strip.networkButton()->property("work_type").toString(), state);
}

void TestNotices::stripSummaryEndsShort_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short") << "Import" << true;
    QTest::newRow("long") << "Importing the mail of the folder Projects of account someone@example.com" << false;
    QTest::newRow("long, Chinese") << QStringLiteral("正在导入账户 someone@example.com 的文件夹 Projects 中的邮件") << false;
}

// The strip shows the start of the running work's summary: a long one ends in an ellipsis (its whole
// text in the tool tip), never loses its start.
void TestNotices::stripSummaryEndsShort()
{
    QFETCH(QString, description);
    QFETCH(bool, whole);
    WorkTitleBar strip;
    // At 900 px the short summary fits whole and the long ones do not.
    strip.resize(900, strip.height());
    // Shown and exposed so the label has its real contents width when the text is shortened.
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    auto work = QSharedPointer<WorkInfo>::create();
    work->setDescription(description);
    // Registered so the strip has a work to summarize, and removed at the end so later tests do
    // not see it.
    const int id = AddWorkInfo(work);
    strip.updateText();
    const QString full = work->getDescription(true);
    // summaryText is the full description; shownSummaryText is the possibly shortened form placed
    // in the label.
    QCOMPARE(strip.summaryText(), full);
    auto* label = strip.findChild<QLabel*>(QStringLiteral("m_textLabel"));
    QVERIFY(label);
    const QString shown = strip.shownSummaryText();
    // The shown text must fit the label's contents width in the label's own font.
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
             qPrintable(QStringLiteral("\"%1\" wider than %2 px").arg(shown).arg(label->contentsRect().width())));
    if (whole) {
        QCOMPARE(shown, full);
        QVERIFY(label->toolTip().isEmpty());
    } else {
        // U+2026 is the single-character ellipsis.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // Everything before the ellipsis is a prefix of the full text: the end is cut and the
        // start kept.
        QVERIFY2(full.startsWith(shown.chopped(1)), qPrintable(shown));
        QCOMPARE(label->toolTip(), full);
    }
    RemoveWorkInfo(id);
}

void TestNotices::stripQuietAfterALook_data()
{
    QTest::addColumn<bool>("look");      // the user opens the work list from the strip
    QTest::addColumn<bool>("newWork");   // then another work starts
    QTest::addColumn<bool>("shown");     // the strip shows the running work's summary after it moves on
    QTest::newRow("not looked at") << false << false << true;
    QTest::newRow("looked at, the work moves on") << true << false << false;
    QTest::newRow("looked at, another work starts") << true << true << true;
}

// Once the user has opened the work list from the strip, the strip says no more of the works seen there;
// a work that starts afterwards is news again.
void TestNotices::stripQuietAfterALook()
{
    QFETCH(bool, look);
    QFETCH(bool, newWork);
    QFETCH(bool, shown);
    WorkTitleBar strip;
    strip.resize(900, strip.height());
    auto work = QSharedPointer<WorkInfo>::create();
    work->setDescription(QStringLiteral("Import"));
    // totalProgress 10 makes the later currentProgress 4 a step partway through the work.
    work->totalProgress = 10;
    QList<int> ids{AddWorkInfo(work)};
    strip.updateText();
    QCOMPARE(strip.summaryText(), work->getDescription(true));
    if (look) {
        QSignalSpy clicked(&strip, &WorkTitleBar::sigClicked);
        // Clicking the collapse button opens the work list: it emits sigClicked once, empties the
        // summary and clears the global status-needs-check flag.
        strip.collapseButton()->click();
        QCOMPARE(clicked.count(), 1);
        QVERIFY(strip.summaryText().isEmpty());
        QVERIFY(!statusNeedCheck());
    }
    if (newWork) {
        // A work added after the look is news again, so the summary comes back.
        auto other = QSharedPointer<WorkInfo>::create();
        other->setDescription(QStringLiteral("Export"));
        ids << AddWorkInfo(other);
    }
    // Progress of the seen work alone does not bring the summary back.
    work->currentProgress = 4;
    strip.updateText();
    // When shown, the summary equals IWork's title description of the current work.
    QCOMPARE(strip.summaryText(), shown ? Singleton<IWork>::instance()->currentTitleDescription() : QString());
    QCOMPARE(strip.summaryText().isEmpty(), !shown);
    // Once no work runs, nothing is shown whatever was seen.
    work->status = WorkInfo::Success;
    for (int id : ids)
        RemoveWorkInfo(id);
    strip.updateText();
    QVERIFY(strip.summaryText().isEmpty());
}

void TestNotices::progressFollowsImport()
{
    const QStringList files = writeMails(300);
    // The count is taken before the import because the inbox already holds earlier tests' mails.
    const int before = IMailFolder::Instance()->mailNumber(m_inbox);
    const int work = Singleton<IWork>::instance()->startImport(files, m_inbox);
    QVERIFY(work > 0);
    // Built in the ImportOld17 mode, as in the other progress tests here.
    ImportDialog dialog(ImportDialog::ImportOld17);
    QStringList texts;
    connect(&dialog, &ImportDialog::sigWorkChanged, [&dialog, &texts] { texts << dialog.statusText(); });
    // watchWork shows the dialog and follows the work until the engine reports its end, then hides
    // it.
    dialog.watchWork(work, QStringLiteral("Import mail"));
    QVERIFY(dialog.isVisible());
    // Either form of modality is accepted.
    QVERIFY(dialog.isModal() || dialog.windowModality() != Qt::NonModal);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.state() == ImportDialog::Finished, 60000);
    QVERIFY(!dialog.isVisible());
    // The final status text ends with the done and total counts, 300 of 300.
    QVERIFY2(dialog.statusText().endsWith(QStringLiteral("300 of 300")), qPrintable(dialog.statusText()));
    // The inbox grows by exactly the 300 imported mails.
    QCOMPARE(IMailFolder::Instance()->mailNumber(m_inbox), before + 300);
}

void TestNotices::progressStopsImport()
{
    // 2000 mails, so the import still has mails left when the stop arrives.
    const QStringList files = writeMails(2000);
    const int before = IMailFolder::Instance()->mailNumber(m_inbox);
    IWork* works = Singleton<IWork>::instance();
    // Hold the engine's worker so that the import is still waiting when Stop is pressed.
    std::atomic<bool> release{false};
    // The engine runs posted tasks on its worker. This task spins until release is set, so the
    // import queued after it waits. The lambda refers to release on this stack frame, so it must
    // be set before the function returns.
    MarrowCore::get()->post([&release] {
        while (!release.load())
            QThread::msleep(5);
    });
    const int work = works->startImport(files, m_inbox);
    QVERIFY(work > 0);
    ImportDialog dialog(ImportDialog::ImportOld17);
    dialog.watchWork(work, QStringLiteral("Import mail"));
    QCOMPARE(dialog.state(), ImportDialog::Running);
    // Stop only sets the work's stop request; the work reads that flag when it runs.
    dialog.stopButton()->click();
    QVERIFY(WorkInfoById(work)->stopRequested.load());
    // The work is ours until the engine reports its end.
    QCOMPARE(dialog.state(), ImportDialog::Running);
    QVERIFY(dialog.isVisible());
    // Frees the worker, so the import runs, sees the stop request and ends as cancelled.
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(dialog.state() == ImportDialog::Stopped, 60000);
    QCOMPARE(works->currentWorkStatus(work), int(WorkInfo::Cancel));
    // Fewer than all 2000 mails arrived.
    QVERIFY(IMailFolder::Instance()->mailNumber(m_inbox) < before + 2000);
    QVERIFY(!dialog.isVisible());
}

void TestNotices::asyncOperationNeedsNoNestedLoop()
{
    ImportDialog dialog(ImportDialog::ImportOld17);
    // Event 27 returns at once (no exec()); the dialog is up and modal.
    dialog.onAsyncOperation(27, QStringLiteral("Moving mail"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.statusText(), QStringLiteral("Moving mail"));
    QVERIFY(!dialog.stopButton()->isVisible());
    // Event 28 replaces the status text.
    dialog.onAsyncOperation(28, QStringLiteral("12/40"));
    QCOMPARE(dialog.statusText(), QStringLiteral("12/40"));
    // After event 32, close() is refused and the box stays up.
    dialog.onAsyncOperation(32, QString());
    dialog.close();
    QVERIFY(dialog.isVisible());   // an unstoppable operation keeps its box
    // Event 29 ends the operation: the box hides and its state becomes Finished.
    dialog.onAsyncOperation(29, QString());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.state(), ImportDialog::Finished);
}

// "Immediate Execution": the runner is prepared for the folder, the dialog's start runs it as an engine
// work and the dialog follows that work to its end; a task that cannot start says so.
void TestNotices::filterRunStartsFromTheDialog()
{
    MailFiterBase rule;
    rule.name = QStringLiteral("cleanup");
    rule.useSubject = true;
    rule.subjectKeys = QStringLiteral("Filter me");
    // The rule deletes mails on this account whose subject holds "Filter me".
    rule.deleteMail = 1;
    QList<MailFiterBase> rules{rule};
    QCOMPARE(IFilterRule::getInstance()->save(m_account, rules), 0);
    // store returns the stored mail's id; one mail matches the rule and the other does not.
    const int hit = EngineTest::Env::store(m_inbox, eml(QStringLiteral("a@example.org"), QStringLiteral("Filter me"), 900001).toUtf8());
    const int other = EngineTest::Env::store(m_inbox, eml(QStringLiteral("a@example.org"), QStringLiteral("Keep me"), 900002).toUtf8());
    QVERIFY(hit > 0 && other > 0);
    CCommonAsyncWithProcess* runner = Singleton<CCommonAsyncWithProcess>::instance();
    // The runner is a shared singleton: the folder and task type set on it here are what the
    // dialog's start runs.
    runner->SetOldMailFilter(m_inbox);
    runner->setTaskType(CCommonAsyncWithProcess::TaskFilterFolder);
    {
        ImportDialog dialog(ImportDialog::ImportOld17);
        dialog.show();
        // startTask hides the start button and watches the work the runner started, whose id is
        // compared next.
        dialog.startTask(ImportDialog::FilterRun, QStringLiteral("import old mail filter"));
        QVERIFY(!dialog.startButton()->isVisible());
        QVERIFY(runner->workId() > 0);
        QCOMPARE(dialog.watchedWork(), runner->workId());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.state() == ImportDialog::Finished, 60000);
        QVERIFY(!dialog.isVisible());
        // Only the matching mail ends up deleted.
        QVERIFY(Singleton<IMail>::instance()->isDeleted(hit));
        QVERIFY(!Singleton<IMail>::instance()->isDeleted(other));
    }
    // An invalid folder id, so the runner cannot start.
    runner->SetOldMailFilter(-7);
    {
        ImportDialog failed(ImportDialog::ImportOld17);
        QSignalSpy ended(&failed, &ImportDialog::sigEnded);
        failed.show();
        failed.startTask(ImportDialog::FilterRun, QString());
        QCOMPARE(failed.statusText(), QStringLiteral("The task could not be started."));
        // The dialog stays Waiting with the stop button disabled; close() then hides it and emits
        // sigEnded once.
        QCOMPARE(failed.state(), ImportDialog::Waiting);
        QVERIFY(!failed.stopButton()->isEnabled());
        failed.close();
        QVERIFY(!failed.isVisible());
        QCOMPARE(ended.count(), 1);
    }
    // Rules are cleared so that later imports into the inbox are not filtered.
    rules.clear();
    QCOMPARE(IFilterRule::getInstance()->save(m_account, rules), 0);
}

void TestNotices::workListControls()
{
    IWork* works = Singleton<IWork>::instance();
    std::atomic<bool> release{false};
    // The worker is held as in progressStopsImport; release must be set before returning, since
    // the lambda refers to it.
    MarrowCore::get()->post([&release] {
        while (!release.load())
            QThread::msleep(5);
    });
    // 1500 mails, so the import is still queued when it is paused and stopped.
    const int work = works->startImport(writeMails(1500), m_inbox);
    QVERIFY(work > 0);
    // Pauses the queued import; its row then reports the pause through WorkStoppingRole.
    works->pauseOrKeepOn(work);
    Work list;
    QSignalSpy states(&list, &Work::sigStatusChanged);
    // Kept open, the list stays up after the works end, until its close button is used (checked at
    // the end).
    list.setKeepOpen(true);
    list.updateView();
    list.show();
    // updateView emits at least one status signal.
    QVERIFY(states.count() >= 1);
    int row = -1;
    // Row r of the list shows the work at(r) of IWork, so the loop finds the import's row.
    for (int r = 0; r < list.rowCount(); ++r) {
        if (works->at(r) == work)
            row = r;
    }
    QVERIFY(row >= 0);
    const QModelIndex status = list.model()->index(row, 1);
    QCOMPARE(status.data(WorkModel::WorkStatusRole).toInt(), int(WorkInfo::Working));
    // While paused, WorkStoppingRole is true and the status stays Working.
    QVERIFY(status.data(WorkModel::WorkStoppingRole).toBool());   // paused
    // Column 0 shows the work's account address.
    QCOMPARE(list.model()->index(row, 0).data().toString(), QStringLiteral("me@example.com"));
    const QRect cell = list.view()->visualRect(status);
    // Beside the stop icon nothing happens; on it the work stops.
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      WorkDelegate::controlRect(WorkDelegate::StopControl, cell, list.view()->fontMetrics()).topLeft() + QPoint(-2, 5));
    QVERIFY(!WorkInfoById(work)->stopRequested.load());
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      WorkDelegate::controlRect(WorkDelegate::StopControl, cell, list.view()->fontMetrics()).center());
    QVERIFY(WorkInfoById(work)->stopRequested.load());
    release = true;
    QVERIFY(works->waitForIdle(60000));
    // The row changes to Cancel once the engine has ended the work.
    QTRY_COMPARE(list.model()->index(row, 1).data(WorkModel::WorkStatusRole).toInt(), int(WorkInfo::Cancel));
    // The user opened it: it stays after the works ended, until its close button.
    QTest::qWait(50);
    QVERIFY(list.isVisible());
    list.getTitleBar()->closeButton()->click();
    QVERIFY(!list.isVisible());
    // Closing through the title bar also clears the keep-open flag.
    QVERIFY(!list.isKeptOpen());
}

void TestNotices::workTextEndsBeforeTheTime_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("running: before the stop icon") << int(WorkInfo::Working);
    QTest::newRow("done: before the time") << int(WorkInfo::Success);
    QTest::newRow("failed: before the time") << int(WorkInfo::Fail);
    QTest::newRow("stopped: before the time") << int(WorkInfo::Cancel);
}

// A work's text longer than its room ends in an ellipsis before the time (or the stop icon) and leaves
// the room between them empty; its tool tip holds the whole text.
void TestNotices::workTextEndsBeforeTheTime()
{
    QFETCH(int, status);
    // Long enough to overflow the text room of the status cell.
    const QString whole = QStringLiteral("Copying 1 mail to \"Customer correspondence of the second quarter\" "
                                         "was refused by the server");
    auto info = QSharedPointer<WorkInfo>::create();
    info->accountID = m_account;
    // The status decides what follows the text: the stop icon while Working, the time otherwise.
    info->status = status;
    info->setDescription(whole);
    const int id = AddWorkInfo(info);
    Work list;
    list.setKeepOpen(true);
    list.updateView();
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    int row = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (Singleton<IWork>::instance()->at(r) == id)
            row = r;
    QVERIFY(row >= 0);
    const QModelIndex index = list.model()->index(row, 1);
    const QRect cell = list.view()->visualRect(index);
    const QFontMetrics metrics = list.view()->fontMetrics();
    // textRect is the room the delegate gives the text within the cell.
    const QRect room = WorkDelegate::textRect(index, cell, metrics);
    // end is the left edge of whatever follows the text.
    const int end = status == WorkInfo::Working
        ? WorkDelegate::controlRect(WorkDelegate::StopControl, cell, metrics).left()
        : WorkDelegate::timeRect(cell).left();
    // The room must end strictly before that edge.
    QVERIFY2(room.right() < end, qPrintable(QStringLiteral("text up to %1, next part at %2").arg(room.right()).arg(end)));

    const QString shown = WorkDelegate::shownText(index, cell, metrics);
    // The font's ellipsis, or three dots where it has none.
    const int mark = shown.endsWith(QChar(0x2026)) ? 1 : shown.endsWith(QLatin1String("...")) ? 3 : 0;
    QVERIFY2(mark > 0 && shown.size() < whole.size(), qPrintable(shown));
    QVERIFY(whole.startsWith(shown.chopped(mark)));
    QVERIFY(metrics.horizontalAdvance(shown) <= room.width());
    // The tool tip may carry the text HTML-escaped, so either form is accepted.
    QVERIFY(index.data(Qt::ToolTipRole).toString().contains(whole.toHtmlEscaped())
            || index.data(Qt::ToolTipRole).toString().contains(whole));

    // What is painted: nothing between the text's room and the part after it, across the text's height.
    const QImage shot = list.view()->viewport()->grab().toImage();
    const int top = cell.center().y() - metrics.height() / 2;
    // The background is sampled just right of the text room, on the cell's top row, where no text
    // is drawn.
    const QRgb background = shot.pixel(room.right() + 1, cell.top() + 1);
    // Every pixel between the room's right edge and end, over one line height centred in the cell,
    // must equal the background; any text painted past its room would differ.
    for (int x = room.right() + 1; x < end; ++x)
        for (int y = top; y < top + metrics.height(); ++y)
            QVERIFY2(shot.pixel(x, y) == background, qPrintable(QStringLiteral("text painted at %1,%2").arg(x).arg(y)));
    RemoveWorkInfo(id);
}

void TestNotices::archiveSuccessAnnounced()
{
    IWork* works = Singleton<IWork>::instance();
    // Three mails give the account something to archive.
    QVERIFY(works->startImport(writeMails(3), m_inbox) > 0);
    QVERIFY(works->waitForIdle(60000));
    Work list;
    list.setKeepOpen(true);
    list.show();
    // The archive waits behind a held worker, paused: its row shows the details link and "Continue".
    std::atomic<bool> release{false};
    // The worker is held so the archive is still waiting when it is paused; release must be set
    // before returning.
    MarrowCore::get()->post([&release] {
        while (!release.load())
            QThread::msleep(5);
    });
    // The cut-off comes after the mails' Date header, so the mails imported here fall before it.
    const int archive = Singleton<CImapAchiveWrapper>::instance()->startNew(
        m_account, 0, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), false);
    QVERIFY(archive > 0);
    // Paused while still waiting, the archive's row shows the pause control as "Continue".
    works->pauseOrKeepOn(archive);
    list.updateView();
    int row = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (works->at(r) == archive)
            row = r;
    QVERIFY(row >= 0);
    const QRect cell = list.view()->visualRect(list.model()->index(row, 1));
    const QFontMetrics metrics = list.view()->fontMetrics();
    const QRect pause = WorkDelegate::controlRect(WorkDelegate::PauseControl, cell, metrics);
    const QRect detail = WorkDelegate::controlRect(WorkDelegate::DetailControl, cell, metrics);
    const QRect stop = WorkDelegate::controlRect(WorkDelegate::StopControl, cell, metrics);
    // Each caption fits its zone, and the zones stand apart inside the cell.
    QVERIFY(pause.width() >= metrics.horizontalAdvance(WorkDelegate::tr("Continue")) + 8);
    QVERIFY(pause.width() >= metrics.horizontalAdvance(WorkDelegate::tr("Pause")) + 8);
    QVERIFY(detail.width() >= metrics.horizontalAdvance(WorkDelegate::tr("Details")));
    // From left to right: details, pause, stop, all inside the cell.
    QVERIFY(detail.right() < pause.left() && pause.right() < stop.left() && stop.right() <= cell.right());
    // More than 150 px of the cell are left for the text before the details link.
    QVERIFY(detail.left() > cell.left() + 150);
    // A click on the button's right end continues the archive.
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(pause.right() - 2, pause.center().y()));
    QVERIFY(!WorkInfoById(archive)->paused.load());
    release = true;
    QVERIFY(works->waitForIdle(60000));
    QCOMPARE(works->currentWorkStatus(archive), int(WorkInfo::Success));
    QWidget* box = nullptr;
    // The done box is searched for by object name among the visible top-level widgets; QTRY
    // retries until the work's end has reached the interface.
    QTRY_VERIFY((box = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("archiveDoneBox") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    }()));
    // The title is "FileMailing-" followed by the account name.
    QCOMPARE(box->windowTitle(), QStringLiteral("FileMailing-%1").arg(AccountMgr::Instance()->GetAccountName(m_account)));
    auto* message = qobject_cast<Messagebox*>(box);
    QVERIFY(message);
    // The text is built from the work's total count and 0 by Work::archiveDoneText.
    QCOMPARE(message->text(), Work::archiveDoneText(WorkInfoById(archive)->totalProgress.load(), 0));
    box->close();
}

void TestNotices::olderMailStep_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("collecting");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<int>("step");
    // The rows' cases: a count not yet known (-1) remembers the folder, 0 forgets it, and a
    // collection already running tells the user it is busy.
    QTest::newRow("no count yet") << -1 << false << "100" << int(OlderMailFlow::RememberFolder);
    QTest::newRow("nothing waits") << 0 << false << "100" << int(OlderMailFlow::ForgetFolder);
    QTest::newRow("collecting already") << 50 << true << "100" << int(OlderMailFlow::TellBusy);
    // A count equal to the threshold fetches without asking (100 of 100); one above it asks how
    // many.
    QTest::newRow("at the threshold") << 100 << false << "100" << int(OlderMailFlow::FetchWithoutAsking);
    QTest::newRow("past the threshold") << 101 << false << "100" << int(OlderMailFlow::AskHowMany);
    // An unset threshold asks even for one mail, and so does one that is not a number.
    QTest::newRow("threshold unset, one mail") << 1 << false << "" << int(OlderMailFlow::AskHowMany);
    QTest::newRow("threshold not a number") << 5 << false << "ten" << int(OlderMailFlow::AskHowMany);
}

void TestNotices::olderMailStep()
{
    QFETCH(int, waiting);
    QFETCH(bool, collecting);
    QFETCH(QString, threshold);
    QFETCH(int, step);
    // The predicate reads the threshold text from the row, so the decision is made without
    // touching the stored settings.
    const auto asks = [&threshold](int n) { return SettingsReaders::olderMailAsksUserValue(threshold, n); };
    // collectStep takes the waiting count, the collecting flag and the predicate, and its result
    // is compared as an int.
    QCOMPARE(int(OlderMailFlow::collectStep(waiting, collecting, asks)), step);
}

// Unlike the GUI-less main, QTEST_MAIN gives the widget application that the windows shown here
// need.
QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
