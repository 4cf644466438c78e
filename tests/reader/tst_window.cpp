// Reader windows and their action bar over a real engine store: one window per mail, titles, the
// action bar's per-mail state and commands, closing when the engine removes the mail or an answer
// starts, the walk over every pane, and the resources the pane and the header block name.
#include "../shared/EngineTestEnv.h"
#include "MailHeader.h"
#include "MailReader.h"
#include "MailReaderWindow.h"
#include "MailToolBar.h"
#include "MailToolBarState.h"
#include "SafeMailPage.h"
#include "WriterHandoff.h"
#include "gantry/Action.h"
#include "gantry/TitleBar.h"
#include "marrow/AccountMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MarrowTypes.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QHoverEvent>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <thread>

namespace {

// Stands in for the main window: it holds the embedded pane and re-emits work states.
class FakeMainWindow : public QWidget
{
    Q_OBJECT
public:
signals:
    // A reader window opened while this object holds the main pane connects this signal to its own
    // pane's slotWorkStatus. statusOfTheMainWindowReachesThePanes checks for that connection.
    void sigStatusChanged(int, int);
};

// Lists the texts of a menu's actions, skipping separators and marking disabled ones with "
// (off)". This lets one comparison check texts and enabled states together, e.g. {"Reply",
// "Reply(With attachment) (off)"}.
QStringList enabledTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return texts;
}

// How many slots hang on a signal of an object.
struct ReceiverCount : QObject {
    // Used to prove that re-setting a mail on the tool bar replaces a button's clicked connection
    // instead of adding another one.
    static int of(QObject* object, const char* signal)
    {
        // The protected member taken as a member of QObject: called on the object as what it is.
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        // The pointer to a QObject member can be invoked on any QObject, not only on a
        // ReceiverCount.
        return (object->*receivers)(signal);
    }
};

// Closes every composer, discarding what a save question asks about.
void closeComposers()
{
    // Every 50 ms the timer answers any modal dialog with Discard, so a save question cannot block
    // closeAllWin(). The timer stops when it goes out of scope at the end of this function.
    QTimer discard;
    QObject::connect(&discard, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QMessageBox::Discard);
    });
    discard.start(50);
    MailWriterWindow::closeAllWin();
    // Deletes the closed composers now, so later tests that count windows start clean.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs up to 50 rounds of event processing and deferred deletion, stopping early once the QPointer
// goes null. It returns true only if the window was deleted. A test that expects a window to stay
// negates the result and pays all 50 rounds.
bool closedSoon(QPointer<MailReaderWindow> window)
{
    for (int i = 0; i < 50 && window; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return window.isNull();
}

} // namespace

// Shares one engine environment with one account, its inbox, its deleted folder and an archive
// folder. Each test stores its own fixtures. cleanup() resets the static hooks and closes every
// reader window after each test, so no test sees another's windows or callbacks.
class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void titles_data();
    void titles();
    void barState_data();
    void barState();
    void resourcesResolve_data();
    void resourcesResolve();
    void headerButtonPicturesResolve();
    void oneWindowPerMail();
    void windowLayout();
    void labelAndRuleButtonsStayHidden_data();
    void labelAndRuleButtonsStayHidden();
    void actionBarLabelsStayApart_data();
    void actionBarLabelsStayApart();
    void closesWhenTheEngineRemovesItsMail();
    void forEachReaderVisitsEveryPane();
    void statusOfTheMainWindowReachesThePanes();
    void answerClosesOnlyWhenAComposerOpened();
    void replyOpensTheComposer();
    void writeMailFromTheHeader();
    void barFollowsTheMail();
    void barCommands();
    void temporaryMailFromAFile();

private:
    // A negative folder means m_inbox; here an id of 0 also counts as a failure and is logged.
    int store(const QString& fixture, int folder = -1);

    std::unique_ptr<EngineTest::Env> m_env;
    int m_account = -1;
    int m_inbox = -1;
    int m_deleted = -1;
    int m_archive = -1;
};

int tst_Window::store(const QString& fixture, int folder)
{
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QString error;
    const int id = MarrowCore::get()->storeMessage(folder < 0 ? m_inbox : folder, f.readAll(), 0, &error);
    if (id <= 0)
        qWarning() << "store failed:" << error;
    return id;
}

void tst_Window::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    m_inbox = AccountMgr::Instance()->mailFolder(m_account);
    m_deleted = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_DELETED);
    // The archive folder is created beside the inbox's top-level folder with type MF_ARCHIVE.
    // barFollowsTheMail relies on that type to turn Move into Copy.
    m_archive = IMailFolder::Instance()->Add(IMailFolder::Instance()->firstLevelMailFolder(m_inbox),
                                             QStringLiteral("Archive 2023"), MF_ARCHIVE);
    QVERIFY(m_inbox > 0 && m_deleted > 0 && m_archive > 0);
    QCOMPARE(IMailFolder::Instance()->GetType(m_archive), int(MF_ARCHIVE));
    // No modal box or folder dialog in a test: the answers come from here.
    MailToolBar::setConfirm([](bool) { return true; });
}

