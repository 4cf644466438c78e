// The client lock end to end on the main window, driven by clicks and keys on the real dialogs
// (headless: no tray icon here): nothing the engine raises opens over the locked client, what came
// meanwhile shows after the unlock; a mail account's password removes the lock, and nothing typed while
// locked is stored to become one; a cancelled prompt comes again and its Quit ends the program.
#include "../shared/EngineTestEnv.h"
#include "ClientLockState.h"
#include "MainWindow.h"
#include "SkyletDialog.h"
#include "SkyletSignal.h"

#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "gantry/ReloginDialog.h"
#include "marrow/AccountMgr.h"
#include "marrow/SettingsReaders.h"
#include "marrow/CConfigMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/MarrowEnv.h"
#include "settings/LockoutPwdDialog.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <thread>

namespace {

const QString kLockPassword = QStringLiteral("secret1");

// Answers every modal dialog that comes up, one step per look, and notes what it met in order.
class PromptDriver : public QObject {
public:
    QStringList seen;   // "Lock 1", "Lock 2", "ReloginDialog", "Messagebox: <text>"
    // Gets each new modal dialog once, right after it came up; may answer it.
    std::function<void(QWidget*)> answer;

    PromptDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &PromptDriver::look);
        m_timer.start(20);
    }
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& s : seen)
            n += s.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        if (auto* lock = qobject_cast<LockoutPwdDialog*>(modal))
            seen << QStringLiteral("Lock %1").arg(lock->mode());
        else if (auto* box = qobject_cast<Messagebox*>(modal))
            seen << QStringLiteral("Messagebox: ") + box->text();
        else
            seen << QString::fromLatin1(modal->metaObject()->className());
        if (answer)
            answer(modal);
    }
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

void raiseOnWorker(int event, void* data)
{
    std::thread worker([event, data] { ExecNotify(NOTIFY_MAIL, event, data); });
    worker.join();
}

// Types into a password field and presses a button, as a person would.
void typeAndPress(QWidget* dialog, const char* field, const QString& text, const char* button)
{
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    auto* press = dialog->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY(press);
    QTest::mouseClick(press, Qt::LeftButton);
}

void press(QWidget* dialog, const char* button)
{
    auto* b = dialog->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

int lockMode(QWidget* modal)
{
    auto* lock = qobject_cast<LockoutPwdDialog*>(modal);
    return lock ? lock->mode() : -1;
}

} // namespace

class TestLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loginFailureWaitsForTheUnlock();
    void removeLockTakesTheMailPassword();
    void lockedStartTakesThePasswordTypedAtOnce();
    void pushedNoticeHidesWithTheLock_data();
    void pushedNoticeHidesWithTheLock();
    void cancelledPromptComesBackAndQuitEnds();   // quits: the last one

private:
    std::unique_ptr<EngineTest::Env> m_env;
    MainWindow* m_window = nullptr;
    int m_account = -1;
};

void TestLock::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    account.password = QStringLiteral("old");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    m_window = Singleton<MainWindow>::instance();
    m_window->markReady();
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
}

void TestLock::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

void TestLock::init()
{
    QCOMPARE(AccountMgr::Instance()->setLockPassword(kLockPassword), 0);
    QVERIFY(!SettingsReaders::clientLocked());
    m_window->showNormal();
}

