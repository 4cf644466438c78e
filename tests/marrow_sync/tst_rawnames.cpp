// A server that names folders in 8-bit or in a broken modified UTF-7, end to end: the test Dovecot holds the
// mail, and name_relay.py writes the names as such a server does (Dovecot itself lists every name in valid
// modified UTF-7). The inbox and every other folder sync; the folders so named, and a valid child of one, are
// opened by the server's own bytes and their mail arrives.
#include "SyncTestBase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

class RawNamesTest : public SyncTestBase {
    Q_OBJECT

    // A maildir folder made on Dovecot's disk, holding one seed message.
    bool makeFolder(const QString& user, const QByteArray& dirName)
    {
        const QString maildir = servers.runtime() + QStringLiteral("/home/") + user + QStringLiteral("/Maildir/");
        const QString folder = maildir + QString::fromUtf8(dirName);
        const QString seedDir = qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/marrow_net/maildir/INBOX/");
        const QStringList seeds = QDir(seedDir).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        if (seeds.isEmpty())
            return false;
        for (const char* sub : {"", "/cur", "/new", "/tmp"})
            if (!QDir().mkpath(folder + QLatin1String(sub)) || ::chown(QFile::encodeName(folder + QLatin1String(sub)), 65534, 65534) != 0)
                return false;
        const QString target = folder + QStringLiteral("/cur/1800000001.M1P1.zedo:2,");
        return QFile::copy(seedDir + seeds.first(), target) && ::chown(QFile::encodeName(target), 65534, 65534) == 0;
    }

private slots:
    void initTestCase() { setUp(); }

    void foldersNamedInEightBitAndBrokenUtf7Sync()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        // On disk as Dovecot keeps them (in modified UTF-7); it lists them as INBOX.Caf&AOk-, INBOX.Bad&ZZY- and
        // INBOX.Bad&ZZY-.Kind, and the relay as "INBOX.Caf\xc3\xa9", INBOX.Bad&ZZZ- and INBOX.Bad&ZZZ-.Kind.
        QVERIFY(makeFolder(user, ".Caf&AOk-"));
        QVERIFY(makeFolder(user, ".Bad&ZZY-"));
        QVERIFY(makeFolder(user, ".Bad&ZZY-.Kind"));

        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString portFile = relayDir.filePath(QStringLiteral("port"));
        QProcess relay;
        relay.setProcessChannelMode(QProcess::ForwardedChannels);
        relay.start(QStringLiteral("/usr/bin/python3"),
                    {qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/name_relay.py"), portFile,
                     QString::number(servers.port(QStringLiteral("imap"))), servers.runtime() + QStringLiteral("/tls/cert.pem"),
                     servers.runtime() + QStringLiteral("/tls/key.pem"), QStringLiteral("INBOX.Caf&AOk-=INBOX.Caf\u00e9"),
                     QStringLiteral("INBOX.Bad&ZZY-=INBOX.Bad&ZZZ-"), QStringLiteral("INBOX.Bad&ZZY-.Kind=INBOX.Bad&ZZZ-.Kind")});
        QVERIFY(relay.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portFile) || relay.state() == QProcess::NotRunning, 30000);
        QFile f(portFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const int port = f.readAll().trimmed().toInt();
        QVERIFY(port > 0);

        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"), port);
        a.recvInterval = 0;
        const int account = EngineTest::addServerAccount(servers, a, user);
        QVERIFY(account > 0);
        QVERIFY(receive(account));

        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        QCOMPARE(count(inbox), 5);
        const int cafe = childNamed(inbox, QStringLiteral("Caf\u00e9"));
        const int bad = childNamed(inbox, QStringLiteral("Bad&ZZZ-"));
        QVERIFY(cafe > 0);
        QVERIFY(bad > 0);
        const int kind = childNamed(bad, QStringLiteral("Kind"));
        QVERIFY(kind > 0);
        QCOMPARE(count(cafe), 1);
        QCOMPARE(count(bad), 1);
        QCOMPARE(count(kind), 1);
        // The next receive finds nothing new and keeps every folder.
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 5);
        QCOMPARE(count(bad), 1);
        QCOMPARE(count(kind), 1);

        relay.kill();
        relay.waitForFinished();
    }

    void cleanupTestCase() { tearDown(); }
};

QTEST_GUILESS_MAIN(RawNamesTest)
#include "tst_rawnames.moc"
