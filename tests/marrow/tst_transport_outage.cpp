// The receiving server goes away, comes back, or drops the line part-way through a receive: a broken
// connection is made again once without a word, and a receive that still fails shows one warning that
// names the account and the server, with no library or system text in it. Changes queued while the server
// was away go out with the IMAP tasks. Runs its own Dovecot, since it stops it.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/MarrowCore.h"
#include "marrow/IMailReceiver.h"
#include "marrow/NetTransport.h"
#include "net/ImapSession.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

using namespace marrow::net;

namespace {

EngineTest::BusRecord<QString> g_warnings;

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_warnings.add(*warning);
}

// A byte pipe between the engine and Dovecot that cuts the first connection that has carried a given
// amount from the server: what a server restart or a dropped line looks like to the client. It runs
// on the test's thread, which the engine's drain keeps turning.
class CuttingProxy : public QObject {
public:
    CuttingProxy(quint16 upstream, qint64 cutAfter, bool refuseAfterCut)
        : m_upstream(upstream), m_cutAfter(cutAfter), m_refuseAfterCut(refuseAfterCut)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CuttingProxy::take);
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    bool cut() const { return m_cut; }

private:
    void take()
    {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            auto* server = new QTcpSocket(client);
            auto carried = std::make_shared<qint64>(0);
            connect(client, &QTcpSocket::readyRead, server, [client, server]() { server->write(client->readAll()); });
            connect(server, &QTcpSocket::readyRead, client, [this, client, server, carried]() {
                const QByteArray bytes = server->readAll();
                *carried += bytes.size();
                if (!m_cut && *carried >= m_cutAfter) {
                    m_cut = true;
                    if (m_refuseAfterCut)
                        m_server.close();
                    server->abort();
                    client->abort();
                    return;
                }
                client->write(bytes);
            });
            connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            server->connectToHost(QHostAddress::LocalHost, m_upstream);
            // What the client said before the server's side was up goes once it is.
            server->write(client->readAll());
        }
    }

    QTcpServer m_server;
    const quint16 m_upstream;
    const qint64 m_cutAfter;
    const bool m_refuseAfterCut;
    bool m_cut = false;
};

QByteArray bigMessage(const QString& user, int n)
{
    QByteArray m = "From: sender@example.org\r\nTo: " + user.toUtf8() + "@example.com\r\nSubject: Large message "
                   + QByteArray::number(n) + "\r\nMessage-ID: <large-" + user.toUtf8() + "-" + QByteArray::number(n)
                   + "@example.org>\r\nDate: Mon, 2 Mar 2026 10:00:00 +0100\r\n\r\n";
    for (int i = 0; m.size() < 300 * 1024; ++i)
        m += "Line " + QByteArray::number(i) + " of message " + QByteArray::number(n) + " with some text to fill it.\r\n";
    return m;
}

// What only a library or the system says; the person never reads it.
const QStringList kLibraryWords{"ENOTCONN", "ECONN", "errno", "socket", "vmime", "Error while", "imap list",
                                "exception"};

}

class TestTransportOutage : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    TestServers servers;
    std::unique_ptr<MarrowTest::Env> env;
    // Mail of each user's inbox: the seed's five and the large ones this test adds.
    static constexpr int kSeedMails = 5;
    static constexpr int kLargeMails = 12;

    bool receive(int account)
    {
        return Singleton<IMailReceiver>::instance()->syncAccount(account) && EngineTest::drainEngine();
    }

