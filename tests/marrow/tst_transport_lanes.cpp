// Network work per account: a server that accepts and then never answers holds up the receive of its own
// account only; a send of another account goes out meanwhile, and shut-down stops the stuck session.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"

#include "marrow/IMail.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "tessel/Singleton.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

class TestTransportLanes : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;

    MailAccount account(const QString& address, int recvPort)
    {
        return EngineTest::serverAccount(servers, address, QStringLiteral("IMAP"), recvPort);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
    }
    void cleanupTestCase() { env.reset(); }

    void slowServerDelaysOnlyItsAccount()
    {
        // Accepts connections and never says a word (not even the TLS handshake).
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        MailAccount stuckAccount = account(QStringLiteral("stuck@example.com"), silent.serverPort());
        const int slow = AccountMgr::Instance()->addAccountUnchecked(stuckAccount);
        QVERIFY(slow > 0);
        MailAccount aliceAccount = account(QStringLiteral("alice@example.com"), servers.port("imaps"));
        const int fast = AccountMgr::Instance()->addAccountUnchecked(aliceAccount);
        QVERIFY(fast > 0);
        NetTransport::setLoginUser(fast, QStringLiteral("alice"));
        NetTransport::setExtraCaFile(fast, servers.caFile());

        IMailReceiver* receiver = Singleton<IMailReceiver>::instance();
        QVERIFY(receiver->syncAccount(slow));
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 30000);
        QTcpSocket* stuck = silent.nextPendingConnection();
        QVERIFY(stuck);

        MAIL_INFO info;
        info.accountId = fast;
        info.sender = QStringLiteral("alice@example.com");
        info.subject = QStringLiteral("Past the stuck account %1").arg(QUuid::createUuid().toString());
        info.to = QStringList{QStringLiteral("bruno@example.net")};
        info.body = QStringLiteral("<p>Hallo</p>");
        info.time = QDateTime::currentDateTime();
        QVERIFY(Singleton<IMailSender>::instance()->send(info));
        const int sent = IMailFolder::Instance()->GetAccountSystemFolderID(fast, MF_SENT);
        QTRY_VERIFY_WITH_TIMEOUT(Singleton<IMail>::instance()->Folder(info.mailId) == sent, 120000);
        // The silent server holds its own account's receive only (its idle limit is a minute).
        QVERIFY(receiver->isReceiving(slow));
        QCOMPARE(stuck->state(), QAbstractSocket::ConnectedState);

        // Shut-down asks the stuck session to stop: it closes its connection instead of waiting out the limit.
        ShutdownMarrowEnv();
        QTRY_VERIFY_WITH_TIMEOUT(stuck->state() == QAbstractSocket::UnconnectedState, 10000);
        env->started = StartupMarrowEnv();
        QVERIFY(env->started);
    }
};

QTEST_GUILESS_MAIN(TestTransportLanes)
#include "tst_transport_lanes.moc"
