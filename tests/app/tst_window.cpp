// The main window's lifecycle: ready and auto-run, closing per SET_EXIT_ON_CLOSE and lock state
// without a tray, the stored geometry, opening files handed from outside, and quitting.
#include "../shared/EngineTestEnv.h"
#include "FirstShowRecorder.h"
#include "MainWindow.h"
#include "MainWindowRules.h"
#include "ModalCloser.h"
#include "ToolBar.h"
#include "Work.h"
#include "WorkTitleBar.h"

#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/SettingsReaders.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "maillist/MailListView.h"
#include "reader/MailReaderWindow.h"
#include "writer/MailWriter.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriterWindow.h"
#include "settings/LockoutPwdDialog.h"
#include "marrow/CConfigMgr.h"
#include "marrow/MarrowEnv.h"
#include "migrate/IFerrow.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Builds the path of a test data file from the ZEDO_SOURCE_DIR environment variable; if it is
// unset, the result is just "/tests/data/app/" plus the name.
QString dataFile(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR")) + QStringLiteral("/tests/data/app/") + name;
}

// Every test reads and writes this one shared settings object, so a value set in one test stays
// for the next unless that test puts it back.
CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

} // namespace

// Qt Test runs private slots in the order they are declared, and every slot works on the same
// MainWindow singleton. Each test therefore starts from the state the test before it left:
// visibility, ready flag, lock password and settings. For example, placedBeforeShown only passes
// because autoRunStaysOutOfSight showed the window first. Reordering or removing slots can break
// later ones.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void builtHiddenWithPanes();
    void autoRunStaysOutOfSight();
    void readyShows();
    void placedBeforeShown();
    void storedGeometryRestored();
    void networkCheckedAtStart();
    void closeWithoutTrayMinimises();
    void closeWithLockPasswordLocks();
    void lockHidesWindowsAndShrinksTrayMenu();
    void lockActionAsksForAPasswordFirst();
    void openExternalFile_data();
    void openExternalFile();
    void actionTexts_data();
    void actionTexts();
    void composersCloseBeforeLeavingReady();
    void openedRowPicksItsWindow();
    void closeWithExitOnCloseQuits();
    void mailsNotMovedText_data();
    void mailsNotMovedText();
    void olderRowsNotReadText_data();
    void olderRowsNotReadText();
    void mailsNotMovedToldOnce();
    void migrationEndText_data();
    void migrationEndText();

private:
    // Account id from addAccount; it stays -1 until initTestCase runs, which requires it to be
    // above zero.
    int m_account = -1;
    // Owned engine environment; cleanupTestCase resets it after the notifications are deleted.
    std::unique_ptr<EngineTest::Env> m_env;
    // Not owned: this is the Singleton instance, kept for the whole run.
    MainWindow* m_window = nullptr;
    // Tests set its answer to a callback that fills in or ends each modal, or to nullptr, which
    // their comments treat as cancelling. Its seen list is cleared before a step and counted after
    // it.
    ModalCloser* m_closer = nullptr;
    // Made a child of the window straight after the window is built, so it is in place before any
    // test shows the window.
    FirstShowRecorder* m_firstShow = nullptr;
};

// Order matters here: the engine must be up before an account is added or the window is built. The
// geometry is stored before the MainWindow singleton is first created, so the window can take it
// on its first show.
void TestWindow::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    // On failure, the engine's own startup error is printed with the check.
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    // A stored window inside the offscreen screen (800 x 600).
    config()->setMainWindowGeometry(QRect(20, 30, 700, 500));
    config()->setMainWindowMaximized(false);
    // The closer exists before any test can open a modal; it has no parent and is never deleted
    // here.
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    // Attached before anything shows the window, so it records the very first show.
    m_firstShow = new FirstShowRecorder(m_window);
}

void TestWindow::cleanupTestCase()
{
    // Notifications are removed while the engine is still alive; only then is the environment torn
    // down.
    DeleteAllNotify();
    m_env.reset();
}

// Checks the freshly built window before any test has shown it. Panes are found by object name, so
// renaming one of those objectName values fails this test. A current mail id of -1 means no mail
// is selected yet.
void TestWindow::builtHiddenWithPanes()
{
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->getToolBar());
    QVERIFY(m_window->getMailFolder());
    QVERIFY(m_window->getMailListView());
    QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("m_titleBar")));
    QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("m_rightSplitter")));
    QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("mainSplitter")));
    QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("tolan_previewLabel")));
    QVERIFY(!m_window->work()->isVisible());
    QCOMPARE(m_window->currentMailID(), -1);
}

