// The client lock password dialog in its four modes over the real engine on a temporary data root: what
// each mode stores, accepts and refuses, as a table of typed inputs.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "marrow/CConfigMgr.h"
#include "marrow/SettingsReaders.h"
#include "settings/LockoutPwdDialog.h"
#include "tessel/MailAccount.h"
#include "tessel/Singleton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
QLineEdit* field(LockoutPwdDialog& dlg, const char* name)
{
    return dlg.findChild<QLineEdit*>(QLatin1String(name));
}

// The button that carries out the mode's action (the former Cancel in the remove mode).
QPushButton* actionButton(LockoutPwdDialog& dlg)
{
    return dlg.findChild<QPushButton*>(dlg.mode() == LockoutPwdDialog::ModeRemove ? QStringLiteral("cancelBtn")
                                                                                   : QStringLiteral("okBtn"));
}

// Types into the fields the mode has and presses the action button; the dialog's result or -1 while open.
int submit(LockoutPwdDialog& dlg, const QStringList& inputs)
{
    const char* names[] = {"m_firstPwdEdit", "m_secondPwdEdit", "m_thirdPwdEdit"};
    int next = 0;
    for (const char* name : names) {
        if (QLineEdit* edit = field(dlg, name)) {
            edit->clear();
            if (next < inputs.size())
                QTest::keyClicks(edit, inputs.at(next));
            ++next;
        }
    }
    dlg.setResult(-1);
    dlg.show();
    QPushButton* button = actionButton(dlg);
    if (!button->isEnabled())
        return -2;
    QTest::mouseClick(button, Qt::LeftButton);
    return dlg.isVisible() ? -1 : dlg.result();
}
}

class TestLockDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;