void tst_Window::cleanupTestCase()
{
    // Windows are closed and deleted before the engine goes away, so none outlives the store it
    // reads.
    MailReaderWindow::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

// Several tests install hooks whose lambdas capture their locals by reference. Clearing the hooks
// here keeps a later test from calling into a finished test's stack. The main reader is reset for
// the same reason.
void tst_Window::cleanup()
{
    WriterHandoff::setOpener(nullptr);
    MailToolBar::setFolderPicker(nullptr);
    MailReaderWindow::setMainReader(nullptr);
    MailReaderWindow::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Titles keep at most 50 characters: 51 become the first 50 plus "...". Only the first line is
// used, and an empty subject stays empty.
void tst_Window::titles_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("title");
    const QString fifty(50, QLatin1Char('a'));
    QTest::newRow("short") << "Meeting notes" << "Meeting notes";
    QTest::newRow("fifty") << fifty << fifty;
    QTest::newRow("fifty-one") << fifty + QLatin1Char('b') << fifty + QStringLiteral("...");
    QTest::newRow("several lines") << "First line\nsecond line" << "First line";
    QTest::newRow("empty") << "" << "";
}

void tst_Window::titles()
{
    QFETCH(QString, subject);
    QFETCH(QString, title);
    QCOMPARE(MailReaderWindow::titleOf(subject), title);
}

// forMail is a pure function of the facts. A temporary mail disables store actions and rules and
// shows Import. Deleted and archive folders make Delete delete completely, and the archive also
// turns Move into Copy. In a spam folder the spam text becomes "Non Spam". An IMAP account
// disables rules only.
void tst_Window::barState_data()
{
    QTest::addColumn<bool>("temp");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("spam");
    QTest::addColumn<bool>("imap");
    QTest::addColumn<bool>("storeActions");
    QTest::addColumn<bool>("rules");
    QTest::addColumn<bool>("import");
    QTest::addColumn<bool>("completely");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("spamText");
    QTest::newRow("inbox mail") << false << false << false << false << false << true << true << false << false << false
                                << "Spam";
    QTest::newRow("deleted folder") << false << true << false << false << false << true << true << false << true
                                    << false << "Spam";
    QTest::newRow("archive") << false << false << true << false << false << true << true << false << true << true
                             << "Spam";
    QTest::newRow("junk") << false << false << false << true << false << true << true << false << false << false
                          << "Non Spam";
    QTest::newRow("imap account") << false << false << false << false << true << true << false << false << false
                                  << false << "Spam";
    QTest::newRow("temporary mail") << true << false << false << false << false << false << false << true << false
                                    << false << "Spam";
}

// Only the five fact columns are fetched; QTEST compares the result columns by their names.
void tst_Window::barState()
{
    QFETCH(bool, temp);
    QFETCH(bool, deleted);
    QFETCH(bool, archive);
    QFETCH(bool, spam);
    QFETCH(bool, imap);
    MailToolBarState::Facts facts;
    facts.temp = temp;
    facts.deleted = deleted;
    facts.archive = archive;
    facts.spam = spam;
    facts.imapAccount = imap;
    const MailToolBarState s = MailToolBarState::forMail(facts);
    QTEST(s.storeActionsEnabled, "storeActions");
    QTEST(s.rulesEnabled, "rules");
    QTEST(s.importVisible, "import");
    QTEST(s.completelyDelete, "completely");
    QTEST(s.moveIsCopy, "copy");
    QTEST(QString::fromLatin1(s.spamText), "spamText");
}

// Each path must exist in the resource system and also decode as a pixmap; some file names contain
// blanks.
void tst_Window::resourcesResolve_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("hide details") << ":/rs/mainframe/icon_up.png";
    QTest::newRow("show details") << ":/rs/mainframe/icon_down.png";
    QTest::newRow("reply") << ":/rs/mainframe/dropdown list_icon_reply.png";
    QTest::newRow("reply all") << ":/rs/mainframe/dropdown list_icon_reply-all.png";
    QTest::newRow("forward") << ":/rs/mainframe/dropdown list_icon_forward.png";
    QTest::newRow("star") << ":/rs/mainframe/icon_star_normal.png";
    QTest::newRow("star checked") << ":/rs/mainframe/icon_star_checked.png";
}

void tst_Window::resourcesResolve()
{
    QFETCH(QString, path);
    QVERIFY2(QFile(path).exists(), qPrintable(path));
    QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
}