void TestWindow::autoRunStaysOutOfSight()
{
    // Precondition for every tray-related branch below: the offscreen platform reports no system
    // tray.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());   // offscreen has no notification area
    // The property is set before markReady so that readiness takes the auto-run path. This is also
    // the window's first show, which placedBeforeShown checks later.
    m_window->setProperty("autoRun", true);
    m_window->markReady();
    QVERIFY(m_window->isReady());
    // Without a tray an auto-run window is minimised, not hidden where no one could reach it.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->isMinimized());
    QVERIFY(!m_window->trayIcon()->isVisible());
    // An invalid QVariant clears the property, so later readiness changes do not take the auto-run
    // path again.
    m_window->setProperty("autoRun", QVariant());
}

void TestWindow::readyShows()
{
    // Brings the window back from the minimised state the auto-run start left it in.
    m_window->onShowRequested();
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
}

// The stored place is taken before the window is first shown (here minimised, by the start with the
// session), not moved to afterwards.
void TestWindow::placedBeforeShown()
{
    // The recorder's rectangle must equal the one stored in initTestCase: 20,30 with a size of 700
    // x 500.
    QVERIFY(m_firstShow->shown());
    QCOMPARE(m_firstShow->geometry(), QRect(20, 30, 700, 500));
}

void TestWindow::storedGeometryRestored()
{
    // The signal is emitted from outside to finish start-up. QTRY_VERIFY polls, because the inited
    // flag may only be set once the event loop runs.
    emit m_window->sigInited();
    QTRY_VERIFY(m_window->isInited());
    QCOMPARE(m_window->geometry(), QRect(20, 30, 700, 500));
    // From now on moves are stored.
    m_window->move(40, 50);
    // Polled, because storing the new place may be deferred. Moving to 40,50 must show up as the
    // stored top-left corner 40,50.
    QTRY_COMPARE(config()->mainWindowGeometry().topLeft(), QPoint(40, 50));
}

// The status strip's network state is found out once the window is up, without a click.
void TestWindow::networkCheckedAtStart()
{
    WorkTitleBar* strip = m_window->workTitleBar();
    QVERIFY(strip);
    // The placeholder text must give way to a real state; the timeout allows up to 20000 ms
    // instead of QTRY's default.
    QTRY_VERIFY_WITH_TIMEOUT(strip->networkText() != QLatin1String("NETWORK_CHECKING"), 20000);
}

void TestWindow::closeWithoutTrayMinimises()
{
    // An empty setting is neither "true" nor "false". With no tray, closing is refused and the
    // window is minimised instead.
    config()->set(SET_EXIT_ON_CLOSE, QString());
    m_window->showNormal();
    // close() returns false when the close event is ignored.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->isMinimized());
    // Restores the window so the next test starts from a normal, visible window.
    m_window->showNormal();
}

void TestWindow::closeWithLockPasswordLocks()
{
    // setLockPassword returns 0 on success; every lock test clears the password again at its end.
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("pw")), 0);
    config()->set(QStringLiteral("isLock"), QStringLiteral("false"));
    // Exit-on-close is set to "false", so close goes to the lock instead of quitting, because a
    // lock password exists.
    config()->set(SET_EXIT_ON_CLOSE, QStringLiteral("false"));
    m_closer->seen.clear();
    m_closer->answer = nullptr;   // the unlock prompt is cancelled
    QVERIFY(!m_window->close());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(config()->get(QStringLiteral("isLock")), QStringLiteral("true"));
    // The lock action's text flips between "Lock Client" and "Unlock Password", which shows the
    // current lock state.
    QCOMPARE(Action(ACTION_LOCK_CLIENT)->text(), QStringLiteral("Unlock Password"));
    // Without a tray the password is asked for at once; cancelled, the prompt comes again and the
    // client stays locked.
    QTRY_VERIFY(m_closer->seen.size() >= 2);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(config()->get(QStringLiteral("isLock")), QStringLiteral("true"));

    // A wrong password keeps the client locked; the right one unlocks and brings the window back.
    int tries = 0;
    // From here, each LockoutPwdDialog is filled in and confirmed; any other modal is left to the
    // closer's default handling.
    m_closer->answer = [&tries](QWidget* modal) {
        auto* lock = qobject_cast<LockoutPwdDialog*>(modal);
        if (!lock)
            return;
        // Post-increment: the first prompt sees 0 and types the wrong password, leaving tries at
        // 1. The second sees 1 and types "pw". So tries == 2 proves the wrong password was
        // rejected and the prompt came back.
        const QString typed = tries++ == 0 ? QStringLiteral("wrong!") : QStringLiteral("pw");
        // The password field and button are found by object name; renaming them in the dialog
        // breaks these tests.
        lock->findChild<QLineEdit*>(QStringLiteral("m_firstPwdEdit"))->setText(typed);
        lock->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
    };
    QTRY_VERIFY(m_window->isVisible());
    QCOMPARE(tries, 2);
    QCOMPARE(config()->get(QStringLiteral("isLock")), QStringLiteral("false"));
    QCOMPARE(Action(ACTION_LOCK_CLIENT)->text(), QStringLiteral("Lock Client"));
    m_closer->answer = nullptr;
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QString()), 0);
}

