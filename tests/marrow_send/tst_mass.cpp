// Mass-to-single sending through the engine against the real SMTP sink and Dovecot: one copy per
// recipient, each naming only that recipient, who was served recorded, one Sent copy, and continueSend
// serving only the recipients the first attempt missed.
#include "SendTestEnv.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowTypes.h"
#include "net/HeaderEdit.h"
#include "net/ImapSession.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QSaveFile>
#include <QUuid>

using namespace marrow::net;
using namespace SendTest;

namespace {
// Raised on the account's thread, read on the test's.
EngineTest::BusRecord<LoginFailData> g_loginFailures;
// Only EV_LOGIN_FAILED is recorded. The busPayload result is checked first, and a null one is
// skipped.
void onAccount(int event, void* data, void*)
{
    if (event != EV_LOGIN_FAILED)
        return;
    if (const LoginFailData* failure = busPayload<EV_LOGIN_FAILED>(data))
        g_loginFailures.add(*failure);
}
}

class TestMassSend : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;

    // The refuse list sits next to the sink's store folder; each address on it is refused at RCPT.
    QString refuseFile() const { return servers.file("smtps_store") + "/refuse"; }

    // The sink reads the list on every RCPT, also for the other tests' mail: it only ever sees a whole one.
    void refuse(const QStringList& addresses)
    {
        // QSaveFile writes to a temporary file and replaces the target only on commit. Because of
        // this, a reader sees either the old list or the new one, never half of it.
        QSaveFile f(refuseFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One address per line, ending with a newline.
        f.write(addresses.join('\n').toUtf8() + "\n");
        QVERIFY(f.commit());
    }

    // Copies of the marker's mail in the server's Sent folder.
    QList<QByteArray> serverSentCopies(const QString& marker)
    {
        QList<QByteArray> out;
        // Opens a new IMAPS session as alice. If the connection fails, the list comes back empty,
        // and the callers' size checks then fail.
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, "alice"));
        if (!imap.connect().ok())
            return out;
        QList<MessageState> states;
        imap.listMessages({"Sent"}, &states);
        for (const MessageState& st : states) {
            FetchedMessage m;
            // Every message in Sent is fetched, and only those whose raw text carries the marker
            // are kept. A failed fetch is skipped.
            if (imap.fetchMessage({"Sent"}, st.uid, &m).ok() && m.raw.contains(marker.toUtf8()))
                out << m.raw;
        }
        imap.disconnect();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_ACCOUNT, onAccount, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onAccount, this);
        // The refuse file is removed so a refusal cannot outlast this test.
        QFile::remove(refuseFile());
        env.reset();
    }

    void eachRecipientOnceAndContinueSendServesOnlyTheRest()
    {
        const int account = addAccount(servers, QStringLiteral("alice@example.com"), servers.password());
        QVERIFY(account > 0);
        // Refusing Carl makes the first attempt end as Fail with two of the three distinct
        // recipients served.
        refuse({QStringLiteral("carl@example.org")});
        // A unique marker in the subject and body picks this mail's messages out of the shared
        // sink store and Sent folder.
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info;
        info.accountId = account;
        info.sender = QStringLiteral("Alice <alice@example.com>");
        info.subject = QStringLiteral("Einladung %1").arg(marker);
        info.to = QStringList{QStringLiteral("Ann <ann@example.org>"), QString::fromUtf8("Bo Ström <bo@example.org>"),
                              QStringLiteral("carl@example.org"), QStringLiteral("ANN@example.org")};
        info.cc = QStringList{QStringLiteral("cc-left-out@example.org")};
        info.bcc = QStringList{QStringLiteral("bcc-left-out@example.org")};
        // Cc and Bcc are set along with massToSingle. The checks below expect neither to appear in
        // any copy.
        info.massToSingle = true;
        info.body = QStringLiteral("<p>Hallo %1</p>").arg(marker);
        info.time = QDateTime::currentDateTime();
        IMailSender* s = Singleton<IMailSender>::instance();
        IMail* m = Singleton<IMail>::instance();
        QVERIFY(s->send(info));
        // send fills in info.mailId, which the later checks use to find the works and messages.
        const int id = info.mailId;

        // First attempt: Ann and Bo served, Carl refused by the server.
        QTRY_COMPARE_WITH_TIMEOUT(finishedWorkStatuses(id), (QList<int>{WorkInfo::Fail}), 120000);
        QVERIFY(m->isGroupSingleSend(id));
        QString served;
        QCOMPARE(m->GroupSingleSentList(id, served), 2);
        QVERIFY(served.contains("ann@example.org") && served.contains("bo@example.org"));
        QVERIFY(!served.contains("carl"));
        QCOMPARE(m->Recipients(id).size(), 3);   // Ann once, however often she was listed
        // A partly served mail stays in the outbox, and its error names the refused recipient, yet
        // the mail is already filed in Sent.
        QVERIFY(s->outbox().contains(id));
        QVERIFY(s->sendError(id).contains("carl@example.org"));
        const int sentFolder = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_SENT);
        QCOMPARE(m->Folder(id), sentFolder);

        QList<SinkMessage> got = sinkMessages(servers.file("smtps_store"), marker);
        QCOMPARE(got.size(), 2);
        const QStringList expectedFirst{QStringLiteral("ann@example.org"), QStringLiteral("bo@example.org")};
        // The sink keeps To order: Ann first, then Bo. Each copy has a single RCPT, the bare
        // sender as envelope sender, and one To field for its own recipient.
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].rcptTos, QStringList{expectedFirst[i]});
            QCOMPARE(got[i].mailFrom, QStringLiteral("alice@example.com"));
            const QByteArray head = headerBlock(got[i].raw);
            QCOMPARE(headerFieldCount(got[i].raw, "To"), 1);
            QVERIFY2(headerFieldValue(got[i].raw, "To").contains(expectedFirst[i].toUtf8()), head.constData());
            for (const char* other : {"carl@", "cc-left-out", "bcc-left-out"})
                QVERIFY2(!got[i].raw.contains(other), head.constData());
        }
        QVERIFY(!headerFieldValue(got[0].raw, "To").contains("bo@"));
        QVERIFY(!headerFieldValue(got[1].raw, "To").contains("ann@"));
        // One copy in the server's Sent folder, naming everybody.
        QList<QByteArray> sentCopies = serverSentCopies(marker);
        QCOMPARE(sentCopies.size(), 1);
        QVERIFY(headerFieldValue(sentCopies[0], "To").contains("carl@example.org"));

        // The server takes Carl now: continueSend reaches him and nobody else.
        QFile::remove(refuseFile());
        // With the refusal gone, a second work runs and ends as Success. The finished list then
        // reads Fail, Success.
        QVERIFY(s->continueSend(account, id, false));
        QTRY_COMPARE_WITH_TIMEOUT(finishedWorkStatuses(id), (QList<int>{WorkInfo::Fail, WorkInfo::Success}), 120000);
        QVERIFY(!s->outbox().contains(id));
        QVERIFY(s->sendError(id).isEmpty());
        QCOMPARE(m->GroupSingleSentList(id, served), 3);
        got = sinkMessages(servers.file("smtps_store"), marker);
        QCOMPARE(got.size(), 3);
        // The third message reached the sink for Carl alone.
        QCOMPARE(got[2].rcptTos, QStringList{QStringLiteral("carl@example.org")});
        QVERIFY(headerFieldValue(got[2].raw, "To").contains("carl@example.org"));
        QCOMPARE(headerFieldCount(got[2].raw, "To"), 1);
        QCOMPARE(m->Folder(id), sentFolder);
        // Continuing does not save another Sent copy; there is still only one.
        QCOMPARE(serverSentCopies(marker).size(), 1);

        // Everybody has it: continuing again is refused and sends nothing.
        QVERIFY(!s->continueSend(account, id, false));
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(sinkMessages(servers.file("smtps_store"), marker).size(), 3);
    }

    void nobodyServedStaysInTheOutbox()
    {
        // This account's password is wrong, so sending fails at login before any recipient is
        // reached.
        const int account = addAccount(servers, QStringLiteral("alice.wrong@example.com"), QStringLiteral("wrong-pass"));
        QVERIFY(account > 0);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info;
        info.accountId = account;
        info.sender = QStringLiteral("alice.wrong@example.com");
        info.subject = marker;
        info.to = QStringList{QStringLiteral("x1@example.org"), QStringLiteral("x2@example.org")};
        info.massToSingle = true;
        info.body = QStringLiteral("<p>x</p>");
        IMailSender* s = Singleton<IMailSender>::instance();
        g_loginFailures.clear();
        QVERIFY(s->send(info));
        const int id = info.mailId;
        QTRY_COMPARE_WITH_TIMEOUT(finishedWorkStatuses(id), (QList<int>{WorkInfo::Fail}), 120000);
        // The refused password opens the password box, which then continues this mail.
        QTRY_COMPARE(g_loginFailures.size(), 1);
        QCOMPARE(g_loginFailures.first().errorCode, LoginFailData::PasswordRefused);
        QCOMPARE(g_loginFailures.first().type, int(LoginFailData::SendService));
        QCOMPARE(g_loginFailures.first().mailId, id);
        QCOMPARE(g_loginFailures.first().accountid, account);
        QVERIFY(!g_loginFailures.first().message.contains("wrong-pass"));
        QString served;
        // Nobody was served: the mail stays in the outbox and sits in Drafts instead of Sent.
        QCOMPARE(Singleton<IMail>::instance()->GroupSingleSentList(id, served), 0);
        QVERIFY(s->outbox().contains(id));
        QCOMPARE(Singleton<IMail>::instance()->Folder(id),
                 IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS));
        QVERIFY(sinkMessages(servers.file("smtps_store"), marker).isEmpty());
    }

    // A mass mail with only Cc and no To is refused at once by send.
    void massMailWithoutToIsRefused()
    {
        const int account = addAccount(servers, QStringLiteral("alice.empty@example.com"), servers.password());
        MAIL_INFO info;
        info.accountId = account;
        info.sender = QStringLiteral("alice.empty@example.com");
        info.cc = QStringList{QStringLiteral("cc@example.org")};
        info.massToSingle = true;
        QVERIFY(!Singleton<IMailSender>::instance()->send(info));
    }
};

QTEST_GUILESS_MAIN(TestMassSend)
#include "tst_mass.moc"
