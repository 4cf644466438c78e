// Pushed notices end to end: the engine's requester logs in to a loopback web API over HTTPS with its
// own CA, fetches the icon and bubble notices through the push library, and the program's receiver
// stores the icon per account and shows the bubble dialog with its carousel and link.
#include "SkyletDialog.h"
#include "SkyletSignal.h"
#include "WebApiServer.h"

#include "gantry/TitleBar.h"

#include "marrow/AccountMgr.h"
#include "marrow/MarrowEnv.h"
#include "marrow/TolanSkylet.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SettingsSingleton.h"

#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
#include <QWindow>
#include <QScreen>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray pngBase64(const QColor& color)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

void setSetting(const char* key, const QString& value)
{
    Singleton<SettingsSingleton>::instance()->setValue(QString::fromLatin1(key), value);
}

} // namespace

class TestSkylet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void notConfiguredIsAClearState();
    void fetchesOverHttpsWithOwnCa();
    void untrustedServerFetchesNothing();
    void requestWaitsBeforeFetching();
    void everyAccountIsFetched();
    void carouselWithoutPictures();
    void carouselTurns();
    void noticePlacement_data();
    void noticePlacement();
    void noticeStandsOverTheMainWindow_data();
    void noticeStandsOverTheMainWindow();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_certs;
    QString m_cert;
    WebApiServer m_server;
    int m_account = -1;
};

void TestSkylet::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("ZEDO_HOME", m_home.path().toUtf8());
    ResetDataRootForTests();
    std::string logError;
    QCOMPARE(LogInit::InitLog(logError), 0);
    QVERIFY2(StartupMarrowEnv(), qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("alice@example.com");
    account.password = QStringLiteral("secret pass");
    QString error;
    m_account = AccountMgr::Instance()->addAccountUnchecked(account, &error);
    QVERIFY2(m_account > 0, qPrintable(error));

    m_cert = m_certs.filePath(QStringLiteral("cert.pem"));
    const QString key = m_certs.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                              m_cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                              "subjectAltName=IP:127.0.0.1"});
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);
    QVERIFY(m_server.start(m_cert, key));
    m_server.setReply(QStringLiteral("login"), "{\"code\":0,\"sid\":\"SID-9\",\"rmkey\":\"RM-9\"}");
    m_server.setReply(QStringLiteral("icon"), "{\"code\":\"S_OK\",\"var\":{\"activityId\":17,\"picIcon\":\"" + pngBase64(Qt::red)
                                                  + "\",\"picIconUrl\":\"act/icon.html\",\"subject\":\"Spring\"}}");
    m_server.setReply(QStringLiteral("bubble"), "{\"code\":\"S_OK\",\"var\":[{\"activityId\":9,\"bubbleShowTimes\":2,"
                                                "\"bubbleTurnsSec\":3,\"picBubbleUrl\":\"act/bubble?id=9\",\"picBubble1\":\""
                                                    + pngBase64(Qt::green) + "\",\"picBubble2\":\"" + pngBase64(Qt::blue)
                                                    + "\",\"subject\":\"B\"}]}");
}

void TestSkylet::cleanupTestCase()
{
    Singleton<TolanSkylet>::instance()->waitIdle(30000);
    DeleteAllNotify();
    ShutdownMarrowEnv();
}

void TestSkylet::notConfiguredIsAClearState()
{
    setSetting("webApiServer", QString());
    TolanSkylet* sky = Singleton<TolanSkylet>::instance();
    QVERIFY(!sky->getSkylet(m_account));
    QCOMPARE(sky->lastOutcome(), TolanSkylet::NotConfigured);
    QCOMPARE(sky->requestAll(), 0);
    QVERIFY(m_server.requests().isEmpty());
}