void TestWindow::lockHidesWindowsAndShrinksTrayMenu()
{
    // A password is needed, or lockClient would not lock (see lockActionAsksForAPasswordFirst).
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret1")), 0);
    m_window->showNormal();
    // A second top-level window and an open pop-up menu let the test check what the lock hides and
    // what it leaves alone.
    QWidget other;
    other.setWindowTitle(QStringLiteral("a reader"));
    other.show();
    QMenu popup;
    popup.addAction(QStringLiteral("entry"));
    popup.popup(QPoint(10, 10));
    QVERIFY(popup.isVisible());
    m_closer->seen.clear();
    m_closer->answer = nullptr;   // the prompt that follows the lock (no tray here) is cancelled
    m_window->lockClient();
    QVERIFY(!m_window->isVisible());
    QVERIFY(!other.isVisible());
    QVERIFY(popup.isVisible());   // open menus and pop-ups stay
    QVERIFY(SettingsReaders::clientLocked());
    QStringList shown;
    // Only visible, non-separator entries count. While locked, exactly two must remain, in this
    // order.
    for (QAction* a : m_window->trayIcon()->contextMenu()->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    QCOMPARE(shown, QStringList({"Unlock Password", "Quit"}));
    // Without a tray, the unlock prompt appears by itself after the lock; the closer cancels it,
    // and the client stays locked.
    QTRY_VERIFY(m_closer->seen.size() >= 1);
    QVERIFY(SettingsReaders::clientLocked());

    // A window opened while locked is not the lock's business.
    QWidget later;
    // Shown after the lock; after unlocking it must still be visible, so the unlock leaves it
    // alone rather than hiding or restoring it.
    later.show();
    // A file handed over by a second start opens nothing while the password is not given.
    QVERIFY(!m_window->onOpenPathRequested(dataFile(QStringLiteral("report.eml"))));
    QVERIFY(SettingsReaders::clientLocked());

    m_closer->answer = [](QWidget* modal) {
        if (auto* lock = qobject_cast<LockoutPwdDialog*>(modal)) {
            lock->findChild<QLineEdit*>(QStringLiteral("m_firstPwdEdit"))->setText(QStringLiteral("secret1"));
            lock->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
        }
    };
    // Asks for the password directly; the callback answers with the right one.
    m_window->promptUnlock();
    // Polled, because the unlock finishes after the dialog's OK click is handled.
    QTRY_VERIFY(!SettingsReaders::clientLocked());
    QVERIFY(m_window->isVisible());
    QVERIFY(other.isVisible());
    QVERIFY(later.isVisible());
    // After unlocking, every tray menu entry is visible again, separators included.
    for (QAction* a : m_window->trayIcon()->contextMenu()->actions())
        QVERIFY(a->isVisible());
    QCOMPARE(Action(ACTION_LOCK_CLIENT)->text(), QStringLiteral("Lock Client"));
    m_closer->answer = nullptr;
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QString()), 0);
}

