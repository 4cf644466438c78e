// Receiving without being asked: each account is polled at its receive interval (a "minute" is made
// short here), one receive of an account at a time, and the network-state event follows the servers
// going away and coming back.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "marrow/NetworkState.h"
#include "marrow/ReceiveScheduler.h"
#include "net/ImapSession.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QTcpServer>
#include <QUuid>

using namespace marrow::net;

namespace {

// Raised on the engine's threads, read on the test's.
EngineTest::BusRecord<NewMailData> g_newMail;
EngineTest::BusRecord<bool> g_network;

void onMail(int event, void* data, void*)
{
    if (event != EV_NEW_MAIL)
        return;
    if (const NewMailData* mail = busPayload<EV_NEW_MAIL>(data))
        g_newMail.add(*mail);
}

// The warnings the engine raises (EV_OPT_RESULT_WARNING), in order.
EngineTest::BusRecord<QString> g_warnings;

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_warnings.add(*warning);
}

void onNetwork(int event, void* data, void*)
{
    if (event != EV_NETWORK_STATE)
        return;
    if (const bool* online = busPayload<EV_NETWORK_STATE>(data))
        g_network.add(*online);
}

// A loopback port nothing listens on.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

}

class TestTransportPoll : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    // This test's own mail user: no other test of this server instance touches its mailbox.
    const QString user = QStringLiteral("frank");

    int addAccount(int interval, int port)
    {
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"), port);
        a.recvInterval = interval;
        return EngineTest::addServerAccount(servers, a, user);
    }

    static void setInterval(int account, int interval, int port = -1)
    {
        MailAccount a = MarrowCore::get()->account(account);
        a.recvInterval = interval;
        if (port > 0)
            a.recvPort = port;
        QVERIFY(MarrowCore::get()->saveAccount(a));
    }

    static bool drainWorker() { return EngineTest::drainEngine(); }

    int m_account = -1;

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        ReceiveScheduler::setMinuteForTests(300);
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_MAIL, onMail, this);
        AddNotify(NOTIFY_NETWORK, onNetwork, this);
        AddNotify(NOTIFY_RESULT, onResult, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onMail, this);
        DeleteNotify(onNetwork, this);
        DeleteNotify(onResult, this);
        env.reset();
    }

    void intervalRules_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("minutes");
        QTest::newRow("off") << 0 << 0;
        QTest::newRow("negative is off") << -5 << 0;
        QTest::newRow("one minute") << 1 << 1;
        QTest::newRow("fifteen") << 15 << 15;
    }
    void intervalRules()
    {
        QFETCH(int, stored);
        QFETCH(int, minutes);
        QCOMPARE(ReceiveScheduler::effectiveMinutes(stored), minutes);
    }

    void pollingFindsNewMail()
    {
        g_newMail.clear();
        m_account = addAccount(1, servers.port("imaps"));
        QVERIFY(m_account > 0);
        const int inbox = IMailFolder::Instance()->inboxID(m_account);
        // The seeded inbox arrives by itself, without receiveMail.
        QTRY_VERIFY_WITH_TIMEOUT(IMailFolder::Instance()->mailNumber(inbox) >= 5, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!g_newMail.isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailReceiver>::instance()->isReceiving(m_account), 60000);
        QVERIFY(drainWorker());
        const int before = IMailFolder::Instance()->mailNumber(inbox);

        ImapSession imap(servers.config("imaps", Security::ImplicitTls, user));
        QVERIFY(imap.connect().ok());
        const QByteArray fresh = MarrowTest::makeMail(QStringLiteral("Polled in"), QStringLiteral("x@example.org"),
                                                      user + QStringLiteral("@example.com"),
                                                      QDateTime::currentDateTime(), QStringLiteral("Hello"));
        QVERIFY(imap.appendMessage({"INBOX"}, fresh, 0).ok());
        imap.disconnect();
        g_newMail.clear();
        QTRY_COMPARE_WITH_TIMEOUT(IMailFolder::Instance()->mailNumber(inbox), before + 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!g_newMail.isEmpty(), 10000);
        QStringList announced;
        for (const NewMailData& d : g_newMail.items())
            for (int id : d.newMailIDs)
                announced << Singleton<IMail>::instance()->Subject(id);
        QCOMPARE(announced, QStringList{QStringLiteral("Polled in")});
        // Later polls bring nothing twice: two more of them ran to their end.
        const ReceiveScheduler* scheduler = ReceiveScheduler::get();
        QVERIFY(scheduler);
        const int polls = scheduler->periodicReceives(m_account);
        QTRY_VERIFY_WITH_TIMEOUT(scheduler->periodicReceives(m_account) >= polls + 2, 60000);
        QVERIFY(drainWorker());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), before + 1);
    }

    // "Every n minutes" unchecked in the account settings: the interval stays, but nothing is polled.
    void switchedOffAccountIsNotPolled()
    {
        QVERIFY(m_account > 0);
        const ReceiveScheduler* scheduler = ReceiveScheduler::get();
        QVERIFY(scheduler && scheduler->polls(m_account));
        MailAccount a = MarrowCore::get()->account(m_account);
        a.regularRecv = false;
        QVERIFY(MarrowCore::get()->saveAccount(a));
        // The scheduler lets go of it at its next turn.
        QTRY_VERIFY_WITH_TIMEOUT(!scheduler->polls(m_account), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailReceiver>::instance()->isReceiving(m_account), 60000);
        QVERIFY(drainWorker());
        const int inbox = IMailFolder::Instance()->inboxID(m_account);
        const int before = IMailFolder::Instance()->mailNumber(inbox);
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, user));
        QVERIFY(imap.connect().ok());
        QVERIFY(imap.appendMessage({"INBOX"},
                                   MarrowTest::makeMail(QStringLiteral("Not polled"), QStringLiteral("x@example.org"),
                                                        user + QStringLiteral("@example.com"),
                                                        QDateTime::currentDateTime(), QStringLiteral("Hello")),
                                   0)
                    .ok());
        imap.disconnect();
        QVERIFY(drainWorker());
        QVERIFY(!scheduler->polls(m_account));
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), before);
        a.regularRecv = true;
        QVERIFY(MarrowCore::get()->saveAccount(a));
        QTRY_COMPARE_WITH_TIMEOUT(IMailFolder::Instance()->mailNumber(inbox), before + 1, 60000);
    }

    void noOverlappingReceives()
    {
        QVERIFY(m_account > 0);
        setInterval(m_account, 0);   // polling off: only this test's requests run
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailReceiver>::instance()->isReceiving(m_account), 60000);
        QVERIFY(drainWorker());
        const int inbox = IMailFolder::Instance()->inboxID(m_account);
        const int before = IMailFolder::Instance()->mailNumber(inbox);
        IMailReceiver* receiver = Singleton<IMailReceiver>::instance();
        QVERIFY(receiver->syncAccount(m_account));
        QVERIFY(receiver->isReceiving(m_account));
        QVERIFY(!receiver->syncAccount(m_account));   // refused while the first one is under way
        QVERIFY(receiver->receiveMail() == false);    // the only account is busy
        QVERIFY(drainWorker());
        QVERIFY(!receiver->isReceiving(m_account));
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), before);
        QVERIFY(receiver->syncAccount(m_account));   // free again once it ended
        QVERIFY(drainWorker());
    }

    void networkStateFollowsTheServer()
    {
        QVERIFY(m_account > 0);
        QVERIFY(drainWorker());
        g_network.clear();
        setInterval(m_account, 0, closedPort());
        IMailReceiver* receiver = Singleton<IMailReceiver>::instance();
        QVERIFY(receiver->syncAccount(m_account));
        QVERIFY(drainWorker());
        QTRY_COMPARE(g_network.items(), QList<bool>{false});
        // Still unreachable: no second event for the same state.
        QVERIFY(receiver->syncAccount(m_account));
        QVERIFY(drainWorker());   // also delivers what the engine handed to this thread
        QCOMPARE(g_network.items(), QList<bool>{false});
        // The right port answers again.
        setInterval(m_account, 0, servers.port("imaps"));
        QVERIFY(receiver->syncAccount(m_account));
        QVERIFY(drainWorker());
        QTRY_COMPARE(g_network.items(), (QList<bool>{false, true}));
        QVERIFY(receiver->syncAccount(m_account));
        QVERIFY(drainWorker());
        QCOMPARE(g_network.items(), (QList<bool>{false, true}));
    }

    void pollingRetriesAfterTheNetworkReturns()
    {
        // Polling alone, with no request: an unreachable server is retried and the return is noticed.
        QVERIFY(m_account > 0);
        QVERIFY(drainWorker());
        g_network.clear();
        setInterval(m_account, 1, closedPort());
        QTRY_VERIFY_WITH_TIMEOUT(g_network.contains(false), 60000);
        setInterval(m_account, 1, servers.port("imaps"));
        QTRY_VERIFY_WITH_TIMEOUT(g_network.contains(true), 60000);
        setInterval(m_account, 0);
    }

    // An account that receives where m_account does and sends through a loopback port nothing listens on.
    int closedSenderAccount(const QString& address)
    {
        MailAccount a;
        a.address = address;
        a.password = servers.password();
        a.protocol = QStringLiteral("IMAP");
        a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
        a.recvPort = servers.port("imaps");
        a.sendPort = closedPort();
        a.recvSSL = a.sendSSL = true;
        a.recvInterval = 0;
        a.saveSentMail = false;
        const int id = AccountMgr::Instance()->addAccountUnchecked(a);
        if (id > 0) {
            NetTransport::setLoginUser(id, QStringLiteral("alice"));   // the sink's login
            NetTransport::setExtraCaFile(id, servers.caFile());
        }
        return id;
    }

    int queueMail(int sender, const QString& marker)
    {
        MAIL_INFO info;
        info.accountId = sender;
        info.sender = MarrowCore::get()->account(sender).address;
        info.subject = QStringLiteral("Waiting for the server %1").arg(marker);
        info.to = QStringList{QStringLiteral("someone@example.net")};
        info.body = QStringLiteral("<p>%1</p>").arg(marker);
        info.time = QDateTime::currentDateTime();
        return Singleton<IMailSender>::instance()->send(info) ? info.mailId : -1;
    }

    static void sendThrough(int account, int port)
    {
        MailAccount fixed = MarrowCore::get()->account(account);
        fixed.sendPort = port;
        QVERIFY(MarrowCore::get()->saveAccount(fixed));
    }

    // Every server down: the network is lost; the queued mail goes out when it is back.
    void queuedMailGoesOutWhenTheNetworkReturns()
    {
        QVERIFY(m_account > 0);
        QVERIFY(drainWorker());
        const int sender = closedSenderAccount(QStringLiteral("frank.sender@example.com"));
        QVERIFY(sender > 0);
        setInterval(m_account, 0, closedPort());
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(m_account));
        QVERIFY(drainWorker());
        g_network.clear();
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const int mail = queueMail(sender, marker);
        QVERIFY(mail > 0);
        QVERIFY(drainWorker());
        IMailSender* s = Singleton<IMailSender>::instance();
        QVERIFY(s->outbox().contains(mail));   // nothing lost
        QVERIFY(NetworkState::current() == 0);

        // The servers are reachable again; the next good operation brings the queued mail out.
        sendThrough(sender, servers.port("smtps"));
        setInterval(m_account, 0, servers.port("imaps"));
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(m_account));
        QTRY_VERIFY_WITH_TIMEOUT(g_network.contains(true), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!s->outbox().contains(mail), 60000);
        QVERIFY(!TestServers::sinkPath(servers.file("smtps_store"), marker).isEmpty());
    }

    // Only the sending server down while the receiving one answers: the machine is online. The failure is
    // told once, with its cause; nothing says "offline"; the mail is tried again as other work succeeds,
    // quietly, and goes out once its server answers.
    void sendingServerDownIsNotTheNetwork()
    {
        QVERIFY(m_account > 0);
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(m_account));
        QVERIFY(drainWorker());
        QCOMPARE(NetworkState::current(), 1);
        const int sender = closedSenderAccount(QStringLiteral("frank.down@example.com"));
        QVERIFY(sender > 0);
        g_network.clear();
        g_warnings.clear();
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const int mail = queueMail(sender, marker);
        QVERIFY(mail > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailSender>::instance()->sendError(mail).isEmpty(), 60000);
        QVERIFY(drainWorker());
        QTRY_COMPARE(g_warnings.items().size(), 1);
        QVERIFY2(g_warnings.items().first().contains("could not be reached"), qPrintable(g_warnings.items().first()));
        // Three receives, each a retry of the mail that fails again: nothing more is told, no network event.
        for (int round = 0; round < 3; ++round) {
            const int attempts = MarrowCore::get()->store().outboxRow(mail).attempts;
            QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(m_account));
            QTRY_VERIFY_WITH_TIMEOUT(MarrowCore::get()->store().outboxRow(mail).attempts > attempts, 60000);
            QVERIFY(drainWorker());
        }
        QCOMPARE(g_warnings.items().size(), 1);
        QCOMPARE(g_network.items(), QList<bool>());
        QCOMPARE(NetworkState::current(), 1);

        // Its server answers again: the next receive brings it out, still without a network event.
        sendThrough(sender, servers.port("smtps"));
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(m_account));
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailSender>::instance()->outbox().contains(mail), 60000);
        QVERIFY(!TestServers::sinkPath(servers.file("smtps_store"), marker).isEmpty());
        QCOMPARE(g_network.items(), QList<bool>());
        QCOMPARE(g_warnings.items().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTransportPoll)
#include "tst_transport_poll.moc"