// Collects every url(...) named in the two header buttons' style sheets and the pane's own sheet,
// and loads each as a pixmap. Requiring at least four guards against sheets losing their urls,
// which would otherwise pass with nothing to check. The loading animation must have more than one
// frame.
void tst_Window::headerButtonPicturesResolve()
{
    // Every picture the header block's buttons and the pane's sheet name is there.
    MailReader pane;
    QStringList sheets{pane.mailHeader()->hideButton()->styleSheet(), pane.mailHeader()->showButton()->styleSheet(),
                       pane.styleSheet()};
    QVERIFY(!pane.styleSheet().isEmpty());
    // The quotes are optional: url("a b.png") and url(a b.png) both capture "a b.png".
    const QRegularExpression url(QStringLiteral("url\\(\"?([^\")]+)\"?\\)"));
    int pictures = 0;
    for (const QString& sheet : sheets) {
        auto it = url.globalMatch(sheet);
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
            ++pictures;
        }
    }
    QVERIFY(pictures >= 4);
    QVERIFY(QMovie(QStringLiteral(":/rs/mainframe/loading.gif")).isValid());
    QVERIFY(QMovie(QStringLiteral(":/rs/mainframe/loading.gif")).frameCount() > 1);
    QVERIFY(QFile(QStringLiteral(":/rs/webkit-scrollbar.css")).exists());
    // The body menu's entries carry their pictures.
    const QList<QAction*> entries = pane.bodyMenu()->actions();
    // The first three body-menu entries must have icons.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(!entries.at(i)->icon().isNull(), qPrintable(entries.at(i)->text()));
}

// openMail returns the visible window already showing a mail and does not load it again, so no
// loadStarted is emitted. windows() keeps opening order, and findWindow gives null for an unknown
// id. A hidden window is dropped at the next openMail, which makes a new window at the end of the
// list. close() removes a window from the list at once; deletion follows later.
void tst_Window::oneWindowPerMail()
{
    const int a = store(QStringLiteral("meeting.eml"));
    const int b = store(QStringLiteral("receipt.eml"));
    QVERIFY(a > 0 && b > 0);
    MailReaderWindow* wa = MailReaderWindow::openMail(a);
    QVERIFY(wa->isVisible());
    QCOMPARE(wa->mailID(), a);
    QCOMPARE(wa->mailReader()->mailID(), a);
    QCOMPARE(wa->toolBar()->mailID(), a);
    QCOMPARE(wa->windowTitle(), QStringLiteral("Meeting notes"));
    QCOMPARE(wa->titleBar()->leftTitle(), QStringLiteral("Meeting notes"));
    QCOMPARE(wa->mailReader()->state(), 0);

    // Opening it again brings the same window up without showing the mail again.
    QSignalSpy loads(wa->mailReader()->bodyView(), SIGNAL(loadStarted()));
    QCOMPARE(MailReaderWindow::openMail(a), wa);
    QCOMPARE(loads.size(), 0);
    MailReaderWindow* wb = MailReaderWindow::openMail(b);
    QVERIFY(wb != wa);
    QCOMPARE(MailReaderWindow::windows(), (QList<MailReaderWindow*>{wa, wb}));
    QCOMPARE(MailReaderWindow::findWindow(b), wb);
    QVERIFY(!MailReaderWindow::findWindow(b + 1000));

    // A hidden window leaves the list at the next open; the mail then gets a new window.
    wa->hide();
    MailReaderWindow* again = MailReaderWindow::openMail(a);
    QVERIFY(again != wa);
    QCOMPARE(MailReaderWindow::windows(), (QList<MailReaderWindow*>{wb, again}));
    QPointer<MailReaderWindow> dropped(wa);
    wa->close();
    QVERIFY(closedSoon(dropped));

    // Closed windows leave the list and go away.
    QPointer<MailReaderWindow> gone(wb);
    wb->close();
    QVERIFY(!MailReaderWindow::findWindow(b));
    QVERIFY(closedSoon(gone));
}

// A reader window is a frameless top-level whose tool bar and pane are its direct children. The
// title bar, tool bar and pane are stacked in that order, without overlapping.
void tst_Window::windowLayout()
{
    const int a = store(QStringLiteral("meeting.eml"));
    MailReaderWindow* w = MailReaderWindow::openMail(a);
    QVERIFY(w->isWindow());
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->toolBar()->parentWidget(), static_cast<QWidget*>(w));
    QCOMPARE(w->mailReader()->parentWidget(), static_cast<QWidget*>(w));
    // Title bar, action bar and pane from top to bottom.
    QVERIFY(w->titleBar()->geometry().bottom() <= w->toolBar()->geometry().top());
    QVERIFY(w->toolBar()->geometry().bottom() <= w->mailReader()->geometry().top());
    QCOMPARE(w->titleBar()->titleBarFlag(), 62);
    // A subject is shown as text in the title bar, never as markup.
    auto* leftTitle = w->titleBar()->findChild<QLabel*>(QStringLiteral("m_leftTitle"));
    QVERIFY(leftTitle);
    QCOMPARE(leftTitle->textFormat(), Qt::PlainText);
}

