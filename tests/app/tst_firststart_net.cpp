// The first account end to end: the new-account dialog is filled in and its create button pressed;
// the engine logs in to the loopback Dovecot and SMTP sink and answers with event 36. A good password
// stores the account and the dialog's "finish" lets the start go on; a wrong one shows the failure and
// stores nothing.
#include "FirstAccount.h"
#include "../marrow_net/TestServers.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/DomainDefaults.h"
#include "marrow/MarrowEnv.h"
#include "settings/NewAccountDlg.h"
#include "tessel/AppPaths.h"
#include "tessel/MailAccount.h"
#include "tessel/Notify.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The domain "zedo.test" points at the loopback servers; their users log in with the local part.
bool writeLoopbackDomain(const TestServers& servers)
{
    QJsonObject entry{{"imap", "127.0.0.1"}, {"pop", "127.0.0.1"}, {"smtp", "127.0.0.1"},
                      {"imapPort", servers.port("imap")}, {"imapSSLPort", servers.port("imaps")},
                      {"popPort", servers.port("pop3")}, {"popSSLPort", servers.port("pop3s")},
                      {"smtpPort", servers.port("smtp_auth")}, {"smtpSSLPort", servers.port("smtps")},
                      {"imapSSL", true}, {"popSSL", true}, {"smtpSSL", true}, {"default", "IMAP"},
                      {"login", "localpart"}, {"caFile", servers.caFile()}};
    const QString path = DomainDefaults::userTableFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
           && f.write(QJsonDocument(QJsonObject{{"zedo.test", entry}}).toJson()) > 0;
}

QLineEdit* addressField(NewAccountDlg* dlg)
{
    return dlg->findChildren<QLineEdit*>(QStringLiteral("m_setEdit")).value(0);
}

QLineEdit* passwordField(NewAccountDlg* dlg)
{
    for (QLineEdit* e : dlg->findChildren<QLineEdit*>())
        if (e->echoMode() == QLineEdit::Password && e->objectName() == QLatin1String("m_setEdit"))
            return e;
    return nullptr;
}

QPushButton* buttonWithText(NewAccountDlg* dlg, const QString& text)
{
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestFirstStartNet : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the loopback mail servers are not running");
        qputenv("ZEDO_HOME", dir.path().toUtf8());
        ResetDataRootForTests();
        QVERIFY(StartupMarrowEnv());
        QVERIFY(writeLoopbackDomain(servers));
    }
    void cleanupTestCase()
    {
        Startup::cleanupBeforeExit(true);
    }

    void wrongPasswordStoresNothing()
    {
        NewAccountDlg dlg;
        addressField(&dlg)->setText(QStringLiteral("bob@zedo.test"));
        passwordField(&dlg)->setText(QStringLiteral("wrong-secret"));
        QPushButton* create = buttonWithText(&dlg, QStringLiteral("create"));
        QVERIFY(create && create->isEnabled());
        create->click();
        QCOMPARE(dlg.lastResult(), -10);
        QCOMPARE(dlg.statusText(), QStringLiteral("Checking..."));
        QTRY_VERIFY_WITH_TIMEOUT(dlg.lastResult() != -10, 120000);
        QVERIFY(dlg.lastResult() != 0);
        const QString text = dlg.statusText();
        // The refusal in the engine's words, naming the account and the server that refused.
        QVERIFY2(text.startsWith(QStringLiteral("The account bob@zedo.test could not be checked: the server 127.0.0.1:")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("refused the user name or password.")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("wrong-secret")));
        QCOMPARE(AccountMgr::Instance()->accountCount(), 0);
        // The way back to the quick page is offered, and no "finish".
        QVERIFY(!buttonWithText(&dlg, QStringLiteral("Return"))->isHidden());
        QVERIFY(buttonWithText(&dlg, QStringLiteral("finish"))->isHidden());
    }

    void firstAccountCreatedThroughTheDialog()
    {
        // Plays the user: fills in the dialog once it shows, presses "create", and "finish" after success.
        bool filled = false;
        QString successText;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            auto* dlg = qobject_cast<NewAccountDlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            if (!filled) {
                filled = true;
                addressField(dlg)->setText(QStringLiteral("alice@zedo.test"));
                passwordField(dlg)->setText(servers.password());
                buttonWithText(dlg, QStringLiteral("create"))->click();
            } else if (dlg->lastResult() == 0 && !buttonWithText(dlg, QStringLiteral("finish"))->isHidden()) {
                successText = dlg->statusText();
                buttonWithText(dlg, QStringLiteral("finish"))->click();
            } else if (dlg->lastResult() != -10) {
                successText = dlg->statusText();
                dlg->reject();   // failed: give up, the test reports it
            }
        });
        user.start(20);
        std::vector<MailAccount> accounts;
        const Startup::FirstAccountResult result = Startup::ensureFirstAccount(accounts);
        user.stop();
        QVERIFY(filled);
        QCOMPARE(successText, QStringLiteral("Account create success"));
        QCOMPARE(result, Startup::FirstAccountResult::Created);
        QCOMPARE(int(accounts.size()), 1);
        QCOMPARE(accounts.front().address, QStringLiteral("alice@zedo.test"));
        // Quick creation took the domain's defaults: IMAP over SSL on the SSL ports.
        QCOMPARE(accounts.front().protocol, QStringLiteral("IMAP"));
        QCOMPARE(accounts.front().recvPort, servers.port("imaps"));
        QVERIFY(accounts.front().recvSSL);
        QCOMPARE(accounts.front().sendPort, servers.port("smtps"));
        QCOMPARE(Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("acclist")).toString(),
                 QStringLiteral("alice@zedo.test"));
    }
};

QTEST_MAIN(TestFirstStartNet)
#include "tst_firststart_net.moc"
