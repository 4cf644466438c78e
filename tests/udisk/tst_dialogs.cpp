// The dialogs of a copy that runs from the drive, driven offscreen on the real engine: login (only the
// answer for the account asked about counts), automatic login only with a valid binding, the password
// notice, the phone-number account, the capacity and download dialogs, and the guide and agreement pages.
#include "../app/ModalCloser.h"
#include "../shared/EngineTestEnv.h"

#include "udisk/GuideDialog.h"
#include "udisk/LoginDialog.h"
#include "udisk/UDiskAutoLoginDialog.h"
#include "udisk/UDiskBinding.h"
#include "udisk/UDiskCapacityDialog.h"
#include "udisk/UDiskDownloadWget.h"
#include "udisk/UDiskDriverDelegate.h"
#include "udisk/UDiskInstallWget.h"
#include "udisk/UDiskLinks.h"
#include "udisk/UDiskListView.h"
#include "udisk/UDiskLoginDialog.h"
#include "udisk/UDiskPasswdWrongDialog.h"
#include "udisk/UDiskSelectListModel.h"

#include "gantry/ComboBox.h"
#include "gantry/TextHelpers.h"
#include "marrow/CConfigMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/UDiskMail.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using EngineTest::Env;

// Slots run in declaration order against one engine started in initTestCase. The slots share the
// two accounts and the settings file in the program folder, so several of them release the binding
// and remove that file before they begin.
class TestDialogs : public QObject {
    Q_OBJECT
private:
    // Reset explicitly in cleanupTestCase, so the engine stops while the configuration folder it
    // was pointed at still exists; members are destroyed in reverse order of declaration, so left
    // alone the folder would go before the engine.
    std::unique_ptr<Env> m_env;
    // Temporary folder that serves as the user configuration home for the whole run; it is deleted
    // when the test object is destroyed.
    QTemporaryDir m_config;
    // Ids of the two accounts added at start; they stay -1 until added, and initTestCase requires
    // both to be positive.
    int m_first = -1, m_second = -1;

private slots:
    void initTestCase()
    {
        // Set before the engine starts, so user-scope settings written during the run go into the
        // temporary folder and not into the real configuration home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // The program folder stands for the drive the copy runs from.
        qputenv("ZEDO_UDISK_DRIVES", QFile::encodeName(GetAppPath()));
        // The engine reads the environment when it starts, so it is created only after both
        // variables are set.
        m_env.reset(new Env);
        QVERIFY(m_env->started);
        // The first account added is the one the login dialog preselects, as
        // loginAnswersOnlyForItsAccount checks through the box's current text.
        m_first = Env::addAccount(QStringLiteral("first@example.com"));
        m_second = Env::addAccount(QStringLiteral("second@example.com"));
        QVERIFY(m_first > 0 && m_second > 0);
    }
    void cleanupTestCase()
    {
        // Undo what the slots may have left: this computer's record for the running copy's serial,
        // and the settings file written into the program folder, which is not a temporary
        // location.
        UDiskBinding::release(UDiskBinding::runningCopySerial());
        QFile::remove(GetAppPath() + QStringLiteral("/config/settings.ini"));
        // Stops the engine before the configuration folder member is destroyed with the test
        // object.
        m_env.reset();
    }

    // ---- login
    void loginAnswersOnlyForItsAccount()
    {
        // The dialog lists both accounts and preselects the first one added.
        UDiskLoginDialog dialog(QStringLiteral("portable"));
        dialog.show();
        QCOMPARE(dialog.accountBox()->count(), 2);
        QCOMPARE(dialog.accountBox()->currentText(), QStringLiteral("first@example.com"));

        // A click with an empty password only sets the tip; no login is started, so nothing is
        // pending.
        QTest::mouseClick(dialog.loginButton(), Qt::LeftButton);
        QCOMPARE(dialog.tipLabel()->text(), QStringLiteral("passwd not empty"));
        QCOMPARE(dialog.pendingAccount(), -1);

        // Once text is typed, the click asks for a login for the shown account. The dialog then
        // waits on that account's id, with the button disabled until an answer comes.
        QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("typed"));
        QTest::mouseClick(dialog.loginButton(), Qt::LeftButton);
        QCOMPARE(dialog.pendingAccount(), m_first);
        QVERIFY(!dialog.loginButton()->isEnabled());

