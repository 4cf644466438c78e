// The new-account dialog against the real engine on a temporary data root: an existing address is
// refused at once, and an answer the bus carries for someone else's request leaves the check running.
#include "../marrow/MarrowTestEnv.h"
#include "../shared/TypedKeys.h"
#include "marrow/EngineEvents.h"
#include "settings/NewAccountDlg.h"
#include "tessel/Notify.h"

#include <QApplication>
#include <QComboBox>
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
        // The engine's reason, naming the account and the server that failed, without the address that
        // told the dialog the answer was its own.
        QCOMPARE(dlg.statusText(),
                 QStringLiteral("The account mine@unknown-domain.test could not be checked: the server 127.0.0.1:1 could not be reached."));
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

    // The manual page's send port goes with the send server it was shown with: another account's port
    // with that account's server, the usual port with a guessed server, and a port the person typed in
    // this form through every switch of the server type.
    void sendPortFollowsTheServer_data()
    {
        QTest::addColumn<bool>("firstAccount");    // "ann@" exists: IMAP, SMTP on out.<domain>
        QTest::addColumn<bool>("firstSendSsl");    // her SMTP SSL state (port 1465 with SSL, 2525 without)
        QTest::addColumn<QString>("typedPort");    // typed into the send port after the page opened
        QTest::addColumn<QStringList>("types");    // the server types chosen, in order
        QTest::addColumn<QString>("sendServer");
        QTest::addColumn<QString>("sendPort");
        using L = QStringList;
        const QString guessed = QStringLiteral("smtp.unknown-domain.test");
        const QString hers = QStringLiteral("out.unknown-domain.test");
        QTest::newRow("first IMAP/SSL, second POP: guessed, the SSL port") << true << true << "" << L{"POP"} << guessed << "465";
        QTest::newRow("first IMAP plain, second POP: guessed, the plain port") << true << false << "" << L{"POP"} << guessed << "587";
        QTest::newRow("POP and back to IMAP: hers again") << true << true << "" << L{"POP", "IMAP"} << hers << "1465";
        QTest::newRow("typed, then POP: kept") << true << true << "2526" << L{"POP"} << guessed << "2526";
        QTest::newRow("typed, POP and back: kept") << true << true << "2526" << L{"POP", "IMAP"} << hers << "2526";
        QTest::newRow("no other account, POP: the form's 25 stays") << false << true << "" << L{"POP"} << guessed << "25";
        QTest::newRow("no other account, typed, POP and back") << false << true << "2526" << L{"POP", "IMAP"} << guessed << "2526";
    }
    void sendPortFollowsTheServer()
    {
        QFETCH(bool, firstAccount);
        QFETCH(bool, firstSendSsl);
        QFETCH(QString, typedPort);
        QFETCH(QStringList, types);
        QFETCH(QString, sendServer);
        QFETCH(QString, sendPort);
        MarrowTest::Env env;
        QVERIFY(env.started);
        if (firstAccount) {
            MailAccount first;
            first.address = QStringLiteral("ann@unknown-domain.test");
            first.protocol = QStringLiteral("IMAP");
            first.recvServer = QStringLiteral("mail.unknown-domain.test");
            first.recvPort = 1993;
            first.recvSSL = true;
            first.sendServer = QStringLiteral("out.unknown-domain.test");
            first.sendSSL = firstSendSsl;
            first.sendPort = firstSendSsl ? 1465 : 2525;
            QVERIFY(AccountMgr::Instance()->addAccountUnchecked(first) > 0);
        }
        NewAccountDlg dlg;
        dlg.show();
        dlg.setMailAccount(QStringLiteral("ben@unknown-domain.test"));
        passwordField(dlg)->setText(QStringLiteral("secret"));
        dlg.createAccount();   // unknown domain: the manual page opens
        QLineEdit* port = named(dlg, "m_senderPortEdit");
        QVERIFY(port->isVisible());
        if (!typedPort.isEmpty()) {
            port->selectAll();
            QTest::keyClick(port, Qt::Key_Backspace);
            QTest::keyClicks(port, typedPort);
        }
        QComboBox* type = nullptr;   // the server type: "IMAP" or "POP"
        for (QComboBox* box : dlg.findChildren<QComboBox*>())
            if (box->findText(QStringLiteral("POP")) >= 0)
                type = box;
        QVERIFY(type);
        for (const QString& t : types)
            type->setCurrentText(t);
        QCOMPARE(type->currentText(), types.last());
        QCOMPARE(named(dlg, "m_senderServerEdit")->text(), sendServer);
        QCOMPARE(port->text(), sendPort);
    }
    // Typed at once, as a new user does: the address, Tab, the password (and Tab, a sender name on the
    // personal tab), Enter. The keys land in those fields and Enter starts the creation (here: the
    // manual page, the domain being unknown to the engine).
    void keysTypedAtOnce_data()
    {
        QTest::addColumn<QStringList>("typed");   // Tab between them
        QTest::newRow("address and password") << QStringList{"ann@unknown-domain.test", "secret"};
        QTest::newRow("address, password, sender name") << QStringList{"ann@unknown-domain.test", "secret", "Ann Lee"};
    }
    void keysTypedAtOnce()
    {
        QFETCH(QStringList, typed);
        MarrowTest::Env env;
        QVERIFY(env.started);
        NewAccountDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        for (int i = 0; i < typed.size(); ++i) {
            if (i > 0)
                TypedKeys::press(Qt::Key_Tab);
            TypedKeys::type(typed.at(i));
        }
        QVERIFY(dlg.isVisible());
        // The personal tab's fields in their order: address, password, sender name.
        QStringList filled;
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>(QStringLiteral("m_setEdit")))
            if (e->isVisible() && !e->text().isEmpty())
                filled << e->text();
        QCOMPARE(filled, typed);
        QCOMPARE(dlg.accountText(), typed.at(0));
        QCOMPARE(passwordField(dlg)->text(), typed.at(1));
        TypedKeys::press(Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.lastResult(), -11);
        QVERIFY(named(dlg, "m_recipientServerEdit")->isVisible());
    }

    // Keys typed ahead while the servers are asked: the Enter that started the check is typed again (the
    // person saw nothing happen yet). The form has gone and Qt passed the focus on to Cancel, but no
    // key of the person moved there: the check goes on and the dialog tells its answer.
    void enterWhileChecking_data()
    {
        QTest::addColumn<QList<int>>("keys");   // typed after the Enter that starts the check
        QTest::newRow("Enter twice") << QList<int>{Qt::Key_Return};
        QTest::newRow("Enter, then keypad Enter") << QList<int>{Qt::Key_Enter};
        QTest::newRow("Enter three times") << QList<int>{Qt::Key_Return, Qt::Key_Return};
        QTest::newRow("Enter, Space, Enter") << QList<int>{Qt::Key_Space, Qt::Key_Return};
    }
    void enterWhileChecking()
    {
        QFETCH(QList<int>, keys);
        MarrowTest::Env env;
        QVERIFY(env.started);
        NewAccountDlg dlg;
        dlg.setResult(-1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        const QString address = QStringLiteral("ann@unknown-domain.test");
        prepareManual(dlg, address);
        QLineEdit* server = named(dlg, "m_recipientServerEdit");
        server->setFocus(Qt::MouseFocusReason);   // the person clicked into the field
        TypedKeys::press(Qt::Key_Return);
        QCOMPARE(dlg.lastResult(), -10);
        for (int key : keys)
            TypedKeys::press(Qt::Key(key));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), -1);
        QCOMPARE(dlg.lastResult(), -10);
        QCOMPARE(dlg.statusText(), QStringLiteral("Checking..."));
        // The closed port refuses the login: that is what the dialog says, and no account was made.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.lastResult() != -10, 60000);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.statusText(),
                 QStringLiteral("The account %1 could not be checked: the server 127.0.0.1:1 could not be reached.").arg(address));
        QCOMPARE(AccountMgr::Instance()->accountCount(), 0);
    }
};

QTEST_MAIN(TestNewAccountDialog)
#include "tst_newaccount_dialog.moc"
