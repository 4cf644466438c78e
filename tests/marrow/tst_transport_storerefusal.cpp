// A store that does not take new mail (its disk full: a small file system of its own, filled to the last
// byte; its table of mails damaged where new rows go) against the real servers: every receive fails as
// refused by the store, never as stopped, the person is told once per cause, the status strip lists a failed
// work, and nothing goes on the server. Sending from such a store says the store refused it. A failed send
// says the mail is kept in Drafts; a mail the server refused for good is not sent again (nor its warning
// shown again) at the next start; a sent mail whose account has no Sent folder known here is kept.
#include "MarrowTestEnv.h"
#include "StorePages.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"
#include "../shared/FullDisk.h"
#include "../shared/RawStoreSql.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/MailTransport.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "marrow/StoreRefusal.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"
#include "net/TransportError.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QDir>
#include <QSaveFile>
#include <QTcpServer>
#include <QUuid>

#include <unistd.h>

using namespace marrow::net;
using namespace MarrowTest;

namespace {

EngineTest::BusRecord<QString> g_warnings;

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_warnings.add(*warning);
}

enum class Refusal { DiskFull, LastLeafDamaged, RootDamaged };

using EngineTest::FullDisk;

int closedPort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost))
        return -1;
    const int port = s.serverPort();
    s.close();
    return port;
}

}