void tst_Window::labelAndRuleButtonsStayHidden_data()
{
    QTest::addColumn<bool>("labelMenuOffered");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("no label menu") << false << "meeting.eml";
    QTest::newRow("label menu of the main window") << true << "meeting.eml";
    QTest::newRow("label menu, another mail") << true << "receipt.eml";
}

// A reader window's action bar offers no label and no filter-rule button, whatever the main window
// hands it and whichever mail it shows.
void tst_Window::labelAndRuleButtonsStayHidden()
{
    // The factory is set or cleared per row. Its std::function is empty in the row where no menu
    // is offered.
    QFETCH(bool, labelMenuOffered);
    QFETCH(QString, fixture);
    MailToolBar::setLabelMenuFactory(labelMenuOffered ? std::function<QMenu*(int)>([](int) { return new QMenu; })
                                                      : std::function<QMenu*(int)>());
    const int a = store(fixture);
    QPointer<MailReaderWindow> w(MailReaderWindow::openMail(a));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->toolBar()->setMailID(a);
    // A visible reply button shows the bar was laid out, so the hidden label and rule buttons are
    // not an artefact of an unshown bar.
    QVERIFY(w->toolBar()->button(QStringLiteral("m_replyButton"))->isVisible());
    for (const char* name : {"m_labelButton", "m_ruleButton"})
        QVERIFY2(!w->toolBar()->button(QLatin1String(name))->isVisible(), name);
    w->close();
    MailToolBar::setLabelMenuFactory(nullptr);
}

// Six rows: two languages times three widths, named for example "en 1000 px".
void tst_Window::actionBarLabelsStayApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const char* language : {"en", "zh_CN"})
        for (int width : {1000, 800, 500})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 px").arg(QLatin1String(language)).arg(width)))
                << QString::fromLatin1(language) << width;
}

// The reader window's action bar, at its normal width and narrower: no button overlaps another and each
// label has its whole width (the window does not get narrower than that).
void tst_Window::actionBarLabelsStayApart()
{
    // The translator is installed before the window is made, so the bar's labels are built
    // translated. English uses the source strings and loads nothing.
    QFETCH(QString, language);
    QFETCH(int, width);
    QTranslator translator;
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
    }
    const int a = store(QStringLiteral("meeting.eml"));
    MailReaderWindow* w = MailReaderWindow::openMail(a);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(width, 700);
    QCoreApplication::processEvents();
    // The window may refuse to get narrower than its minimum: with a minimum of 640, a request for
    // 500 leaves 640.
    QCOMPARE(w->width(), qMax(width, w->minimumWidth()));
    QList<QPushButton*> shown;
    for (QPushButton* b : w->toolBar()->findChildren<QPushButton*>())
        if (b->isVisible())
            shown << b;
    QVERIFY(shown.size() >= 8);
    for (QPushButton* b : shown) {
        const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
        QVERIFY2(r.right() < w->width(), qPrintable(b->text() + QStringLiteral(" lies outside the window")));
        // Buttons with the "arrow" property are drop-down arrows and are exempt from the
        // full-label check. Every visible button is still checked for overlap against all the
        // others.
        if (!b->text().isEmpty() && !b->property("arrow").toBool())
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()),
                     qPrintable(QStringLiteral("\"%1\": %2 px for a %3 px label")
                                    .arg(b->text()).arg(b->width()).arg(b->fontMetrics().horizontalAdvance(b->text()))));
        for (QPushButton* other : shown)
            if (other != b)
                QVERIFY2(!r.intersects(QRect(other->mapTo(w, QPoint(0, 0)), other->size())),
                         qPrintable(QStringLiteral("\"%1\" overlaps \"%2\"").arg(b->text(), other->text())));
    }
    w->close();
    QCoreApplication::removeTranslator(&translator);
}

