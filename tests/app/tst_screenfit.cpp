// The main window fits a small screen (1280 x 800, 1366 x 768) in English and in Chinese: its least size
// leaves room for the screen's panel, and at that size its buttons (maximise, close, the tool bar's, the
// status strip's) stay inside the window. The window is one per process: each language runs in a child
// process of this test.
#include "FirstShowRecorder.h"
#include "Language.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"

#include "marrow/CConfigMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "tessel/Notify.h"

#include <QAbstractButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSplitter>
#include <QtTest>

namespace {

const char* const kLanguageVariable = "ZEDO_SCREENFIT_LANGUAGE";
// The room a 1280 x 800 or a 1366 x 768 screen leaves below a panel of 28 px.
const QSize kSmallArea(1280, 740);

QString where(QWidget* w, QWidget* top)
{
    const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    return QStringLiteral("%1 (%2) at %3,%4 %5x%6")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
        .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void fitsSmallScreens_data();
    void fitsSmallScreens();
    void measureInThisProcess();
};

void TestScreenFit::fitsSmallScreens_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("english") << "en";
    QTest::newRow("chinese") << "zh_CN";
}

void TestScreenFit::fitsSmallScreens()
{
    QFETCH(QString, language);
    if (qEnvironmentVariableIsSet(kLanguageVariable))
        QSKIP("the child process measures only");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLanguageVariable), language);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("measureInThisProcess")});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(100000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("PASS   : TestScreenFit::measureInThisProcess")), qPrintable(output));
}

void TestScreenFit::measureInThisProcess()
{
    const QString language = qEnvironmentVariable(kLanguageVariable);
    if (language.isEmpty())
        QSKIP("runs in the child process of fitsSmallScreens");
    QCoreApplication::setApplicationName(QStringLiteral("Zedo"));
    QCOMPARE(Language::install(qApp, language), language);
    auto engine = std::make_unique<MarrowTest::Env>();
    QVERIFY(engine->started);
    const int account = engine->addAccount(QStringLiteral("someone.with.a.long.name@example.com"), QStringLiteral("POP"));
    QVERIFY(account > 0);
    const int inbox = IMailFolder::Instance()->inboxID(account);
    QVERIFY(engine->store(inbox, MarrowTest::makeMail(QStringLiteral("A mail"), QStringLiteral("ann@example.com"),
                                                      QStringLiteral("someone.with.a.long.name@example.com"),
                                                      QDateTime::currentDateTime(), QStringLiteral("Hello"))) > 0);
    ModalCloser closer;
    MainWindow* window = Singleton<MainWindow>::instance();
    FirstShowRecorder firstShow(window);
    window->markReady();
    emit window->sigInited();
    window->selectFolder(inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), inbox);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // A first start (nothing stored) on this small screen (800 x 600): the window is placed on the screen
    // and as high as it is when it is first shown (its least width may be wider), and nothing moves it
    // afterwards (a window manager may ignore a move of a shown window).
    QVERIFY(firstShow.shown());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect atShow = firstShow.geometry();
    const QString shownAt = QStringLiteral("shown at %1,%2 %3x%4 on %5x%6")
                                .arg(atShow.x()).arg(atShow.y()).arg(atShow.width()).arg(atShow.height())
                                .arg(screen.width()).arg(screen.height());
    QVERIFY2(screen.contains(atShow.topLeft()), qPrintable(shownAt));
    QVERIFY2(atShow.height() <= screen.height(), qPrintable(shownAt));
    QCOMPARE(window->geometry(), atShow);

    // Placed on screens of each size (nothing stored), the window lies inside the available area, centred
    // there, and can still be made as small as a 1280 x 800 screen needs.
    Singleton<CConfigMgr>::instance()->setMainWindowMaximized(false);
    const QList<QRect> areas = {QRect(0, 0, 1280, 770), QRect(0, 0, 1366, 740), QRect(0, 0, 1600, 1000),
                                QRect(0, 0, 1920, 1040), QRect(1920, 0, 1600, 870), QRect(-1366, 312, 1366, 768)};
    for (const QRect& area : areas) {
        // As at a first start: the placement on the previous screen is forgotten.
        Singleton<CConfigMgr>::instance()->setMainWindowGeometry(QRect());
        window->placeOnScreen(area);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect placed = window->geometry();
        const QString at = QStringLiteral("%1x%2 area at %3,%4: window at %5,%6 %7x%8")
                               .arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())
                               .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height());
        qInfo("%s: %s", qPrintable(language), qPrintable(at));
        QVERIFY2(area.contains(placed), qPrintable(at));
        QVERIFY2(qAbs((placed.left() - area.left()) - (area.right() - placed.right())) <= 1, qPrintable(at));
        QVERIFY2(qAbs((placed.top() - area.top()) - (area.bottom() - placed.bottom())) <= 1, qPrintable(at));
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        QVERIFY2(least.width() <= kSmallArea.width() && least.height() <= kSmallArea.height(),
                 qPrintable(QStringLiteral("least %1 x %2 after placing on the %3")
                                .arg(least.width()).arg(least.height()).arg(at)));
    }
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    qInfo("%s: least size %d x %d", qPrintable(language), least.width(), least.height());

    window->resize(kSmallArea);
    QTRY_COMPARE(window->size(), kSmallArea);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Every button shown lies wholly inside the window, none over another of its row.
    const QRect inside = window->rect();
    QList<QAbstractButton*> shown;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && b->window() == window)
            shown << b;
    QVERIFY(shown.size() > 10);
    for (QAbstractButton* b : shown) {
        const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
        QVERIFY2(inside.contains(r), qPrintable(where(b, window)));
        for (QAbstractButton* other : shown) {
            if (other == b || other->parentWidget() != b->parentWidget() || b->isAncestorOf(other)
                || other->isAncestorOf(b))
                continue;
            QVERIFY2(!r.intersects(QRect(other->mapTo(window, QPoint(0, 0)), other->size())),
                     qPrintable(where(b, window) + QStringLiteral(" covers ") + where(other, window)));
        }
    }
    // The panes keep a usable width: folder tree, list and reading pane.
    for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
        if (!splitter->isVisibleTo(window) || splitter->orientation() != Qt::Horizontal)
            continue;
        for (int i = 0; i < splitter->count(); ++i)
            if (splitter->widget(i)->isVisibleTo(window))
                QVERIFY2(splitter->widget(i)->width() >= 150, qPrintable(where(splitter->widget(i), window)));
    }
    DeleteAllNotify();
    engine.reset();
}

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