void TestWindow::lockActionAsksForAPasswordFirst()
{
    // Starts with no password at all.
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QString()), 0);
    m_window->showNormal();
    // "isLock" alone (no password) is no lock: nothing could open it.
    config()->set(QStringLiteral("isLock"), QStringLiteral("true"));
    // The client counts as locked only when the flag is set and a password exists.
    QVERIFY(!SettingsReaders::clientLocked());
    // With no password, lockClient leaves the window visible.
    m_window->lockClient();
    QVERIFY(m_window->isVisible());
    config()->set(QStringLiteral("isLock"), QStringLiteral("false"));

    m_closer->seen.clear();
    m_closer->answer = nullptr;   // the new-password dialog is cancelled: no lock
    // With no password, triggering the action opens exactly one modal: a dialog for a new
    // password. Cancelling it leaves no password and no lock.
    Action(ACTION_LOCK_CLIENT)->trigger();
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY(!AccountMgr::Instance()->hasLockPassword());
    QVERIFY(m_window->isVisible());

    // Only the dialog in ModeSet is answered, with the same text in both fields. Any other modal,
    // such as the unlock prompt, returns unanswered and is cancelled.
    m_closer->answer = [](QWidget* modal) {
        auto* lock = qobject_cast<LockoutPwdDialog*>(modal);
        if (!lock || lock->mode() != LockoutPwdDialog::ModeSet)
            return;   // the unlock prompt after locking is cancelled
        for (const char* name : {"m_firstPwdEdit", "m_secondPwdEdit"})
            lock->findChild<QLineEdit*>(QLatin1String(name))->setText(QStringLiteral("secret1"));
        lock->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
    };
    Action(ACTION_LOCK_CLIENT)->trigger();
    // Checked without waiting, so the password is already stored, and the client locked, when
    // trigger() returns.
    QVERIFY(AccountMgr::Instance()->verifyLockPassword(QStringLiteral("secret1")));
    QVERIFY(SettingsReaders::clientLocked());
    QVERIFY(!m_window->isVisible());
    // At least three modals must have appeared in total, counting the set dialog.
    QTRY_VERIFY(m_closer->seen.size() >= 3);   // the set dialog and the prompt after the lock

    m_closer->answer = [](QWidget* modal) {
        if (auto* lock = qobject_cast<LockoutPwdDialog*>(modal)) {
            lock->findChild<QLineEdit*>(QStringLiteral("m_firstPwdEdit"))->setText(QStringLiteral("secret1"));
            lock->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
        }
    };
    m_window->promptUnlock();
    QTRY_VERIFY(!SettingsReaders::clientLocked());
    m_closer->answer = nullptr;
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QString()), 0);
}

void TestWindow::openExternalFile_data()
{
    // Columns: the file name under the data folder, the expected return of onOpenExternalFile, and
    // text the reader's title must contain.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mail") << "report.eml" << true << "Quarterly report";
    // Mail fields are shown as text, never as markup.
    QTest::newRow("markup in the subject") << "html_subject.eml" << true << "<img src=\"http://127.0.0.1:9/x.png\"> &";
    // Not mail: the file goes into a new mail as its attachment.
    QTest::newRow("not mail") << "photo.bin" << true << "";
    // A missing file is refused: the call returns false, and the test body checks that no modal
    // appeared.
    QTest::newRow("missing") << "no-such-file.eml" << false << "";
}

void TestWindow::openExternalFile()
{
    QFETCH(QString, file);
    QFETCH(bool, opened);
    QFETCH(QString, shown);
    m_closer->seen.clear();
    // The return value tells whether anything was opened.
    QCOMPARE(m_window->onOpenExternalFile(dataFile(file)), opened);
    // For a file that is not mail, a composer opens with the file's absolute path as its only
    // attachment, and no modal may appear while opening.
    if (file == QLatin1String("photo.bin")) {
        QVERIFY(!MailWriterWindow::windows().isEmpty());
        MailWriterWindow* writer = MailWriterWindow::windows().last();
        QTRY_VERIFY(writer->isVisible());
        QCOMPARE(writer->mailWriter()->attachmentPaths(), QStringList{QFileInfo(dataFile(file)).absoluteFilePath()});
        QVERIFY(m_closer->seen.isEmpty());
        // The new mail holds a file, so closing asks whether to save it: discard.
        m_closer->answer = [](QWidget* modal) { static_cast<QDialog*>(modal)->done(QMessageBox::Discard); };
        // closeAllWin returns true once every composer has been closed.
        QVERIFY(MailWriterWindow::closeAllWin());
        m_closer->answer = nullptr;
    } else if (opened) {
        // The mail opens in a reader window of its own, titled by its subject.
        QVERIFY(!MailReaderWindow::windows().isEmpty());
        QTRY_VERIFY(MailReaderWindow::windows().last()->isVisible());
        // For the markup row, the title must contain the tags and the ampersand literally; on
        // failure the actual title is printed.
        QVERIFY2(MailReaderWindow::windows().last()->windowTitle().contains(shown),
                 qPrintable(MailReaderWindow::windows().last()->windowTitle()));
    }
    if (file == QLatin1String("no-such-file.eml"))
        QVERIFY(m_closer->seen.isEmpty());        // only logged
}

