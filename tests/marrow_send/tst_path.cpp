// The send path of composed mail, read back from the real SMTP sink: HTML with a plain-text alternative,
// attachment names for old and new mail programs, a size estimate that matches, and an attachment whose
// file is gone (the user chose to send without it).
#include "SendTestEnv.h"
#include "../shared/HeaderWords.h"
#include "../shared/SentPictures.h"

#include "marrow/IMail.h"
#include "marrow/IMailSender.h"
#include "marrow/MailParsing.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowTypes.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

using namespace SendTest;

namespace {

const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// A received mail with two pictures in its HTML, both called "image.png" (as pasted pictures are).
QByteArray mailWithPictures(const QString& marker, const QByteArray& first, const QByteArray& second)
{
    QByteArray m = "From: Carol <carol@example.org>\r\nTo: alice@example.com\r\nSubject: pictures " + marker.toUtf8()
                   + "\r\nDate: Mon, 14 Dec 2026 06:16:23 +0000\r\nMessage-ID: <" + marker.toUtf8()
                   + "@example.org>\r\nMIME-Version: 1.0\r\n"
                     "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                     "--B\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                     "<html><body><p>Look</p><img src=\"cid:one@example.org\"><p>and</p>"
                     "<img src=\"cid:two@example.org\"></body></html>\r\n";
    for (const auto& part : {qMakePair(QByteArray("one"), first), qMakePair(QByteArray("two"), second)})
        m += "--B\r\nContent-Type: image/png\r\nContent-ID: <" + part.first + "@example.org>\r\n"
             "Content-Disposition: inline; filename=\"image.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
             + part.second.toBase64() + "\r\n";
    return m + "--B--\r\n";
}

// The body the composer gets for a mail (its pictures as file: URLs of the inline cache).
QString bodyOf(int id)
{
    QByteArray bytes;
    QString charset;
    Singleton<IMail>::instance()->htmlText(id, bytes, charset);
    return QString::fromUtf8(bytes);
}

// The bytes of each picture a body shows from files, in order.
QList<QByteArray> shownPictures(const QString& html)
{
    QList<QByteArray> out;
    const QRegularExpression src(QStringLiteral("src=\"(file:[^\"]+)\""));
    for (auto it = src.globalMatch(html); it.hasNext();) {
        QFile f(QUrl(it.next().captured(1)).toLocalFile());
        out << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)"));
    }
    return out;
}

}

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

    // Every picture the body shows from this computer arrives as a related part shown by cid:, and no
    // local path leaves: a reply and a forward of a mail with pictures, a picture the person inserted, a
    // draft saved, opened again and saved once more. A local file the received mail named itself stays
    // home.
    void picturesTravelWithTheMail_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("reply") << "reply";
        QTest::newRow("forward") << "forward";
        QTest::newRow("inserted picture") << "inserted";
        QTest::newRow("draft saved again") << "draft";
    }
    void picturesTravelWithTheMail()
    {
        QFETCH(QString, kind);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray first = kPng + "first " + marker.toUtf8();
        const QByteArray second = kPng + "second " + marker.toUtf8();
        IMailSender* s = Singleton<IMailSender>::instance();
        MAIL_INFO info;
        info.accountId = m_account;
        info.sender = QStringLiteral("alice@example.com");
        info.subject = marker;
        info.to = QStringList{QStringLiteral("bob@example.org")};
        // What a received mail may carry itself: it never makes the reply read a file.
        const QString hostile = QStringLiteral("<img src=\"file:///etc/hostname\">");
        QList<QByteArray> expected;
        if (kind == QLatin1String("reply") || kind == QLatin1String("forward")) {
            QString error;
            const int source = MarrowCore::get()->storeMessage(EngineTest::Env::inbox(m_account),
                                                               mailWithPictures(marker, first, second), 0, &error);
            QVERIFY2(source > 0, qPrintable(error));
            const QString quoted = bodyOf(source);
            QCOMPARE(shownPictures(quoted), (QList<QByteArray>{first, second}));
            info.mailId = s->New(source, kind == QLatin1String("reply"), kind == QLatin1String("forward"));
            info.body = QStringLiteral("<p>%1</p>%2<blockquote>%3</blockquote>").arg(marker, hostile, quoted);
            info.pictureSources = QStringList{Singleton<IMail>::instance()->inlinePartFolder(source)};
            expected = {first, second};
            // The reply's draft holds its pictures as well.
            QVERIFY(s->saveDraft(info));
            QCOMPARE(shownPictures(bodyOf(info.mailId)), expected);
        } else {
            const QString picture = env->dir.filePath(QStringLiteral("inserted %1.png").arg(marker));
            QFile f(picture);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(first) == first.size());
            f.close();
            info.body = QStringLiteral("<p>%1</p>%2<img src=\"%3\">").arg(marker, hostile, QUrl::fromLocalFile(picture).toString());
            info.pictureSources = QStringList{picture};
            expected = {first};
            if (kind == QLatin1String("draft")) {
                QVERIFY(s->saveDraft(info));
                // Opened again (its pictures from the draft's own parts), saved once more, opened again.
                for (int round = 0; round < 2; ++round) {
                    const QString reopened = bodyOf(info.mailId);
                    QCOMPARE(shownPictures(reopened), expected);
                    info.body = reopened;
                    info.pictureSources = QStringList{Singleton<IMail>::instance()->inlinePartFolder(info.mailId)};
                    const int draft = info.mailId;
                    QVERIFY(s->saveDraft(info));
                    QCOMPARE(info.mailId, draft);
                }
                info.body = bodyOf(info.mailId);
            }
        }
        QVERIFY(s->send(info));
        QTRY_COMPARE_WITH_TIMEOUT(sinkMessages(servers.file("smtps_store"), marker).size(), 1, 120000);
        const QByteArray raw = sinkMessages(servers.file("smtps_store"), marker).first().raw;
        QVERIFY(!raw.contains("file:"));
        QVERIFY(!raw.contains(GetDataRoot().toUtf8()));
        QVERIFY(!raw.contains(env->dir.path().toUtf8()));
        const SentPictures::Reading sent = SentPictures::read(raw);
        QVERIFY2(sent.error.isEmpty(), qPrintable(sent.error));
        QCOMPARE(sent.unresolved, 0);
        QCOMPARE(sent.pictureParts, expected.size());
        QCOMPARE(sent.named, expected);
        QVERIFY(sent.types.contains(QStringLiteral("multipart/related")));
        QVERIFY(sent.html.contains(marker));
    }

    // A message stored again under its id (a draft saved once more) shows its own pictures, never those
    // it had before, though all are called "image.png"; the former copies leave the cache.
    void storedAgainShowsItsOwnPictures()
    {
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray before = kPng + "before";
        const QByteArray after = kPng + "after";
        const QByteArray kept = kPng + "kept";
        MarrowCore* core = MarrowCore::get();
        const int drafts = core->systemFolder(m_account, MF_DRAFTS);
        QString error;
        const int id = core->storeMessage(drafts, mailWithPictures(marker, before, kept), 0, &error);
        QVERIFY2(id > 0, qPrintable(error));
        QCOMPARE(shownPictures(bodyOf(id)), (QList<QByteArray>{before, kept}));
        QCOMPARE(core->storeMessage(drafts, mailWithPictures(marker, after, kept), 0, &error, true, id), id);
        QCOMPARE(shownPictures(bodyOf(id)), (QList<QByteArray>{after, kept}));
        QCOMPARE(core->storeMessage(drafts, mailWithPictures(marker, before, kept), 0, &error, true, id), id);
        QCOMPARE(shownPictures(bodyOf(id)), (QList<QByteArray>{before, kept}));
        const QString folder = Singleton<IMail>::instance()->inlinePartFolder(id);
        QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot).size(), 2);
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
