// The small engine services: start-up records, feedback and phone state, the network check's verdict,
// the group-folder password hand-over, the text-index catch-up, and the store step that adds the
// address book and calendar to an older store.
#include "../marrow/MarrowTestEnv.h"
#include "../shared/RawStoreSql.h"

#include "marrow/BusPayload.h"
#include "marrow/CFTSStorage.h"
#include "marrow/CImapRecordInfo.h"
#include "marrow/EngineEvents.h"
#include "marrow/IContactInfo.h"
#include "marrow/IGroupFolderInfo.h"
#include "marrow/MailStore.h"
#include "marrow/TolanFeedBack.h"
#include "marrow/WordIndex.h"
#include "marrow/TolanNetWorkCheck.h"
#include "marrow/TolanSkylet.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <atomic>

using namespace MarrowTest;

Q_DECLARE_METATYPE(QVector<NetworkProbe>)

namespace {
// Host and port are fixed, since networkType looks only at reached and privateAddress.
NetworkProbe probe(bool reached, bool privateAddress)
{
    NetworkProbe p;
    p.host = QStringLiteral("h");
    p.port = 1;
    p.reached = reached;
    p.privateAddress = privateAddress;
    return p;
}

// Written by the check's own thread (the second check below), read by the test's.
std::atomic<int> g_networkType{-100};
// Reads the network type from the payload with busPayload typed for EV_NETWORK_TYPE. Other events
// and a payload it yields nothing for leave g_networkType as it was.
void networkEvent(int event, void* data, void*)
{
    if (event != EV_NETWORK_TYPE)
        return;
    if (const int* type = busPayload<EV_NETWORK_TYPE>(data))
        g_networkType = *type;
}

using EngineTest::rawSql;
}

class TestServices : public QObject {
    Q_OBJECT
private slots:
    // The migrate flag outlives a restart and can be cleared again.
    void migrateFinishedIsRemembered()
    {
        Env env;
        CImapRecordInfo* info = Singleton<CImapRecordInfo>::instance();
        QVERIFY(!info->isMigrateFinished());
        info->SetMigrateFinished(true);
        QVERIFY(info->isMigrateFinished());
        info->setAccountIDAtStart(4);
        QCOMPARE(info->accountIDAtStart(), 4);
        env.restart();
        QVERIFY(info->isMigrateFinished());
        info->SetMigrateFinished(false);
        QVERIFY(!info->isMigrateFinished());
    }

    void feedbackAndPhone()
    {
        Env env;
        const int a = env.addAccount(QStringLiteral("me@example.com"));
        TolanFeedBack* fb = Singleton<TolanFeedBack>::instance();
        bool allowed = true;
        // The call succeeds but clears allowed, since there is no feedback server to send to.
        QVERIFY(fb->getFeedBackPowerByID(a, allowed));
        QVERIFY(!allowed);                       // no feedback server to send to
        QVERIFY(!fb->getFeedBack(a, true));
        std::string phone = "unchanged";
        // A missing phone leaves the output string untouched and returns false.
        QVERIFY(!fb->getNimboPhoneByID(a, phone));
        QCOMPARE(phone, std::string("unchanged"));
        QVERIFY(fb->setNimboPhoneByID(a, "+49 30 1234"));
        // Setting a phone for an account that does not exist fails.
        QVERIFY(!fb->setNimboPhoneByID(a + 1000, "1"));
        env.restart();
        QVERIFY(fb->getNimboPhoneByID(a, phone));
        QCOMPARE(phone, std::string("+49 30 1234"));
        QVERIFY(fb->deleteNimboPhoneById(a));
        QVERIFY(!fb->getNimboPhoneByID(a, phone));
    }

    // Without a server, getSkylet fails with an error text, requestAll schedules nothing and
    // sigGetSkylet is never emitted.
    void skyletWithoutServer()
    {
        Env env;
        TolanSkylet* sky = Singleton<TolanSkylet>::instance();
        QSignalSpy spy(sky, &TolanSkylet::sigGetSkylet);
        QVERIFY(!sky->getSkylet(1));
        QVERIFY(!sky->lastError().isEmpty());
        env.addAccount(QStringLiteral("me@example.com"));
        QCOMPARE(sky->requestAll(), 0);      // nothing to schedule without a server
        QCOMPARE(spy.count(), 0);
    }