void TestLock::loginFailureWaitsForTheUnlock()
{
    PromptDriver driver;
    bool open = false;   // false: every lock prompt is cancelled with Escape
    driver.answer = [&open](QWidget* modal) {
        if (lockMode(modal) == LockoutPwdDialog::ModeUnlock) {
            if (open)
                typeAndPress(modal, "m_firstPwdEdit", kLockPassword, "okBtn");
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        } else if (modal->inherits("ReloginDialog")) {
            auto* edit = modal->findChild<QLineEdit*>();
            QVERIFY(edit);
            QTest::keyClicks(edit, QStringLiteral("new secret"));
            press(modal, "okBtn");
        } else if (qobject_cast<Messagebox*>(modal)) {
            press(modal, "okBtn");
        }
    };
    m_window->lockClient();
    QVERIFY(SettingsReaders::clientLocked());
    QVERIFY(!m_window->isVisible());
    QTRY_VERIFY(driver.count(QStringLiteral("Lock 1")) >= 1);

    // The server refuses the password, an account reports an error and a work reports a result, all
    // while the client is locked: none of them opens a window.
    LoginFailData refused;
    refused.accountid = m_account;
    refused.errorCode = LoginFailData::PasswordRefused;
    refused.type = LoginFailData::ContactsService;   // the contact directory's login: nothing is resumed over the network
    raiseOnWorker(EV_LOGIN_FAILED, &refused);
    LoginFailData accountError;
    accountError.accountid = m_account;
    accountError.message = QStringLiteral("mailbox over quota");
    raiseOnWorker(EV_ACCOUNT_ERROR, &accountError);
    QString result = QStringLiteral("3 mails could not be moved");
    raiseOnWorker(EV_OPT_RESULT_WARNING, &result);
    // The same refusal again (the next poll, in other words) does not pile up.
    refused.message = QStringLiteral("a005 NO [AUTHENTICATIONFAILED]");
    raiseOnWorker(EV_LOGIN_FAILED, &refused);
    QTRY_COMPARE(ClientLockState::waitingCount(), 3);
    // Cancelled, the prompt came again (no tray could lead back to it); only lock prompts were shown.
    QTRY_VERIFY(driver.count(QStringLiteral("Lock 1")) >= 3);
    QCOMPARE(driver.count(QStringLiteral("Lock")), driver.seen.size());
    QVERIFY(!m_window->isReloginShowing());
    QVERIFY(SettingsReaders::clientLocked());
    MailAccount stored;
    QVERIFY(AccountMgr::Instance()->Get(m_account, stored));
    QCOMPARE(stored.password, QStringLiteral("old"));

    // Unlocked with the lock password: the password question comes, then the boxes, in that order.
    open = true;
    QTRY_VERIFY(!SettingsReaders::clientLocked());
    QVERIFY(m_window->isVisible());
    QTRY_COMPARE(ClientLockState::waitingCount(), 0);
    QTRY_VERIFY(driver.count(QStringLiteral("Messagebox")) == 2);
    QTRY_VERIFY(!m_window->isReloginShowing());
    const int firstAfter = driver.seen.lastIndexOf(QRegularExpression(QStringLiteral("^Lock 1$"))) + 1;
    QCOMPARE(driver.seen.mid(firstAfter),
             QStringList({"ReloginDialog", "Messagebox: mailbox over quota", "Messagebox: 3 mails could not be moved"}));
    QVERIFY(AccountMgr::Instance()->Get(m_account, stored));
    QCOMPARE(stored.password, QStringLiteral("new secret"));
    driver.answer = nullptr;
}

void TestLock::removeLockTakesTheMailPassword()
{
    const QString mailPassword = QStringLiteral("mail pass 1");
    const QString typedWhileLocked = QStringLiteral("typed while locked");
    MailAccount account;
    QVERIFY(AccountMgr::Instance()->Get(m_account, account));
    account.password = mailPassword;
    QCOMPARE(AccountMgr::Instance()->ModifyAccount(m_account, account), 0);

    PromptDriver driver;
    int removeTries = 0;
    QString refusal;
    driver.answer = [&](QWidget* modal) {
        switch (lockMode(modal)) {
        case LockoutPwdDialog::ModeUnlock:
            // Someone without the lock password tries a password of their own, then the way back.
            typeAndPress(modal, "m_firstPwdEdit", typedWhileLocked, "okBtn");
            QVERIFY(modal->isVisible());
            press(modal, "m_removeLockBtn");
            return;
        case LockoutPwdDialog::ModeRemove:
            if (removeTries++ == 0) {
                // What was typed while locked is no account's password: refused, the dialog stays;
                // "return" leads back to the unlock prompt.
                typeAndPress(modal, "m_secondPwdEdit", typedWhileLocked, "cancelBtn");
                refusal = qobject_cast<LockoutPwdDialog*>(modal)->errorText();
                QVERIFY(modal->isVisible());
                QVERIFY(AccountMgr::Instance()->hasLockPassword());
                QVERIFY(SettingsReaders::clientLocked());
                press(modal, "okBtn");
            } else {
                typeAndPress(modal, "m_secondPwdEdit", mailPassword, "cancelBtn");
            }
            return;
        default:
            if (qobject_cast<Messagebox*>(modal))
                press(modal, "okBtn");
            else if (modal->inherits("ReloginDialog"))
                press(modal, "cancelBtn");
        }
    };
    m_window->lockClient();
    // The server refuses the stored password while the client is locked: its question waits.
    LoginFailData refused;
    refused.accountid = m_account;
    refused.errorCode = LoginFailData::PasswordRefused;
    refused.type = LoginFailData::ContactsService;
    raiseOnWorker(EV_LOGIN_FAILED, &refused);
    QTRY_VERIFY(!SettingsReaders::clientLocked());
    QCOMPARE(removeTries, 2);
    QCOMPARE(refusal, QStringLiteral("The password is error,please repeat input!"));
    QCOMPARE(driver.seen.mid(0, 5),
             QStringList({"Lock 1", "Lock 2", "Lock 1", "Lock 2", "Messagebox: Lock code has been removed"}));
    QVERIFY(!AccountMgr::Instance()->hasLockPassword());
    QVERIFY(m_window->isVisible());
    // The password question came only after the lock was gone.
    QTRY_VERIFY(driver.seen.contains(QStringLiteral("ReloginDialog")));
    QTRY_VERIFY(!m_window->isReloginShowing());
    QCOMPARE(driver.seen.indexOf(QStringLiteral("ReloginDialog")), 5);
    MailAccount stored;
    QVERIFY(AccountMgr::Instance()->Get(m_account, stored));
    QCOMPARE(stored.password, mailPassword);
    driver.answer = nullptr;
}