public:
    enum Outage { ServerStopped, ServerRestarted, LineCut, LineCutServerGone };
    Q_ENUM(Outage)

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        servers.state = dir.path() + "/servers";
        QVERIFY2(servers.run("start", "dovecot-only"), "could not start Dovecot");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_RESULT, onResult, this);
    }

    void cleanupTestCase()
    {
        DeleteNotify(onResult, this);
        env.reset();
        if (!servers.state.isEmpty())
            servers.run("stop");
    }

    // Before any account exists there is no IMAP work to start, and that is no failure.
    void imapTasksWithNothingToDo()
    {
        QCOMPARE(Singleton<IMailList>::instance()->startImapTasks(), 0);
    }

    // A star set while the server was away waits in the queue; the IMAP tasks at start take it there.
    void imapTasksSendQueuedChanges()
    {
        const QString user = QStringLiteral("tasks");
        QVERIFY(servers.run("add-user", user));
        const int account = EngineTest::addServerAccount(
            servers,
            EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                      servers.port("imaps")),
            user);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        auto flaggedOnServer = [&]() {
            ImapSession s(servers.config("imaps", Security::ImplicitTls, user));
            QList<MessageState> states;
            if (!s.connect().ok() || !s.listMessages({"INBOX"}, &states).ok())
                return -1;
            return int(std::count_if(states.begin(), states.end(),
                                     [](const MessageState& m) { return (m.flags & FlagFlagged) != 0; }));
        };
        const int flaggedBefore = flaggedOnServer();
        QVERIFY(flaggedBefore >= 0);
        QVector<int> unstarred;
        for (int id : MarrowCore::get()->viewIds(IMailFolder::Instance()->inboxID(account)))
            if (!MarrowCore::get()->mail(id).has(MAIL_STAR))
                unstarred << id;
        QVERIFY(!unstarred.isEmpty());

        QVERIFY(servers.run("stop-dovecot"));
        QVERIFY(Singleton<IMailList>::instance()->targetStar({unstarred.first()}, true));
        QVERIFY(EngineTest::drainEngine());   // its own try to write it meets no server
        QVERIFY(servers.run("start-dovecot"));
        QCOMPARE(flaggedOnServer(), flaggedBefore);

        QCOMPARE(Singleton<IMailList>::instance()->startImapTasks(), 1);
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(flaggedOnServer(), flaggedBefore + 1);
        // Nothing left: nothing to start.
        QCOMPARE(Singleton<IMailList>::instance()->startImapTasks(), 0);
    }

    // A row that failed half-way leaves the server as the next one needs it: running.
    void cleanup()
    {
        if (!QFile::exists(servers.state + QStringLiteral("/pids/dovecot")))
            QVERIFY(servers.run("start-dovecot"));
    }

    void outage_data()
    {
        QTest::addColumn<Outage>("outage");
        QTest::addColumn<int>("warnings");
        QTest::newRow("server stopped") << ServerStopped << 1;
        QTest::newRow("server restarted between receives") << ServerRestarted << 0;
        QTest::newRow("line cut part-way") << LineCut << 0;
        QTest::newRow("line cut, server gone") << LineCutServerGone << 1;
    }
    void outage()
    {
        QFETCH(Outage, outage);
        QFETCH(int, warnings);
        const QString user = QStringLiteral("outage%1").arg(int(outage));
        QVERIFY(servers.run("add-user", user));
        {
            // Enough large mail that a cut after the first megabyte surely falls in the middle of the fetch.
            ImapSession s(servers.config("imaps", Security::ImplicitTls, user));
            QVERIFY(s.connect().ok());
            for (int i = 0; i < kLargeMails; ++i)
                QVERIFY(s.appendMessage({"INBOX"}, bigMessage(user, i), 0).ok());
        }
        const bool cutting = outage == LineCut || outage == LineCutServerGone;
        CuttingProxy proxy(quint16(servers.port("imaps")), 1024 * 1024, outage == LineCutServerGone);
        const int port = cutting ? proxy.port() : servers.port("imaps");
        const QString address = user + QStringLiteral("@example.com");
        const int account = EngineTest::addServerAccount(
            servers, EngineTest::serverAccount(servers, address, QStringLiteral("IMAP"), port), user);
        QVERIFY(account > 0);
        const int inbox = IMailFolder::Instance()->inboxID(account);

        if (!cutting) {
            g_warnings.clear();
            QVERIFY(receive(account));
            QCOMPARE(g_warnings.size(), 0);
            QVERIFY(servers.run("stop-dovecot"));
            if (outage == ServerRestarted)
                QVERIFY(servers.run("start-dovecot"));
            ImapSession s(servers.config("imaps", Security::ImplicitTls, user));
            if (outage == ServerRestarted && s.connect().ok())
                QVERIFY(s.appendMessage({"INBOX"}, bigMessage(user, kLargeMails), 0).ok());
        }
        g_warnings.clear();
        QVERIFY(receive(account));
        if (cutting)
            QVERIFY(proxy.cut());
        const QStringList shown = g_warnings.items();
        QVERIFY2(shown.size() == warnings, qPrintable(shown.join(QLatin1Char('\n'))));
        for (const QString& text : shown) {
            QVERIFY2(text.contains(address), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("127.0.0.1:%1").arg(port)), qPrintable(text));
            for (const QString& word : kLibraryWords)
                QVERIFY2(!text.contains(word, Qt::CaseInsensitive), qPrintable(text));
        }
        if (warnings == 0) {
            // Everything arrived, nothing twice.
            const int expected = kSeedMails + kLargeMails + (outage == ServerRestarted ? 1 : 0);
            QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), expected);
        }
        if (outage == ServerStopped) {
            // Back again: the next receive works and says nothing.
            QVERIFY(servers.run("start-dovecot"));
            g_warnings.clear();
            QVERIFY(receive(account));
            QCOMPARE(g_warnings.size(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestTransportOutage)
#include "tst_transport_outage.moc"
