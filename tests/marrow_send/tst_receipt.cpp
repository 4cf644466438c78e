// Read receipts end to end: the request header on mail we send, the request of arriving mail, and the MDN
// the engine sends on the user's word, read back from the real SMTP sink.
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

#include <QRegularExpression>
#include <QUuid>

using namespace marrow::net;
using namespace SendTest;

namespace {

// Raised on the account's thread, read on the test's.
EngineTest::BusRecord<QString> g_warnings;

// Registered for NOTIFY_RESULT in initTestCase and removed in cleanupTestCase. It ignores every
// event except EV_OPT_RESULT_WARNING and adds the warning text to g_warnings.
// failureIsReportedNeverSuccess clears that record and then polls it.
void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    // Only a payload that busPayload turns into a string is recorded. A null result leaves
    // g_warnings unchanged.
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_warnings.add(*warning);
}

// An arriving mail from Mallory whose read-receipt request names `dnt`.
QByteArray incoming(const QString& marker, const QByteArray& dntFields)
{
    // Return-Path, From and Reply-To each name a different address from the requested one.
    // receiptGoesOnlyToTheRequestedAddress checks that none of them reaches the receipt's header.
    // The marker sits in the Subject and the Message-ID, so the receipt can be found in the sink
    // by that marker.
    QByteArray m;
    m += "Return-Path: <bounce@mallory.example>\r\n";
    m += "From: Mallory <mallory@mallory.example>\r\n";
    m += "Reply-To: other@mallory.example\r\n";
    m += "To: Alice <alice@example.com>\r\n";
    m += "Subject: Bitte lesen " + marker.toUtf8() + "\r\n";
    m += "Date: " + MarrowTest::rfcDate(QDateTime::currentDateTimeUtc()).toUtf8() + "\r\n";
    m += "Message-ID: <" + marker.toUtf8() + "@mallory.example>\r\n";
    // Inserted verbatim, so a row can pass no request at all, two fields, several addresses or a
    // group.
    m += dntFields;
    m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlease confirm.\r\n";
    return m;
}

}