private slots:
    void init()
    {
        Singleton<CConfigMgr>::clear();
        env.reset(new MarrowTest::Env());
        QVERIFY(env->started);
    }
    void cleanup()
    {
        env.reset();
        Singleton<CConfigMgr>::clear();
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("existing");    // the lock password before; empty = none
        QTest::addColumn<QStringList>("inputs");  // typed into the mode's password fields in order
        QTest::addColumn<int>("result");          // -1: stays open; -2: action button disabled
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("unlocksWith"); // the lock password afterwards; empty = none
        using L = QStringList;
        const int set = LockoutPwdDialog::ModeSet, unlock = LockoutPwdDialog::ModeUnlock,
                  remove = LockoutPwdDialog::ModeRemove, change = LockoutPwdDialog::ModeChange;
        QTest::newRow("set: empty cannot be set") << set << "" << L{"", ""} << -2 << "" << "";
        QTest::newRow("set: five characters") << set << "" << L{"12345", "12345"} << -1
                                              << "Password length of 6 to 20 characters" << "";
        QTest::newRow("set: blanks count, never trimmed") << set << "" << L{"  ab  ", "  ab  "} << 1 << "" << "  ab  ";
        QTest::newRow("set: confirmation differs") << set << "" << L{"secret1", "secret2"} << -1
                                                   << "Verify password input, please input again" << "";
        QTest::newRow("set: six matching") << set << "" << L{"secret", "secret"} << 1 << "" << "secret";
        QTest::newRow("unlock: right") << unlock << "secret" << L{"secret"} << 1 << "" << "secret";
        QTest::newRow("unlock: wrong") << unlock << "secret" << L{"Secret"} << -1
                                       << "The password is error,please repeat input!" << "secret";
        QTest::newRow("unlock: blank added") << unlock << "secret" << L{"secret "} << -1
                                             << "The password is error,please repeat input!" << "secret";
        QTest::newRow("unlock: nothing typed") << unlock << "secret" << L{""} << -2 << "" << "secret";
        // No lock password stored: no input may open the lock.
        QTest::newRow("unlock: no lock password") << unlock << "" << L{"anything"} << -1
                                                  << "The password is error,please repeat input!" << "";
        // Removing the lock takes the lock password itself, checked against the stored hash.
        QTest::newRow("remove: right") << remove << "secret" << L{"secret"} << 1 << "" << "";
        QTest::newRow("remove: wrong") << remove << "secret" << L{"secreT"} << -1
                                       << "The password is error,please repeat input!" << "secret";
        QTest::newRow("remove: blank added") << remove << "secret" << L{" secret"} << -1
                                             << "The password is error,please repeat input!" << "secret";
        QTest::newRow("remove: nothing typed") << remove << "secret" << L{""} << -2 << "" << "secret";
        QTest::newRow("change: old wrong") << change << "secret" << L{"nope!!", "newpass", "newpass"} << -1
                                           << "The original password mistake, please enter again" << "secret";
        QTest::newRow("change: confirmation differs") << change << "secret" << L{"secret", "newpass", "newpasS"} << -1
                                                      << "Verify password input, please input again" << "secret";
        QTest::newRow("change: too short") << change << "secret" << L{"secret", "short", "short"} << -1
                                           << "Password length of 6 to 20 characters" << "secret";
        QTest::newRow("change: done") << change << "secret" << L{"secret", "newpass", "newpass"} << 1 << ""
                                      << "newpass";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, existing);
        QFETCH(QStringList, inputs);
        QFETCH(int, result);
        QFETCH(QString, error);
        QFETCH(QString, unlocksWith);
        AccountMgr* accounts = AccountMgr::Instance();
        QCOMPARE(accounts->setLockPassword(existing), 0);
        ModalCloser closer;   // the change mode's success box
        LockoutPwdDialog dlg(mode, nullptr);
        QCOMPARE(submit(dlg, inputs), result);
        QCOMPARE(dlg.errorText(), error);
        QCOMPARE(accounts->hasLockPassword(), !unlocksWith.isEmpty());
        if (!unlocksWith.isEmpty())
            QVERIFY(accounts->verifyLockPassword(unlocksWith));
        if (mode == LockoutPwdDialog::ModeChange && result == 1)
            QVERIFY(closer.seen.join('\n').contains(QStringLiteral("Change lock password success")));
        // The stored value is never the password itself.
        if (!unlocksWith.isEmpty())
            QVERIFY(!accounts->getLockPassword().contains(unlocksWith));
    }

    void setModeRedBorderGoesAtSixthCharacter()
    {
        LockoutPwdDialog dlg(LockoutPwdDialog::ModeSet, nullptr);
        QCOMPARE(submit(dlg, {"12345", "12345"}), -1);
        QLineEdit* first = field(dlg, "m_firstPwdEdit");
        QVERIFY(first->styleSheet().contains(QStringLiteral("#ff0000")));
        QTest::keyClicks(first, QStringLiteral("6"));
        QVERIFY(!first->styleSheet().contains(QStringLiteral("#ff0000")));
    }

    void unlockModeRemoveLockButton()
    {
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        LockoutPwdDialog dlg(LockoutPwdDialog::ModeUnlock, nullptr);
        dlg.show();
        QPushButton* remove = dlg.findChild<QPushButton*>(QStringLiteral("m_removeLockBtn"));
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(dlg.result(), LockoutPwdDialog::kRemoveLockResult);
        QVERIFY(AccountMgr::Instance()->hasLockPassword());
    }

    // A mail account's password is no proof: a server's password question stores whatever is typed
    // into it, so it would open the lock. Only the lock password removes it, and "isLock" goes with it.
    void removeModeTakesOnlyTheLockPassword()
    {
        const int id = env->addAccount(QStringLiteral("me@unknown-domain.test"));
        QVERIFY(id > 0);
        MailAccount account;
        QVERIFY(AccountMgr::Instance()->Get(id, account));
        account.password = QStringLiteral("typed elsewhere");
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(id, account), 0);
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        QVERIFY(SettingsReaders::setClientLocked(true));
        {
            LockoutPwdDialog dlg(LockoutPwdDialog::ModeRemove, nullptr);
            QVERIFY(!dlg.findChild<QComboBox*>());
            QCOMPARE(submit(dlg, {account.password}), -1);
            QCOMPARE(dlg.errorText(), QStringLiteral("The password is error,please repeat input!"));
            QVERIFY(AccountMgr::Instance()->hasLockPassword());
            QVERIFY(SettingsReaders::clientLocked());
            QCOMPARE(submit(dlg, {QStringLiteral("secret")}), 1);
        }
        QVERIFY(!AccountMgr::Instance()->hasLockPassword());
        QVERIFY(!SettingsReaders::clientLocked());
    }

    // Where no tray icon leads back to a cancelled prompt, the unlock mode offers Quit.
    void unlockModeQuitButton()
    {
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        LockoutPwdDialog plain(LockoutPwdDialog::ModeUnlock, nullptr);
        plain.show();
        QPushButton* hidden = plain.findChild<QPushButton*>(QStringLiteral("m_quitBtn"));
        QVERIFY(hidden);
        QVERIFY(!hidden->isVisible());
        LockoutPwdDialog dlg(LockoutPwdDialog::ModeUnlock, nullptr);
        dlg.setQuitOffered(true);
        dlg.show();
        QPushButton* quit = dlg.findChild<QPushButton*>(QStringLiteral("m_quitBtn"));
        QVERIFY(quit->isVisible());
        QCOMPARE(quit->text(), QStringLiteral("Quit"));
        QTest::mouseClick(quit, Qt::LeftButton);
        QCOMPARE(dlg.result(), LockoutPwdDialog::kQuitResult);
        QVERIFY(AccountMgr::Instance()->hasLockPassword());
    }
};

QTEST_MAIN(TestLockDialog)
#include "tst_lock_dialog.moc"