void TestWindow::composersCloseBeforeLeavingReady()
{
    // Makes sure the program is ready, so the tool bar's write button is enabled.
    m_window->setReady(true);
    // The tool bar's write button opens a new composer.
    QPushButton* write = m_window->getToolBar()->button(QStringLiteral("m_writeMailButton"));
    QVERIFY(write && write->isEnabled());
    const int before = MailWriterWindow::windows().size();
    write->click();
    QCOMPARE(MailWriterWindow::windows().size(), before + 1);
    MailWriterWindow* writer = MailWriterWindow::windows().last();
    QVERIFY(writer->isVisible());
    // Writing to one address opens another, addressed.
    m_window->slotCreatNewMailWriterWin(QStringLiteral("Ann <ann@example.org>"));
    QCOMPARE(MailWriterWindow::windows().last()->mailWriter()->fields().to, QStringList{QStringLiteral("Ann <ann@example.org>")});
    // Changing the first composer makes leaving the ready state ask whether to save it.
    writer->mailWriter()->setAddressee(QStringLiteral("bob@example.org"));

    // A changed composer whose save question is cancelled keeps the program ready.
    m_closer->seen.clear();
    m_closer->answer = [](QWidget* modal) { static_cast<QDialog*>(modal)->done(QMessageBox::Cancel); };
    // Cancelling the save question makes setReady(false) return false; the window stays visible,
    // and the composer stays open.
    QVERIFY(!m_window->setReady(false));
    QVERIFY(m_window->isVisible());
    QVERIFY(MailWriterWindow::windows().contains(writer));
    QVERIFY(!m_closer->seen.isEmpty());

    m_closer->answer = [](QWidget* modal) { static_cast<QDialog*>(modal)->done(QMessageBox::Discard); };
    // Discarding lets setReady(false) succeed, and it closes every composer.
    QVERIFY(m_window->setReady(false));
    QVERIFY(MailWriterWindow::windows().isEmpty());
    m_closer->answer = nullptr;
    // Restores the ready state for the tests that follow.
    m_window->setReady(true);
}

// A row opened from the list (double click, open button): a draft goes to a composer on that draft,
// any other mail to a reader window of its own.
void TestWindow::openedRowPicksItsWindow()
{
    // One plain-text message, stored twice: once in the inbox and once in the account's drafts
    // folder, each under its own id.
    const QByteArray raw = "From: ann@example.org\r\nTo: me@example.com\r\nSubject: Opened row\r\n"
                           "Date: Tue, 10 Mar 2020 12:00:00 +0000\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\n\r\nHello.\r\n";
    QString error;
    const int inbox = IMailFolder::Instance()->inboxID(m_account);
    const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, 4);
    // storeMessage returns a positive id on success; otherwise the error text is shown with the
    // check.
    const int mail = MarrowCore::get()->storeMessage(inbox, raw, 0, &error);
    const int draft = MarrowCore::get()->storeMessage(drafts, raw, 0, &error);
    QVERIFY2(mail > 0 && draft > 0, qPrintable(error));

    // The list's open signal carries the mail id and a flag, here false for the inbox row and true
    // for the draft row. Each id must end up in exactly one kind of window.
    emit m_window->getMailListView()->sigOpenMail(mail, false);
    QVERIFY(MailReaderWindow::findWindow(mail));
    QVERIFY(!MailWriterWindow::findWin(mail, WriterOpenDraft));

    emit m_window->getMailListView()->sigOpenMail(draft, true);
    QVERIFY(MailWriterWindow::findWin(draft, WriterOpenDraft));
    QVERIFY(!MailReaderWindow::findWindow(draft));

    // A composer on a draft may ask whether to save it, so the answer is Discard; the reader is
    // closed directly.
    m_closer->answer = [](QWidget* modal) { static_cast<QDialog*>(modal)->done(QMessageBox::Discard); };
    QVERIFY(MailWriterWindow::closeAllWin());
    m_closer->answer = nullptr;
    MailReaderWindow::findWindow(mail)->close();
}

