// Mail arrives without waiting an interval: with receiving at once on (as the program sets it), an account
// is received as soon as it is created and again at every start, although its interval is the default
// quarter of an hour.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"

#include "marrow/IMailFolder.h"
#include "marrow/IMailReceiver.h"
#include "marrow/NetTransport.h"
#include "marrow/ReceiveScheduler.h"
#include "net/ImapSession.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>

using namespace marrow::net;

class TestTransportStart : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    QString user;
    int m_account = -1;

    void appendToInbox(const QString& subject)
    {
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, user));
        QVERIFY(imap.connect().ok());
        const QByteArray mail = MarrowTest::makeMail(subject, QStringLiteral("x@example.org"),
                                                     user + QStringLiteral("@example.com"),
                                                     QDateTime::currentDateTime(), QStringLiteral("Hello"));
        QVERIFY(imap.appendMessage({"INBOX"}, mail, 0).ok());
        imap.disconnect();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        user = QStringLiteral("start%1").arg(QCoreApplication::applicationPid());
        QVERIFY(servers.run(QStringLiteral("add-user"), user));
        ReceiveScheduler::setReceiveAtOnce(true);
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
    }
    void cleanupTestCase()
    {
        env.reset();
        ReceiveScheduler::setReceiveAtOnce(false);
    }

    void receivedRightAfterCreation()
    {
        MailAccount a =
            EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"), servers.port("imaps"));
        QCOMPARE(a.recvInterval, 15);   // the default: a whole quarter of an hour
        m_account = AccountMgr::Instance()->addAccountUnchecked(a);
        QVERIFY(m_account > 0);
        NetTransport::setLoginUser(m_account, user);
        NetTransport::setExtraCaFile(m_account, servers.caFile());
        const int inbox = IMailFolder::Instance()->inboxID(m_account);
        // The seed inbox holds five mails.
        QTRY_VERIFY_WITH_TIMEOUT(IMailFolder::Instance()->mailNumber(inbox) >= 5, 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailReceiver>::instance()->isReceiving(m_account), 90000);
    }

    void receivedAtStart()
    {
        // The end of the receive of the run before may reach the event loop only after the restart: it
        // must not put off the new run's receive at start by a whole interval.
        QVERIFY(m_account > 0);
        const int before = IMailFolder::Instance()->mailNumber(IMailFolder::Instance()->inboxID(m_account));
        ShutdownMarrowEnv();
        appendToInbox(QStringLiteral("Arrived while the program was closed"));
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
        const int inbox = IMailFolder::Instance()->inboxID(m_account);
        QTRY_COMPARE_WITH_TIMEOUT(IMailFolder::Instance()->mailNumber(inbox), before + 1, 90000);
    }
};

QTEST_GUILESS_MAIN(TestTransportStart)
#include "tst_transport_start.moc"
