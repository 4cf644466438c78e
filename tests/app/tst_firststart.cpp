// The first start: without an account the new-account dialog runs before the main window; a cancel
// ends the start with the engine taken down; with accounts no dialog appears and "acclist" lists them.
// The built program itself stops at that dialog on a fresh data root.
#include "FirstAccount.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "ZedoProcess.h"
#include "gantry/Action.h"
#include "marrow/AccountMgr.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "settings/NewAccountDlg.h"
#include "tessel/AppPaths.h"
#include "tessel/MailAccount.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool useFreshRoot(QTemporaryDir& dir)
{
    qputenv("ZEDO_HOME", dir.path().toUtf8());
    ResetDataRootForTests();
    Singleton<SettingsSingleton>::clear();
    return StartupMarrowEnv();
}

int addAccount(const QString& address)
{
    MailAccount account;
    account.address = address;
    account.protocol = QStringLiteral("IMAP");
    return AccountMgr::Instance()->NewAccount(account);
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void noAccountRunsDialogAndCancelEndsStart()
    {
        QTemporaryDir dir;
        QVERIFY(useFreshRoot(dir));
        Action(ACTION_LOCK_CLIENT)->setEnabled(true);
        ModalCloser closer;
        bool lockEnabledWhileShown = true;
        closer.answer = [&](QWidget* modal) {
            lockEnabledWhileShown = Action(ACTION_LOCK_CLIENT)->isEnabled();
            if (auto* dialog = qobject_cast<NewAccountDlg*>(modal))
                dialog->findChild<QPushButton*>(QStringLiteral("cancelBtn"))->click();
        };
        std::vector<MailAccount> accounts;
        QCOMPARE(Startup::ensureFirstAccount(accounts), Startup::FirstAccountResult::Cancelled);
        QCOMPARE(closer.seen.size(), 1);
        QVERIFY2(closer.seen.first().startsWith(QStringLiteral("NewAccountDlg|New Account|")),
                 qPrintable(closer.seen.first()));
        QVERIFY2(!lockEnabledWhileShown, "\"Lock Client\" is off while there is no account");
        QVERIFY(accounts.empty());
        QVERIFY2(!Singleton<MainWindow>::exists(), "no main window without an account");

        Startup::cleanupBeforeExit(true);
        QVERIFY2(!MarrowCore::get(), "the engine is down after a cancelled first start");
        QCOMPARE(AccountMgr::Instance()->accountCount(), 0);
    }

    void accountsSkipTheDialog()
    {
        QTemporaryDir dir;
        QVERIFY(useFreshRoot(dir));
        QVERIFY(addAccount(QStringLiteral("first@example.com")) > 0);
        QVERIFY(addAccount(QStringLiteral("second@example.org")) > 0);
        ModalCloser closer;
        std::vector<MailAccount> accounts;
        QCOMPARE(Startup::ensureFirstAccount(accounts), Startup::FirstAccountResult::HadAccounts);
        QCOMPARE(int(accounts.size()), 2);
        QTest::qWait(100);
        QCOMPARE(closer.seen, QStringList());
        QCOMPARE(Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("acclist")).toString(),
                 QStringLiteral("first@example.com,second@example.org"));
        ShutdownMarrowEnv();
    }

    void programStopsAtTheDialogOnAFreshRoot()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        QProcess zedo;
        ZedoProcess::startWithoutSeeding(zedo, home);
        QVERIFY(zedo.waitForStarted(10000));
        const QByteArray dialogLine = "no mail account: the new-account dialog runs.";
        QTRY_VERIFY_WITH_TIMEOUT(ZedoProcess::countInLog(home, dialogLine) == 1, 30000);
        // It waits there: no main window is made ready behind the dialog.
        QTest::qWait(500);
        QCOMPARE(zedo.state(), QProcess::Running);
        QCOMPARE(ZedoProcess::countInLog(home, "log module configure OK"), 0);
        zedo.kill();
        zedo.waitForFinished(5000);
        for (qint64 pid : ZedoProcess::guardHolders(home))
            ZedoProcess::killPid(pid);
    }
};

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