class TestStoreRefusal : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<Env> env;
    std::unique_ptr<FullDisk> disk;
    int m_users = 0;

    // A fixture user of its own, with a fresh copy of the seed mail (5 in INBOX).
    QString freshUser()
    {
        const QString name = QStringLiteral("refuse%1x%2").arg(QCoreApplication::applicationPid()).arg(++m_users);
        return servers.run(QStringLiteral("add-user"), name) ? name : QString();
    }

    int addAccount(const QString& user, bool pop3)
    {
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"),
                                                  pop3 ? QStringLiteral("POP") : QStringLiteral("IMAP"),
                                                  servers.port(pop3 ? "pop3s" : "imaps"));
        return EngineTest::addServerAccount(servers, a, user);
    }

    // The engine on a data root whose store has a disk of its own, not yet full.
    bool engineOnSmallDisk()
    {
        disk.reset();
        env = std::make_unique<Env>();
        if (!env->started)
            return false;
        ShutdownMarrowEnv();
        const QString store = env->path() + QStringLiteral("/marrow");
        if (!QDir(store).removeRecursively() || !QDir().mkpath(store))
            return false;
        disk = std::make_unique<FullDisk>(store);
        if (!disk->mount())
            return false;
        env->restart();
        return env->started;
    }

    // Damages the table of mails where a new row goes: its last leaf, or its root (the engine stops and
    // starts again around it). 400 mails first, so that the table has leaves below its root.
    bool damageMailsTable(int inbox, Refusal refusal)
    {
        QList<QByteArray> raws;
        const QDateTime when(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < 400; ++i)
            raws << makeMail(QStringLiteral("Kept %1").arg(i), QStringLiteral("a@example.com"),
                             QStringLiteral("me@example.com"), when.addSecs(i), QString(200, QLatin1Char('x')));
        if (MarrowCore::get()->storeMessages(inbox, raws, 0, nullptr).size() != raws.size())
            return false;
        ShutdownMarrowEnv();
        const QString storeFile = env->path() + QStringLiteral("/marrow/store.db");
        StorePages::TablePages pages;
        if (!StorePages::checkpointAndList(storeFile, &pages) || pages.leavesInOrder.size() < 4)
            return false;
        const int page = refusal == Refusal::RootDamaged ? pages.root : pages.leavesInOrder.last();
        if (!StorePages::zeroSector(storeFile, page, pages.pageSize, 0))
            return false;
        env->restart();
        return env->started;
    }

    int serverCount(const QString& user, bool pop3)
    {
        if (pop3) {
            Pop3Session pop(servers.config("pop3s", Security::ImplicitTls, user));
            Pop3Listing entries;
            if (!pop.connect().ok() || !pop.listMessages(&entries).ok())
                return -1;
            pop.disconnect();
            return entries.rows.size();
        }
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, user));
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages({"INBOX"}, &states).ok())
            return -1;
        imap.disconnect();
        return states.size();
    }

    bool appendNew(const QString& user, int count)
    {
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, user));
        if (!imap.connect().ok())
            return false;
        for (int i = 0; i < count; ++i) {
            const QByteArray raw = makeMail(QStringLiteral("New %1 for %2").arg(i).arg(user), QStringLiteral("x@example.org"),
                                            user + QStringLiteral("@example.com"), QDateTime::currentDateTime(),
                                            QStringLiteral("Hallo"));
            if (!imap.appendMessage({"INBOX"}, raw, 0).ok())
                return false;
        }
        imap.disconnect();
        return true;
    }

    static int failedWorks(int account)
    {
        int n = 0;
        for (int i = 0; i < WorkInfoCount(); ++i) {
            const QSharedPointer<WorkInfo> w = WorkInfoAt(i);
            if (w && w->accountID == account && w->status.load() == WorkInfo::Fail)
                ++n;
        }
        return n;
    }

    static MAIL_INFO mail(int account, const QString& user, const QString& marker, const QString& to)
    {
        MAIL_INFO info;
        info.accountId = account;
        info.sender = user + QStringLiteral("@example.com");
        info.subject = QStringLiteral("Refusal %1").arg(marker);
        info.to = QStringList{to};
        info.body = QStringLiteral("<p>Hallo %1</p>").arg(marker);
        info.time = QDateTime::currentDateTime();
        return info;
    }

    QString refuseFile() const { return servers.file("smtps_store") + QStringLiteral("/refuse"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        AddNotify(NOTIFY_RESULT, onResult, this);
    }
    void cleanup()
    {
        // The engine lets go of the small disk before it is unmounted and its folder removed.
        ShutdownMarrowEnv();
        disk.reset();
        env.reset();
    }
    void cleanupTestCase()
    {
        DeleteNotify(onResult, this);
        QFile::remove(refuseFile());
    }

    void receiveIntoRefusingStore_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("pop3");
        QTest::newRow("full disk, POP3 deleting on the server") << int(Refusal::DiskFull) << true;
        QTest::newRow("full disk, IMAP") << int(Refusal::DiskFull) << false;
        QTest::newRow("last leaf damaged, POP3 deleting on the server") << int(Refusal::LastLeafDamaged) << true;
        QTest::newRow("root damaged, IMAP") << int(Refusal::RootDamaged) << false;
    }
    void receiveIntoRefusingStore()
    {
        QFETCH(int, refusal);
        QFETCH(bool, pop3);
        const bool diskFull = refusal == int(Refusal::DiskFull);
        if (diskFull && ::geteuid() != 0)
            QSKIP("a file system of its own needs root");
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QCOMPARE(serverCount(user, pop3), 5);
        if (diskFull)
            QVERIFY(engineOnSmallDisk());
        else
            env = std::make_unique<Env>();
        QVERIFY(env->started);
        const int account = addAccount(user, pop3);
        QVERIFY(account > 0);
        if (pop3)
            NetTransport::setPop3DeleteAfterFetch(account, true);
        const int inbox = Env::inbox(account);
        // The account received its mail while the store took it; two new mails wait on the server.
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 5);
        QVERIFY(appendNew(user, 2));
        const int onServer = serverCount(user, pop3);
        QCOMPARE(onServer, pop3 ? 2 : 7);
        if (diskFull)
            QVERIFY(disk->fill());
        else
            QVERIFY(damageMailsTable(inbox, Refusal(refusal)));
        const int before = IMailFolder::Instance()->mailNumber(inbox);

        // The receive ends as refused by the store, not as stopped.
        QString error;
        int code = 0;
        QVERIFY(MailTransportRegistry::current()->receive(MarrowCore::get()->account(account), &error, &code) < 0);
        QCOMPARE(code, int(TransportErrorCode::StoreRefused));

        // The warning says which account, that the mail cannot be stored, and why. No window showed it here:
        // it is not told, and the next receive raises it again; once a window showed it, no more.
        g_warnings.clear();
        for (int i = 0; i < 2; ++i) {
            QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
            QVERIFY(EngineTest::drainEngine());
        }
        QCOMPARE(g_warnings.size(), 2);
        QCOMPARE(g_warnings.last(), g_warnings.first());
        QCOMPARE(StoreRefusal::untoldTexts(), QStringList{g_warnings.first()});
        StoreRefusal::shown(g_warnings.first());
        QVERIFY(StoreRefusal::untoldTexts().isEmpty());
        for (int i = 0; i < 2; ++i) {
            QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
            QVERIFY(EngineTest::drainEngine());
        }
        QCOMPARE(g_warnings.size(), 2);
        const QString told = g_warnings.first();
        QVERIFY2(told.contains(user + QStringLiteral("@example.com")), qPrintable(told));
        QVERIFY2(told.contains(QDir::toNativeSeparators(env->path() + QStringLiteral("/marrow"))), qPrintable(told));
        QVERIFY2(told.contains(diskFull ? QStringLiteral("full") : QStringLiteral("damaged")), qPrintable(told));
        // The status strip does not show all well: the work list holds the failure.
        QCOMPARE(failedWorks(account), 1);
        // Nothing stored here, nothing gone on the server (POP3 "delete on the server" included).
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), before);
        QCOMPARE(serverCount(user, pop3), onServer);

        if (!diskFull)
            return;
        // Space again: the mail arrives, nothing more is told; with "delete on the server" it goes there
        // now that it is stored here.
        QVERIFY(disk->empty());
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), before + 2);
        QCOMPARE(g_warnings.size(), 2);
        QCOMPARE(serverCount(user, pop3), pop3 ? 0 : onServer);

        // Full again with new mail waiting: the cause ended (the store took mail) and came back, so it is
        // raised again, and listed again.
        QVERIFY(appendNew(user, 1));
        QVERIFY(disk->fill());
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(g_warnings.size(), 3);
        QCOMPARE(StoreRefusal::untoldTexts(), QStringList{g_warnings.last()});
        QCOMPARE(failedWorks(account), 2);
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), before + 2);
    }

    void sendFromRefusingStore_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::newRow("full disk") << int(Refusal::DiskFull);
        QTest::newRow("root damaged") << int(Refusal::RootDamaged);
    }
    void sendFromRefusingStore()
    {
        QFETCH(int, refusal);
        const bool diskFull = refusal == int(Refusal::DiskFull);
        if (diskFull && ::geteuid() != 0)
            QSKIP("a file system of its own needs root");
        if (diskFull)
            QVERIFY(engineOnSmallDisk());
        else
            env = std::make_unique<Env>();
        QVERIFY(env->started);
        const QString user = QStringLiteral("alice");
        const int account = addAccount(user, false);
        QVERIFY(account > 0);
        if (diskFull)
            QVERIFY(disk->fill());
        else
            QVERIFY(damageMailsTable(Env::inbox(account), Refusal(refusal)));
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info = mail(account, user, marker, QStringLiteral("bruno@example.net"));
        QString why;
        QVERIFY(!Singleton<IMailSender>::instance()->send(info, &why));
        QVERIFY2(why.contains(diskFull ? QStringLiteral("full") : QStringLiteral("damaged")), qPrintable(why));
        QVERIFY2(!why.contains(QStringLiteral("account")), qPrintable(why));
        why.clear();
        QVERIFY(!Singleton<IMailSender>::instance()->saveDraft(info, &why));
        QVERIFY2(why.contains(diskFull ? QStringLiteral("full") : QStringLiteral("damaged")), qPrintable(why));
        QVERIFY(TestServers::sinkMessages(servers.file("smtps_store"), marker).isEmpty());
    }

    // A mail that did not go out is kept in Drafts, and its warning says so; one the server refused for
    // good is not sent again by the next start, nor warned of again, and waits there, marked failed.
    void failedSendSaysDrafts_data()
    {
        QTest::addColumn<bool>("forGood");
        QTest::addColumn<bool>("oneByOne");
        QTest::newRow("server unreachable") << false << false;
        QTest::newRow("recipient refused for good (550)") << true << false;
        QTest::newRow("recipient refused for good (550), a copy for each") << true << true;
    }
    void failedSendSaysDrafts()
    {
        QFETCH(bool, forGood);
        QFETCH(bool, oneByOne);
        env = std::make_unique<Env>();
        QVERIFY(env->started);
        const QString user = QStringLiteral("alice");
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                                  servers.port("imaps"));
        if (!forGood)
            a.sendPort = closedPort();
        const int account = EngineTest::addServerAccount(servers, a, user);
        QVERIFY(account > 0);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString refused = QStringLiteral("refused-%1@example.org").arg(marker.left(8));
        if (forGood) {
            QSaveFile f(refuseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(refused.toUtf8() + "\n");
            QVERIFY(f.commit());
        }
        g_warnings.clear();
        MAIL_INFO info = mail(account, user, marker, refused);
        info.massToSingle = oneByOne;
        IMailSender* s = Singleton<IMailSender>::instance();
        QVERIFY(s->send(info));
        const int id = info.mailId;
        QTRY_VERIFY_WITH_TIMEOUT(!s->sendError(id).isEmpty(), 120000);
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.first().contains(QStringLiteral("Drafts")), qPrintable(g_warnings.first()));
        const int drafts = Env::folder(account, MF_DRAFTS);
        QCOMPARE(Singleton<IMail>::instance()->Folder(id), drafts);
        if (!forGood)
            return;

        // The next start sends it not again by itself and warns of nothing; it waits in Drafts, failed.
        env->restart();
        QVERIFY(env->started);
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(g_warnings.size(), 1);
        QCOMPARE(Singleton<IMail>::instance()->Folder(id), drafts);
        QVERIFY(s->outbox().contains(id));
        QVERIFY(!s->sendError(id).isEmpty());
        QVERIFY(TestServers::sinkMessages(servers.file("smtps_store"), marker).isEmpty());
        // Sent again by the person once the server takes it.
        QFile::remove(refuseFile());
        QVERIFY(s->continueSend(account, id, true));
        QTRY_COMPARE_WITH_TIMEOUT(TestServers::sinkMessages(servers.file("smtps_store"), marker).size(), 1, 120000);
    }

    // A mail that went out while its account's Sent folder is not known here stays (in Drafts), told.
    void sentCopyKeptWithoutSentFolder()
    {
        env = std::make_unique<Env>();
        QVERIFY(env->started);
        const QString user = QStringLiteral("alice");
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("POP"),
                                                  servers.port("pop3s"));
        const int account = EngineTest::addServerAccount(servers, a, user);
        QVERIFY(account > 0);
        const int sentFolder = Env::folder(account, MF_SENT);
        QVERIFY(sentFolder > 0);
        ShutdownMarrowEnv();
        QVERIFY(EngineTest::rawSql({QStringLiteral("UPDATE folders SET type=%1 WHERE id=%2").arg(MF_USER).arg(sentFolder)}));
        env->restart();
        QVERIFY(env->started);
        QVERIFY(Env::folder(account, MF_SENT) <= 0);
        g_warnings.clear();
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info = mail(account, user, marker, QStringLiteral("bruno@example.net"));
        IMailSender* s = Singleton<IMailSender>::instance();
        QVERIFY(s->send(info));
        const int id = info.mailId;
        QTRY_COMPARE_WITH_TIMEOUT(TestServers::sinkMessages(servers.file("smtps_store"), marker).size(), 1, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!s->outbox().contains(id), 120000);
        QVERIFY(EngineTest::drainEngine());
        QVERIFY(MarrowCore::get()->hasMail(id));
        QCOMPARE(Singleton<IMail>::instance()->Folder(id), Env::folder(account, MF_DRAFTS));
        QCOMPARE(g_warnings.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreRefusal)
#include "tst_transport_storerefusal.moc"