        // A success of another account's login (a receive, another window) is not this login's answer.
        LoginFailData other;
        // A success result that names the second account, delivered through the same notification
        // path the engine uses.
        other.accountid = m_second;
        other.errorCode = 0;
        ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_RESULT, &other);
        // The dialog neither closes nor stops waiting, because the result's account id is not the
        // pending one.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.pendingAccount(), m_first);
        QVERIFY(!dialog.loginButton()->isEnabled());

        // The real answer for the first account: its servers do not exist, so the password is refused.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.loginButton()->isEnabled(), 30000);
        QCOMPARE(dialog.tipLabel()->text(), QStringLiteral("password is wrong"));
        QVERIFY(dialog.passwordEdit()->text().isEmpty());
        QCOMPARE(dialog.accountBox()->currentText(), QStringLiteral("first@example.com"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!UDiskBinding::hasComputerRecord(UDiskBinding::runningCopySerial()));
    }

    // One row per state of the remember box; the drive is bound only in the row where it is
    // checked.
    void loginSuccessWithRememberBindsTheDrive_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember") << true;
        QTest::newRow("do not remember") << false;
    }
    void loginSuccessWithRememberBindsTheDrive()
    {
        QFETCH(bool, remember);
        // Each row starts with no computer record and no settings file, so the checks after the
        // login see only this row's effect.
        UDiskBinding::release(UDiskBinding::runningCopySerial());
        QFile::remove(GetAppPath() + QStringLiteral("/config/settings.ini"));
        UDiskLoginDialog dialog{QString()};
        dialog.show();
        dialog.rememberBox()->setChecked(remember);
        QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("typed"));
        QTest::mouseClick(dialog.loginButton(), Qt::LeftButton);
        // The engine's answer of success for the account asked about.
        LoginFailData ok;
        ok.accountid = m_first;
        ok.errorCode = 0;
        ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_RESULT, &ok);
        // QTRY because accepting the dialog after the result may happen in later event processing;
        // the accepted result is 1.
        QTRY_COMPARE(dialog.result(), 1);
        // With remember set, both this computer's record for the serial and the account named on
        // the drive are written; without it, neither is.
        QCOMPARE(UDiskBinding::hasComputerRecord(UDiskBinding::runningCopySerial()), remember);
        QCOMPARE(UDiskBinding::boundAccount(GetAppPath()), remember ? QStringLiteral("first@example.com") : QString());
    }

    // ---- automatic login
    void autoLoginNeedsAValidBinding()
    {
        // Start unbound, with no settings file in the program folder.
        UDiskBinding::release(UDiskBinding::runningCopySerial());
        QFile::remove(GetAppPath() + QStringLiteral("/config/settings.ini"));
        {
            // Without a binding the tip stays empty and the login button stays disabled.
            UDiskAutoLoginDialog dialog;
            QCOMPARE(dialog.tipsLabel()->text(), QString());
            QVERIFY(!dialog.loginButton()->isEnabled());
        }
        // Binds the program folder to the second account, writing both the computer record and the
        // drive's account name.
        QVERIFY(UDiskBinding::write(UDiskBinding::runningCopySerial(), GetAppPath(), QStringLiteral("second@example.com")));
        {
            UDiskAutoLoginDialog dialog;
            QCOMPARE(dialog.tipsLabel()->text(), QStringLiteral("second@example.com"));
            QVERIFY(dialog.loginButton()->isEnabled());
            // The release button closes the dialog with result 1.
            QTest::mouseClick(dialog.releaseButton(), Qt::LeftButton);
            QCOMPARE(dialog.result(), 1);
        }
        // Released: this computer's record is gone, the drive still names its account, no login.
        QVERIFY(!UDiskBinding::hasComputerRecord(UDiskBinding::runningCopySerial()));
        // After the release the drive still names the account, so the tip shows it. The computer
        // record is gone, so login stays disabled, and calling slot_login directly does not accept
        // the dialog.
        UDiskAutoLoginDialog dialog;
        QCOMPARE(dialog.tipsLabel()->text(), QStringLiteral("second@example.com"));
        QVERIFY(!dialog.loginButton()->isEnabled());
        dialog.slot_login();
        QCOMPARE(dialog.result(), 0);
    }

    void passwordNoticeAndLinks()
    {
        UDiskPasswdWrongDialog dialog;
        dialog.setAccount(QStringLiteral("first@example.com"));
        QCOMPARE(dialog.messageLabel()->text(), QStringLiteral("dear user, you mail first@example.com password is wrong"));
        // The reset link stays hidden because no reset page is configured.
        QVERIFY(dialog.linkButton()->isHidden());   // no reset page set
        // acceptable returns the URL, or an empty one when it is refused: with the flag set, https
        // passes and plain http does not; with it clear, javascript and file addresses are
        // refused.
        QCOMPARE(UDiskLinks::acceptable(QStringLiteral("https://mail.example/default.html?type=reset"), true).host(),
                 QStringLiteral("mail.example"));
        QVERIFY(UDiskLinks::acceptable(QStringLiteral("http://mail.example/x"), true).isEmpty());
        QVERIFY(UDiskLinks::acceptable(QStringLiteral("javascript:alert(1)"), false).isEmpty());
        QVERIFY(UDiskLinks::acceptable(QStringLiteral("file:///etc/passwd"), false).isEmpty());
    }

    // ---- phone-number account
    void phoneNumberRules_data()
    {
        // Each row gives the typed text, what the field keeps, and the tip after a click; an empty
        // tip means the login goes through. As typed, "13a80" keeps only its digits, "1380", and a
        // twelfth digit is not taken, which leaves 11.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        QTest::newRow("empty") << "" << "" << "password is empty";
        QTest::newRow("ten digits") << "1380013800" << "1380013800" << "phone number shuold 11";
        QTest::newRow("letters refused") << "13a80" << "1380" << "phone number shuold 11";
        QTest::newRow("a twelfth digit refused") << "138001380001" << "13800138000" << "";
    }
    void phoneNumberRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        // Phone-number accounts are given this mail domain; it is cleared again at the end of the
        // row.
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("ServiceMailDomain"), QStringLiteral("service.example"));
        // Counted first, so the row can tell whether the click added an account.
        const int before = AccountMgr::Instance()->accountCount();
        LoginDialog dialog;
        dialog.show();
        // keyClicks sends one key at a time, so the field's input rules act on every character.
        QTest::keyClicks(dialog.phoneEdit(), typed);
        QCOMPARE(dialog.phoneEdit()->text(), shown);
        QTest::mouseClick(dialog.loginButton(), Qt::LeftButton);
        // Accepted row: result 1, exactly one new account, and the last account in sequence is
        // addressed as the eleven digits at the configured domain.
        if (tip.isEmpty()) {
            QCOMPARE(dialog.result(), 1);
            QCOMPARE(AccountMgr::Instance()->accountCount(), before + 1);
            std::vector<MailAccount> all;
            AccountMgr::Instance()->GetAllBySeq(all);
            QCOMPARE(all.back().address, QStringLiteral("13800138000@service.example"));
        } else {
            QCOMPARE(dialog.tipLabel()->text(), tip);
            QCOMPARE(AccountMgr::Instance()->accountCount(), before);
        }
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("ServiceMailDomain"), QString());
    }

    // ---- capacity
    void capacity_data()
    {
        // Each row pairs free space with a total of 1000 bytes: 1000 free is enough, and 999 is
        // short by one.
        QTest::addColumn<qulonglong>("free");
        QTest::addColumn<bool>("canSync");
        QTest::addColumn<bool>("shortage");
        QTest::newRow("as much free as needed") << qulonglong(1000) << true << false;
        QTest::newRow("one byte short") << qulonglong(999) << false << true;
    }
    void capacity()
    {
        QFETCH(qulonglong, free);
        QFETCH(bool, canSync);
        QFETCH(bool, shortage);
        UDiskCapacityDialog dialog(5);
        dialog.show();
        // Waits for the engine's own count to finish before the second dialog is built, so the
        // engine's answer does not land on the hand-made one.
        QVERIFY(UDiskMail::instance()->waitIdle(10000));   // the engine's own count arrives first
        QTRY_VERIFY(dialog.capacityPage()->isVisible());
        CHECK_CAPACITY c;
        c.total = 1000;
        c.free = free;
        // A count of the given sizes, before the engine's own answer reaches the dialog.
        UDiskCapacityDialog fresh(5);
        fresh.show();
        emit fresh.sigNotify(c);
        // Free space equal to the total allows a sync; one byte less shows the shortage text and
        // does not.
        QCOMPARE(fresh.canSync(), canSync);
        QCOMPARE(fresh.freeLabel()->text().contains(QStringLiteral("capacity shortage")), shortage);
        QVERIFY(fresh.button(QMessageBox::Ok)->isVisible());
        // After slotUpdate, the sync click leaves sync allowed and closes with Ok in both rows,
        // the short one included.
        fresh.slotUpdate();
        QTest::mouseClick(fresh.syncButton(), Qt::LeftButton);
        QVERIFY(fresh.canSync());
        QCOMPARE(fresh.result(), int(QMessageBox::Ok));
        // Waits again, so engine work started by these dialogs is over before the next slot.
        QVERIFY(UDiskMail::instance()->waitIdle(10000));
    }

    void countFailure()
    {
        // Once the count failure event arrives, the failure label is the only one of the three
        // parts on show.
        UDiskCapacityDialog dialog(1);
        dialog.show();
        QVERIFY(UDiskMail::instance()->waitIdle(10000));
        ExecNotify(NOTIFY_UDISK, EV_UDISK_COUNT_FAILED, nullptr);
        QTRY_VERIFY(dialog.failureLabel()->isVisible());
        QVERIFY(!dialog.capacityPage()->isVisible());
        QVERIFY(!dialog.loadingPage()->isVisible());
    }

    // ---- download
    void downloadSpeedAndBar()
    {
        // The dialog is built for a total of 1000000 bytes.
        UDiskDownloadWget dialog(1000000);
        dialog.show();
        // The engine keeps all mail whole: its download ends at once and closes the dialog.
        QTRY_COMPARE(dialog.result(), int(QMessageBox::Ok));
        // restartDownload with the same total ends the same way. The dialog object is then reused
        // to check its slot directly.
        dialog.restartDownload(1000000);
        QTRY_COMPARE(dialog.result(), int(QMessageBox::Ok));
        // Lets the engine finish first, so none of its reports mixes with the hand-fed ones; the
        // return value is not checked here.
        UDiskMail::instance()->waitIdle(10000);
        // Four reports. The first carries 10 bytes of 1000000, which would round to 0 percent, but
        // the bar shows 1.
        const int speeds[] = {100, 200, 300, 600};
        for (int i = 0; i < 4; ++i) {
            sUdiskDownLoadSpeed s;
            s.speed = speeds[i];
            s.bytes = i == 0 ? 10 : 1000;
            dialog.slotNotify(s);
            if (i == 0)
                QCOMPARE(dialog.progressBar()->value(), 1);   // a few bytes of a large total show 1, not 0
        }
        // The fourth report shows the mean of reports two to four.
        QVERIFY(dialog.bottomLabel()->text().contains(GetHumanSize((200 + 300 + 600) / 3, 1)));
        // A report of 2000000 bytes, twice the total: the done count is held at 990000, which is
        // 99 percent of 1000000, and the bar stays at 99 or below.
        sUdiskDownLoadSpeed big;
        big.bytes = 2000000;
        dialog.slotNotify(big);
        QCOMPARE(dialog.doneBytes(), 990000ull);
        QVERIFY(dialog.progressBar()->value() <= 99);
    }

    // ---- guide, agreement, list view
    void agreementPage()
    {
        // The agreement box starts checked, so Next starts enabled; unchecking it disables Next.
        UDiskInstallWget page;
        page.show();
        QVERIFY(page.checkBox()->isChecked());
        QVERIFY(page.nextButton()->isEnabled());
        QVERIFY(page.agreementButton()->isHidden());   // no help page set
        page.checkBox()->setChecked(false);
        QVERIFY(!page.nextButton()->isEnabled());
        page.checkBox()->setChecked(true);
        QVERIFY(page.nextButton()->isEnabled());
        // The closer answers each prompt that opens. Cancel on the confirmation after Cancel is
        // clicked leaves the page open.
        ModalCloser closer;
        closer.answer = [](QWidget* box) {
            if (auto* d = qobject_cast<Dialog*>(box))
                d->done(QMessageBox::Cancel);
        };
        QTest::mouseClick(page.cancelButton(), Qt::LeftButton);
        QVERIFY(page.isVisible());
        // Next accepts the page with result 1.
        QTest::mouseClick(page.nextButton(), Qt::LeftButton);
        QCOMPARE(page.result(), 1);
    }

    void guidePage()
    {
        GuideDialog page;
        page.show();
        // Next accepts the guide page with result 1.
        QTest::mouseClick(page.nextButton(), Qt::LeftButton);
        QCOMPARE(page.result(), 1);
    }

    void listViewIgnoresPressesBelowTheRows()
    {
        UDiskListView view;
        UDiskSelectListModel model;
        U_STORAGE d;
        // One drive with 1 GiB free gives a single row at the top of the view.
        d.driveLetter = 'D';
        d.freeBytes = 1ULL << 30;
        model.setDrives({d});
        // Parented to the view, so it is deleted with it; pressPoint reports where it last saw a
        // press.
        auto* delegate = new UDiskDriverDelegate(&view);
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.resize(300, 200);
        view.show();
        // The centre of the only row.
        const QPoint onRow = view.visualRect(model.index(0)).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onRow);
        QCOMPARE(view.currentIndex().row(), 0);
        QCOMPARE(delegate->pressPoint(), onRow);
        // In a view 200 pixels high, this point lies below the one row. The press changes neither
        // the current row nor the delegate's recorded point.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 190));
        QCOMPARE(view.currentIndex().row(), 0);
        QCOMPARE(delegate->pressPoint(), onRow);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
