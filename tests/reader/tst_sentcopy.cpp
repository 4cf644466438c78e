// A mail sent with Bcc recipients through the real engine and the loopback SMTP sink: the message the
// sink received names no Bcc recipient (they are in the envelope only), while the Sent copy, opened in a
// reader window, still shows whom it went to in Bcc.
#include "../marrow_send/SendTestEnv.h"

#include "MailHeader.h"
#include "MailReader.h"
#include "MailReaderWindow.h"
#include "marrow/IMail.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Singleton.h"

#include <QPushButton>
#include <QTest>
#include <QUuid>

using namespace SendTest;

class tst_SentCopy : public QObject
{
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    int m_account = -1;

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the transport test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        m_account = addAccount(servers, QStringLiteral("alice@example.com"), servers.password());
        QVERIFY(m_account > 0);
    }
    void cleanupTestCase()
    {
        MailReaderWindow::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

    void sentCopyKeepsItsBcc()
    {
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info;
        info.accountId = m_account;
        info.sender = QStringLiteral("Alice <alice@example.com>");
        info.subject = QStringLiteral("Plans %1").arg(marker);
        info.to = QStringList{QStringLiteral("Bruno <bruno@example.net>")};
        info.bcc = QStringList{QStringLiteral("Hidden Helper <hidden@example.org>"), QStringLiteral("quiet@example.org")};
        info.body = QStringLiteral("<p>See you %1</p>").arg(marker);
        info.time = QDateTime::currentDateTime();
        QVERIFY(Singleton<IMailSender>::instance()->send(info));
        const int id = info.mailId;
        const int sent = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_SENT);
        IMail* mail = Singleton<IMail>::instance();
        QTRY_VERIFY_WITH_TIMEOUT(mail->Folder(id) == sent, 120000);

        // What went over SMTP: the Bcc recipients in the envelope, nowhere in the message.
        const QList<SinkMessage> got = sinkMessages(servers.file("smtps_store"), marker);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().rcptTos,
                 (QStringList{"bruno@example.net", "hidden@example.org", "quiet@example.org"}));
        QVERIFY(!got.first().raw.contains("hidden@example.org"));
        QVERIFY(!got.first().raw.contains("quiet@example.org"));
        QVERIFY(!headerBlock(got.first().raw).toLower().contains("\nbcc:"));

        // The Sent copy keeps them.
        QCOMPARE(mail->BccRecipients(id),
                 (QStringList{QStringLiteral("Hidden Helper <hidden@example.org>"), QStringLiteral("quiet@example.org")}));

        // The reader window shows them in the header's details.
        MailReaderWindow* window = MailReaderWindow::openMail(id);
        QVERIFY(window);
        MailHeader* header = window->mailReader()->mailHeader();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (header->showButton()->isVisible())
            QTest::mouseClick(header->showButton(), Qt::LeftButton);
        QTRY_VERIFY(header->isDetailsShown());
        QTRY_VERIFY(header->plainText().contains(QStringLiteral("hidden@example.org")));
        const QString text = header->plainText();
        QVERIFY2(text.contains(QStringLiteral("BCC")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("quiet@example.org")));
        window->close();
    }
};

QTEST_MAIN(tst_SentCopy)
#include "tst_sentcopy.moc"