void TestWindow::actionTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    // Texts given by the sides the window hosts once it is built; the tool bar's mode flags start off.
    QTest::newRow("13 new folder") << 13 << "New folder" << true;
    QTest::newRow("14 rename") << 14 << "Rename" << true;
    QTest::newRow("15 delete folder") << 15 << "Delete" << true;
    QTest::newRow("16 mark all read") << 16 << "Mark all readed" << true;
    QTest::newRow("18 import") << 18 << "Import mail" << true;
    QTest::newRow("34 lock") << 34 << "Lock Client" << true;
    QTest::newRow("43 delete archive") << 43 << "DeleteMailArchive" << true;
    QTest::newRow("44 archive import") << 44 << "Archive Folder Import" << true;
    QTest::newRow("45 archive export") << 45 << "Archive Folder Export" << true;
    // The two flag actions have no text and start disabled.
    QTest::newRow("48 in archive flag") << 48 << "" << false;
    QTest::newRow("49 delete is complete flag") << 49 << "" << false;
}

void TestWindow::actionTexts()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    // Action() must return the same QAction for the same id on each call.
    QAction* action = Action(static_cast<ActionType_e>(id));
    QCOMPARE(action, Action(static_cast<ActionType_e>(id)));
    QCOMPARE(action->text(), text);
    // The enabled column is only compared for the two flag actions; for the other rows it is not
    // checked.
    if (id == 48 || id == 49)
        QCOMPARE(action->isEnabled(), enabled);
}

void TestWindow::closeWithExitOnCloseQuits()
{
    // With exit-on-close set to "true", close() is accepted: the window is hidden, and no tray
    // icon is shown. The tests after this one only call the rules and the message box.
    config()->set(SET_EXIT_ON_CLOSE, QStringLiteral("true"));
    m_window->showNormal();
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->trayIcon()->isVisible());
}

// The end of the older version's migration tells how many mails stayed behind, in the person's language.
void TestWindow::mailsNotMovedText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // A count of 0 gives a null QString, meaning there is nothing to tell.
    QTest::newRow("none") << "en" << 0 << QString();
    // One mail takes the singular sentence ("names it"); more than one takes the plural ("names
    // each of them").
    QTest::newRow("one, English") << "en" << 1
                                  << "1 mail of the older version could not be moved. The log names it and says why. "
                                     "The older version's mail store and message files are kept as they are.";
    QTest::newRow("many, English") << "en" << 727
                                   << "727 mails of the older version could not be moved. The log names each of them and "
                                      "says why. The older version's mail store and message files are kept as they are.";
    QTest::newRow("many, Chinese") << "zh_CN" << 3
                                   << QString::fromUtf8("有 3 封旧版本的邮件未能迁移，日志中列出了每一封及其原因。"
                                                        "旧版本的邮件库和邮件文件均保持原样。");
}

void TestWindow::mailsNotMovedText()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QTranslator translator;
    // Loads the translation from the resources as ":/rs/<language>.qm"; an "en" file must exist as
    // well.
    QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
    // Installed just before the call, so the text is translated, and removed right after, so
    // translators do not pile up across rows and later tests.
    QCoreApplication::installTranslator(&translator);
    const QString text = MainWindowRules::mailsNotMovedText(count);
    QCoreApplication::removeTranslator(&translator);
    QTEST(text, "text");
}

