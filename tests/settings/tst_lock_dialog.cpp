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
                  change = LockoutPwdDialog::ModeChange;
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

    void removeMode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("removed");
        QTest::newRow("first account, right password") << "a@unknown-domain.test" << "pw a" << true;
        QTest::newRow("first account, wrong password") << "a@unknown-domain.test" << "pw b" << false;
        QTest::newRow("password trimmed is wrong") << "a@unknown-domain.test" << "pw a " << false;
        // Two accounts show the same name: the second one's password counts as well.
        QTest::newRow("same name, second account") << "a@unknown-domain.test" << "pw dup" << true;
        QTest::newRow("public mailbox: the member's password") << "member@unknown-domain.test" << "member pw" << true;
        QTest::newRow("public mailbox: its own password refused") << "member@unknown-domain.test" << "public pw"
                                                                  << false;
    }
    void removeMode()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, removed);
        std::vector<MailAccount> accounts(3);
        accounts[0].address = QStringLiteral("a@unknown-domain.test");
        accounts[0].password = QStringLiteral("pw a");
        accounts[1].address = QStringLiteral("A@unknown-domain.test");   // not the same shown name
        accounts[1].password = QStringLiteral("pw b");
        accounts[2].address = QStringLiteral("a@unknown-domain.test");
        accounts[2].password = QStringLiteral("pw dup");
        MailAccount pub;
        pub.address = QStringLiteral("public@unknown-domain.test");
        pub.password = QStringLiteral("public pw");
        pub.publicMailbox = true;
        pub.memberAccount = QStringLiteral("member@unknown-domain.test");
        pub.memberPassword = QStringLiteral("member pw");
        accounts.push_back(pub);
        QCOMPARE(LockoutPwdDialog::accountPasswordMatches(accounts, name, password), removed);
        QCOMPARE(LockoutPwdDialog::accountShownName(pub), QStringLiteral("member@unknown-domain.test"));
    }

    // End to end over the engine's accounts: the remove mode clears the lock and "isLock".
    void removeModeClearsTheLock()
    {
        const int id = env->addAccount(QStringLiteral("me@unknown-domain.test"));
        QVERIFY(id > 0);
        MailAccount account;
        QVERIFY(AccountMgr::Instance()->Get(id, account));
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        QVERIFY(SettingsReaders::setSwitch(SettingsReaders::KEY_IS_LOCK, true));
        {
            LockoutPwdDialog dlg(LockoutPwdDialog::ModeRemove, nullptr);
            auto* box = dlg.findChild<QComboBox*>(QStringLiteral("m_accountComboBox"));
            QVERIFY(box);
            QCOMPARE(box->currentText(), QStringLiteral("me@unknown-domain.test"));
            QCOMPARE(submit(dlg, {account.password + QStringLiteral("x")}), -1);
            QVERIFY(AccountMgr::Instance()->hasLockPassword());
            QCOMPARE(submit(dlg, {account.password}), 1);
        }
        QVERIFY(!AccountMgr::Instance()->hasLockPassword());
        QVERIFY(!SettingsReaders::clientLocked());
    }

    void removeModeWithoutAccountsDoesNothing()
    {
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        LockoutPwdDialog dlg(LockoutPwdDialog::ModeRemove, nullptr);
        QCOMPARE(submit(dlg, {"whatever"}), -1);
        QCOMPARE(dlg.errorText(), QString());
        QVERIFY(AccountMgr::Instance()->hasLockPassword());
    }
};

QTEST_MAIN(TestLockDialog)
#include "tst_lock_dialog.moc"
