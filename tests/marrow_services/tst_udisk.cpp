// Mail that failed to send while the servers could not be reached: counted, and handed to the sender
// again by the portable-drive service. The SMTP port is a closed loopback port, so every attempt fails
// for real and each one is announced.
#include "../marrow/MarrowTestEnv.h"

#include "marrow/CConfigMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailSender.h"
#include "marrow/UDiskMail.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QTcpServer>
#include <QtTest>

#include <atomic>

using namespace MarrowTest;

namespace {
// Counted on the sending account's thread, read on the test's.
std::atomic<int> g_failures{0};
void countFailures(int event, void*, void*)
{
    if (event == EV_OPT_RESULT_WARNING)
        ++g_failures;
}

quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}
}

class TestUDisk : public QObject {
    Q_OBJECT
private slots:
    void failedMailIsQueuedAgain()
    {
        Env env;
        QVERIFY(env.started);
        MailAccount a;
        a.address = QStringLiteral("out@example.com");
        a.password = QStringLiteral("x");
        a.sendServer = QStringLiteral("127.0.0.1");
        a.sendPort = closedPort();
        a.sendSSL = false;
        a.regularRecv = false;
        QString error;
        const int account = AccountMgr::Instance()->addAccountUnchecked(a, &error);
        QVERIFY2(account > 0, qPrintable(error));
        UDiskMail* udisk = UDiskMail::instance();
        QCOMPARE(udisk->getFaildMail(), 0);
        QCOMPARE(udisk->sendFaildMail(), 0);

        g_failures = 0;
        AddNotify(NOTIFY_RESULT, countFailures, this);
        MAIL_INFO info;
        info.accountId = account;
        info.sender = QStringLiteral("Out <out@example.com>");
        info.to = QStringList{QStringLiteral("someone@example.org")};
        info.subject = QStringLiteral("offline");
        info.body = QStringLiteral("<p>written offline</p>");
        QVERIFY(Singleton<IMailSender>::instance()->send(info));
        QTRY_COMPARE_WITH_TIMEOUT(g_failures.load(), 1, 20000);
        QCOMPARE(udisk->getFaildMail(), 1);

        // handed over again: a second real attempt, the mail stays queued while it fails
        QCOMPARE(udisk->sendFaildMail(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(g_failures.load(), 2, 20000);
        QCOMPARE(Singleton<IMailSender>::instance()->outbox(), QVector<int>{info.mailId});
        QVERIFY(MarrowCore::get()->mail(info.mailId).has(MAIL_QUEUED));
        QCOMPARE(udisk->getFaildMail(), 1);
        DeleteNotify(countFailures, this);
    }

    void serviceAccountExists()
    {
        Env env;
        UDiskMail* udisk = UDiskMail::instance();
        env.addAccount(QStringLiteral("me@other.org"));
        QVERIFY(!udisk->isNimboExist());          // no service domain set
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("ServiceMailDomain"), QStringLiteral("service.example"));
        QVERIFY(!udisk->isNimboExist());
        env.addAccount(QStringLiteral("me@service.example"));
        QVERIFY(udisk->isNimboExist());
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("ServiceMailDomain"), QStringLiteral("example"));
        QVERIFY(!udisk->isNimboExist());          // the whole domain, not a part of it
    }

    void cancelAndReset()
    {
        UDiskMail* udisk = UDiskMail::instance();
        QVERIFY(!udisk->isCancelled());
        udisk->cancel();
        QVERIFY(udisk->isCancelled());
        udisk->resetData();
        QVERIFY(!udisk->isCancelled());
    }
};

QTEST_GUILESS_MAIN(TestUDisk)
#include "tst_udisk.moc"