class TestReceipt : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    int m_account = -1;

    // Finds the account's system folder of the given type and stores the raw mail there. The
    // returned id is checked to be above 0 by each caller.
    int storeIn(int account, int folderType, const QByteArray& raw)
    {
        return env->store(IMailFolder::Instance()->GetAccountSystemFolderID(account, folderType), raw);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        m_account = addAccount(servers, QStringLiteral("alice@example.com"), servers.password());
        QVERIFY(m_account > 0);
        // DeleteNotify in cleanupTestCase runs before env.reset, so this callback is removed while
        // the engine still exists.
        AddNotify(NOTIFY_RESULT, onResult, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onResult, this);
        env.reset();
    }

    void sentMailCarriesTheRequest()
    {
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info;
        info.accountId = m_account;
        info.sender = QStringLiteral("Alice <alice@example.com>");
        info.subject = marker;
        info.to = QStringList{QStringLiteral("bob@example.org")};
        info.body = QStringLiteral("<p>Bitte bestätigen</p>");
        info.readReceipt = true;
        IMailSender* s = Singleton<IMailSender>::instance();
        QVERIFY(s->send(info));
        QTRY_COMPARE_WITH_TIMEOUT(sinkMessages(servers.file("smtps_store"), marker).size(), 1, 120000);
        const SinkMessage got = sinkMessages(servers.file("smtps_store"), marker).first();
        QCOMPARE(readReceiptAddress(got.raw), QStringLiteral("alice@example.com"));
        // Our own sent mail asks others; it offers no receipt of its own.
        QCOMPARE(s->sendReadReceipt(m_account, info.mailId), -1);
    }

    void requestOfAQueuedMailCanBeChanged()
    {
        // An account the server refuses keeps the mail queued, so its request can still be changed.
        const int account = addAccount(servers, QStringLiteral("alice.queued@example.com"), QStringLiteral("wrong-pass"));
        MAIL_INFO info;
        info.accountId = account;
        info.sender = QStringLiteral("Alice Q <alice.queued@example.com>");
        info.subject = QStringLiteral("queued");
        info.to = QStringList{QStringLiteral("bob@example.org")};
        info.body = QStringLiteral("<p>x</p>");
        IMailSender* s = Singleton<IMailSender>::instance();
        // The send is accepted even though the server refuses the login. The refusal only shows
        // later through sendError, which is polled below.
        QVERIFY(s->send(info));
        const int id = info.mailId;
        QTRY_VERIFY_WITH_TIMEOUT(!s->sendError(id).isEmpty(), 120000);
        // Before any change, the stored raw mail has no request header.
        QVERIFY(readReceiptAddress(MarrowCore::get()->rawMessage(id)).isEmpty());
        // Turning the request on writes the account's address into the queued mail. Turning it off
        // removes the field entirely (count 0, not an empty field). The mail stays in the outbox
        // and keeps its subject both times.
        QVERIFY(s->setRequestReadReceipt(id, true));
        QCOMPARE(readReceiptAddress(MarrowCore::get()->rawMessage(id)), QStringLiteral("alice.queued@example.com"));
        QVERIFY(s->outbox().contains(id));
        QVERIFY(s->setRequestReadReceipt(id, false));
        QCOMPARE(headerFieldCount(MarrowCore::get()->rawMessage(id), "Disposition-Notification-To"), 0);
        QVERIFY(s->outbox().contains(id));
        QCOMPARE(Singleton<IMail>::instance()->Subject(id), QStringLiteral("queued"));
    }

    void receiptGoesOnlyToTheRequestedAddress()
    {
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The single request carries a display name; the envelope and the To field must still name
        // only the bare address.
        const int id = storeIn(m_account, MF_INBOX,
                               incoming(marker, "Disposition-Notification-To: \"Req Desk\" <req@mallory.example>\r\n"));
        QVERIFY(id > 0);
        IMail* m = Singleton<IMail>::instance();
        IMailSender* s = Singleton<IMailSender>::instance();
        // isReadReceipt marks a pending request and isHadReadReceipt a receipt already sent.
        // Before sending, only the first is true.
        QVERIFY(m->isReadReceipt(id));
        QVERIFY(!m->isHadReadReceipt(id));
        // Whatever account is selected, the receipt comes from the account that got the mail.
        QCOMPARE(s->sendReadReceipt(-1, id), id);
        // Exactly one work item finishes for the mail, and it succeeds.
        QTRY_COMPARE_WITH_TIMEOUT(finishedWorkStatuses(id), (QList<int>{WorkInfo::Success}), 120000);
        QVERIFY(m->isHadReadReceipt(id));

        const QList<SinkMessage> got = sinkMessages(servers.file("smtps_store"), marker);
        QCOMPARE(got.size(), 1);
        const SinkMessage& mdn = got.first();
        // Both the envelope recipients and the envelope sender are checked, not just the header
        // fields.
        QCOMPARE(mdn.rcptTos, QStringList{QStringLiteral("req@mallory.example")});
        QCOMPARE(mdn.mailFrom, QStringLiteral("alice@example.com"));
        const QByteArray head = headerBlock(mdn.raw);
        QCOMPARE(headerFieldCount(mdn.raw, "To"), 1);
        QVERIFY2(headerFieldValue(mdn.raw, "To").contains("req@mallory.example"), head.constData());
        QVERIFY(headerFieldValue(mdn.raw, "From").contains("alice@example.com"));
        // None of the arriving mail's other addresses may appear anywhere in the receipt's header
        // block.
        for (const char* other : {"bounce@", "other@", "mallory@mallory"})
            QVERIFY2(!head.contains(other), head.constData());
        const QString contentType = QString::fromLatin1(headerFieldValue(mdn.raw, "Content-Type"));
        QVERIFY2(contentType.contains("multipart/report", Qt::CaseInsensitive), qPrintable(contentType));
        QVERIFY(contentType.contains("report-type=disposition-notification", Qt::CaseInsensitive)
                || contentType.contains("report-type=\"disposition-notification\"", Qt::CaseInsensitive));
        // A human part, then the machine part with the fields a mail program reads.
        const int human = mdn.raw.indexOf("Content-Type: text/plain");
        // The machine-readable part must come after the human-readable text part.
        const int report = mdn.raw.indexOf("Content-Type: message/disposition-notification");
        QVERIFY(human > 0 && report > human);
        const QString machine = QString::fromUtf8(mdn.raw.mid(report));
        // The leading newline requires Reporting-UA to begin a line in the machine part.
        QVERIFY(machine.contains(QRegularExpression("\\nReporting-UA: ?[^\\r\\n]+")));
        QVERIFY(machine.contains("Final-Recipient: rfc822; alice@example.com"));
        QVERIFY(machine.contains(QStringLiteral("Original-Message-ID: <%1@mallory.example>").arg(marker)));
        QVERIFY(machine.contains(QRegularExpression("Disposition: manual-action/MDN-sent-manually; ?displayed")));
        // The Disposition field belongs only in the machine part, never in the top-level header.
        QVERIFY(!head.contains("\nDisposition:"));

        // The receipt is not kept in the server's Sent folder, and it goes out once only.
        ImapSession imap(servers.config("imaps", Security::ImplicitTls, "alice"));
        // Logs in over IMAP and fetches every message in Sent. None may contain the marker, which
        // would be the case if the receipt had been stored there.
        QVERIFY(imap.connect().ok());
        QList<MessageState> states;
        QVERIFY(imap.listMessages({"Sent"}, &states).ok());
        for (const MessageState& st : states) {
            FetchedMessage fm;
            QVERIFY(imap.fetchMessage({"Sent"}, st.uid, &fm).ok());
            QVERIFY(!fm.raw.contains(marker.toUtf8()));
        }
        imap.disconnect();
        // A second request for the same mail is refused. After the engine drains, the sink still
        // holds one receipt.
        QCOMPARE(s->sendReadReceipt(m_account, id), -1);
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(sinkMessages(servers.file("smtps_store"), marker).size(), 1);

        // The flag survives a restart of the engine.
        env->restart();
        // After the restart, the sent flag is read back from stored state.
        QVERIFY(env->started);
        QVERIFY(Singleton<IMail>::instance()->isHadReadReceipt(id));
    }

    // prompt is the expected isReadReceipt result. Only the drafts row expects true, yet even
    // there sendReadReceipt must refuse.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("dnt");
        QTest::addColumn<int>("folderType");
        QTest::addColumn<bool>("prompt");
        QTest::newRow("no request") << QByteArray() << int(MF_INBOX) << false;
        QTest::newRow("two addresses") << QByteArray("Disposition-Notification-To: a@mallory.example, b@victim.example\r\n")
                                       << int(MF_INBOX) << false;
        QTest::newRow("two fields") << QByteArray("Disposition-Notification-To: a@mallory.example\r\n"
                                                  "Disposition-Notification-To: b@victim.example\r\n")
                                    << int(MF_INBOX) << false;
        QTest::newRow("group") << QByteArray("Disposition-Notification-To: all: a@mallory.example;\r\n") << int(MF_INBOX)
                               << false;
        QTest::newRow("junk folder") << QByteArray("Disposition-Notification-To: a@mallory.example\r\n") << int(MF_JUNK)
                                     << false;
        QTest::newRow("drafts folder") << QByteArray("Disposition-Notification-To: a@mallory.example\r\n")
                                       << int(MF_DRAFTS) << true;
    }
    // For every row: no work item is created, nothing reaches the sink, and the sent flag stays
    // false.
    void refused()
    {
        QFETCH(QByteArray, dnt);
        QFETCH(int, folderType);
        QFETCH(bool, prompt);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const int id = storeIn(m_account, folderType, incoming(marker, dnt));
        QVERIFY(id > 0);
        QCOMPARE(Singleton<IMail>::instance()->isReadReceipt(id), prompt);
        QCOMPARE(Singleton<IMailSender>::instance()->sendReadReceipt(m_account, id), -1);
        QVERIFY(EngineTest::drainEngine());
        QVERIFY(finishedWorkStatuses(id).isEmpty());
        QVERIFY(sinkMessages(servers.file("smtps_store"), marker).isEmpty());
        QVERIFY(!Singleton<IMail>::instance()->isHadReadReceipt(id));
    }

    // The wrong password makes the receipt's own send fail after sendReadReceipt has accepted the
    // job and returned the mail id.
    void failureIsReportedNeverSuccess()
    {
        const int account = addAccount(servers, QStringLiteral("alice.rr@example.com"), QStringLiteral("wrong-pass"));
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const int id = storeIn(account, MF_INBOX, incoming(marker, "Disposition-Notification-To: req@mallory.example\r\n"));
        // Cleared first so that warnings from earlier tests cannot satisfy the poll below.
        g_warnings.clear();
        QCOMPARE(Singleton<IMailSender>::instance()->sendReadReceipt(account, id), id);
        QTRY_COMPARE_WITH_TIMEOUT(finishedWorkStatuses(id), (QList<int>{WorkInfo::Fail}), 120000);
        QTRY_VERIFY(!g_warnings.isEmpty());
        QVERIFY(g_warnings.last().contains("read receipt"));
        // The warning text must not contain the account's password.
        QVERIFY(!g_warnings.last().contains("wrong-pass"));
        QVERIFY(!Singleton<IMail>::instance()->isHadReadReceipt(id));
        // After the failure the request is still pending and no sent flag is set.
        QVERIFY(Singleton<IMail>::instance()->isReadReceipt(id));
        QVERIFY(sinkMessages(servers.file("smtps_store"), marker).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"