    void networkType_data()
    {
        QTest::addColumn<QVector<NetworkProbe>>("probes");
        QTest::addColumn<bool>("interfaceUp");
        QTest::addColumn<int>("type");
        // The verdict is 1 when any public server answers, wherever it sits in the list. It is 0
        // when only a private one answers, or when there are no servers but an interface is up. It
        // is 2 when no server answers or when there are neither servers nor an interface.
        QTest::newRow("public server answers") << QVector<NetworkProbe>{probe(false, false), probe(true, false)} << true << 1;
        QTest::newRow("only a local server answers") << QVector<NetworkProbe>{probe(true, true), probe(false, false)} << true << 0;
        QTest::newRow("nothing answers") << QVector<NetworkProbe>{probe(false, false), probe(false, true)} << true << 2;
        QTest::newRow("no servers, interface up") << QVector<NetworkProbe>{} << true << 0;
        QTest::newRow("no servers, no interface") << QVector<NetworkProbe>{} << false << 2;
    }
    void networkType()
    {
        QFETCH(QVector<NetworkProbe>, probes);
        QFETCH(bool, interfaceUp);
        QFETCH(int, type);
        QCOMPARE(TolanNetWorkCheck::networkType(probes, interfaceUp), type);
    }

    void privateAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPrivate");
        // The ranges checked are loopback, 10/8, 172.16/12 (172.16 through 172.31, so 172.32 is
        // public), 192.168/16, 100.64 shared space, IPv6 loopback and fd00 unique-local.
        // Unparsable text counts as not private.
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("10/8") << "10.1.2.3" << true;
        QTest::newRow("172.16/12") << "172.20.0.1" << true;
        QTest::newRow("172.32 is public") << "172.32.0.1" << false;
        QTest::newRow("192.168/16") << "192.168.1.1" << true;
        QTest::newRow("cgnat") << "100.64.0.1" << true;
        QTest::newRow("public") << "8.8.8.8" << false;
        QTest::newRow("v6 loopback") << "::1" << true;
        QTest::newRow("v6 ula") << "fd00::1" << true;
        QTest::newRow("v6 public") << "2001:4860::8888" << false;
        QTest::newRow("garbage") << "not an address" << false;
    }
    void privateAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPrivate);
        QCOMPARE(TolanNetWorkCheck::isPrivateAddress(address), isPrivate);
    }

    void networkCheckAgainstLoopback()
    {
        Env env;
        // A listening loopback server is a reachable private server: LAN.
        QTcpServer server;
        // Port 0 lets the system pick a free port, which the account then uses as its receive
        // port.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        MailAccount a;
        a.address = QStringLiteral("net@example.com");
        a.password = QStringLiteral("x");
        a.recvServer = QStringLiteral("127.0.0.1");
        a.recvPort = server.serverPort();
        a.sendServer = QString();
        QString error;
        QVERIFY(AccountMgr::Instance()->addAccountUnchecked(a, &error) > 0);
        g_networkType = -100;
        AddNotify(NOTIFY_STATUS, networkEvent, this);
        TolanNetWorkCheck* check = Singleton<TolanNetWorkCheck>::instance();
        // checkNow returns 0 and reports LAN before it returns, because the value is compared
        // without waiting.
        QCOMPARE(check->checkNow(), 0);
        QCOMPARE(g_networkType.load(), int(TolanNetWorkCheck::LAN));
        // Nothing listens any more: network error, reported from the check's own thread.
        const quint16 port = server.serverPort();
        server.close();
        std::vector<MailAccount> all;
        AccountMgr::Instance()->GetAllBySeq(all);
        // The stored account still points at the now closed port, so the next check's probe finds
        // nothing listening.
        QCOMPARE(int(all.size()), 1);
        QCOMPARE(all[0].recvPort, int(port));
        g_networkType = -100;
        // UpdateNetWork runs the check on its own thread, so the result is awaited for up to 15
        // seconds.
        QVERIFY(check->UpdateNetWork());
        QTRY_COMPARE_WITH_TIMEOUT(g_networkType.load(), int(TolanNetWorkCheck::NETWORK_ERROR), 15000);
        DeleteNotify(networkEvent, this);
    }

    void groupFolderPassword()
    {
        // No Env is needed: the password store is used on its own.
        IGroupFolderInfo* g = IGroupFolderInfo::instance();
        LoginFailData d;
        d.accountid = 3;
        d.message = QStringLiteral("wrong password");
        QVERIFY(!g->hasPassword(3));
        // Storing keeps both the password and the failure it answers; lastFailure returns the
        // service type passed here.
        g->setPassword(d, "s3cret", LoginFailData::SendService);
        QVERIFY(g->hasPassword(3));
        QCOMPARE(g->lastFailure(3).type, int(LoginFailData::SendService));
        std::string out;
        // takePassword hands the password over once, and the second call finds nothing.
        QVERIFY(g->takePassword(3, out));
        QCOMPARE(out, std::string("s3cret"));
        QVERIFY(!g->takePassword(3, out));   // handed over once
    }

    void textIndexCatchUp()
    {
        Env env;
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        // The body word "zebracrossing" is what the later search looks for.
        const int id = env.store(inbox, makeMail(QStringLiteral("Quarterly figures"), QStringLiteral("a@x.com"),
                                                 QStringLiteral("me@example.com"), QDateTime::currentDateTime(),
                                                 QStringLiteral("the zebracrossing numbers")));
        QVERIFY(id > 0);
        ShutdownMarrowEnv();
        // The mail's words are in the word index file of its shard.
        QVERIFY(rawSql({QStringLiteral("DELETE FROM docs WHERE mail=%1").arg(id)},
                       QStringLiteral("marrow/words/words-%1.db").arg(id % WordIndex::kShards)));
        // The engine starts the catch-up itself (no window asks for it here).
        QVERIFY(StartupMarrowEnv());
        CFTSStorage* fts = Singleton<CFTSStorage>::instance();
        // The check waits until the catch-up has finished. The mail is then found by its body word
        // and no mail is left unindexed.
        QTRY_VERIFY(!fts->isRunning());
        QVERIFY(MarrowCore::get()->textSearch(QStringLiteral("body"), QStringLiteral("zebracrossing")).contains(id));
        QCOMPARE(fts->indexMissing(), 0);
    }

    void olderStoreGetsTheNewTables()
    {
        Env env;
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        QVERIFY(account > 0);
        QVERIFY(IContactInfo::instance()->addContact(QStringLiteral("Kept"), QStringLiteral("kept@x.com")) > 0);
        ShutdownMarrowEnv();
        // The step may run over tables it made before (a later step merged first): nothing is lost.
        QVERIFY(rawSql({QStringLiteral("UPDATE schema_version SET version=1")}));
        QVERIFY(StartupMarrowEnv());
        QVERIFY(IContactInfo::instance()->findByEmail(QStringLiteral("kept@x.com")) > 0);
        // After the upgrade the store is back at the current schema version.
        QCOMPARE(MarrowCore::get()->store().schemaVersion(), MailStore::SchemaVersion);
        ShutdownMarrowEnv();
        // A store of the first version, without the tables at all.
        QVERIFY(rawSql({QStringLiteral("DROP TABLE contact_members"), QStringLiteral("DROP TABLE contact_collected"),
                        QStringLiteral("DROP TABLE contacts"), QStringLiteral("DROP TABLE calendar_events"),
                        QStringLiteral("DROP TABLE calendar_groups"), QStringLiteral("UPDATE schema_version SET version=1")}));
        QVERIFY(StartupMarrowEnv());
        QCOMPARE(IContactInfo::instance()->findByEmail(QStringLiteral("kept@x.com")), -1);
        QVERIFY(IContactInfo::instance()->addContact(QStringLiteral("New"), QStringLiteral("new@x.com")) > 0);
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