void tst_Window::closesWhenTheEngineRemovesItsMail()
{
    const int a = store(QStringLiteral("meeting.eml"));
    const int b = store(QStringLiteral("receipt.eml"));
    // The inbox becomes the current list folder before any window opens or any list change is
    // sent.
    QVERIFY(Singleton<IMailList>::instance()->setCurrentMailFolder(m_inbox));
    QPointer<MailReaderWindow> wa(MailReaderWindow::openMail(a));
    QPointer<MailReaderWindow> wb(MailReaderWindow::openMail(b));

    // A rebuilt list and a change naming other mails close nothing.
    MailListChange rebuilt;
    // A change of kind 0 naming both mails, and one of kind 3 naming an unknown id, close nothing.
    // Kind 3 naming b later closes b's window. Closing therefore depends on both the kind and the
    // ids.
    rebuilt.kind = 0;
    rebuilt.ids = {a, b};
    ExecNotify(NOTIFY_MAIL_LIST, EV_MAIL_LIST_CHANGED, &rebuilt);
    MailListChange other;
    other.kind = 3;
    other.ids = {b + 1000};
    ExecNotify(NOTIFY_MAIL_LIST, EV_MAIL_LIST_CHANGED, &other);
    QVERIFY(!closedSoon(wa));
    QVERIFY(wa && wb);

    // The engine deletes mail a for good: only its window closes, and only once the GUI thread runs.
    QVERIFY(Singleton<IMailList>::instance()->completelyDelete({a}, true));
    // Right after the engine's delete, the window is still listed. It closes only when closedSoon
    // lets the event loop run.
    QVERIFY(MailReaderWindow::findWindow(a));
    QVERIFY(closedSoon(wa));
    QVERIFY(wb);
    QCOMPARE(MailReaderWindow::windows(), (QList<MailReaderWindow*>{wb.data()}));

    // The same from an engine thread.
    MailListChange removed;
    removed.kind = 3;
    removed.ids = {b};
    // The notification is sent from another thread, which join() waits for, so removed outlives
    // it. The window still goes only once the GUI thread processes events.
    std::thread([&removed] { ExecNotify(NOTIFY_MAIL_LIST, EV_MAIL_LIST_CHANGED, &removed); }).join();
    QVERIFY(closedSoon(wb));
}

// forEachReader visits the windows' panes in opening order, with the main pane last. The header
// update is queued by name and runs on processEvents, so only the panes showing mail b pick up its
// star. The last part shows a window closed during the walk is not visited.
void tst_Window::forEachReaderVisitsEveryPane()
{
    const int a = store(QStringLiteral("meeting.eml"));
    const int b = store(QStringLiteral("receipt.eml"));
    // The main pane is a child of main and is deleted with it when the test returns.
    FakeMainWindow main;
    auto* mainPane = new MailReader(&main);
    MailReaderWindow::setMainReader(mainPane);
    MailReaderWindow* wa = MailReaderWindow::openMail(a);
    MailReaderWindow* wb = MailReaderWindow::openMail(b);
    QList<MailReader*> visited;
    MailReaderWindow::forEachReader([&visited](MailReader* r) { visited << r; });
    QCOMPARE(visited, (QList<MailReader*>{wa->mailReader(), wb->mailReader(), mainPane}));

    // A header update queued by name on every pane reaches all three.
    mainPane->setMailID(b);
    Singleton<IMail>::instance()->SetStar(b, true);
    MailReaderWindow::forEachReader(
        [](MailReader* r) { QVERIFY(QMetaObject::invokeMethod(r, "updateHeader", Qt::QueuedConnection)); });
    QCoreApplication::processEvents();
    QVERIFY(wb->mailReader()->starButton()->isChecked());
    QVERIFY(mainPane->starButton()->isChecked());
    QVERIFY(!wa->mailReader()->starButton()->isChecked());
    Singleton<IMail>::instance()->SetStar(b, false);

    // A window closed while the walk runs is skipped, not touched.
    visited.clear();
    // The callback closes wb on its first call, which visits wa's pane, so wb's pane is never
    // reached.
    MailReaderWindow::forEachReader([&visited, wb](MailReader* r) {
        visited << r;
        wb->close();
    });
    QCOMPARE(visited, (QList<MailReader*>{wa->mailReader(), mainPane}));
}

// The read-receipt fixture enables the pane's send button. disconnect() returns true only if the
// window had connected main's status signal to its pane's slot, which proves the connection
// exists.
void tst_Window::statusOfTheMainWindowReachesThePanes()
{
    // A window made while the main window holds its pane hears the main window's work states.
    const int a = store(QStringLiteral("receipt.eml"));
    FakeMainWindow main;
    auto* mainPane = new MailReader(&main);
    MailReaderWindow::setMainReader(mainPane);
    MailReaderWindow* w = MailReaderWindow::openMail(a);
    QVERIFY(w->mailReader()->keepSendButton()->isEnabled());
    QVERIFY(Singleton<IMail>::instance()->isReadReceipt(a));
    // A mass mail state for another id leaves the row alone; the connection is there.
    QVERIFY(QObject::disconnect(&main, SIGNAL(sigStatusChanged(int,int)), w->mailReader(),
                                SLOT(slotWorkStatus(int,int))));
}

