// The send path of composed mail, read back from the real SMTP sink: HTML with a plain-text alternative,
// attachment names for old and new mail programs, a size estimate that matches, and an attachment whose
// file is gone (the user chose to send without it).
#include "SendTestEnv.h"
#include "../shared/HeaderWords.h"

#include "marrow/IMail.h"
#include "marrow/IMailSender.h"
#include "marrow/MailParsing.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Singleton.h"

#include <QUuid>

using namespace SendTest;

class TestSendPath : public QObject {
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
    void cleanupTestCase() { env.reset(); }

    void composedMailAsSent()
    {
        const QString present = env->dir.filePath(QStringLiteral("report.pdf"));
        QFile f(present);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'p'));
        f.close();
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MAIL_INFO info;
        info.accountId = m_account;
        info.sender = QStringLiteral("Alice <alice@example.com>");
        info.subject = marker;
        info.to = QStringList{QStringLiteral("bob@example.org")};
        info.body = QStringLiteral("<html><body><p>Hallo <b>Bob</b> %1</p></body></html>").arg(marker);
        info.attachments = {qMakePair(present, QString::fromUtf8("Übersicht März 2024 – final version of the plan.pdf")),
                            qMakePair(env->dir.filePath(QStringLiteral("gone.txt")), QStringLiteral("gone.txt"))};
        IMailSender* s = Singleton<IMailSender>::instance();
        const int estimate = s->preCalcMailSize(info);
        QVERIFY(estimate > 5000 * 4 / 3);
        QVERIFY(s->send(info));
        QTRY_COMPARE_WITH_TIMEOUT(sinkMessages(servers.file("smtps_store"), marker).size(), 1, 120000);
        const QByteArray raw = sinkMessages(servers.file("smtps_store"), marker).first().raw;
        // The estimate is the real size, give or take the line ends and the generated ids.
        QVERIFY2(qAbs(raw.size() - estimate) < 100, qPrintable(QStringLiteral("%1 vs %2").arg(raw.size()).arg(estimate)));
        QVERIFY(raw.contains("multipart/alternative"));
        const int plain = raw.indexOf("Content-Type: text/plain");
        const int html = raw.indexOf("Content-Type: text/html");
        QVERIFY(plain > 0 && html > plain);   // the richest part last
        // RFC 2231 for current programs, RFC 2047 words in the name for older ones.
        QVERIFY(raw.contains("filename*"));
        QVERIFY(raw.contains("name=\"=?UTF-8?B?"));
        QVERIFY(!raw.contains("gone.txt"));
        const int id = info.mailId;
        QStringList names;
        QTRY_COMPARE_WITH_TIMEOUT(Singleton<IMail>::instance()->getMailFolderType(id), int(MF_SENT), 120000);
        QCOMPARE(Singleton<IMail>::instance()->Attachment(id, names), 1);
        QCOMPARE(names.first(), QString::fromUtf8("Übersicht März 2024 – final version of the plan.pdf"));
    }

    // A long subject of other scripts reaches the server as encoded words of at most 75 characters,
    // each whole characters on its own, and reads back exactly.
    void longSubjectArrivesWhole_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::newRow("CJK") << QStringLiteral("测试邮件：一个相当长的中文主题，用来检查编码后的折行是否能完整解码，"
                                               "再加上一些文字让它更长一点儿");
        QTest::newRow("emoji") << QStringLiteral("😀😃😄😁😆😅😂🤣😊😇🙂🙃😉😌😍🥰😘😗😙😚 👩‍👩‍👧‍👦 👍🏽 🇩🇪");
        QTest::newRow("accented") << QStringLiteral("Résumé de la réunion : très longue phrase avec des accents é è à ç ô ü "
                                                    "pour voir où l'on coupe les mots encodés");
    }
    void longSubjectArrivesWhole()
    {
        QFETCH(QString, subject);
        const QString marker = QUuid::createUuid().toString(QUuid::Id128);
        MAIL_INFO info;
        info.accountId = m_account;
        info.sender = QStringLiteral("Alice <alice@example.com>");
        info.subject = subject;
        // The subject is all encoded words: the marker stands in the recipient's address.
        info.to = QStringList{QStringLiteral("bob+%1@example.org").arg(marker)};
        info.body = QStringLiteral("<p>x</p>");
        QVERIFY(Singleton<IMailSender>::instance()->send(info));
        QTRY_COMPARE_WITH_TIMEOUT(sinkMessages(servers.file("smtps_store"), marker).size(), 1, 120000);
        const QByteArray raw = sinkMessages(servers.file("smtps_store"), marker).first().raw;
        const QStringList faults = HeaderWords::faults(raw, "Subject");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(MailParsing::parse(raw).subject, subject);
    }

    void unreadableAttachmentStopsTheSend()
    {
        const QString dir = env->dir.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(dir));
        MAIL_INFO info;
        info.accountId = m_account;
        info.sender = QStringLiteral("alice@example.com");
        info.subject = QStringLiteral("folder as attachment");
        info.to = QStringList{QStringLiteral("bob@example.org")};
        info.attachments = {qMakePair(dir, QStringLiteral("a-folder"))};
        QVERIFY(!Singleton<IMailSender>::instance()->send(info));
    }
};

QTEST_GUILESS_MAIN(TestSendPath)
#include "tst_path.moc"
