// The mirror against a second server, Cyrus IMAP (cyrus.sh, a server of this program's own on loopback with the
// test certificate): a mail copied or moved here into another folder of the account is in that folder on the
// server after the next receive, once, the original where the change left it; here as there after one more
// receive.
#include "SyncTestBase.h"

#include "marrow/MailStore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The seed mailbox's mails by Message-ID (tests/data/marrow_net/maildir).
const QString kWelcome = QStringLiteral("<20261102091240.5521@example.org>");
const QString kBudget = QStringLiteral("<CAB7x0=budget2027@example.net>");
const QString kUnicode = QStringLiteral("<meeting-notes-1104@example.cn>");
const QString kInvoice = QStringLiteral("<inv-20931.1762382703@shop.example>");
const QString kLunch = QStringLiteral("<lunch-friday-6611@example.com>");
const QString kPlan = QStringLiteral("<plan-v3@example.com>");
const QString kReview = QStringLiteral("<review-wed@example.com>");

QString messageIdOf(const QByteArray& raw)
{
    for (const QByteArray& line : raw.split('\n')) {
        if (line.trimmed().isEmpty())
            break;
        if (line.toLower().startsWith("message-id:"))
            return QString::fromLatin1(line.mid(11).trimmed());
    }
    return QString();
}

QStringList sorted(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString cyrusScript() { return qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/cyrus.sh"); }

}

class TestCyrus : public SyncTestBase {
    Q_OBJECT

    QTemporaryDir m_cyrusDir;
    int m_cyrusPort = 0;

    bool cyrus(const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("bash"), QStringList{cyrusScript()} + args);
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    ServerConfig cyrusConfig(const QString& user)
    {
        ServerConfig c = servers.config("imaps", Security::ImplicitTls, user);
        c.port = m_cyrusPort;
        return c;
    }

    // A Cyrus user of its own with the seed mailbox's INBOX (5) and Work (2); empty when a step failed.
    QString seededUser()
    {
        const QString name = QStringLiteral("cyrus%1x%2").arg(QCoreApplication::applicationPid()).arg(++m_users);
        if (!cyrus({QStringLiteral("add-user"), m_cyrusDir.path(), name, servers.password()}))
            return QString();
        const QString seed = qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/marrow_net/maildir/");
        for (const QString folder : {QStringLiteral("INBOX"), QStringLiteral("Work")}) {
            QStringList files;
            const QDir dir(seed + folder);
            for (const QString& f : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
                files << dir.filePath(f);
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/imap_peek.py"),
                                QString::number(m_cyrusPort), servers.caFile(), name, servers.password(),
                                QStringLiteral("append"), folder} +
                        files);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return QString();
        }
        return name;
    }

    // The Message-IDs of the messages the Cyrus folder holds, sorted: a message held twice is there twice.
    QStringList serverIds(const QString& user, const QString& folder)
    {
        ImapSession imap(cyrusConfig(user));
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages({folder}, &states).ok())
            return {QStringLiteral("<unreadable>")};
        QStringList out;
        for (const MessageState& s : qAsConst(states)) {
            FetchedMessage m;
            if (!imap.fetchMessage({folder}, s.uid, &m).ok())
                return {QStringLiteral("<unreadable>")};
            out << messageIdOf(m.raw);
        }
        return sorted(out);
    }

    static QStringList localIds(int folder)
    {
        QStringList out;
        for (int id : MarrowCore::get()->viewIds(folder))
            out << MarrowCore::get()->mail(id).messageId.trimmed();
        return sorted(out);
    }

    static int mailWithId(int folder, const QString& messageId)
    {
        for (int id : MarrowCore::get()->viewIds(folder))
            if (MarrowCore::get()->mail(id).messageId.trimmed() == messageId)
                return id;
        return -1;
    }

