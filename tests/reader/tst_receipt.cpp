// The read-receipt notice of the reading pane against the real engine and the loopback SMTP sink: the
// prompt, the click that makes the engine send the MDN, the progress texts as the work list reports
// them, and the prompt not coming back once the receipt went out.
#include "../marrow_send/SendTestEnv.h"

#include "MailReader.h"
#include "MailReaderWindow.h"
#include "ReaderNotice.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUuid>

using namespace SendTest;

namespace {

// What the main window does with the work list's events: every work's state goes, queued, to the
// panes as slotWorkStatus(mail id, status).
struct WorkRelay {
    QList<QPointer<MailReader>> panes;
    QList<QPair<int, int>> seen;   // (mail id, status) as delivered, on the GUI thread

    static void onWork(int event, void*, void* context)
    {
        if (event != EV_WORK_CHANGED)
            return;
        auto* relay = static_cast<WorkRelay*>(context);
        QMetaObject::invokeMethod(qApp, [relay] { relay->deliver(); }, Qt::QueuedConnection);
    }
    void deliver()
    {
        for (int i = 0; i < WorkInfoCount(); ++i) {
            const QSharedPointer<WorkInfo> info = WorkInfoAt(i);
            if (!info)
                continue;
            seen << qMakePair(info->mailId, info->status.load());
            for (const QPointer<MailReader>& pane : qAsConst(panes))
                if (pane)
                    QMetaObject::invokeMethod(pane, "slotWorkStatus", Qt::QueuedConnection, Q_ARG(int, info->mailId),
                                              Q_ARG(int, info->status.load()));
        }
    }
};

QByteArray incoming(const QString& marker)
{
    QByteArray m;
    m += "From: Bob Example <bob@example.org>\r\n";
    m += "To: Alice <alice@example.com>\r\n";
    m += "Subject: Please confirm " + marker.toUtf8() + "\r\n";
    m += "Date: " + MarrowTest::rfcDate(QDateTime::currentDateTimeUtc()).toUtf8() + "\r\n";
    m += "Message-ID: <" + marker.toUtf8() + "@example.org>\r\n";
    m += "Disposition-Notification-To: Bob Example <bob@example.org>\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlease tell me you read this.\r\n";
    return m;
}

} // namespace

class tst_Receipt : public QObject
{
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    WorkRelay relay;
    int m_account = -1;
    int m_inbox = -1;

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        m_account = addAccount(servers, QStringLiteral("alice@example.com"), servers.password());
        QVERIFY(m_account > 0);
        m_inbox = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_INBOX);
        AddNotify(NOTIFY_WORK, &WorkRelay::onWork, &relay);
    }
    void cleanupTestCase()
    {
        DeleteNotify(&WorkRelay::onWork, &relay);
        MailReaderWindow::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

    void sendFromTheNotice()
    {
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const int id = env->store(m_inbox, incoming(marker));
        const int other = env->store(m_inbox, incoming(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QVERIFY(id > 0 && other > 0);
        IMail* mail = Singleton<IMail>::instance();
        QVERIFY(mail->isReadReceipt(id));

        MailReaderWindow* window = MailReaderWindow::openMail(id);
        MailReader* pane = window->mailReader();
        relay.panes = {pane};
        QCOMPARE(pane->tipsLabel()->text(), ReaderNotice::receiptPromptText());
        QVERIFY(pane->keepSendButton()->isVisible());
        QCOMPARE(pane->keepSendButton()->text(), QStringLiteral("Send"));

        QTest::mouseClick(pane->keepSendButton(), Qt::LeftButton);
        // The engine sends it and the work list reports it; the notice follows.
        QTRY_COMPARE_WITH_TIMEOUT(pane->tipsLabel()->text(), ReaderNotice::receiptSentText(), 120000);
        QVERIFY(relay.seen.contains(qMakePair(id, int(WorkInfo::Success))));
        QVERIFY(pane->keepSendButton()->isHidden());
        QVERIFY(mail->isHadReadReceipt(id));
        QVERIFY(!mail->isReadReceipt(id));

        // One MDN went to the address that asked, about this mail.
        const QList<SinkMessage> got = sinkMessages(servers.file("smtps_store"), marker);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().rcptTos, QStringList{QStringLiteral("bob@example.org")});
        QVERIFY(got.first().raw.contains("disposition-notification"));

        // Shown again, the mail asks nothing any more; another mail still asks.
        pane->setMailID(other);
        QVERIFY(!pane->tipsLabel()->isHidden());
        QCOMPARE(pane->tipsLabel()->text(), ReaderNotice::receiptPromptText());
        pane->setMailID(id);
        QVERIFY(pane->tipsLabel()->isHidden());
        QVERIFY(pane->keepSendButton()->isHidden());
        // No second receipt: the engine refuses, nothing more reaches the sink.
        QCOMPARE(Singleton<IMailSender>::instance()->sendReadReceipt(m_account, id), -1);
        QCOMPARE(sinkMessages(servers.file("smtps_store"), marker).size(), 1);
        window->close();
    }
};

QTEST_MAIN(tst_Receipt)
#include "tst_receipt.moc"
