// The new-account dialog against the real engine on a temporary data root: an existing address is
// refused at once, and an answer the bus carries for someone else's request leaves the check running.
#include "../marrow/MarrowTestEnv.h"
#include "marrow/EngineEvents.h"
#include "settings/NewAccountDlg.h"
#include "tessel/Notify.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QLineEdit* passwordField(NewAccountDlg& dlg)
{
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
        if (e->echoMode() == QLineEdit::Password)
            return e;
    return nullptr;
}

QLineEdit* named(NewAccountDlg& dlg, const char* name)
{
    return dlg.findChild<QLineEdit*>(QLatin1String(name));
}

// Opens the manual page for an address of a domain the engine does not know and points both servers
// at a closed loopback port.
void prepareManual(NewAccountDlg& dlg, const QString& address)
{
    dlg.setMailAccount(address);
    passwordField(dlg)->setText(QStringLiteral(" pass word "));
    dlg.createAccount();   // unknown domain: the manual page opens instead
    QCOMPARE(dlg.lastResult(), -11);
    QCOMPARE(named(dlg, "m_recipientServerEdit")->text(), QStringLiteral("imap.") + address.section('@', 1));
    QCOMPARE(named(dlg, "m_senderServerEdit")->text(), QStringLiteral("smtp.") + address.section('@', 1));
    QCOMPARE(named(dlg, "m_recipientPortEdit")->text(), QStringLiteral("143"));
    QCOMPARE(named(dlg, "m_senderPortEdit")->text(), QStringLiteral("25"));
    named(dlg, "m_recipientServerEdit")->setText(QStringLiteral("127.0.0.1"));
    named(dlg, "m_senderServerEdit")->setText(QStringLiteral("127.0.0.1"));
    named(dlg, "m_recipientPortEdit")->setText(QStringLiteral("1"));
    named(dlg, "m_senderPortEdit")->setText(QStringLiteral("1"));
}

} // namespace

class TestNewAccountDialog : public QObject {
    Q_OBJECT
private slots:
    void existingAddressIsRefusedAtOnce()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        QVERIFY(env.addAccount(QStringLiteral("taken@unknown-domain.test")) > 0);
        NewAccountDlg dlg;
        prepareManual(dlg, QStringLiteral("Taken@Unknown-Domain.test"));
        dlg.createAccount();
        QCOMPARE(dlg.lastResult(), -12);
        QCOMPARE(dlg.statusText(), QStringLiteral("The account already exists!"));
        QCOMPARE(AccountMgr::Instance()->accountCount(), 1);
    }

    void answerForAnotherRequestIsIgnored()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        NewAccountDlg dlg;
        prepareManual(dlg, QStringLiteral("mine@unknown-domain.test"));
        dlg.createAccount();
        QCOMPARE(dlg.lastResult(), -10);
        QCOMPARE(dlg.statusText(), QStringLiteral("Checking..."));

        // Someone else's failed request answers on the bus first.
        LoginFailData other;
        other.errorCode = -77;
        other.message = QStringLiteral("other@unknown-domain.test: refused");
        ExecNotify(NOTIFY_ACCOUNT, EV_LOGIN_RESULT, &other);
        QCoreApplication::processEvents();
        QVERIFY(dlg.lastResult() != -77);
        QVERIFY(dlg.statusText() != other.message);

        // The dialog's own answer (the closed port refuses the login) ends the check.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.lastResult() != -10, 60000);
        QVERIFY(dlg.lastResult() != 0 && dlg.lastResult() != -77);
        // Worded by the dialog from the failure's kind, with the server that failed.
        QCOMPARE(dlg.statusText(), QStringLiteral("The server refused the connection. (127.0.0.1:1)"));
        QCOMPARE(AccountMgr::Instance()->accountCount(), 0);
    }

    // A second account of a domain without defaults is offered the servers of the first, not guesses.
    void secondAccountOfADomainTakesItsServers()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        MailAccount first;
        first.address = QStringLiteral("ann@unknown-domain.test");
        first.protocol = QStringLiteral("POP");
        first.recvServer = QStringLiteral("mail.unknown-domain.test");
        first.recvPort = 1995;
        first.recvSSL = true;
        first.sendServer = QStringLiteral("out.unknown-domain.test");
        first.sendPort = 1465;
        first.sendSSL = true;
        QVERIFY(AccountMgr::Instance()->addAccountUnchecked(first) > 0);
        NewAccountDlg dlg;
        dlg.setMailAccount(QStringLiteral("ben@Unknown-Domain.test"));
        passwordField(dlg)->setText(QStringLiteral("secret"));
        dlg.createAccount();   // unknown domain: the manual page opens
        QCOMPARE(named(dlg, "m_recipientServerEdit")->text(), first.recvServer);
        QCOMPARE(named(dlg, "m_recipientPortEdit")->text(), QStringLiteral("1995"));
        QCOMPARE(named(dlg, "m_senderServerEdit")->text(), first.sendServer);
        QCOMPARE(named(dlg, "m_senderPortEdit")->text(), QStringLiteral("1465"));
    }
};

QTEST_MAIN(TestNewAccountDialog)
#include "tst_newaccount_dialog.moc"
