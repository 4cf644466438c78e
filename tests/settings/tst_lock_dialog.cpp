// The client lock password dialog in its four modes over the real engine on a temporary data root: what
// each mode stores, accepts and refuses, as a table of typed inputs.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "marrow/CConfigMgr.h"
#include "marrow/SettingsReaders.h"
#include "settings/LockoutPwdDialog.h"
#include "tessel/MailAccount.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTranslator>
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

// Columns of an image that hold ink (pixels well away from the background), within the middle rows.
QPair<int, int> inkColumns(const QImage& image, const QRect& area)
{
    const int background = qGray(image.pixel(area.left(), area.top()));
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qAbs(qGray(image.pixel(x, y)) - background) > 60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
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

    // Each mode in each language: every hint and message reads whole (a field's hint was cut to
    // "...charact..."), and the fields line up at one width.
    void layout_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("inputs");   // typed and submitted: the mode's message shows
        for (const QString language : {"en", "zh_CN"}) {
            QTest::newRow(qPrintable(language + " set")) << int(LockoutPwdDialog::ModeSet) << language << QStringList{"12345", "12345"};
            QTest::newRow(qPrintable(language + " unlock")) << int(LockoutPwdDialog::ModeUnlock) << language << QStringList{"wrong!"};
            QTest::newRow(qPrintable(language + " remove")) << int(LockoutPwdDialog::ModeRemove) << language << QStringList{"wrong!"};
            QTest::newRow(qPrintable(language + " change")) << int(LockoutPwdDialog::ModeChange) << language
                                                            << QStringList{"wrong!", "newpass", "newpass"};
        }
    }
    void layout()
    {
        QFETCH(int, mode);
        QFETCH(QString, language);
        QFETCH(QStringList, inputs);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
        QVERIFY(env->addAccount(QStringLiteral("a.rather.long.name@unknown-domain.test")) > 0);
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        LockoutPwdDialog dlg(mode, nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QList<QWidget*> fields;
        for (QLineEdit* edit : dlg.findChildren<QLineEdit*>())
            fields << edit;
        if (auto* box = dlg.findChild<QComboBox*>())
            fields << box;
        QVERIFY(!fields.isEmpty());
        for (QWidget* field : fields)
            QCOMPARE(field->width(), fields.first()->width());

        // A hint is inked as wide in its field as in a far wider one: cut, it ends in a narrower ellipsis.
        for (QLineEdit* edit : dlg.findChildren<QLineEdit*>()) {
            if (edit->placeholderText().isEmpty())
                continue;
            edit->clearFocus();   // no caret among the hint's ink
            auto inked = [edit] {
                const QImage shot = edit->grab().toImage();
                const QPair<int, int> ink = inkColumns(shot, shot.rect().adjusted(3, 3, -3, -3));
                return ink.second - ink.first;
            };
            const int width = edit->width();
            const int shown = inked();
            edit->setFixedWidth(width + 400);
            const int whole = inked();
            edit->setFixedWidth(width);
            QVERIFY2(shown == whole, qPrintable(QStringLiteral("%1: %2 px inked of %3").arg(edit->placeholderText()).arg(shown).arg(whole)));
        }

        submit(dlg, inputs);
        QVERIFY(dlg.isVisible());
        QTest::qWait(50);   // the layout follows the message
        QLabel* error = dlg.findChild<QLabel*>(QStringLiteral("m_errorTipsLabel"));
        QVERIFY(!error->text().isEmpty());
        QVERIFY2(error->width() >= error->fontMetrics().horizontalAdvance(error->text()),
                 qPrintable(QStringLiteral("%1 in %2 px").arg(error->text()).arg(error->width())));
        for (QLabel* label : dlg.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label == error)
                continue;
            if (label->wordWrap())
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(QStringLiteral("%1: %2 px high, needs %3").arg(label->text()).arg(label->height()).arg(label->heightForWidth(label->width()))));
            else
                QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(QStringLiteral("%1 in %2 px").arg(label->text()).arg(label->width())));
        }
        QCoreApplication::removeTranslator(&translator);
    }

    void setModeRedBorderGoesAtSixthCharacter()
    {
        LockoutPwdDialog dlg(LockoutPwdDialog::ModeSet, nullptr);
        QCOMPARE(submit(dlg, {"12345", "12345"}), -1);
        QLineEdit* first = field(dlg, "m_firstPwdEdit");
        QVERIFY(first->styleSheet().contains(QStringLiteral("#ff0000")));
        // The field took the focus when the dialog showed, its text all selected: type on at its end.
        first->end(false);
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

    // Removing the lock is proved with a mail account and its mail password (the way back from a
    // forgotten lock password), never with the lock password itself.
    void removeMode_data()
    {
        QTest::addColumn<QString>("account");    // chosen in the account box
        QTest::addColumn<QString>("password");   // typed into the mail password field
        QTest::addColumn<bool>("removed");
        QTest::newRow("first account, its password") << "ann@unknown-domain.test" << "ann's pass" << true;
        QTest::newRow("second account, its password") << "ben@unknown-domain.test" << "ben pass 2" << true;
        QTest::newRow("first account, the second's password") << "ann@unknown-domain.test" << "ben pass 2" << false;
        QTest::newRow("wrong case") << "ann@unknown-domain.test" << "Ann's pass" << false;
        QTest::newRow("blank added: taken as typed") << "ann@unknown-domain.test" << "ann's pass " << false;
        QTest::newRow("a prefix of it") << "ann@unknown-domain.test" << "ann's" << false;
        QTest::newRow("the lock password") << "ann@unknown-domain.test" << "secret" << false;
        // A public mailbox reached through a member shows the member, proved by the member's password.
        QTest::newRow("public mailbox: member's password") << "member@unknown-domain.test" << "member pass" << true;
        QTest::newRow("public mailbox: its own password") << "member@unknown-domain.test" << "box pass" << false;
        // The same shown name twice: the first account whose password matches wins, the other is skipped.
        QTest::newRow("same name, second password") << "ann@unknown-domain.test" << "other ann" << true;
    }
    void removeMode()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, removed);
        MailAccount ann;
        ann.address = QStringLiteral("ann@unknown-domain.test");
        ann.password = QStringLiteral("ann's pass");
        MailAccount ben;
        ben.address = QStringLiteral("ben@unknown-domain.test");
        ben.password = QStringLiteral("ben pass 2");
        MailAccount box;
        box.address = QStringLiteral("box@unknown-domain.test");
        box.password = QStringLiteral("box pass");
        box.publicMailbox = true;
        box.memberAccount = QStringLiteral("member@unknown-domain.test");
        box.memberPassword = QStringLiteral("member pass");
        // A public mailbox whose member is Ann: it shows Ann's address, with another password.
        MailAccount annAgain = box;
        annAgain.address = QStringLiteral("shared@unknown-domain.test");
        annAgain.memberAccount = ann.address;
        annAgain.memberPassword = QStringLiteral("other ann");
        for (MailAccount a : {ann, ben, box, annAgain})
            QVERIFY(env->addAccount(a) > 0);
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        QVERIFY(SettingsReaders::setClientLocked(true));

        LockoutPwdDialog dlg(LockoutPwdDialog::ModeRemove, nullptr);
        auto* accounts = dlg.findChild<QComboBox*>(QStringLiteral("m_accountComboBox"));
        QVERIFY(accounts);
        QStringList shown;
        for (int i = 0; i < accounts->count(); ++i)
            shown << accounts->itemText(i);
        QCOMPARE(shown, QStringList({ann.address, ben.address, box.memberAccount, ann.address}));
        accounts->setCurrentIndex(shown.indexOf(account));
        QCOMPARE(submit(dlg, {password}), removed ? 1 : -1);
        QCOMPARE(dlg.errorText(), removed ? QString() : QStringLiteral("The password is error,please repeat input!"));
        QCOMPARE(AccountMgr::Instance()->hasLockPassword(), !removed);
        QCOMPARE(SettingsReaders::clientLocked(), !removed);
        if (!removed)
            QVERIFY(AccountMgr::Instance()->verifyLockPassword(QStringLiteral("secret")));
    }

    // The mode reads as written: its texts, the swapped buttons, "remove" only with a password typed.
    void removeModeTexts()
    {
        QVERIFY(env->addAccount(QStringLiteral("ann@unknown-domain.test")) > 0);
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        LockoutPwdDialog dlg(LockoutPwdDialog::ModeRemove, nullptr);
        dlg.show();
        QStringList labels;
        for (QLabel* label : dlg.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                labels << label->text();
        for (const char* text : {"Please select a mail account for validation.", "Mail Account:", "Mail Password:"})
            QVERIFY2(labels.contains(QLatin1String(text)), qPrintable(labels.join(QLatin1String(" | "))));
        QPushButton* remove = actionButton(dlg);
        QCOMPARE(remove->text(), QStringLiteral("remove"));
        QVERIFY(remove->isDefault());
        QVERIFY(!remove->isEnabled());
        QTest::keyClicks(field(dlg, "m_secondPwdEdit"), QStringLiteral("x"));
        QVERIFY(remove->isEnabled());
        QPushButton* back = dlg.findChild<QPushButton*>(QStringLiteral("okBtn"));
        QCOMPARE(back->text(), QStringLiteral("return"));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(AccountMgr::Instance()->hasLockPassword());
    }

    // Without any account there is nothing to prove: pressing remove does nothing.
    void removeModeWithoutAccounts()
    {
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret")), 0);
        LockoutPwdDialog dlg(LockoutPwdDialog::ModeRemove, nullptr);
        auto* accounts = dlg.findChild<QComboBox*>(QStringLiteral("m_accountComboBox"));
        QVERIFY(accounts);
        QCOMPARE(accounts->count(), 0);
        QCOMPARE(submit(dlg, {QStringLiteral("anything")}), -1);
        QCOMPARE(dlg.errorText(), QString());
        QVERIFY(AccountMgr::Instance()->hasLockPassword());
    }

    // Each mode opens ready for typing: the keys go to the first password field as soon as it shows,
    // Tab leads to the next field, and Enter in the last field presses the mode's action button when it
    // is enabled (and does nothing while it is not).
    void typedAtOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("quitOffered");   // the unlock prompt of a locked start
        QTest::addColumn<QStringList>("inputs");  // typed into the fields in order, Tab between them
        QTest::addColumn<int>("result");          // after Enter; -1: still open
        QTest::addColumn<QString>("unlocksWith"); // the lock password afterwards
        using L = QStringList;
        const int set = LockoutPwdDialog::ModeSet, unlock = LockoutPwdDialog::ModeUnlock,
                  remove = LockoutPwdDialog::ModeRemove, change = LockoutPwdDialog::ModeChange;
        QTest::newRow("set") << set << false << L{"newpass", "newpass"} << 1 << "newpass";
        QTest::newRow("set: confirmation empty") << set << false << L{"newpass", ""} << -1 << "";
        QTest::newRow("unlock") << unlock << false << L{"secret"} << 1 << "secret";
        QTest::newRow("unlock: nothing typed") << unlock << false << L{""} << -1 << "secret";
        QTest::newRow("unlock at a locked start") << unlock << true << L{"secret"} << 1 << "secret";
        QTest::newRow("remove") << remove << false << L{"ann's pass"} << 1 << "";
        QTest::newRow("remove: nothing typed") << remove << false << L{""} << -1 << "secret";
        QTest::newRow("change") << change << false << L{"secret", "newpass", "newpass"} << 1 << "newpass";
        QTest::newRow("change: confirmation empty") << change << false << L{"secret", "newpass", ""} << -1 << "secret";
    }
    void typedAtOnce()
    {
        QFETCH(int, mode);
        QFETCH(bool, quitOffered);
        QFETCH(QStringList, inputs);
        QFETCH(int, result);
        QFETCH(QString, unlocksWith);
        MailAccount ann;
        ann.address = QStringLiteral("ann@unknown-domain.test");
        ann.password = QStringLiteral("ann's pass");
        QVERIFY(env->addAccount(ann) > 0);
        AccountMgr* accounts = AccountMgr::Instance();
        // The set mode runs where no lock password is stored yet.
        QCOMPARE(accounts->setLockPassword(mode == LockoutPwdDialog::ModeSet ? QString() : QStringLiteral("secret")), 0);
        ModalCloser closer;   // the change mode's success box
        LockoutPwdDialog dlg(mode, nullptr);
        dlg.setQuitOffered(quitOffered);
        dlg.setResult(-1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        const QStringList names = mode == LockoutPwdDialog::ModeRemove ? QStringList{"m_secondPwdEdit"}
                                : QStringList{"m_firstPwdEdit", "m_secondPwdEdit", "m_thirdPwdEdit"}.mid(0, inputs.size());
        for (int i = 0; i < inputs.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus && focus->objectName() == names.at(i),
                     qPrintable(QStringLiteral("field %1 wanted, the focus is on %2").arg(names.at(i), focus ? focus->objectName() : QStringLiteral("nothing"))));
            QTest::keyClicks(focus, inputs.at(i));
            QCOMPARE(field(dlg, qPrintable(names.at(i)))->text(), inputs.at(i));
            if (i + 1 < inputs.size())
                QTest::keyClick(focus, Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dlg.isVisible() ? -1 : dlg.result(), result);
        QCOMPARE(dlg.errorText(), QString());
        QCOMPARE(accounts->hasLockPassword(), !unlocksWith.isEmpty());
        if (!unlocksWith.isEmpty())
            QVERIFY(accounts->verifyLockPassword(unlocksWith));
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
