// A server that names folders in 8-bit or in a broken modified UTF-7, end to end: the test Dovecot holds the
// mail, and name_relay.py writes the names as such a server does (Dovecot itself lists every name in valid
// modified UTF-7). The inbox and every other folder sync; the folders so named, and a valid child of one, are
// opened by the server's own bytes and their mail arrives.
#include "SyncTestBase.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QSaveFile>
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

    // name_relay.py in front of the test Dovecot with these arguments; its port, 0 when it did not start.
    int startRelay(QProcess* relay, const QTemporaryDir& dir, const QStringList& arguments)
    {
        const QString portFile = dir.filePath(QStringLiteral("port"));
        relay->setProcessChannelMode(QProcess::ForwardedChannels);
        relay->start(QStringLiteral("/usr/bin/python3"),
                     QStringList{qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/name_relay.py"),
                                 portFile, QString::number(servers.port(QStringLiteral("imap"))),
                                 servers.runtime() + QStringLiteral("/tls/cert.pem"),
                                 servers.runtime() + QStringLiteral("/tls/key.pem")}
                         + arguments);
        if (!relay->waitForStarted())
            return 0;
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(portFile) && relay->state() != QProcess::NotRunning && waited.elapsed() < 30000)
            relay->waitForFinished(50);
        QFile f(portFile);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readAll().trimmed().toInt();
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QSaveFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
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
        QProcess relay;
        const int port = startRelay(&relay, relayDir,
                                    {QStringLiteral("INBOX.Caf&AOk-=INBOX.Caf\u00e9"), QStringLiteral("INBOX.Bad&ZZY-=INBOX.Bad&ZZZ-"),
                                     QStringLiteral("INBOX.Bad&ZZY-.Kind=INBOX.Bad&ZZZ-.Kind")});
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

    // A LIST line the reader cannot read, or one naming a folder no command can, costs that folder only: the
    // inbox and the other folders receive while the server writes it, the folder itself keeps its mail and
    // its place on the server (the listing was not whole, so it is not taken as gone), and once the server
    // lists it soundly again its new mail arrives, none twice.
    void aBadListLineLeavesTheRestSyncing_data()
    {
        QTest::addColumn<QByteArray>("line");
        const QByteArray head("* LIST (\\HasNoChildren) \".\" ");
        QTest::newRow("nul in a quoted name") << head + "\"INBOX.Wo" + '\0' + "rk\"\r\n";
        QTest::newRow("a literal of 65,537 bytes") << head + "{65537}\r\n" + QByteArray(65537, 'W') + "\r\n";
        QTest::newRow("unterminated quote") << head + "\"INBOX.Work\r\n";
    }

    void aBadListLineLeavesTheRestSyncing()
    {
        QFETCH(QByteArray, line);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QVERIFY(makeFolder(user, ".Work"));
        QVERIFY(makeFolder(user, ".Keep"));
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString badLine = relayDir.filePath(QStringLiteral("bad-line"));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {QStringLiteral("--replace-list=") + badLine});
        QVERIFY(port > 0);

        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"), port);
        a.recvInterval = 0;
        const int account = EngineTest::addServerAccount(servers, a, user);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const int work = childNamed(inbox, QStringLiteral("Work"));
        const int keep = childNamed(inbox, QStringLiteral("Keep"));
        QVERIFY(work > 0);
        QVERIFY(keep > 0);
        QCOMPARE(count(inbox), 5);
        QCOMPARE(count(work), 1);
        QCOMPARE(count(keep), 1);
        const int workMail = MarrowCore::get()->viewIds(work).first();
        const quint32 workUid = uidOf(workMail);
        QVERIFY(workUid > 0);

        // New mail in every folder, while the server writes Work's line so.
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            for (const char* folder : {"INBOX", "INBOX.Work", "INBOX.Keep"})
                QVERIFY(imap.appendMessage(QString::fromLatin1(folder).split(QLatin1Char('.')),
                                           "From: a@example.com\r\nSubject: new in " + QByteArray(folder)
                                               + "\r\n\r\nHello.\r\n",
                                           0).ok());
        }
        QVERIFY(writeFile(badLine, "INBOX.Work\n" + line));
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 6);
        QCOMPARE(count(keep), 2);
        QCOMPARE(childNamed(inbox, QStringLiteral("Work")), work);
        QCOMPARE(count(work), 1);
        QCOMPARE(uidOf(workMail), workUid);
        bool bound = false;
        for (const ImapFolderRow& r : MarrowCore::get()->store().imapFolders(account))
            bound = bound || r.folder == work;
        QVERIFY(bound);

        QVERIFY(QFile::remove(badLine));
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 6);
        QCOMPARE(count(keep), 2);
        QCOMPARE(count(work), 2);
        QCOMPARE(uidOf(workMail), workUid);

        relay.kill();
        relay.waitForFinished();
    }

    void cleanupTestCase() { tearDown(); }
};

QTEST_GUILESS_MAIN(RawNamesTest)
#include "tst_rawnames.moc"