private slots:
    void initTestCase()
    {
        setUp();
        QVERIFY(m_cyrusDir.isValid());
        QVERIFY2(cyrus({QStringLiteral("start"), m_cyrusDir.path(), servers.runtime() + QStringLiteral("/tls/cert.pem"),
                        servers.runtime() + QStringLiteral("/tls/key.pem")}),
                 "Cyrus did not start (is it unpacked? scripts/deps.sh --test)");
        m_cyrusPort = TestServers::readText(m_cyrusDir.filePath(QStringLiteral("port"))).toInt();
        QVERIFY(m_cyrusPort > 0);
    }

    void cleanupTestCase()
    {
        cyrus({QStringLiteral("stop"), m_cyrusDir.path()});
        tearDown();
    }

    // Mails copied (an APPEND on the server) or moved (UID MOVE) into another folder here, after a first
    // receive: after the next receive each is in the target on the server once, the moved ones gone from INBOX
    // and the copied ones still there; here each folder holds what the server's does, bound to its messages,
    // and so after one more receive.
    void aCopyReachesTheServer_data()
    {
        QTest::addColumn<bool>("move");   // else a copy
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("mails");
        QTest::newRow("copy into Work") << false << QStringLiteral("Work") << QStringList{kLunch};
        QTest::newRow("copy of two into Work") << false << QStringLiteral("Work") << QStringList{kLunch, kInvoice};
        QTest::newRow("move into Work") << true << QStringLiteral("Work") << QStringList{kLunch};
        QTest::newRow("move of two into Work") << true << QStringLiteral("Work") << QStringList{kInvoice, kLunch};
        QTest::newRow("move into Trash") << true << QStringLiteral("Trash") << QStringList{kBudget};
    }

    void aCopyReachesTheServer()
    {
        QFETCH(bool, move);
        QFETCH(QString, target);
        QFETCH(QStringList, mails);
        const QString user = seededUser();
        QVERIFY(!user.isEmpty());
        const QStringList inboxBefore = sorted({kWelcome, kBudget, kUnicode, kInvoice, kLunch});
        const QStringList targetBefore = target == QLatin1String("Work") ? sorted({kPlan, kReview}) : QStringList();
        QCOMPARE(serverIds(user, QStringLiteral("INBOX")), inboxBefore);

        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                                  m_cyrusPort);
        a.recvInterval = 0;
        const int account = EngineTest::addServerAccount(servers, a, user);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int folder = target == QLatin1String("Trash") ? core->systemFolder(account, MF_DELETED)
                                                             : childNamed(account, target);
        QVERIFY(inbox > 0 && folder > 0);
        QCOMPARE(localIds(inbox), inboxBefore);
        QCOMPARE(localIds(folder), targetBefore);

        QVector<int> ids;
        for (const QString& messageId : qAsConst(mails)) {
            ids << mailWithId(inbox, messageId);
            QVERIFY(ids.last() > 0);
        }
        if (move)
            QVERIFY(Singleton<IMailList>::instance()->move(ids, folder));
        else
            QVERIFY(Singleton<IMailList>::instance()->copy(ids, folder, false, false, nullptr));
        QVERIFY(drainWorker());
        QVERIFY(receive(account));
        QVERIFY(core->store().imapOps(account).isEmpty());

        QStringList inboxAfter = inboxBefore;
        if (move)
            for (const QString& messageId : qAsConst(mails))
                inboxAfter.removeOne(messageId);
        const QStringList targetAfter = sorted(targetBefore + mails);
        QCOMPARE(serverIds(user, target), targetAfter);
        QCOMPARE(serverIds(user, QStringLiteral("INBOX")), inboxAfter);
        QCOMPARE(localIds(folder), targetAfter);
        QCOMPARE(localIds(inbox), inboxAfter);
        for (const QString& messageId : qAsConst(mails))
            QVERIFY(uidOf(mailWithId(folder, messageId)) > 0);
        QVERIFY(receive(account));
        QCOMPARE(localIds(folder), targetAfter);
        QCOMPARE(localIds(inbox), inboxAfter);
        QCOMPARE(serverIds(user, target), targetAfter);
    }
};

QTEST_GUILESS_MAIN(TestCyrus)
#include "tst_cyrus.moc"
