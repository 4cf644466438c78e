// The account settings dialog end to end against the loopback Dovecot and SMTP servers: a second account
// added through its Add button and the new-account dialog, a server change stored after the servers
// accepted it, a wrong password that keeps the dialog open and stores nothing, and a deletion that removes
// the account's local mail but leaves the server's mailbox alone.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"
#include "../shared/EngineTestEnv.h"
#include "marrow/BusPayload.h"
#include "marrow/DomainDefaults.h"
#include "marrow/IMailFolder.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Notify.h"
#include "marrow/NetTransport.h"
#include "settings/NewAccountDlg.h"
#include "settings/UserSetDlg.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The domains "zedo.test" and "zedo2.test" point at the loopback servers; their users log in with the local
// part (the SMTP sinks know "alice" only).
// extra: further domains whose IMAP over TLS goes to another port (a server in front of the Dovecot).
bool writeLoopbackDomain(const TestServers& servers, const QList<QPair<QString, int>>& extra = {})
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
    QJsonObject table{{"zedo.test", entry}, {"zedo2.test", entry}};
    for (const auto& domain : extra) {
        QJsonObject other = entry;
        other.insert(QStringLiteral("imapSSLPort"), domain.second);
        table.insert(domain.first, other);
    }
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(table).toJson()) > 0;
}

QPushButton* buttonWithText(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QLineEdit* edit(QWidget* w, const char* name)
{
    return w->findChild<QLineEdit*>(QLatin1String(name));
}

QLineEdit* passwordEdit(UserSetDlg& dlg)
{
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
        if (e->property("field").toString() == QLatin1String("password"))
            return e;
    return nullptr;
}

int mailFiles(const QString& maildir)
{
    int n = 0;
    QDirIterator it(maildir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QLatin1String("/cur/")) || f.contains(QLatin1String("/new/")))
            ++n;
    }
    return n;
}

// A server that answers only when told: connections are taken at once, but the server behind is asked
// (and what the client said handed on) only after release(). Runs on the test's thread.
class HeldServer : public QObject {
public:
    explicit HeldServer(quint16 upstream)
        : m_upstream(upstream)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &HeldServer::take);
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    void release()
    {
        m_released = true;
        for (QTcpSocket* client : m_waiting)
            if (client)
                pipe(client);
        m_waiting.clear();
    }

private:
    void take()
    {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            ++m_connections;
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            if (m_released)
                pipe(client);
            else
                m_waiting << client;
        }
    }
    void pipe(QTcpSocket* client)
    {
        auto* server = new QTcpSocket(client);
        connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
        connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        server->connectToHost(QHostAddress::LocalHost, m_upstream);
        server->write(client->readAll());   // what the client said while it waited
    }

    QTcpServer m_server;
    const quint16 m_upstream;
    QList<QPointer<QTcpSocket>> m_waiting;
    int m_connections = 0;
    bool m_released = false;
};

// Rows of the store's account table with that address, read from the store file itself.
int storedAccountRows(const QString& address)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(DataPath(QStringLiteral("marrow/store.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE address = ? COLLATE NOCASE"));
            q.addBindValue(address);
            if (q.exec() && q.next())
                rows = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return rows;
}

} // namespace