// The opener hook records each request as (mail id, mode) and returns the composer only when give
// is set. With no composer, a reply leaves the reader open. With one, each answer signal asks for
// its mode (reply 1, reply with attachment 2, reply all 3, reply all with attachment 4, forward 5)
// and the reader closes.
void tst_Window::answerClosesOnlyWhenAComposerOpened()
{
    const int a = store(QStringLiteral("with-attachment.eml"));
    QList<QPair<int, int>> asked;
    QWidget composer;
    bool give = false;
    WriterHandoff::setOpener([&](int mailId, int mode) -> QWidget* {
        asked << qMakePair(mailId, mode);
        return give ? &composer : nullptr;
    });
    QPointer<MailReaderWindow> w(MailReaderWindow::openMail(a));

    // No composer: the reader stays.
    QTest::mouseClick(w->toolBar()->button(QStringLiteral("m_replyButton")), Qt::LeftButton);
    QCOMPARE(asked, (QList<QPair<int, int>>{{a, 1}}));
    QVERIFY(!closedSoon(w));

    const struct {
        void (MailToolBar::*signal)();
        int mode;
    } answers[] = {{&MailToolBar::sigRespondTriggered, 1},       {&MailToolBar::sigReplyWithAttachment, 2},
                   {&MailToolBar::sigRespondAllTriggered, 3},    {&MailToolBar::sigReplyAllWithAttachment, 4},
                   {&MailToolBar::sigForwardTriggered, 5}};
    give = true;
    for (const auto& answer : answers) {
        asked.clear();
        QPointer<MailReaderWindow> window(MailReaderWindow::openMail(a));
        // Emits the signal through its pointer to member, so one loop covers all five answers.
        emit(window->toolBar()->*answer.signal)();
        QCOMPARE(asked, (QList<QPair<int, int>>{{a, answer.mode}}));
        QVERIFY(closedSoon(window));
    }
}

// With no opener hook set, the real composer windows open. The reply leaves one in mode 1 for the
// mail and closes the reader. A standalone pane is not a reader window, so forwarding from its
// body menu leaves it in place.
void tst_Window::replyOpensTheComposer()
{
    // The composer's own windows: reply opens one in mode 1 for the mail and the reader goes.
    const int a = store(QStringLiteral("meeting.eml"));
    QPointer<MailReaderWindow> w(MailReaderWindow::openMail(a));
    QTest::mouseClick(w->toolBar()->button(QStringLiteral("m_replyButton")), Qt::LeftButton);
    MailWriterWindow* writer = MailWriterWindow::findWin(a, 1);
    QVERIFY(writer);
    QVERIFY(writer->isVisible());
    QVERIFY(closedSoon(w));
    // The body menu's forward opens another one, in mode 5; the pane stays.
    MailReader pane;
    pane.setMailID(a);
    // The body menu's third entry is taken as forward; a reordered menu changes which mode is
    // opened.
    QAction* forward = pane.bodyMenu()->actions().at(2);
    forward->trigger();
    QVERIFY(MailWriterWindow::findWin(a, 5));
    QCOMPARE(pane.mailID(), a);
    closeComposers();
}

// The header's write request and a mailto link in the body each open one composer. The counts are
// relative to the windows already open.
void tst_Window::writeMailFromTheHeader()
{
    const int a = store(QStringLiteral("meeting.eml"));
    MailReader pane;
    pane.setMailID(a);
    const int before = MailWriterWindow::windows().size();
    emit pane.mailHeader()->writeMailRequested(QStringLiteral("Alice<alice@example.com>"));
    QCOMPARE(MailWriterWindow::windows().size(), before + 1);
    QVERIFY(MailWriterWindow::windows().last()->isVisible());
    // A mailto link clicked in the body opens one more.
    emit pane.bodyPage()->mailtoClicked(QUrl(QStringLiteral("mailto:bob@example.org?subject=Hello")));
    QCOMPARE(MailWriterWindow::windows().size(), before + 2);
    closeComposers();
}

