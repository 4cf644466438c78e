// The system settings dialog over the real store of a temporary data root and temporary XDG folders:
// what each stored value shows, what a save writes (read back through the program's own readers), the
// tab <-> scroll mapping, the signature section and the lock controls.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "../shared/TabInk.h"
#include "../shared/TypedKeys.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/SettingsReaders.h"
#include "settings/DesktopIntegration.h"
#include "settings/LockoutPwdDialog.h"
#include "settings/SysSettingDialog.h"
#include "settings/SysSettingRules.h"
#include "settings/UserSetDlg.h"
#include "gantry/QWebViewEdit.h"
#include "tessel/Singleton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

#include <algorithm>

namespace {
// Every test reads and writes settings through this one CConfigMgr singleton. init and cleanup
// clear it, so each test starts from an empty store.
CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

// Looks up a descendant by object name and type, and gives nullptr when there is none.
template <typename T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}
}

// Each test gets a fresh engine on a temporary data root, held in env so that init can start it
// and cleanup can stop it, plus a fresh config singleton. The singleton dialog is closed after
// each test, so the next instance() builds it anew from the store.
class TestSysSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;
    // This folder lives for the whole test case, so the XDG folders set in initTestCase stay valid
    // for every test.
    QTemporaryDir xdg;

private slots:
    // Anything the settings write under the XDG config and data homes lands inside the temporary
    // folder.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", (xdg.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (xdg.path() + "/data").toUtf8());
    }
    void init()
    {
        // Clearing first means no CConfigMgr left over from an earlier test survives into this
        // one.
        Singleton<CConfigMgr>::clear();
        env.reset(new MarrowTest::Env());
        QVERIFY(env->started);
    }
    void cleanup()
    {
        // Closing the dialog and then delivering the deferred deletes destroys it now, before the
        // environment it reads from is stopped.
        SysSettingDialog::closeInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
        Singleton<CConfigMgr>::clear();
    }

    // The account settings window is named in the person's language, as every other text.
    void accountWindowNamedInItsLanguage()
    {
        // addAccount is called here as a static member; it returns the new account's id, which is
        // positive on success.
        const int id = MarrowTest::Env::addAccount("named@example.com");
        QVERIFY(id > 0);
        QTranslator chinese;
        // The title is read with the Chinese translation installed and must contain at least one
        // CJK unified ideograph. The translator is removed right afterwards, so the next check and
        // later tests see English again.
        QVERIFY(chinese.load(QStringLiteral(":/rs/zh_CN.qm")));
        QVERIFY(QCoreApplication::installTranslator(&chinese));
        const QString title = UserSetDlg(id, nullptr).windowTitle();
        QCoreApplication::removeTranslator(&chinese);
        QVERIFY2(title.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(title));
        // With no translator installed, the title is the untranslated program name.
        QCOMPARE(UserSetDlg(id, nullptr).windowTitle(), QStringLiteral("Zedo Mail"));
    }

    // The labels of the settings' vertical tab bars are upright: their ink lies across the bar, after
    // the account bar's margin, and inside the tab.
    void verticalTabLabelsAreUpright()
    {
        const int id = MarrowTest::Env::addAccount("someone.long@example.com");
        QVERIFY(id > 0);
        // One bar comes from the account settings window and one from the system settings dialog,
        // and both are checked the same way.
        QTabBar* bars[2] = {nullptr, nullptr};
        UserSetDlg accounts(id, nullptr);
        accounts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&accounts));
        bars[0] = accounts.tabBar();
        SysSettingDialog* system = SysSettingDialog::instance();
        system->show();
        QVERIFY(QTest::qWaitForWindowExposed(system));
        bars[1] = system->tabBar();
        for (QTabBar* bar : bars) {
            const QRect tab = bar->tabRect(0);
            const QRect ink = TabInk::inkOfTab(bar, 0);
            QVERIFY2(!ink.isEmpty(), qPrintable(bar->objectName()));
            // Ink more than three times as wide as it is high means the label runs along the tab
            // rather than being turned on its side.
            QVERIFY2(ink.width() > 3 * ink.height(), qPrintable(bar->objectName()));
            QVERIFY(tab.contains(ink));
        }
        // Only the account bar has the margin of 14 pixels before its label.
        QVERIFY(TabInk::inkOfTab(bars[0], 0).left() >= bars[0]->tabRect(0).left() + 14);
    }

    void scrollTabMapping_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("tab");
        // The very top, 0, gives -1, meaning no tab is chosen and the current one stays. Values 1
        // to 279 give tab 0, 280 to 585 give tab 1, 586 to 935 give tab 2, and 936 to 1109 give
        // tab 3. From 1110 on the result is -1 again.
        QTest::newRow("top leaves the tab") << 0 << -1;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("279") << 279 << 0;
        QTest::newRow("280") << 280 << 1;
        QTest::newRow("585") << 585 << 1;
        QTest::newRow("586") << 586 << 2;
        QTest::newRow("935") << 935 << 2;
        QTest::newRow("936") << 936 << 3;
        QTest::newRow("1109") << 1109 << 3;
        QTest::newRow("1110 leaves the tab") << 1110 << -1;
    }
    void scrollTabMapping()
    {
        QFETCH(int, value);
        QFETCH(int, tab);
        QCOMPARE(SysSettingRules::tabForScroll(value), tab);
    }

    void tabClickScrolls()
    {
        SysSettingDialog* dlg = SysSettingDialog::instance();
        dlg->show();
        QTabBar* bar = dlg->tabBar();
        QScrollBar* scroll = dlg->scrollArea()->verticalScrollBar();
        // The page must scroll to at least 1000 for the tab 3 click below. On failure the message
        // reports the scroll maximum, the page height and its size hint.
        QVERIFY2(scroll->maximum() >= 1000, qPrintable(QString::number(scroll->maximum()) + " page " + QString::number(dlg->scrollArea()->widget()->height()) + " hint " + QString::number(dlg->scrollArea()->widget()->sizeHint().height())));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        // Clicking tab 2 scrolls to 586, the first value tabForScroll maps to tab 2, and the bar
        // stays on that tab.
        QCOMPARE(scroll->value(), 586);
        QCOMPARE(bar->currentIndex(), 2);
        // Scrolling also moves the bar: 300 lies in tab 1's range.
        scroll->setValue(300);
        QCOMPARE(bar->currentIndex(), 1);
        // tabForScroll(0) gives -1, so the bar keeps tab 1 instead of jumping to tab 0.
        scroll->setValue(0);   // the very top leaves the tab
        QCOMPARE(bar->currentIndex(), 1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        // A click on tab 3 is expected to land exactly on 1000.
        QCOMPARE(scroll->value(), 1000);
        QCOMPARE(bar->currentIndex(), 3);
    }

    // The dialog opens with the focus on its first control, in view; Tab walks every control in reading
    // order (the signature editor too, which the keys leave as any field: its text stays as it was) and
    // comes round; Shift+Tab walks back. Each stop lies within the view as it gets the focus.
    void tabWalksEveryControl_data()
    {
        // An empty language runs the walk in English; otherwise the named translation is loaded
        // and the same walk runs with translated labels.
        QTest::addColumn<QString>("language");   // "" English, else the translation to load
        QTest::newRow("en") << "";
        QTest::newRow("zh") << ":/rs/zh_CN.qm";
    }
    void tabWalksEveryControl()
    {
        QFETCH(QString, language);
        QTranslator translator;
        if (!language.isEmpty()) {
            QVERIFY(translator.load(language));
            QCoreApplication::installTranslator(&translator);
        }
        const int id = MarrowTest::Env::addAccount("tab.walker@example.com");
        QVERIFY(id > 0);
        // The call returns 0 on success. A stored lock password makes the change button one of the
        // stops in the walk.
        QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret1")), 0);   // "Change Lock Pwd" on
        // The controls in reading order, then the dialog's buttons as they stand: what Tab reaches (of two
        // radio buttons one, the arrows go to the other).
        const QString closeChoice = QStringLiteral("m_minimzieToTray");
        const QString prefixChoice = QStringLiteral("m_chineseRbtn");
        // The list starts at the tab bar, where the focus opens, and ends with the dialog's three
        // buttons.
        const QStringList expected = {
            "m_tabBar", "m_isSetDefaultClient", "m_isPowerBoot", closeChoice, "m_isPopupRemind",
            "m_isPlaySound", "m_fontComboBox", "m_fontSizeComboBox", "m_colorBtn", "m_selectColorBtn",
            "m_restoreDefaultsBtn", "m_isAutoRefer", prefixChoice, "m_isAtuoSaveDraft", "m_spacingEdit", "m_accountComboBox", "m_webView", "m_isUseSign", "m_isSetLockPwd",
            "m_changeLockPwdBtn", "m_sensitiveWordsEdit", "okBtn", "applyBtn", "cancelBtn"};
        SysSettingDialog* dlg = SysSettingDialog::instance();
        dlg->showNormal();
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        QWidget* viewport = dlg->scrollArea()->viewport();
        // A control inside the scroll area must lie wholly within the visible viewport. Any other
        // control, such as the tab bar or the buttons, must lie wholly within the dialog. A null
        // or hidden widget counts as out of view.
        auto inView = [dlg, viewport](QWidget* w) {
            if (!w || !w->isVisible())
                return false;
            if (!viewport->isAncestorOf(w))
                return dlg->rect().contains(QRect(w->mapTo(dlg, QPoint(0, 0)), w->size()));
            return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
        };
        // The dialog opens with the focus on the tab bar and the page scrolled to the top.
        QCOMPARE(QApplication::focusWidget(), dlg->tabBar());
        QVERIFY(inView(dlg->tabBar()));
        QCOMPARE(dlg->scrollArea()->verticalScrollBar()->value(), 0);
        auto* editor = dlg->findChild<QWebViewEdit*>(QStringLiteral("m_signRichTextEdit"));
        QVERIFY(editor);
        // The signature is taken now so the walk can be shown to leave it unchanged. It contains
        // the account's address, which shows that the default signature was loaded.
        const QString signature = editor->getContent();
        QVERIFY(signature.contains(QLatin1String("tab.walker@example.com")));

        // The section bar's arrows go from section to section, and the page follows.
        QScrollBar* scroll = dlg->scrollArea()->verticalScrollBar();
        // Down and Right each move one section on and Up moves one back, so two Ups return from
        // section 2 to section 0. Every move scrolls the page to scrollForTab of the new section,
        // and the focus stays on the bar.
        QTest::keyClick(dlg->tabBar(), Qt::Key_Down);
        QCOMPARE(dlg->tabBar()->currentIndex(), 1);
        QCOMPARE(scroll->value(), SysSettingRules::scrollForTab(1));
        QTest::keyClick(dlg->tabBar(), Qt::Key_Right);
        QCOMPARE(dlg->tabBar()->currentIndex(), 2);
        QCOMPARE(scroll->value(), SysSettingRules::scrollForTab(2));
        QTest::keyClick(dlg->tabBar(), Qt::Key_Up);
        QTest::keyClick(dlg->tabBar(), Qt::Key_Up);
        QCOMPARE(dlg->tabBar()->currentIndex(), 0);
        QCOMPARE(scroll->value(), SysSettingRules::scrollForTab(0));
        QCOMPARE(QApplication::focusWidget(), dlg->tabBar());

        // The walk runs forward with Tab, then backward with Shift+Tab. Each direction makes
        // expected.size() presses, one full round, so it ends where it began; the signature editor
        // is among the stops, and its content is compared afterwards.
        for (const bool forward : {true, false}) {
            QStringList walked;
            QStringList outOfView;
            for (int i = 0; i < expected.size(); ++i) {
                // The key goes to whatever holds the focus at that moment, as a person's key
                // would.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                QWidget* now = QApplication::focusWidget();
                walked << (now ? now->objectName() : QStringLiteral("none"));
                // A stop that is out of view is recorded with its position and size for the
                // failure message.
                if (!inView(now))
                    outOfView << QStringLiteral("%1 (%2 at %3 in %4x%5)").arg(walked.last()).arg(forward ? "Tab" : "Shift+Tab")
                                     .arg(now->mapTo(viewport, QPoint(0, 0)).y()).arg(now->width()).arg(now->height());
            }
            // From the first control: on to the last and round to the first, or back the other way.
            QStringList wanted = expected.mid(1) + expected.mid(0, 1);
            // Forward, the expected order is the second control to the last, then the tab bar
            // again. Backward, it is the reversed list, from cancelBtn to the tab bar. wanted
            // already has the size of expected, so reverse_copy overwrites it exactly.
            if (!forward)
                std::reverse_copy(expected.begin(), expected.end(), wanted.begin());
            QVERIFY2(walked == wanted, qPrintable(walked.join(QLatin1Char(' '))));
            QVERIFY2(outOfView.isEmpty(), qPrintable(outOfView.join(' ')));
        }
        // The keys passed through the signature and typed nothing into it.
        QCOMPARE(editor->getContent(), signature);
        QVERIFY(dlg->isVisible());
        if (!language.isEmpty())
            QCoreApplication::removeTranslator(&translator);
    }

    void freshStoreShowsDefaults()
    {
        SysSettingDialog* dlg = SysSettingDialog::instance();
        // With an empty store, the dialog shows tray on close, reminders, sound, auto-refer,
        // auto-save, English prefixes and the signature switched on. The lock, default client and
        // power boot are off, with font size 12, black and 5 minutes.
        QVERIFY(child<QRadioButton>(dlg, "m_minimzieToTray")->isChecked());
        QVERIFY(child<QCheckBox>(dlg, "m_isPopupRemind")->isChecked());
        QVERIFY(child<QCheckBox>(dlg, "m_isPlaySound")->isChecked());
        QCOMPARE(child<QComboBox>(dlg, "m_fontSizeComboBox")->currentText(), QStringLiteral("12"));
        QCOMPARE(child<QPushButton>(dlg, "m_colorBtn")->property("color").toString(), QStringLiteral("#000000"));
        QVERIFY(child<QCheckBox>(dlg, "m_isAutoRefer")->isChecked());
        QVERIFY(child<QRadioButton>(dlg, "m_englishRbtn")->isChecked());
        QVERIFY(child<QCheckBox>(dlg, "m_isAtuoSaveDraft")->isChecked());
        QCOMPARE(child<QLineEdit>(dlg, "m_spacingEdit")->text(), QStringLiteral("5"));
        QVERIFY(child<QCheckBox>(dlg, "m_isUseSign")->isChecked());
        QVERIFY(!child<QCheckBox>(dlg, "m_isSetLockPwd")->isChecked());
        QVERIFY(!child<QCheckBox>(dlg, "m_isSetDefaultClient")->isChecked());
        QVERIFY(!child<QCheckBox>(dlg, "m_isPowerBoot")->isChecked());
    }

    // A stored switch, what the dialog shows for it, and what saving the flipped box makes the
    // program's reader see.
    void switches_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        // These are the six stored switches with their widgets. SET_EXIT_ON_CLOSE is shown by a
        // radio button, and the others by check boxes.
        const struct {
            SET_ITEM item;
            const char* widget;
        } boxes[] = {{SET_POPUP_REMIND, "m_isPopupRemind"}, {SET_PLAY_SOUND, "m_isPlaySound"},
                     {SET_AUTO_REFER, "m_isAutoRefer"},     {SET_AUTO_SAVE_DRAFT, "m_isAtuoSaveDraft"},
                     {SET_USE_SIGN, "m_isUseSign"},         {SET_EXIT_ON_CLOSE, "m_exitProgram"}};
        for (const auto& b : boxes) {
            // An empty value shows each switch's default: on for all of them except exit-on-close,
            // whose radio is off because minimize-to-tray is the one chosen.
            const bool defaultOn = b.item != SET_EXIT_ON_CLOSE;
            QTest::addRow("%s empty", b.widget) << int(b.item) << b.widget << "" << defaultOn;
            // "false", "FALSE" and "0" all read as off, and "true" reads as on.
            QTest::addRow("%s false", b.widget) << int(b.item) << b.widget << "false" << false;
            QTest::addRow("%s FALSE", b.widget) << int(b.item) << b.widget << "FALSE" << false;
            QTest::addRow("%s 0", b.widget) << int(b.item) << b.widget << "0" << false;
            QTest::addRow("%s true", b.widget) << int(b.item) << b.widget << "true" << true;
        }
    }
    void switches()
    {
        QFETCH(int, item);
        QFETCH(QString, widget);
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        // The value is stored before instance() builds the dialog, which then loads it.
        QVERIFY(config()->set(SET_ITEM(item), stored));
        SysSettingDialog* dlg = SysSettingDialog::instance();
        // QAbstractButton covers both the check boxes and the radio button.
        auto* box = dlg->findChild<QAbstractButton*>(widget);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), shown);
        // Flip it (a radio through its partner) and save.
        if (item == SET_EXIT_ON_CLOSE)
            child<QRadioButton>(dlg, shown ? "m_minimzieToTray" : "m_exitProgram")->setChecked(true);
        else
            box->setChecked(!shown);
        // A radio button cannot be unchecked by itself, so the flip checks its partner instead:
        // tray when the exit radio was shown checked, exit otherwise. Saving then writes every
        // switch.
        dlg->slotSaveSettings();
        const QMap<int, std::function<bool()>> readers = {
            {SET_EXIT_ON_CLOSE, SettingsReaders::exitOnClose}, {SET_POPUP_REMIND, SettingsReaders::popupRemind},
            {SET_PLAY_SOUND, SettingsReaders::playSound},      {SET_AUTO_REFER, SettingsReaders::autoRefer},
            {SET_AUTO_SAVE_DRAFT, SettingsReaders::autoSaveDraft}, {SET_USE_SIGN, SettingsReaders::useSign},
        };
        // The program-wide reader must see the flipped state. For example, a stored "0" for sound
        // shows unchecked and is saved checked, so playSound() returns true.
        QCOMPARE(readers.value(item)(), !shown);
    }

    // The composer's sensitive words: empty by default, one per line on the page, stored as the
    // "sensitiveWords" setting (blank lines dropped) and shown again the next time.
    void sensitiveWordsRoundTrip()
    {
        SysSettingDialog* dlg = SysSettingDialog::instance();
        auto* edit = dlg->findChild<QPlainTextEdit*>("m_sensitiveWordsEdit");
        QVERIFY(edit);
        QVERIFY(edit->toPlainText().isEmpty());
        // The input contains a blank line and a word with spaces around it.
        edit->setPlainText(QString::fromUtf8("secret\n\n  机密 \nProject Zeus"));
        dlg->slotSaveSettings();
        // On save, blank lines are dropped, each line is trimmed, and order is kept, one word per
        // line.
        QCOMPARE(config()->get(QStringLiteral("sensitiveWords")), QString::fromUtf8("secret\n机密\nProject Zeus"));
        // Closing the dialog and deleting it now forces the next instance() to read the setting
        // back from the store.
        SysSettingDialog::closeInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dlg = SysSettingDialog::instance();
        QCOMPARE(dlg->findChild<QPlainTextEdit*>("m_sensitiveWordsEdit")->toPlainText(), QString::fromUtf8("secret\n机密\nProject Zeus"));
    }

    // Clicking the lock box opens the lock dialog and nothing else: words typed but not yet saved stay.
    void lockBoxKeepsUnsavedWords()
    {
        // Here the closer cancels the lock dialog, and seen records each modal it met.
        ModalCloser closer;   // cancels the lock dialog
        SysSettingDialog* dlg = SysSettingDialog::instance();
        dlg->show();
        auto* edit = dlg->findChild<QPlainTextEdit*>("m_sensitiveWordsEdit");
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("draft words"));
        QTest::mouseClick(child<QCheckBox>(dlg, "m_isSetLockPwd"), Qt::LeftButton);
        // Waits until the lock dialog has appeared and been handled.
        QTRY_VERIFY(!closer.seen.isEmpty());
        QCOMPARE(edit->toPlainText(), QStringLiteral("draft words"));
        // Nothing was saved: the store still has no sensitive words.
        QVERIFY(config()->get(QStringLiteral("sensitiveWords")).isEmpty());
    }

    // Keys typed the moment Account Settings opens never reach the saved password: it is not the field
    // the window opens in (where a typed letter would replace or extend it and Ok would store that). The
    // next field, the display name, takes them, its text chosen as a dialog's first field is.
    void accountSettingsKeysTypedAtOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");   // pressed after the text
        QTest::addColumn<bool>("ok");            // Ok clicked afterwards
        QTest::addColumn<QString>("displayName"); // the display name field afterwards
        // The display name opens with all its text selected. "xyz" therefore replaces "Ann Lee",
        // Backspace clears it, and Home then Delete removes only the first letter, leaving "nn
        // Lee".
        QTest::newRow("letters") << "xyz" << QList<int>{} << false << "xyz";
        QTest::newRow("Backspace") << "" << QList<int>{Qt::Key_Backspace} << false << "";
        QTest::newRow("Home, Delete") << "" << QList<int>{Qt::Key_Home, Qt::Key_Delete} << false << "nn Lee";
        QTest::newRow("letters, then Ok") << "Ann" << QList<int>{} << true << "Ann";
    }
    void accountSettingsKeysTypedAtOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(bool, ok);
        QFETCH(QString, displayName);
        MailAccount account;
        account.address = QStringLiteral("ann@example.com");
        account.password = QStringLiteral("s3cret");
        account.displayName = QStringLiteral("Ann Lee");
        account.recvServer = account.sendServer = QStringLiteral("mail.example.com");
        const int id = AccountMgr::Instance()->addAccountUnchecked(account);
        QVERIFY(id > 0);
        UserSetDlg dlg(id, nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The text is typed straight after the window becomes active, with no field chosen first.
        TypedKeys::type(typed);
        for (int key : keys)
            TypedKeys::press(Qt::Key(key));
        QLineEdit* password = nullptr;
        QLineEdit* display = nullptr;
        // The fields carry a "field" property naming what they edit, and that property, not the
        // object name, is what finds the password and the display name.
        for (QLineEdit* edit : dlg.findChildren<QLineEdit*>()) {
            if (edit->property("field").toString() == QLatin1String("password"))
                password = edit;
            if (edit->property("field").toString() == QLatin1String("displayName"))
                display = edit;
        }
        QVERIFY(password && display);
        // The password keeps its stored value and has no selection, so no key typed at once could
        // have replaced it.
        QCOMPARE(password->text(), QStringLiteral("s3cret"));
        QVERIFY(!password->hasSelectedText());
        QCOMPARE(display->text(), displayName);
        // Only the Ok row saves. The stored password must still be the original, and the display
        // name must be the typed one.
        if (ok) {
            QTest::mouseClick(child<QPushButton>(&dlg, "m_okButton"), Qt::LeftButton);
            QTRY_VERIFY(!dlg.isVisible());
            MailAccount stored;
            QVERIFY(AccountMgr::Instance()->Get(id, stored));
            QCOMPARE(stored.password, QStringLiteral("s3cret"));
            QCOMPARE(stored.displayName, displayName);
        }
    }

    // Enter in a field of Account Settings presses OK, as in every other dialog; Enter on a button the
    // person moved to with Tab presses that one.
    void accountSettingsEnter_data()
    {
        QTest::addColumn<QString>("typed");        // into the display name, where the dialog opens
        QTest::addColumn<QString>("tabTo");        // object name or "field" property moved to with Tab; "": none
        QTest::addColumn<int>("result");           // -1: still open
        QTest::addColumn<QString>("displayName");  // stored afterwards
        // -1 stands for still open. The result is set to -1 before the dialog shows, and the final
        // check reads -1 for as long as the dialog is visible.
        const int accepted = QDialog::Accepted, rejected = QDialog::Rejected;
        QTest::newRow("Enter in the display name saves") << "Ann" << "" << accepted << "Ann";
        QTest::newRow("Enter in the sender name saves") << "Ann" << "senderName" << accepted << "Ann";
        QTest::newRow("Enter on the Every box saves") << "Ann" << "m_everyBox" << accepted << "Ann";
        // Cancel rejects and keeps the stored display name, even though "Ann" was typed.
        QTest::newRow("Tab to Cancel, Enter cancels") << "Ann" << "m_cancelButton" << rejected << "Ann Lee";
        QTest::newRow("Tab to OK, Enter saves") << "Ann" << "m_okButton" << accepted << "Ann";
    }
    void accountSettingsEnter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tabTo);
        QFETCH(int, result);
        QFETCH(QString, displayName);
        MailAccount account;
        account.address = QStringLiteral("ann@example.com");
        account.password = QStringLiteral("s3cret");
        account.displayName = QStringLiteral("Ann Lee");
        account.recvServer = account.sendServer = QStringLiteral("mail.example.com");
        const int id = AccountMgr::Instance()->addAccountUnchecked(account);
        QVERIFY(id > 0);
        UserSetDlg dlg(id, nullptr);
        // The "Every" check box is found by its text and given a name here, so a row can reach it
        // by object name.
        for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Every"))
                box->setObjectName(QStringLiteral("m_everyBox"));
        dlg.setResult(-1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        TypedKeys::type(typed);
        // A target counts as reached by its object name or by its "field" property, matching the
        // two forms the tabTo column uses.
        const auto reached = [&tabTo] {
            QWidget* w = TypedKeys::target();
            return w && (w->objectName() == tabTo || w->property("field").toString() == tabTo);
        };
        for (int i = 0; !tabTo.isEmpty() && i < 40 && !reached(); ++i)
            TypedKeys::press(Qt::Key_Tab);
        // At most 40 Tabs are pressed, so a target that is never reached fails here instead of
        // looping forever.
        QVERIFY(tabTo.isEmpty() || reached());
        TypedKeys::press(Qt::Key_Return);
        // While the dialog is visible the value is -1; once it closes, the value is the dialog's
        // result, which must match the row.
        QTRY_COMPARE(dlg.isVisible() ? -1 : dlg.result(), result);
        MailAccount stored;
        QVERIFY(AccountMgr::Instance()->Get(id, stored));
        QCOMPARE(stored.displayName, displayName);
    }

    // A change that needs the servers' word: OK (clicked, or Enter in a field) starts the check and
    // disables OK, which passes the focus on to Cancel. An Enter typed then presses nothing: the
    // dialog stays, tells that the check failed, and nothing is stored.
    void accountSettingsEnterWhileChecking_data()
    {
        // The first row clicks OK. The second presses Enter in the display name, which also starts
        // the check.
        QTest::addColumn<bool>("clickOk");   // else Enter in the port field starts the check
        QTest::newRow("OK clicked, then Enter") << true;
        QTest::newRow("Enter, then Enter again") << false;
    }
    void accountSettingsEnterWhileChecking()
    {
        QFETCH(bool, clickOk);
        ModalCloser closer;
        MailAccount account;
        account.address = QStringLiteral("ann@example.com");
        account.password = QStringLiteral("s3cret");
        // Both servers are on loopback. The form then changes the receive port to 1, a closed
        // port, so the check fails.
        account.recvServer = account.sendServer = QStringLiteral("127.0.0.1");
        account.recvPort = 143;
        account.sendPort = 25;
        const int id = AccountMgr::Instance()->addAccountUnchecked(account);
        QVERIFY(id > 0);
        UserSetDlg dlg(id, nullptr);
        dlg.setResult(-1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* port = child<QLineEdit>(&dlg, "m_recipientPortEdit");
        QVERIFY(port);
        port->setText(QStringLiteral("1"));   // a closed port: the check fails
        auto* ok = child<QPushButton>(&dlg, "m_okButton");
        if (clickOk) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            for (QLineEdit* edit : dlg.findChildren<QLineEdit*>())
                if (edit->property("field").toString() == QLatin1String("displayName"))
                    edit->setFocus(Qt::MouseFocusReason);
            TypedKeys::press(Qt::Key_Return);
        }
        // The check is running and OK is disabled, so the focus has moved away from it.
        QVERIFY(dlg.isChecking());
        QVERIFY(!ok->isEnabled());
        // The second Enter must press nothing: the dialog stays open and is still checking.
        TypedKeys::press(Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.isChecking());
        // The failure may take time, so up to 60 seconds are allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isChecking(), 60000);
        // Exactly one modal appears, the failure message, and it names the server and port that
        // were tried.
        QTRY_COMPARE(closer.seen.size(), 1);
        QVERIFY2(closer.seen.first().contains(QStringLiteral("127.0.0.1:1")), qPrintable(closer.seen.first()));
        QVERIFY(dlg.isVisible());
        // The result stays -1 and the stored receive port stays 143, because a failed check stores
        // nothing.
        QCOMPARE(dlg.result(), -1);
        MailAccount stored;
        QVERIFY(AccountMgr::Instance()->Get(id, stored));
        QCOMPARE(stored.recvPort, 143);
    }

    // Apply writes the fields the person changed onto what is stored now: a password another window
    // stored after the dialog opened stays, and so does every other account.
    void accountApplyKeepsChangesMadeElsewhere()
    {
        // Two accounts are made, both with the password "old"; the dialog opens on account a only.
        auto add = [](const QString& address) {
            MailAccount account;
            account.address = address;
            account.password = QStringLiteral("old");
            account.recvServer = account.sendServer = QStringLiteral("mail.example.com");
            return AccountMgr::Instance()->addAccountUnchecked(account);
        };
        const int a = add(QStringLiteral("a@example.com"));
        const int b = add(QStringLiteral("b@example.com"));
        QVERIFY(a > 0 && b > 0);
        UserSetDlg dlg(a, nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // After the dialog has opened, both passwords are changed in the store; for example,
        // account id 3 would get "changed-3".
        for (int id : {a, b}) {   // a login question elsewhere stores new passwords
            MailAccount stored;
            QVERIFY(AccountMgr::Instance()->Get(id, stored));
            stored.password = QStringLiteral("changed-%1").arg(id);
            QCOMPARE(AccountMgr::Instance()->ModifyAccount(id, stored), 0);
        }
        QLineEdit* sender = nullptr;
        for (QLineEdit* edit : dlg.findChildren<QLineEdit*>())
            if (edit->property("field").toString() == QLatin1String("senderName"))
                sender = edit;
        QVERIFY(sender);
        // Only the sender name is edited in the dialog.
        sender->clear();
        QTest::keyClicks(sender, QStringLiteral("Ann"));
        QTest::mouseClick(child<QPushButton>(&dlg, "m_applyButton"), Qt::LeftButton);
        for (int id : {a, b}) {
            MailAccount stored;
            QVERIFY(AccountMgr::Instance()->Get(id, stored));
            QCOMPARE(stored.password, QStringLiteral("changed-%1").arg(id));
            // Apply keeps both new passwords and writes the sender name to account a alone.
            QCOMPARE(stored.senderName == QLatin1String("Ann"), id == a);
        }
    }

    void writingStyleRoundTrip()
    {
        // These non-default values are stored before the dialog opens and must show in its
        // controls.
        config()->set(SET_FONT_SIZE, QStringLiteral("14"));
        config()->set(SET_FONT_COLOR, QStringLiteral("#ff0000"));
        config()->set(SET_REPLY_PREFIX_LANGUAGE, QStringLiteral("Chinese"));
        config()->set(SET_AUTO_SAVE_MINUTES, QStringLiteral("12"));
        SysSettingDialog* dlg = SysSettingDialog::instance();
        QCOMPARE(child<QComboBox>(dlg, "m_fontSizeComboBox")->currentText(), QStringLiteral("14"));
        QCOMPARE(child<QPushButton>(dlg, "m_colorBtn")->property("color").toString(), QStringLiteral("#ff0000"));
        QVERIFY(child<QRadioButton>(dlg, "m_chineseRbtn")->isChecked());
        QCOMPARE(child<QLineEdit>(dlg, "m_spacingEdit")->text(), QStringLiteral("12"));
        // "Restore Defaults" and an English choice, then Apply.
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Restore Defaults"))
                b->click();
        // Restore Defaults has reset the font size and color; the prefix language and the minutes
        // are then set by hand.
        child<QRadioButton>(dlg, "m_englishRbtn")->setChecked(true);
        child<QLineEdit>(dlg, "m_spacingEdit")->setText(QStringLiteral("30"));
        dlg->findChild<QPushButton*>(QStringLiteral("applyBtn"))->click();
        // After Apply the readers see the defaults 12 and #000000, English prefixes
        // (translatedPrefixes is false) and 30 minutes.
        QCOMPARE(SettingsReaders::fontSize(), QStringLiteral("12"));
        QCOMPARE(SettingsReaders::fontColor(), QStringLiteral("#000000"));
        QVERIFY(!SettingsReaders::translatedPrefixes());
        QCOMPARE(SettingsReaders::autoSaveMinutes(), 30);
        // The minutes edit takes 1 to 99 only.
        QLineEdit* minutes = child<QLineEdit>(dlg, "m_spacingEdit");
        minutes->clear();
        // "0" is refused and leaves the field empty. "123" stops at "12", because 123 would be
        // over 99.
        QTest::keyClicks(minutes, QStringLiteral("0"));
        QCOMPARE(minutes->text(), QString());
        QTest::keyClicks(minutes, QStringLiteral("123"));
        QCOMPARE(minutes->text(), QStringLiteral("12"));
    }

    void labelPressTogglesItsBox()
    {
        SysSettingDialog* dlg = SysSettingDialog::instance();
        dlg->show();
        QCheckBox* box = child<QCheckBox>(dlg, "m_isAtuoSaveDraft");
        const bool before = box->isChecked();
        // Clicking a check box's label toggles the box, and clicking a radio button's label checks
        // that radio.
        QTest::mouseClick(child<QLabel>(dlg, "m_saveDraftFirstLabel"), Qt::LeftButton);
        QCOMPARE(box->isChecked(), !before);
        QTest::mouseClick(child<QLabel>(dlg, "m_exitProgramLabel"), Qt::LeftButton);
        QVERIFY(child<QRadioButton>(dlg, "m_exitProgram")->isChecked());
    }

    void cancelDoesNotStore()
    {
        SysSettingDialog* dlg = SysSettingDialog::instance();
        dlg->show();
        child<QCheckBox>(dlg, "m_isPlaySound")->setChecked(false);
        // Cancel leaves the store untouched: the sound setting stays empty, and its reader returns
        // the default, on.
        dlg->findChild<QPushButton*>(QStringLiteral("cancelBtn"))->click();
        QVERIFY(SettingsReaders::playSound());
        QCOMPARE(config()->get(SET_PLAY_SOUND), QString());
    }

    void openingTwiceReloads()
    {
        SysSettingDialog* first = SysSettingDialog::instance();
        child<QCheckBox>(first, "m_isPlaySound")->setChecked(false);   // unsaved
        // A second instance() returns the same dialog but reloads it from the store, dropping the
        // unsaved change.
        SysSettingDialog* second = SysSettingDialog::instance();
        QCOMPARE(first, second);
        QVERIFY(child<QCheckBox>(second, "m_isPlaySound")->isChecked());
    }

    void desktopFilesFollowTheBoxes()
    {
        SysSettingDialog* dlg = SysSettingDialog::instance();
        child<QCheckBox>(dlg, "m_isSetDefaultClient")->setChecked(true);
        child<QCheckBox>(dlg, "m_isPowerBoot")->setChecked(true);
        // Saving with both boxes on sets up the desktop integration and also records the
        // default-client choice in the store as "true".
        dlg->slotSaveSettings();
        QVERIFY(DesktopIntegration::isDefaultClient());
        QVERIFY(SysSettingDialog::isPowerBoot());
        QCOMPARE(config()->get(SET_DEFAULT_MAIL_CLIENT), QStringLiteral("true"));
        // The next opening reads the files back.
        SysSettingDialog::closeInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dlg = SysSettingDialog::instance();
        QVERIFY(child<QCheckBox>(dlg, "m_isSetDefaultClient")->isChecked());
        QVERIFY(child<QCheckBox>(dlg, "m_isPowerBoot")->isChecked());
        // Turning both boxes off and saving undoes both effects.
        child<QCheckBox>(dlg, "m_isSetDefaultClient")->setChecked(false);
        child<QCheckBox>(dlg, "m_isPowerBoot")->setChecked(false);
        dlg->slotSaveSettings();
        QVERIFY(!DesktopIntegration::isDefaultClient());
        QVERIFY(!SysSettingDialog::isPowerBoot());
    }

    void defaultSignatureIsExactAndEscaped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // This is the exact markup expected, down to the double space inside the span tag: the
        // address in a 12pt paragraph, and the optional link in a 10pt one.
        const QString p12 = "<p><span  style=\"color:#000000; font-size:12pt;font-family:Microsoft YaHei;\">%1</span></p>";
        const QString p10 = "<p><span  style=\"color:#000000; font-size:10pt;font-family:Microsoft YaHei;\">"
                            "<a href='%1'>%2</a></span></p>";
        QTest::newRow("address only") << "me@x.test" << "" << "" << p12.arg("me@x.test");
        // A link appears only when both its address and its text are given.
        QTest::newRow("link needs both texts") << "me@x.test" << "https://x.test" << "" << p12.arg("me@x.test");
        // The "&" inside the link is escaped as "&amp;".
        QTest::newRow("with link") << "me@x.test" << "https://x.test/a?b=1&c=2" << "Our site"
                                   << p12.arg("me@x.test") + p10.arg("https://x.test/a?b=1&amp;c=2", "Our site");
        // Angle brackets become entities in both the address and the text, and single quotes in
        // the link become "&#39;", so the link cannot end the href attribute early.
        QTest::newRow("markup escaped") << "<b>me</b>@x.test" << "https://x.test/'onmouseover='x" << "<i>t</i>"
                                        << p12.arg("&lt;b&gt;me&lt;/b&gt;@x.test")
                                               + p10.arg("https://x.test/&#39;onmouseover=&#39;x", "&lt;i&gt;t&lt;/i&gt;");
        // A javascript: link is dropped entirely, leaving only the address paragraph.
        QTest::newRow("script link dropped") << "me@x.test" << "javascript:alert(1)" << "click" << p12.arg("me@x.test");
    }
    void defaultSignatureIsExactAndEscaped()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(SysSettingRules::defaultSignature(address, url, text), html);
    }

    void signaturePerAccount()
    {
        const int a = env->addAccount(QStringLiteral("first@unknown-domain.test"));
        const int b = env->addAccount(QStringLiteral("second@unknown-domain.test"));
        QVERIFY(a > 0 && b > 0);
        QString file;
        // Only account b gets a stored signature; the name of the file written comes back through
        // file.
        QVERIFY(config()->saveUserSignToFile(b, QStringLiteral("<p>Regards, B</p>"), file));
        SysSettingDialog* dlg = SysSettingDialog::instance();
        auto* box = child<QComboBox>(dlg, "m_accountComboBox");
        QCOMPARE(box->count(), 2);
        // The combo lists both accounts and starts on the first. With no stored signature, that
        // account shows the default signature built from its address, without a link.
        QCOMPARE(dlg->selectedAccountId(), a);
        // No stored signature: the default one headed by the address.
        QCOMPARE(dlg->defaultSignature(),
                 SysSettingRules::defaultSignature(QStringLiteral("first@unknown-domain.test"), QString(), QString()));
        box->setCurrentIndex(1);
        QCOMPARE(dlg->selectedAccountId(), b);
        // Saving while b is shown stores b's signature; account a, never shown, still has none.
        dlg->slotSaveSettings();
        // Saving stores the shown account's signature; the other account gets none.
        QVERIFY(config()->getUserSignFromFile(b).contains(QStringLiteral("Regards, B")));
        QCOMPARE(config()->getUserSignFromFile(a), QString());
    }

    void lockBoxFollowsTheDialogOutcome()
    {
        ModalCloser closer;   // cancels the lock dialog
        SysSettingDialog* dlg = SysSettingDialog::instance();
        dlg->show();
        QCheckBox* box = child<QCheckBox>(dlg, "m_isSetLockPwd");
        QPushButton* change = child<QPushButton>(dlg, "m_changeLockPwdBtn");
        // First click, cancelled: the box stays off, the change button stays disabled, and no lock
        // password is stored.
        QTest::mouseClick(box, Qt::LeftButton);   // set: cancelled
        QTRY_VERIFY(!closer.seen.isEmpty());
        QVERIFY(!box->isChecked());
        QVERIFY(!change->isEnabled());
        QVERIFY(!AccountMgr::Instance()->hasLockPassword());

        // From here on, the closer fills both password fields of a set-mode lock dialog with the
        // same text and presses OK; it does nothing for any other modal.
        closer.answer = [](QWidget* modal) {
            auto* lock = qobject_cast<LockoutPwdDialog*>(modal);
            if (!lock || lock->mode() != LockoutPwdDialog::ModeSet)
                return;
            for (const char* name : {"m_firstPwdEdit", "m_secondPwdEdit"})
                lock->findChild<QLineEdit*>(QLatin1String(name))->setText(QStringLiteral("secret1"));
            lock->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
        };
        QTest::mouseClick(box, Qt::LeftButton);   // set: done
        QTRY_VERIFY(box->isChecked());
        QVERIFY(change->isEnabled());
        // The box is now on, the button is enabled, and the stored password verifies.
        QVERIFY(AccountMgr::Instance()->verifyLockPassword(QStringLiteral("secret1")));

        // The closer goes back to cancelling, so the third click opens a removal dialog, which
        // gets cancelled.
        closer.answer = nullptr;                  // remove: cancelled keeps the lock
        QTest::mouseClick(box, Qt::LeftButton);
        // seen accumulates across the test and now covers the three lock dialogs opened by the
        // three clicks.
        QTRY_VERIFY(closer.seen.size() >= 3);
        QVERIFY(box->isChecked());
        QVERIFY(change->isEnabled());
        // A cancelled removal keeps the box on and the lock password stored.
        QVERIFY(AccountMgr::Instance()->hasLockPassword());
    }
};

// A full application main is used, since these tests show windows and send keys and mouse clicks
// to them.
QTEST_MAIN(TestSysSettings)
#include "tst_sys_settings.moc"
