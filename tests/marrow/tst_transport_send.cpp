// Sending through the engine with the real transport: SMTP to a sink on loopback, the sent copy APPENDed
// to the IMAP Sent folder, failures kept in the outbox and retried with continueSend.
#include "MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "net/ImapSession.h"
#include "net/SmtpSender.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QUuid>

using namespace marrow::net;

namespace {

// Raised on the engine's threads, read on the test's.
EngineTest::BusRecord<LoginFailData> g_loginFailures;

void onAccount(int event, void* data, void*)
{
    if (event != EV_LOGIN_FAILED)
        return;
    if (const LoginFailData* failure = busPayload<EV_LOGIN_FAILED>(data))
        g_loginFailures.add(*failure);
}

// Result boxes the window would show (EV_OPT_RESULT_*): a refused password must bring only its dialog.
EngineTest::BusRecord<QString> g_resultWarnings;

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_resultWarnings.add(*warning);
}

}

class TestTransportSend : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;

    int addAccount(const QString& address, const QString& password, bool trustCa = true)
    {
        MailAccount a = EngineTest::serverAccount(servers, address, QStringLiteral("IMAP"), servers.port("imaps"));
        a.password = password;
        return EngineTest::addServerAccount(servers, a, QStringLiteral("alice"), trustCa);
    }

    MAIL_INFO mail(int account, const QString& sender, const QString& marker, const QString& attachment)
    {
        MAIL_INFO info;
        info.accountId = account;
        info.sender = sender;
        info.subject = QStringLiteral("Grüße aus Köln %1").arg(marker);
        info.to = QStringList{QStringLiteral("Bruno Müller <bruno@example.net>")};
        info.cc = QStringList{QStringLiteral("cc@example.org")};
        info.bcc = QStringList{QStringLiteral("hidden@example.org")};
        info.body = QStringLiteral("<p>Hallo %1</p>").arg(marker);
        info.time = QDateTime::currentDateTime();
        if (!attachment.isEmpty())
            info.attachments = {qMakePair(attachment, QStringLiteral("plan.bin"))};
        return info;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_ACCOUNT, onAccount, this);
        AddNotify(NOTIFY_RESULT, onResult, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onAccount, this);
        env.reset();
    }

    void sendsThroughSmtpAndStoresInSent()
    {
        const int account = addAccount(QStringLiteral("alice@example.com"), servers.password());
        QVERIFY(account > 0);
        const QString file = env->dir.filePath("plan.bin");
        QByteArray payload;
        for (int i = 0; i < 3000; ++i)
            payload += char(i * 7 % 256);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(payload);
        f.close();

        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info = mail(account, QStringLiteral("alice@example.com"), marker, file);
        IMailSender* s = Singleton<IMailSender>::instance();
        QVERIFY(s->send(info));
        const int id = info.mailId;
        const int sent = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_SENT);
        QTRY_VERIFY_WITH_TIMEOUT(Singleton<IMail>::instance()->Folder(id) == sent, 120000);
        QVERIFY(!s->outbox().contains(id));
        QVERIFY(s->sendError(id).isEmpty());

        // The sink got exactly the stored message, envelope with the Bcc recipient, headers without it.
        const QList<SinkMessage> stored = TestServers::sinkMessages(servers.file("smtps_store"), marker);
        QCOMPARE(stored.size(), 1);
        const QByteArray got = stored.first().raw;
        QCOMPARE(got, normalizeLineEnds(MarrowCore::get()->rawMessage(id)));
        QVERIFY(!got.contains("hidden@example.org"));
        QVERIFY(got.contains(payload.toBase64().left(60)));
        QCOMPARE(stored.first().mailFrom, QStringLiteral("alice@example.com"));
        QCOMPARE(stored.first().rcptTos, (QStringList{"bruno@example.net", "cc@example.org", "hidden@example.org"}));
        QCOMPARE(Singleton<IMail>::instance()->Subject(id), QStringLiteral("Grüße aus Köln %1").arg(marker));

        // The server's Sent folder holds the copy, marked as seen.
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, "alice"));
        QVERIFY(imap.connect().ok());
        QList<MessageState> states;
        QVERIFY(imap.listMessages({"Sent"}, &states).ok());
        bool found = false;
        for (const MessageState& st : states) {
            FetchedMessage m;
            QVERIFY(imap.fetchMessage({"Sent"}, st.uid, &m).ok());
            if (m.raw.contains(marker.toUtf8())) {
                found = true;
                QVERIFY(st.flags & FlagSeen);
                QVERIFY(!m.raw.contains("hidden@example.org"));
            }
        }
        imap.disconnect();
        QVERIFY2(found, "no copy in the server's Sent folder");
    }

    void wrongPasswordStaysQueuedAndContinueSendRetries()
    {
        const int account = addAccount(QStringLiteral("alice.two@example.com"), QStringLiteral("not-the-password"));
        QVERIFY(account > 0);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info = mail(account, QStringLiteral("alice.two@example.com"), marker, QString());
        IMailSender* s = Singleton<IMailSender>::instance();
        g_loginFailures.clear();
        g_resultWarnings.clear();
        QVERIFY(s->send(info));
        const int id = info.mailId;
        QTRY_VERIFY_WITH_TIMEOUT(!g_loginFailures.isEmpty(), 120000);
        QVERIFY(EngineTest::drainEngine());
        QVERIFY2(g_resultWarnings.isEmpty(), qPrintable(QStringList(g_resultWarnings.items()).join('\n')));
        QCOMPARE(g_loginFailures.first().accountid, account);
        QCOMPARE(g_loginFailures.first().errorCode, 5);   // the password box, then continueSend
        QCOMPARE(g_loginFailures.first().type, int(LoginFailData::SendService));
        QCOMPARE(g_loginFailures.first().mailId, id);
        QVERIFY(!g_loginFailures.first().message.contains(QStringLiteral("not-the-password")));
        // Nothing lost: still queued in the outbox with its error, nothing reached the sink.
        QVERIFY(s->outbox().contains(id));
        QVERIFY(!s->sendError(id).isEmpty());
        QVERIFY(!s->sendError(id).contains(QStringLiteral("not-the-password")));
        QCOMPARE(Singleton<IMail>::instance()->Folder(id),
                 IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS));
        QVERIFY(TestServers::sinkPath(servers.file("smtps_store"), marker).isEmpty());

        // The right password, then continueSend: sent once and moved to Sent.
        MailAccount a;
        QVERIFY(AccountMgr::Instance()->Get(account, a));
        a.password = servers.password();
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        QVERIFY(s->continueSend(account, id, true));
        const int sent = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_SENT);
        QTRY_VERIFY_WITH_TIMEOUT(Singleton<IMail>::instance()->Folder(id) == sent, 120000);
        QVERIFY(s->sendError(id).isEmpty());
        QVERIFY(!TestServers::sinkPath(servers.file("smtps_store"), marker).isEmpty());
        // Once sent, continuing is refused: the recipients must not get it twice.
        QVERIFY(!s->continueSend(account, id, true));
    }

    void queuedMailIsSentAfterRestart()
    {
        const int account = addAccount(QStringLiteral("alice.four@example.com"), QStringLiteral("not-the-password"));
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info = mail(account, QStringLiteral("alice.four@example.com"), marker, QString());
        QVERIFY(Singleton<IMailSender>::instance()->send(info));
        const int id = info.mailId;
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailSender>::instance()->sendError(id).isEmpty(), 120000);
        MailAccount a;
        QVERIFY(AccountMgr::Instance()->Get(account, a));
        a.password = servers.password();
        QCOMPARE(AccountMgr::Instance()->ModifyAccount(account, a), 0);
        // The engine stops with the mail queued and sends it when it starts again.
        env->restart();
        QVERIFY(env->started);
        const int sent = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_SENT);
        QTRY_VERIFY_WITH_TIMEOUT(Singleton<IMail>::instance()->Folder(id) == sent, 120000);
        QVERIFY(!TestServers::sinkPath(servers.file("smtps_store"), marker).isEmpty());
    }

    void untrustedCertificateIsRefused()
    {
        const int account = addAccount(QStringLiteral("alice.three@example.com"), servers.password(), false);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info = mail(account, QStringLiteral("alice.three@example.com"), marker, QString());
        IMailSender* s = Singleton<IMailSender>::instance();
        QVERIFY(s->send(info));
        QTRY_VERIFY_WITH_TIMEOUT(!s->sendError(info.mailId).isEmpty(), 120000);
        QVERIFY(s->outbox().contains(info.mailId));
        QVERIFY(TestServers::sinkPath(servers.file("smtps_store"), marker).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTransportSend)
#include "tst_transport_send.moc"