// A standalone bar re-reads the mail's folder on every setMailID and relabels its buttons to
// match. In the deleted folder the delete arrow hides and the menu's plain Delete is off. In the
// archive, Move becomes Copy. Returning to a plain mail leaves exactly one receiver per button,
// which shows the rewiring replaces connections instead of stacking them.
void tst_Window::barFollowsTheMail()
{
    const int plain = store(QStringLiteral("meeting.eml"));
    const int attached = store(QStringLiteral("with-attachment.eml"));
    const int deleted = store(QStringLiteral("meeting.eml"), m_deleted);
    const int archived = store(QStringLiteral("meeting.eml"), m_archive);
    QVERIFY(plain > 0 && attached > 0 && deleted > 0 && archived > 0);
    MailToolBar bar;
    QPushButton* del = bar.button(QStringLiteral("m_deleteButton"));
    QPushButton* delArrow = bar.button(QStringLiteral("m_deletedropdownButton"));
    QPushButton* move = bar.button(QStringLiteral("m_moveButton"));
    bar.show();

    bar.setMailID(plain);
    QCOMPARE(del->text(), QStringLiteral("Delete"));
    QVERIFY(delArrow->isVisible());
    QCOMPARE(move->text(), QStringLiteral("Move"));
    QCOMPARE(move->property("isArchiveFolder").toBool(), false);
    QVERIFY(bar.button(QStringLiteral("m_importMTBButton"))->isHidden());
    // false builds the reply menu and true the reply-all menu. The "with attachment" entry is off
    // for a mail without attachments.
    QScopedPointer<QMenu> reply(bar.buildReplyMenu(false));
    QCOMPARE(enabledTexts(reply.data()), QStringList({"Reply", "Reply(With attachment) (off)"}));
    QScopedPointer<QMenu> deleteMenu(bar.buildDeleteMenu());
    QCOMPARE(enabledTexts(deleteMenu.data()), QStringList({"Delete", "Completely Delete"}));

    bar.setMailID(attached);
    QScopedPointer<QMenu> replyAll(bar.buildReplyMenu(true));
    QCOMPARE(enabledTexts(replyAll.data()), QStringList({"Reply All", "Reply All(With attachment)"}));

    bar.setMailID(deleted);
    QCOMPARE(del->text(), QStringLiteral("Completely Delete"));
    QVERIFY(delArrow->isHidden());
    QScopedPointer<QMenu> deletedMenu(bar.buildDeleteMenu());
    QCOMPARE(enabledTexts(deletedMenu.data()), QStringList({"Delete (off)", "Completely Delete"}));

    bar.setMailID(archived);
    QCOMPARE(del->text(), QStringLiteral("Completely Delete"));
    QCOMPARE(move->text(), QStringLiteral("Copy"));
    QCOMPARE(move->property("isArchiveFolder").toBool(), true);

    // Back to a plain mail: exactly one command behind each button again.
    bar.setMailID(plain);
    QCOMPARE(del->text(), QStringLiteral("Delete"));
    QCOMPARE(move->text(), QStringLiteral("Move"));
    QCOMPARE(ReceiverCount::of(del, SIGNAL(clicked(bool))), 1);
    QCOMPARE(ReceiverCount::of(move, SIGNAL(clicked(bool))), 1);

    // Hover lights the drop-down arrow; leaving puts it out.
    QPushButton* replyButton = bar.button(QStringLiteral("m_replyButton"));
    QPushButton* replyArrow = bar.button(QStringLiteral("m_replydropdownButton"));
    // Each hover event gives a new and an old position; entering checks the arrow, and leaving
    // unchecks it.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(2, 2), QPointF(-1, -1));
    QCoreApplication::sendEvent(replyButton, &enter);
    QVERIFY(replyArrow->isChecked());
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(2, 2));
    QCoreApplication::sendEvent(replyButton, &leave);
    QVERIFY(!replyArrow->isChecked());

    // The visible print button asks for the preview; nothing emits the direct print.
    QSignalSpy preview(&bar, &MailToolBar::sigPrintPreviewTriggered);
    QSignalSpy print(&bar, &MailToolBar::sigPrintTriggered);
    QTest::mouseClick(bar.button(QStringLiteral("m_printButton")), Qt::LeftButton);
    QCOMPARE(preview.size(), 1);
    QCOMPARE(print.size(), 0);
}