// Rows of the older lists that could not be read (labels of mails, folders, rules) are told as well, with
// or without mails not moved; the box says the older store is kept either way.
void TestWindow::olderRowsNotReadText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("rows");
    // Tells whether the older store was kept even though every mail moved and every row was read;
    // it matters only when nothing else is reported.
    QTest::addColumn<bool>("storeKept");   // kept although every mail moved and every row was read
    QTest::addColumn<QString>("text");
    QTest::newRow("one row, English") << "en" << 0 << qint64(1) << false
                                      << "1 row of the older version's folders, rules, labels and labels of mails could not "
                                         "be read; the log names what is damaged. The older version's mail store and "
                                         "message files are kept as they are.";
    // With mails not moved, the mails sentence and the "kept" sentence come first, and the rows
    // sentence follows. With no mails, the rows sentence comes first, and the "kept" sentence ends
    // the text; it never appears twice.
    QTest::newRow("rows and mails, English")
        << "en" << 2 << qint64(519) << false
        << "2 mails of the older version could not be moved. The log names each of them and says why. The older "
           "version's mail store and message files are kept as they are. 519 rows of the older version's folders, "
           "rules, labels and labels of mails could not be read; the log names what is damaged.";
    QTest::newRow("rows, Chinese") << "zh_CN" << 0 << qint64(519) << false
                                   << QString::fromUtf8("旧版本的文件夹、规则、标签及邮件的标签中有 519 行未能读取，日志中列出了损坏之处。"
                                                        "旧版本的邮件库和邮件文件均保持原样。");
    QTest::newRow("rows and mails, Chinese")
        << "zh_CN" << 2 << qint64(519) << false
        << QString::fromUtf8("有 2 封旧版本的邮件未能迁移，日志中列出了每一封及其原因。旧版本的邮件库和邮件文件均保持原样。"
                             "旧版本的文件夹、规则、标签及邮件的标签中有 519 行未能读取，日志中列出了损坏之处。");
    // A count no store holds is not shown as a number (it was read from damaged bytes).
    QTest::newRow("more rows than an int") << "en" << 1 << qint64(5000000000LL) << false
                                           << "1 mail of the older version could not be moved. The log names it and says why. "
                                              "The older version's mail store and message files are kept as they are. "
                                              "Some rows of the older version's folders, rules, labels and labels of mails "
                                              "could not be read; the log names what is damaged.";
    // A row count of -1 means the rows were not counted, so the text says "Some rows" instead of a
    // number.
    QTest::newRow("rows not counted, English") << "en" << 0 << qint64(-1) << true
                                               << "Some rows of the older version's folders, rules, labels and labels of mails "
                                                  "could not be read; the log names what is damaged. The older version's mail "
                                                  "store and message files are kept as they are.";
    QTest::newRow("rows not counted, Chinese")
        << "zh_CN" << 0 << qint64(-1) << true
        << QString::fromUtf8("旧版本的文件夹、规则、标签及邮件的标签中有部分行未能读取，日志中列出了损坏之处。"
                             "旧版本的邮件库和邮件文件均保持原样。");
    // Damage met while every mail moved: the store is kept, and the person learns it.
    QTest::newRow("every mail moved, store kept, English")
        << "en" << 0 << qint64(0) << true
        << "Every mail of the older version was moved, but its mail store could not be read whole; the log says what "
           "was met. The older version's mail store and message files are kept as they are.";
    QTest::newRow("every mail moved, store kept, Chinese")
        << "zh_CN" << 0 << qint64(0) << true
        << QString::fromUtf8("旧版本的邮件已全部迁移，但其邮件库未能完整读取，日志中说明了所遇到的问题。"
                             "旧版本的邮件库和邮件文件均保持原样。");
    // Nothing was lost and the store was removed, so the result is a null string.
    QTest::newRow("every mail moved, store removed") << "en" << 0 << qint64(0) << false << QString();
    // Nothing could be listed beside 727 message files: each is a mail not moved.
    QTest::newRow("727 mails not listed, Chinese")
        << "zh_CN" << 727 << qint64(0) << true
        << QString::fromUtf8("有 727 封旧版本的邮件未能迁移，日志中列出了每一封及其原因。旧版本的邮件库和邮件文件均保持原样。");
}

void TestWindow::olderRowsNotReadText()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(qint64, rows);
    QFETCH(bool, storeKept);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    // This overload takes the row count and the kept flag; mailsNotMovedToldOnce uses the
    // single-argument form.
    const QString text = MainWindowRules::mailsNotMovedText(count, rows, storeKept);
    QCoreApplication::removeTranslator(&translator);
    QTEST(text, "text");
}

// Told once, in a box that leaves the window free; nothing when every mail moved.
void TestWindow::mailsNotMovedToldOnce()
{
    // A count of 0 returns no box at all.
    QVERIFY(!m_window->tellMailsNotMoved(0));
    // Held in a QPointer, because the box is deleted once it is closed; the pointer then reads
    // null, as checked below.
    QPointer<Messagebox> box = m_window->tellMailsNotMoved(5);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // The box is not modal, so the main window stays usable while it is open.
    QVERIFY(!box->isModal());
    QCOMPARE(box->text(), MainWindowRules::mailsNotMovedText(5));
    QVERIFY(box->text().startsWith(QStringLiteral("5 mail")));
    // Once one box has been shown, later calls return null, whether the first box is still open
    // (count 5) or already closed (count 2).
    QVERIFY(!m_window->tellMailsNotMoved(5));   // once
    box->close();
    QTRY_VERIFY(!box);
    QVERIFY(!m_window->tellMailsNotMoved(2));
}