class TestAccountSettingsNet : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    int firstId = -1;

    // The mailbox the deletion test keeps to itself, named after this process: fresh on every run.
    static QString deletionUser() { return QStringLiteral("settings%1").arg(QCoreApplication::applicationPid()); }

    static MailAccount stored(int id)
    {
        MailAccount a;
        AccountMgr::Instance()->Get(id, a);
        return a;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the loopback mail servers are not running");
        // An own mailbox for the deletion, so that no other test (nor a repeated run of this one) changes it.
        QVERIFY(servers.run(QStringLiteral("add-user"), deletionUser()));
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        QVERIFY(writeLoopbackDomain(servers));
        MailAccount a;
        a.address = QStringLiteral("alice@zedo.test");
        a.password = servers.password();
        a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
        a.recvPort = servers.port("imaps");
        a.sendPort = servers.port("smtps");
        firstId = AccountMgr::Instance()->addAccountUnchecked(a);
        QVERIFY(firstId > 0);
        NetTransport::setLoginUser(firstId, QStringLiteral("alice"));
        NetTransport::setExtraCaFile(firstId, servers.caFile());
    }
    void cleanupTestCase() { env.reset(); }

    void addSecondAccount()
    {
        UserSetDlg dlg(firstId, nullptr);
        QCOMPARE(dlg.tabBar()->count(), 1);
        // Plays the user in the new-account dialog: address, password, create, then finish.
        bool filled = false;
        QString status;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            auto* add = qobject_cast<NewAccountDlg*>(QApplication::activeModalWidget());
            if (!add || !add->isVisible())
                return;
            if (!filled) {
                filled = true;
                add->setMailAccount(QStringLiteral("alice@zedo2.test"));
                for (QLineEdit* e : add->findChildren<QLineEdit*>())
                    if (e->echoMode() == QLineEdit::Password)
                        e->setText(servers.password());
                buttonWithText(add, QStringLiteral("create"))->click();
            } else if (add->lastResult() == 0 && !buttonWithText(add, QStringLiteral("finish"))->isHidden()) {
                status = add->statusText();
                buttonWithText(add, QStringLiteral("finish"))->click();
            } else if (add->lastResult() != -10) {
                status = add->statusText();
                add->reject();
            }
        });
        user.start(20);
        buttonWithText(&dlg, QStringLiteral("Add"))->click();
        user.stop();
        QCOMPARE(status, QStringLiteral("Account create success"));
        QCOMPARE(AccountMgr::Instance()->accountCount(), 2);
        // The new account is the new last tab, shown at once.
        QCOMPARE(dlg.tabBar()->count(), 2);
        QCOMPARE(dlg.tabBar()->currentIndex(), 1);
        QCOMPARE(dlg.tabBar()->tabText(1), QStringLiteral("alice@zedo2.test"));
    }

    // Add, then the new-account dialog closed (Escape, its Cancel, the title bar's close) while the
    // servers are asked; the server answers after that, and would let the account in. Nothing is
    // stored: not when the dialog closes, and not when the check has ended.
    void addCancelledWhileCheckingStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("address");
        QTest::newRow("Escape") << "escape" << "alice@slow1.test";
        QTest::newRow("Cancel") << "cancel" << "alice@slow2.test";
        QTest::newRow("title bar close") << "close" << "alice@slow3.test";
    }
    void addCancelledWhileCheckingStoresNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, address);
        HeldServer held(quint16(servers.port("imaps")));
        QVERIFY(held.port() > 0);
        QVERIFY(writeLoopbackDomain(servers, {{address.section('@', 1), held.port()}}));
        static EngineTest::BusRecord<LoginFailData> answers;   // raised on the window's thread
        answers.clear();
        auto onAnswer = [](int event, void* data, void*) {
            if (event != EV_LOGIN_RESULT)
                return;
            if (const LoginFailData* d = busPayload<EV_LOGIN_RESULT>(data))
                answers.add(*d);
        };
        AddNotify(NOTIFY_ACCOUNT, onAnswer, this);
        const int before = AccountMgr::Instance()->accountCount();
        UserSetDlg dlg(firstId, nullptr);
        const int tabsBefore = dlg.tabBar()->count();
        int result = -1;
        bool filled = false;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            auto* add = qobject_cast<NewAccountDlg*>(QApplication::activeModalWidget());
            if (!add || !add->isVisible())
                return;
            if (!filled) {
                filled = true;
                connect(add, &QDialog::finished, this, [&result](int r) { result = r; });
                add->setMailAccount(address);
                for (QLineEdit* e : add->findChildren<QLineEdit*>())
                    if (e->echoMode() == QLineEdit::Password)
                        e->setText(servers.password());
                buttonWithText(add, QStringLiteral("create"))->click();
                return;
            }
            // The check has reached the server, which holds its answer.
            if (add->lastResult() != -10 || held.connections() == 0)
                return;
            QCOMPARE(add->statusText(), QStringLiteral("Checking..."));
            if (how == QLatin1String("escape"))
                QTest::keyClick(add, Qt::Key_Escape);
            else if (how == QLatin1String("cancel"))
                QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("cancelBtn")), Qt::LeftButton);
            else
                add->close();
        });
        user.start(20);
        buttonWithText(&dlg, QStringLiteral("Add"))->click();
        user.stop();
        QCOMPARE(result, int(QMessageBox::Cancel));
        QCOMPARE(AccountMgr::Instance()->accountCount(), before);
        QVERIFY(answers.isEmpty());
        // The server answers now: the check ends with a login that would have passed.
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 120000);
        QVERIFY(EngineTest::drainEngine());
        DeleteNotify(onAnswer, this);
        QCOMPARE(storedAccountRows(address), 0);
        QCOMPARE(AccountMgr::Instance()->accountCount(), before);
        QCOMPARE(dlg.tabBar()->count(), tabsBefore);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().errorCode, int(AccountMgr::CreationCancelled));
        QCOMPARE(answers.first().accountid, 0);
    }

    void serverChangeIsCheckedThenStored()
    {
        ModalCloser closer;
        UserSetDlg dlg(firstId, nullptr);
        dlg.show();
        // Receive over the plain IMAP port with STARTTLS instead of implicit TLS.
        edit(&dlg, "m_recipientPortEdit")->setText(QString::number(servers.port("imap")));
        dlg.findChild<QPushButton*>(QStringLiteral("m_recvSslButton"))->setChecked(false);
        edit(&dlg, "m_recipientPortEdit")->setText(QString::number(servers.port("imap")));
        buttonWithText(&dlg, QStringLiteral("Apply"))->click();
        QVERIFY(dlg.isChecking());
        QCOMPARE(stored(firstId).recvPort, servers.port("imaps"));   // nothing stored before the answer
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isChecking(), 120000);
        const MailAccount now = stored(firstId);
        QCOMPARE(now.recvPort, servers.port("imap"));
        QVERIFY(!now.recvSSL);
        QVERIFY(dlg.isVisible());   // Apply keeps the dialog open
    }

    void wrongPasswordKeepsTheDialogOpen()
    {
        ModalCloser closer;
        UserSetDlg dlg(firstId, nullptr);
        dlg.show();
        const QString before = stored(firstId).password;
        passwordEdit(dlg)->setText(QStringLiteral(" wrong password "));
        buttonWithText(&dlg, QStringLiteral("OK"))->click();
        QVERIFY(dlg.isChecking());
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isChecking(), 120000);
        QTRY_VERIFY(!closer.seen.isEmpty());
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(stored(firstId).password, before);
        // What the user typed stays to be corrected, blanks included.
        QCOMPARE(passwordEdit(dlg)->text(), QStringLiteral(" wrong password "));
        // The right password then stores and closes.
        passwordEdit(dlg)->setText(servers.password());
        buttonWithText(&dlg, QStringLiteral("OK"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isChecking(), 120000);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void failedFieldCheckKeepsTheDialogOpen()
    {
        ModalCloser closer;
        UserSetDlg dlg(firstId, nullptr);
        dlg.show();
        edit(&dlg, "m_senderPortEdit")->setText(QStringLiteral("0"));
        buttonWithText(&dlg, QStringLiteral("OK"))->click();
        QTRY_VERIFY(closer.seen.join('\n').contains(QStringLiteral("Port number can not be 0!")));
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.isChecking());
        QCOMPARE(stored(firstId).sendPort, servers.port("smtps"));
    }

    void nonServerChangeStoredAtOnce()
    {
        ModalCloser closer;
        UserSetDlg dlg(firstId, nullptr);
        dlg.show();
        edit(&dlg, "m_minuteEdit")->setText(QStringLiteral("7"));
        buttonWithText(&dlg, QStringLiteral("Apply"))->click();
        QVERIFY(!dlg.isChecking());
        QCOMPARE(stored(firstId).recvInterval, 7);
    }

    void historyFlagRestartsHistoryReceivingLater()
    {
        // Received once: every folder of the account is here, so history receiving ends at once and says so.
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(firstId));
        QVERIFY(EngineTest::drainEngine());
        static EngineTest::BusRecord<HistoryReceiceFinishData> seen;   // raised on the account's thread
        seen.clear();
        auto onHistory = [](int event, void* data, void*) {
            if (event != EV_HISTORY_RECV_FINISHED)
                return;
            if (const HistoryReceiceFinishData* history = busPayload<EV_HISTORY_RECV_FINISHED>(data))
                seen.add(*history);
        };
        AddNotify(NOTIFY_HISTORY, onHistory, this);
        UserSetDlg::setHistoryRestartDelay(200);
        QVERIFY(!stored(firstId).autoHistory);
        {
            UserSetDlg dlg(firstId, nullptr);
            dlg.show();
            auto* box = dlg.findChild<QCheckBox*>(QStringLiteral("m_historyBox"));
            QVERIFY(box);
            QVERIFY(!box->isVisibleTo(&dlg));   // the flag's box is never shown
            box->setChecked(true);
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("m_okButton")), Qt::LeftButton);
            QVERIFY(!dlg.isVisible());
        }
        QVERIFY(stored(firstId).autoHistory);
        QVERIFY(seen.isEmpty());   // not at once: after the delay, with the dialog gone
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.first().nAccountID, firstId);
        QVERIFY(seen.first().bAllFinished);
        // Stored again unchanged: no second start.
        {
            UserSetDlg dlg(firstId, nullptr);
            dlg.show();
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("m_okButton")), Qt::LeftButton);
        }
        QTest::qWait(600);
        QCOMPARE(seen.size(), 1);
        DeleteNotify(onHistory, this);
        UserSetDlg::setHistoryRestartDelay(30000);
    }

    void deleteRemovesLocalMailOnly()
    {
        MailAccount a;
        a.address = deletionUser() + QStringLiteral("@zedo.test");
        a.password = servers.password();
        a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
        a.recvPort = servers.port("imaps");
        a.sendPort = servers.port("smtps");
        const int id = AccountMgr::Instance()->addAccountUnchecked(a);
        QVERIFY(id > 0);
        NetTransport::setLoginUser(id, deletionUser());
        NetTransport::setExtraCaFile(id, servers.caFile());
        const int inbox = AccountMgr::Instance()->mailFolder(id);
        const int mailId = env->store(inbox, MarrowTest::makeMail("kept on the server", "x@y.test", a.address,
                                                                  QDateTime::currentDateTime(), "body"));
        QVERIFY(mailId > 0);
        const int before = AccountMgr::Instance()->accountCount();
        const QString maildir = servers.runtime() + "/home/" + deletionUser() + "/Maildir";
        const int onServer = mailFiles(maildir);
        QVERIFY(onServer > 0);
        ModalCloser closer;
        closer.answer = [](QWidget* modal) {
            // Both questions: Ok.
            if (QPushButton* ok = modal->findChild<QPushButton*>(QStringLiteral("okBtn")))
                ok->click();
        };
        UserSetDlg dlg(id, nullptr);
        QCOMPARE(dlg.tabBar()->tabText(dlg.tabBar()->currentIndex()), a.address);
        dlg.deleteCurrentAccount();
        QCOMPARE(closer.seen.size(), 2);
        MailAccount gone;
        QVERIFY(!AccountMgr::Instance()->Get(id, gone));
        QCOMPARE(AccountMgr::Instance()->accountCount(), before - 1);
        QCOMPARE(dlg.tabBar()->count(), before - 1);
        QCOMPARE(AccountMgr::Instance()->mailFolder(id), -1);   // its folders and mail are gone here
        QCOMPARE(mailFiles(maildir), onServer);                  // and stay on the server
    }
};

QTEST_MAIN(TestAccountSettingsNet)
#include "tst_account_settings_net.moc"