// A locked start as the program makes it (lock, then the prompt): the person types the lock password
// as soon as the prompt shows and presses Enter, without a click into the field first.
void TestLock::lockedStartTakesThePasswordTypedAtOnce()
{
    PromptDriver driver;
    QString focused;
    bool enterUnlocked = false;
    driver.answer = [&](QWidget* modal) {
        if (lockMode(modal) != LockoutPwdDialog::ModeUnlock)
            return;
        QTRY_VERIFY(QApplication::activeWindow() == modal);
        QWidget* focus = QApplication::focusWidget();
        focused = focus ? focus->objectName() : QStringLiteral("nothing");
        QTest::keyClicks(focus ? focus : modal, kLockPassword);
        QTest::keyClick(focus ? focus : modal, Qt::Key_Return);
        enterUnlocked = !modal->isVisible();
        // Should the keys have gone astray, the person clicks into the field: the test goes on to report.
        if (!enterUnlocked)
            typeAndPress(modal, "m_firstPwdEdit", kLockPassword, "okBtn");
    };
    m_window->lockClient();
    QVERIFY(SettingsReaders::clientLocked());
    m_window->promptUnlock();
    QTRY_VERIFY(!SettingsReaders::clientLocked());
    QCOMPARE(driver.count(QStringLiteral("Lock 1")), 1);
    QCOMPARE(focused, QStringLiteral("m_firstPwdEdit"));
    QVERIFY(enterUnlocked);
    QVERIFY(m_window->isVisible());
    driver.answer = nullptr;
}

// A pushed notice shows the account it belongs to: one standing when the client locks goes with the
// other windows and comes back after the unlock; one that comes while locked waits for the unlock.
void TestLock::pushedNoticeHidesWithTheLock_data()
{
    QTest::addColumn<bool>("beforeLock");   // the notice came before the lock, else while locked
    QTest::newRow("standing when the client locks") << true;
    QTest::newRow("coming while locked") << false;
}

void TestLock::pushedNoticeHidesWithTheLock()
{
    QFETCH(bool, beforeLock);
    PromptDriver driver;
    bool open = false;   // false: the lock prompt is cancelled
    driver.answer = [&open](QWidget* modal) {
        if (lockMode(modal) == LockoutPwdDialog::ModeUnlock) {
            if (open)
                typeAndPress(modal, "m_firstPwdEdit", kLockPassword, "okBtn");
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        }
    };
    SkyletSignal* notices = Singleton<SkyletSignal>::instance();
    SkyletDate data;
    data.accountId = m_account;
    // The person works in the main window: a notice stands over it.
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_window);
    if (beforeLock) {
        notices->slotSkyletBunbble(data);
        QVERIFY(notices->dialogOf(m_account)->isVisible());
    }
    m_window->lockClient();
    QVERIFY(SettingsReaders::clientLocked());
    if (!beforeLock)
        notices->slotSkyletBunbble(data);
    SkyletDialog* notice = notices->dialogOf(m_account);
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    QTRY_VERIFY(driver.count(QStringLiteral("Lock 1")) >= 1);
    QVERIFY(!notice->isVisible());
    open = true;
    QTRY_VERIFY(!SettingsReaders::clientLocked());
    // Back over the main window, which the unlock made active again.
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->windowHandle()->transientParent(), m_window->windowHandle());
    notice->close();
    driver.answer = nullptr;
}

void TestLock::cancelledPromptComesBackAndQuitEnds()
{
    PromptDriver driver;
    int prompts = 0;
    driver.answer = [&prompts](QWidget* modal) {
        if (lockMode(modal) != LockoutPwdDialog::ModeUnlock)
            return;
        auto* quit = modal->findChild<QPushButton*>(QStringLiteral("m_quitBtn"));
        QVERIFY(quit && quit->isVisible());
        // Cancel, then the title bar's close, then Quit.
        if (++prompts == 1)
            press(modal, "cancelBtn");
        else if (prompts == 2)
            modal->close();
        else
            press(modal, "m_quitBtn");
    };
    QTest::ignoreMessage(QtWarningMsg, "MainWindow::tryQuit end");
    m_window->lockClient();
    QTRY_VERIFY(m_window->isLeaving());
    QCOMPARE(prompts, 3);
    QVERIFY(!m_window->isVisible());
    // No prompt comes after Quit.
    QTest::qWait(200);
    QCOMPARE(driver.seen.size(), 3);
}

QTEST_MAIN(TestLock)
#include "tst_lock.moc"