void tst_Window::barCommands()
{
    IMail* mail = Singleton<IMail>::instance();
    const int a = store(QStringLiteral("meeting.eml"));
    const int b = store(QStringLiteral("receipt.eml"));
    const int c = store(QStringLiteral("meeting.eml"));
    QVERIFY(Singleton<IMailList>::instance()->setCurrentMailFolder(m_inbox));
    // The global select-mail action is triggered when the bar steps the selection off a mail that
    // leaves the list. Its data carries the mail id.
    QSignalSpy stepOff(Action(ACTION_SELECT_MAIL), &QAction::triggered);

    // Read and star leave the window open.
    QPointer<MailReaderWindow> wa(MailReaderWindow::openMail(a));
    const bool wasRead = mail->isReaded(a);
    QTest::mouseClick(wa->toolBar()->button(QStringLiteral("m_readedMarkButton")), Qt::LeftButton);
    QCOMPARE(mail->isReaded(a), !wasRead);
    QTest::mouseClick(wa->toolBar()->button(QStringLiteral("m_targetStarButton")), Qt::LeftButton);
    QVERIFY(mail->isStar(a));
    QVERIFY(!closedSoon(wa));

    // Move: the chosen folder takes the mail and the window stays; the folder it lies in changes nothing.
    int picked = m_inbox;
    // The picker stub answers only move requests (mode 3 with drafts allowed) and returns -1
    // otherwise. Picking the folder the mail already lies in moves nothing and steps off nothing.
    MailToolBar::setFolderPicker([&picked](int mode, int, bool drafts) {
        return mode == 3 && drafts ? picked : -1;
    });
    wa->toolBar()->moveMail();
    QCOMPARE(mail->Folder(a), m_inbox);
    QCOMPARE(stepOff.size(), 0);
    picked = m_archive;
    wa->toolBar()->moveMail();
    QCOMPARE(mail->Folder(a), m_archive);
    QCOMPARE(stepOff.size(), 1);
    QCOMPARE(Action(ACTION_SELECT_MAIL)->data().toInt(), a);
    closedSoon(wa);   // leaving the shown list closes the window (the engine removed it there)

    // Copy keeps the mail where it was and adds one to the chosen folder.
    QPointer<MailReaderWindow> wc(MailReaderWindow::openMail(c));
    const int inArchive = IMailFolder::Instance()->mailNumber(m_archive);
    // Copy asks with mode 2. The archive count can grow only after the engine has worked, hence
    // the QTRY wait.
    MailToolBar::setFolderPicker([this](int mode, int, bool) { return mode == 2 ? m_archive : -1; });
    wc->toolBar()->copyMail();
    QTRY_COMPARE(IMailFolder::Instance()->mailNumber(m_archive), inArchive + 1);
    QCOMPARE(mail->Folder(c), m_inbox);
    QVERIFY(wc);

    // Delete steps off the mail, moves it to the deleted folder and closes the window.
    stepOff.clear();
    QTest::mouseClick(wc->toolBar()->button(QStringLiteral("m_deleteButton")), Qt::LeftButton);
    QCOMPARE(stepOff.size(), 1);
    QCOMPARE(mail->Folder(c), m_deleted);
    QVERIFY(closedSoon(wc));

    // Spam closes as well.
    QPointer<MailReaderWindow> wb(MailReaderWindow::openMail(b));
    QTest::mouseClick(wb->toolBar()->button(QStringLiteral("m_spamButton")), Qt::LeftButton);
    QVERIFY(mail->isSpam(b));
    QVERIFY(closedSoon(wb));

    // In the deleted folder the delete button deletes for good (after the question).
    QPointer<MailReaderWindow> wd(MailReaderWindow::openMail(c));
    QCOMPARE(wd->toolBar()->button(QStringLiteral("m_deleteButton"))->text(), QStringLiteral("Completely Delete"));
    QTest::mouseClick(wd->toolBar()->button(QStringLiteral("m_deleteButton")), Qt::LeftButton);
    QVERIFY(closedSoon(wd));
    QVERIFY(!IMailFolder::Instance()->exists(c, -1));
}

// A mail opened from an .eml file gets a temporary id and shows without the loading indicator. Its
// store commands are disabled while answering and printing stay enabled, and Import is shown. The
// import asks the picker with mode 1 and puts one copy in the chosen folder.
void tst_Window::temporaryMailFromAFile()
{
    const QString path = qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/meeting.eml");
    IMail* mail = Singleton<IMail>::instance();
    const int temp = mail->openEmlFile(path);
    QVERIFY(temp > 0);
    QVERIFY(mail->isTempMail(temp));
    MailReaderWindow* w = MailReaderWindow::openMail(temp);
    QCOMPARE(w->windowTitle(), QStringLiteral("Meeting notes"));
    QCOMPARE(w->mailReader()->state(), 0);
    QVERIFY(!w->mailReader()->isLoadingShown());
    MailToolBar* bar = w->toolBar();
    QVERIFY(bar->button(QStringLiteral("m_importMTBButton"))->isVisible());
    for (const char* name : {"m_deleteButton", "m_deletedropdownButton", "m_spamButton", "m_readedMarkButton",
                             "m_targetStarButton", "m_moveButton", "m_ruleButton"})
        QVERIFY2(!bar->button(QLatin1String(name))->isEnabled(), name);
    for (const char* name : {"m_replyButton", "m_replyAllButton", "m_forwardButton", "m_printButton"})
        QVERIFY2(bar->button(QLatin1String(name))->isEnabled(), name);

    // Import puts a copy of the file into the chosen folder (one that does not hold that mail yet: a copy
    // already there is not stored twice).
    const int target = IMailFolder::Instance()->Add(m_inbox, QStringLiteral("Imported"), MF_USER);
    QVERIFY(target > 0);
    const int before = IMailFolder::Instance()->mailNumber(target);
    MailToolBar::setFolderPicker([target](int mode, int, bool) { return mode == 1 ? target : -1; });
    bar->importMail();
    QTRY_COMPARE(IMailFolder::Instance()->mailNumber(target), before + 1);
}

// Reader windows, composers and the clipboard need a full QApplication.
QTEST_MAIN(tst_Window)
#include "tst_window.moc"