void TestSkylet::fetchesOverHttpsWithOwnCa()
{
    setSetting("webApiServer", QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    setSetting("webApiCaFile", m_cert);
    SkyletSignal* receiver = Singleton<SkyletSignal>::instance();
    QSignalSpy icons(receiver, &SkyletSignal::skyletIconSignal);
    TolanSkylet* sky = Singleton<TolanSkylet>::instance();
    QVERIFY(sky->getSkylet(m_account));
    QVERIFY(sky->waitIdle(30000));
    QCOMPARE(sky->lastOutcome(), TolanSkylet::Fetched);
    QTRY_COMPARE(icons.count(), 1);
    const SkyletDate icon = icons.first().first().value<SkyletDate>();
    QCOMPARE(icon.accountId, m_account);
    QCOMPARE(icon.sid, QStringLiteral("SID-9"));
    QCOMPARE(QImage(icon.iconPath).pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(receiver->hasIcon(m_account));
    // The login carried the account's own credentials.
    bool sawLogin = false;
    for (const RecordedRequest& r : m_server.requests()) {
        if (r.name == QLatin1String("login")) {
            sawLogin = true;
            QVERIFY(r.body.contains(QStringLiteral("alice@example.com")));
        }
    }
    QVERIFY(sawLogin);

    QTRY_VERIFY(receiver->dialogOf(m_account));
    SkyletDialog* dialog = receiver->dialogOf(m_account);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->pictureCount(), 2);
    QCOMPARE(QImage(dialog->currentPicture()).pixelColor(1, 1), QColor(Qt::green));
    QVERIFY(dialog->dot(0)->isVisibleTo(dialog) && dialog->dot(1)->isVisibleTo(dialog));
    QVERIFY(!dialog->dot(2)->isVisibleTo(dialog));
    QCOMPARE(dialog->carouselTimer()->interval(), 3000);
    const QUrl link = dialog->linkUrl();
    QCOMPARE(link.toString(), QStringLiteral("https://127.0.0.1:%1/act/bubble?id=9&sid=SID-9&rmkey=RM-9").arg(m_server.port()));
    QUrl opened;
    SkyletDialog::setUrlOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    dialog->pictureButton()->click();
    QCOMPARE(opened, link);
    SkyletDialog::setUrlOpener(nullptr);
}

void TestSkylet::untrustedServerFetchesNothing()
{
    setSetting("webApiServer", QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    setSetting("webApiCaFile", QString());
    TolanSkylet* sky = Singleton<TolanSkylet>::instance();
    QVERIFY(sky->getSkylet(m_account));
    QVERIFY(sky->waitIdle(30000));
    QCOMPARE(sky->lastOutcome(), TolanSkylet::LoginFailed);
    QVERIFY(!sky->lastError().isEmpty());
}

void TestSkylet::requestWaitsBeforeFetching()
{
    setSetting("webApiServer", QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    setSetting("webApiCaFile", m_cert);
    m_server.clearRequests();
    SkyletSignal* receiver = Singleton<SkyletSignal>::instance();
    receiver->setFetchDelay(300);
    QCOMPARE(Singleton<TolanSkylet>::instance()->requestAll(), 1);
    QTest::qWait(100);
    QVERIFY(m_server.requests().isEmpty());   // not before the delay
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), 20000);
    QVERIFY(Singleton<TolanSkylet>::instance()->waitIdle(30000));
    receiver->setFetchDelay(60000);
}

// A second account asking while the first one's fetch still runs waits its turn: both are fetched.
void TestSkylet::everyAccountIsFetched()
{
    setSetting("webApiServer", QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    setSetting("webApiCaFile", m_cert);
    MailAccount second;
    second.address = QStringLiteral("bob@example.com");
    second.password = QStringLiteral("other pass");
    QString error;
    const int bob = AccountMgr::Instance()->addAccountUnchecked(second, &error);
    QVERIFY2(bob > 0, qPrintable(error));
    m_server.clearRequests();
    // The first login answers late, so the second request comes while the first fetch runs.
    m_server.setDelay(QStringLiteral("login"), 0.5);
    SkyletSignal* receiver = Singleton<SkyletSignal>::instance();
    QVERIFY(!receiver->hasIcon(bob));
    TolanSkylet* sky = Singleton<TolanSkylet>::instance();
    QVERIFY(sky->getSkylet(m_account));
    QVERIFY2(sky->getSkylet(bob), qPrintable(sky->lastError()));
    QVERIFY(sky->waitIdle(30000));
    m_server.setDelay(QStringLiteral("login"), 0);
    QCOMPARE(sky->lastOutcome(), TolanSkylet::Fetched);
    QStringList logins;
    for (const RecordedRequest& r : m_server.requests()) {
        if (r.name != QLatin1String("login"))
            continue;
        for (const QString& address : {QStringLiteral("alice@example.com"), QStringLiteral("bob@example.com")})
            if (r.body.contains(address))
                logins << address;
    }
    // In the order asked.
    QCOMPARE(logins, (QStringList{"alice@example.com", "bob@example.com"}));
    // The log names each account's fetch.
    QFile log(GetDataRoot() + QStringLiteral("/log/mail_log.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    for (int account : {m_account, bob})
        QVERIFY2(logText.contains(QStringLiteral("pushed notices of account %1 fetched").arg(account)), qPrintable(logText.right(2000)));
    QTRY_VERIFY(receiver->hasIcon(bob));
    QVERIFY(receiver->hasIcon(m_account));
    QTRY_VERIFY(receiver->dialogOf(bob));
}

void TestSkylet::carouselWithoutPictures()
{
    SkyletDialog dialog;
    const QString a = m_home.filePath(QStringLiteral("a.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(a);
    dialog.setData({a, a}, 1, QStringLiteral("x"), m_account, QStringLiteral("s"), QStringLiteral("r"));
    QVERIFY(dialog.carouselTimer()->isActive());
    // A later notice without pictures stops the turning instead of dividing by zero.
    dialog.setData({}, 1, QStringLiteral("x"), m_account, QStringLiteral("s"), QStringLiteral("r"));
    QVERIFY(!dialog.carouselTimer()->isActive());
    QCOMPARE(dialog.pictureCount(), 0);
    QMetaObject::invokeMethod(dialog.carouselTimer(), "timeout");
    QCOMPARE(dialog.currentIndex(), 0);
    QVERIFY(dialog.currentPicture().isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!dialog.dot(i)->isVisibleTo(&dialog));
}

void TestSkylet::carouselTurns()
{
    SkyletDialog dialog;
    QStringList pictures;
    for (int i = 0; i < 5; ++i) {
        pictures << m_home.filePath(QStringLiteral("p%1.png").arg(i));
        QImage(4, 4, QImage::Format_ARGB32).save(pictures.last());
    }
    dialog.setData(pictures, 2, QString(), m_account, QString(), QString());
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        QMetaObject::invokeMethod(dialog.carouselTimer(), "timeout");
        seen << dialog.currentIndex();
    }
    QCOMPARE(seen, (QList<int>{1, 2, 0, 1}));   // only the first three pictures show
    for (int i = 0; i < 3; ++i)
        QVERIFY(dialog.dot(i)->isVisibleTo(&dialog));
    dialog.dot(2)->click();
    QCOMPARE(dialog.currentPicture(), pictures[2]);
    QVERIFY(dialog.dot(2)->isChecked());
}

// Where bubble notices stand: never over a modal dialog (they wait until it closes, and one standing
// when a modal dialog opens steps aside and comes back where it stood), and a second notice cascades so
// that the first one's title bar stays in view.
void TestSkylet::noticePlacement_data()
{
    QTest::addColumn<QString>("modal");   // "": none; "before": open before the notices come; "after": opens over them
    QTest::addColumn<int>("notices");     // how many accounts' notices come
    QTest::newRow("one notice") << "" << 1;
    QTest::newRow("two notices cascade") << "" << 2;
    QTest::newRow("a modal dialog open: they wait for it") << "before" << 2;
    QTest::newRow("a modal dialog opens: they step aside and come back") << "after" << 2;
}

void TestSkylet::noticePlacement()
{
    QFETCH(QString, modal);
    QFETCH(int, notices);
    static int nextAccount = 9000;   // accounts of their own: a new notice dialog each
    SkyletSignal* receiver = Singleton<SkyletSignal>::instance();
    for (QWidget* w : QApplication::topLevelWidgets())   // notices of the cases before
        if (qobject_cast<SkyletDialog*>(w))
            w->close();
    QDialog dialog;
    dialog.setModal(true);
    dialog.resize(300, 200);
    if (modal == QLatin1String("before")) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    QList<int> accounts;
    for (int i = 0; i < notices; ++i) {
        SkyletDate data;
        data.accountId = ++nextAccount;
        accounts << data.accountId;
        receiver->slotSkyletBunbble(data);
        QVERIFY(receiver->dialogOf(data.accountId));
    }
    QList<QPoint> placed;
    if (modal != QLatin1String("before")) {
        for (int account : accounts) {
            QVERIFY(receiver->dialogOf(account)->isVisible());
            placed << receiver->dialogOf(account)->pos();
        }
    }
    if (modal == QLatin1String("after")) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    if (!modal.isEmpty()) {
        for (int account : accounts)
            QVERIFY(!receiver->dialogOf(account)->isVisible());
        dialog.hide();
        for (int account : accounts)
            QTRY_VERIFY(receiver->dialogOf(account)->isVisible());
    }
    for (int i = 0; i < accounts.size(); ++i) {
        SkyletDialog* notice = receiver->dialogOf(accounts[i]);
        if (i < placed.size())
            QCOMPARE(notice->pos(), placed[i]);
        if (i > 0) {
            const SkyletDialog* before = receiver->dialogOf(accounts[i - 1]);
            QVERIFY(notice->pos() != before->pos());
            // Where the screen has room for a cascade of five, the later one stands below the earlier one's
            // title bar; on a screen too low for that, it still stands right of and below it, so the start of
            // each title stays in view.
            const int title = before->getTitleBar()->height();
            const QRect fifth(receiver->dialogOf(accounts[0])->pos() + QPoint(1, 1) * (4 * title), notice->size());
            const int down = QGuiApplication::primaryScreen()->availableGeometry().contains(fifth) ? title : 1;
            QVERIFY2(notice->x() > before->x() && notice->y() >= before->y() + down,
                     qPrintable(QStringLiteral("%1,%2 after %3,%4").arg(notice->x()).arg(notice->y()).arg(before->x()).arg(before->y())));
        }
    }
    for (int account : accounts)
        receiver->dialogOf(account)->close();
}

// With a main window, a notice stands over it where the person sees it: it shows while the main window
// is the active window, as its child window (kept over it by the window manager, beneath a composer or
// dialog brought up later) and without taking the keyboard focus; otherwise it waits for the main
// window to be active again. A modal box that closes over a composer does not bring it back there.
void TestSkylet::noticeStandsOverTheMainWindow_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("standingBefore");   // the notice stood over the main window before the situation
    QTest::newRow("main window active") << "main" << false;
    QTest::newRow("composer active") << "composer" << false;
    QTest::newRow("a modal box over the composer") << "box" << false;
    QTest::newRow("a modal box over the composer, closed") << "box closed" << false;
    QTest::newRow("standing; composer active, a modal box opened and closed") << "box closed" << true;
    QTest::newRow("main window hidden") << "hidden" << false;
    QTest::newRow("standing; main window hidden (lock, tray)") << "hidden" << true;
    QTest::newRow("main window minimized") << "minimized" << false;
    QTest::newRow("standing; main window minimized") << "minimized" << true;
}

void TestSkylet::noticeStandsOverTheMainWindow()
{
    QFETCH(QString, situation);
    QFETCH(bool, standingBefore);
    static int nextAccount = 9500;
    SkyletSignal* receiver = Singleton<SkyletSignal>::instance();
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    auto* search = new QLineEdit(&main);
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(10, 10, -10, -10));
    QWidget composer;
    auto* body = new QLineEdit(&composer);
    composer.resize(400, 300);
    receiver->setMainWindow(&main);
    main.show();
    composer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composer));
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    search->setFocus();
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QTRY_COMPARE(QApplication::focusWidget(), search);
    SkyletDate data;
    data.accountId = ++nextAccount;
    if (standingBefore) {
        receiver->slotSkyletBunbble(data);
        QVERIFY(receiver->dialogOf(data.accountId)->isVisible());
    }
    const QPoint stood = standingBefore ? receiver->dialogOf(data.accountId)->pos() : QPoint();

    QDialog box(&composer);
    box.setModal(true);
    box.resize(200, 100);
    if (situation != QLatin1String("main") && situation != QLatin1String("hidden")
        && situation != QLatin1String("minimized")) {
        composer.activateWindow();
        body->setFocus();
        QTRY_COMPARE(QApplication::activeWindow(), &composer);
    }
    if (situation.startsWith(QLatin1String("box"))) {
        box.show();
        QTRY_COMPARE(QApplication::activeWindow(), &box);
    } else if (situation == QLatin1String("hidden")) {
        main.hide();
        composer.activateWindow();   // the window manager activates another window
        QTRY_COMPARE(QApplication::activeWindow(), &composer);
    } else if (situation == QLatin1String("minimized")) {
        main.showMinimized();
        QTRY_VERIFY(main.isMinimized());
        // The window manager minimizes the notices along with their main window.
        if (SkyletDialog* standing = receiver->dialogOf(data.accountId))
            standing->setWindowState(standing->windowState() | Qt::WindowMinimized);
    }
    if (!standingBefore)
        receiver->slotSkyletBunbble(data);
    SkyletDialog* notice = receiver->dialogOf(data.accountId);
    QVERIFY(notice);
    if (situation == QLatin1String("box closed")) {
        box.hide();
        composer.activateWindow();   // as the window manager does
        QTRY_COMPARE(QApplication::activeWindow(), &composer);
        // The box's closing is over (its notices would come back at the next turn of the event loop).
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), body);
    }
    const bool atOnce = situation == QLatin1String("main");
    QCOMPARE(notice->isVisible(), atOnce);
    if (!atOnce) {
        // The person comes back to the main window: the notice shows over it.
        box.hide();
        main.showNormal();
        main.activateWindow();
        search->setFocus();
        QTRY_VERIFY(notice->isVisible());
        if (standingBefore)
            QCOMPARE(notice->pos(), stood);
    }
    QVERIFY(notice->windowHandle());
    QCOMPARE(notice->windowHandle()->transientParent(), main.windowHandle());
    QVERIFY(main.frameGeometry().contains(notice->frameGeometry().center()));
    QVERIFY(!notice->isMinimized());
    notice->close();
    receiver->setMainWindow(nullptr);
}

QTEST_MAIN(TestSkylet)
#include "tst_skylet.moc"