// The end of the migration tells IMAP mails whose message file was cut short apart from damage, and a
// passing cause only once it held at several starts, with what to do.
void TestWindow::migrationEndText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("givenUp");
    QTest::addColumn<int>("cutShort");
    QTest::addColumn<int>("leftForLater");
    // The cause is stored in the column as a plain int and turned back into LastingCause in the
    // test.
    QTest::addColumn<int>("lasting");   // LastingCause
    QTest::addColumn<QString>("text");
    const int none = int(LastingCause::None);
    QTest::newRow("one IMAP file cut short, English")
        << "en" << 1 << 1 << 0 << none
        << "1 IMAP mail of the older version was not moved because its message file is shorter than the older version "
           "recorded: a download cut short, or a mail the older version deleted itself. This is no damage; its file is "
           "kept. The older version's mail store and message files are kept as they are.";
    // The number of damaged mails is givenUp minus cutShort: 3 - 1 = 2. The first row (1 - 1 = 0)
    // therefore has no damage sentence.
    QTest::newRow("damage and a cut IMAP file, English")
        << "en" << 3 << 1 << 0 << none
        << "2 mails of the older version could not be moved. The log names each of them and says why. The older "
           "version's mail store and message files are kept as they are. 1 IMAP mail of the older version was not moved "
           "because its message file is shorter than the older version recorded: a download cut short, or a mail the "
           "older version deleted itself. This is no damage; its file is kept.";
    // Mails left for a later start are not mentioned until a cause has lasted, so with
    // LastingCause::None the text is empty.
    QTest::newRow("left for later, the cause not lasting yet") << "en" << 0 << 0 << 752 << none << QString();
    QTest::newRow("the store not read at three starts, English")
        << "en" << 0 << 0 << 752 << int(LastingCause::StoreNotRead)
        << "752 mails of the older version could not be moved at the last 3 starts, for the same cause. The older mail "
           "store could not be opened or read: memory or open files ran short, or the file was away. Close programs "
           "that use much memory, make sure the file mailDb.fdb is in the data folder, and start Zedo again; the move "
           "goes on by itself. The older version's mail store and message files are kept as they are.";
    QTest::newRow("the store not read at three starts, Chinese")
        << "zh_CN" << 0 << 0 << 752 << int(LastingCause::StoreNotRead)
        << QString::fromUtf8("在最近 3 次启动中，有 752 封旧版本的邮件因同一原因未能迁移。旧版本的邮件库无法打开或读取："
                             "内存或可打开的文件数不足，或文件不在原处。请关闭占用大量内存的程序，确认文件 mailDb.fdb "
                             "位于数据文件夹中，然后重新启动 Zedo；迁移会自动继续。旧版本的邮件库和邮件文件均保持原样。");
    // With no mails left over, a lasting cause still gets a sentence naming the lists that could
    // not be read.
    QTest::newRow("the lists not read, Cistern failing, English")
        << "en" << 0 << 0 << 0 << int(LastingCause::CisternFailed)
        << "The older version's folders, rules and labels could not be read at the last 3 starts, for the same cause. "
           "The program that reads the older store (cistern) could not be started or stopped answering. Make sure the "
           "program cistern installed with Zedo is in place and may run, and start Zedo again; the move goes on by "
           "itself. The older version's mail store and message files are kept as they are.";
    QTest::newRow("a full disk, Chinese")
        << "zh_CN" << 0 << 0 << 5 << int(LastingCause::EngineRefused)
        << QString::fromUtf8("在最近 3 次启动中，有 5 封旧版本的邮件因同一原因未能迁移。本机的邮件库拒绝了这些邮件，"
                             "例如因为磁盘已满。请释放一些磁盘空间，然后重新启动 Zedo；迁移会自动继续。"
                             "旧版本的邮件库和邮件文件均保持原样。");
}

void TestWindow::migrationEndText()
{
    QFETCH(QString, language);
    MigrationEnd end;
    QFETCH(int, givenUp);
    QFETCH(int, cutShort);
    QFETCH(int, leftForLater);
    QFETCH(int, lasting);
    end.givenUp = givenUp;
    end.cutShort = cutShort;
    end.leftForLater = leftForLater;
    end.lasting = LastingCause(lasting);
    // Every row shares these two values: the cause has held at 3 starts (hence "the last 3
    // starts"), and the store is kept, so each non-empty text ends with the "kept" sentence.
    end.lastingStarts = 3;
    end.storeKept = true;
    QTranslator translator;
    // Same translator handling as in mailsNotMovedText: installed only for the one call.
    QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    const QString text = MainWindowRules::migrationEndText(end);
    QCoreApplication::removeTranslator(&translator);
    QTEST(text, "text");
}

// QTEST_MAIN creates the application and runs the slots in order. The .moc file is included
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
