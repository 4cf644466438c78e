// A server that names folders in 8-bit or in a broken modified UTF-7, end to end: the test Dovecot holds the
// mail, and name_relay.py writes the names as such a server does (Dovecot itself lists every name in valid
// modified UTF-7). The inbox and every other folder sync; the folders so named, and a valid child of one, are
// opened by the server's own bytes and their mail arrives. The relay also breaks FETCH and SELECT answers as
// servers do: in the inbox and in the 8-bit "Café" alike (one reader reads both), nothing is taken as gone,
// passed over, unmarked or stored short from an answer that was not read whole; items and keywords a server may
// write are read; a LIST line it cannot read costs only its own folder.
#include "SyncTestBase.h"

#include "marrow/MailStore.h"
#include "net/MailboxNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

#include <unistd.h>

namespace {

// What a receive against a server that stalls, trickles or breaks off may take at most with the test's bounds
// (ZEDO_TEST_NET_BOUNDS: seconds per folder): far less than one wait of the bounds a person's receive has.
constexpr qint64 kBoundedReceiveMs = 90 * 1000;

// Warnings the window would show (EV_OPT_RESULT_WARNING), raised on the engine's threads.
EngineTest::BusRecord<QString> g_warnings;

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_warnings.add(*warning);
}

// One mail of a folder, by its UID: its read and star marks and its message.
struct HeldMail {
    quint32 marks = 0;
    QByteArray raw;
};
using HeldMails = QMultiHash<quint32, HeldMail>;

QByteArray comparable(const QByteArray& raw)
{
    QByteArray n = raw;
    n.replace("\r", "");
    return n.trimmed();
}

quint32 marksOf(int serverFlags)
{
    return ((serverFlags & FlagSeen) ? quint32(MAIL_READ) : 0u) | ((serverFlags & FlagFlagged) ? quint32(MAIL_STAR) : 0u);
}

// How the mail here differs from the mail the server holds; empty when every mail is here once, as it is there.
QString difference(const HeldMails& here, const HeldMails& server)
{
    for (quint32 uid : here.uniqueKeys()) {
        if (here.count(uid) != 1)
            return QStringLiteral("UID %1 is here %2 times").arg(uid).arg(here.count(uid));
        if (!server.contains(uid))
            return QStringLiteral("UID %1 is here, not on the server").arg(uid);
    }
    for (auto it = server.cbegin(); it != server.cend(); ++it) {
        if (!here.contains(it.key()))
            return QStringLiteral("UID %1 of the server is not here").arg(it.key());
        const HeldMail local = here.value(it.key());
        if (comparable(local.raw) != comparable(it.value().raw))
            return QStringLiteral("UID %1 here is not the server's message (%2 bytes)").arg(it.key()).arg(local.raw.size());
        if (local.marks != it.value().marks)
            return QStringLiteral("UID %1 has marks %2 here, %3 on the server").arg(it.key()).arg(local.marks).arg(it.value().marks);
    }
    return QString();
}

// The first receive's window of new mail set to `size` while it lives.
struct WindowSetting {
    explicit WindowSetting(int size) { MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QString::number(size)); }
    ~WindowSetting() { MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QString()); }
    WindowSetting(const WindowSetting&) = delete;
    WindowSetting& operator=(const WindowSetting&) = delete;
};

}

class RawNamesTest : public SyncTestBase {
    Q_OBJECT

    // A maildir folder made on Dovecot's disk, holding the first `count` seed messages with their flags.
    bool makeFolder(const QString& user, const QByteArray& dirName, int count = 1)
    {
        const QString maildir = servers.runtime() + QStringLiteral("/home/") + user + QStringLiteral("/Maildir/");
        const QString folder = maildir + QString::fromUtf8(dirName);
        const QString seedDir = qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/marrow_net/maildir/INBOX/");
        const QStringList seeds = QDir(seedDir).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        if (seeds.size() < count)
            return false;
        for (const char* sub : {"", "/cur", "/new", "/tmp"})
            if (!QDir().mkpath(folder + QLatin1String(sub)) || ::chown(QFile::encodeName(folder + QLatin1String(sub)), 65534, 65534) != 0)
                return false;
        for (int i = 0; i < count; ++i) {
            const QString base = seeds.at(i).chopped(4);
            const QString flags = base.contains(QLatin1String("__")) ? base.section(QLatin1String("__"), 1) : QString();
            const QString target = folder + QStringLiteral("/cur/%1.M%2P1.zedo:2,%3").arg(1800000001 + i).arg(i + 1).arg(flags);
            if (!QFile::copy(seedDir + seeds.at(i), target) || ::chown(QFile::encodeName(target), 65534, 65534) != 0)
                return false;
        }
        return true;
    }

    // name_relay.py in front of the bare Dovecot with these WIRE=LISTED pairs (and faults read from that file);
    // its port, 0 when it did not start.
    int startRelay(QProcess* relay, const QTemporaryDir& dir, const QStringList& pairs, const QString& faults = QString())
    {
        const QString portFile = dir.filePath(QStringLiteral("port"));
        QStringList args{qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/name_relay.py"), portFile,
                         QString::number(servers.port(QStringLiteral("imap"))), servers.runtime() + QStringLiteral("/tls/cert.pem"),
                         servers.runtime() + QStringLiteral("/tls/key.pem")};
        if (!faults.isEmpty())
            args << QStringLiteral("--faults=") + faults;
        relay->setProcessChannelMode(QProcess::ForwardedChannels);
        relay->start(QStringLiteral("/usr/bin/python3"), args + pairs);
        if (!relay->waitForStarted())
            return 0;
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(portFile) && relay->state() != QProcess::NotRunning && t.elapsed() < 30000)
            QTest::qWait(50);
        QFile f(portFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    int relayAccount(const QString& user, int port)
    {
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"), port);
        a.recvInterval = 0;
        return EngineTest::addServerAccount(servers, a, user);
    }

    static bool setFault(const QString& file, const QString& fault)
    {
        QSaveFile f(file);
        const QByteArray text = fault.toUtf8();
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QSaveFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    }

    // What Dovecot itself holds in a folder (asked directly, not through the relay).
    HeldMails serverMails(const QString& user, const QStringList& folder)
    {
        const HeldMails failed{{0, HeldMail()}};
        ImapSession imap(config(user));
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages(folder, &states).ok())
            return failed;
        HeldMails out;
        QList<quint32> uids;
        for (const MessageState& s : qAsConst(states)) {
            out.insert(s.uid, {marksOf(s.flags), QByteArray()});
            uids << s.uid;
        }
        const TransportError e = imap.fetchMessages(folder, uids, [&](const FetchedMessage& m) {
            auto it = out.find(m.uid);
            if (it != out.end())
                it->raw = m.raw;
            return true;
        });
        return e.ok() ? out : failed;
    }

    static HeldMails localMails(int folder)
    {
        HeldMails out;
        MarrowCore* core = MarrowCore::get();
        for (int id : core->viewIds(folder))
            out.insert(uidOf(id), {quint32(core->mail(id).flags) & quint32(MAIL_READ | MAIL_STAR), core->rawMessage(id)});
        return out;
    }

    // A receive with the relay writing `fault`, first or after a sound one (with two new mails in each folder):
    // nothing removed or unmarked, what came is the server's mail once, `fails` tells whether the person is told
    // (in words holding `told`, when given: such a receive must also end within kBoundedReceiveMs, and the server
    // keep every mail but `expunged`, the one a second client took away); then a sound receive brings every mail.
    void faultLosesNothing(const QString& fault, bool later, bool fails, const QString& told = QString(),
                           quint32 expunged = 0)
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        // Beside the inbox's five seed mails (read, read and starred, unread, unread, answered), a folder the
        // server names in 8-bit holding the same five.
        QVERIFY(makeFolder(user, ".Caf&AOk-", 5));
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString faults = relayDir.filePath(QStringLiteral("fault"));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {QStringLiteral("INBOX.Caf&AOk-=INBOX.Caf\u00e9"),
                                                      QStringLiteral("--side-login=%1:%2").arg(user, servers.password())}, faults);
        QVERIFY(port > 0);
        const int account = relayAccount(user, port);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QList<QStringList> paths{{"INBOX"}, {"INBOX", "Caf\u00e9"}};
        auto localFolder = [&](int f) { return f == 0 ? inbox : childNamed(inbox, QStringLiteral("Caf\u00e9")); };

        QList<HeldMails> before{{}, {}};
        if (later) {
            QVERIFY(receive(account));
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            for (int f = 0; f < paths.size(); ++f) {
                QVERIFY(localFolder(f) > 0);
                before[f] = localMails(localFolder(f));
                const QString sameAsServer = difference(before.at(f), serverMails(user, paths.at(f)));
                QVERIFY2(sameAsServer.isEmpty(), qPrintable(sameAsServer));
                for (int n = 0; n < 2; ++n) {
                    const QByteArray mail = QStringLiteral("From: a@example.com\r\nTo: b@example.com\r\nSubject: new %1 in %2\r\n"
                                                           "Message-ID: <new%1.%2.%3@example.com>\r\n\r\nNew mail.\r\n")
                                                .arg(n).arg(f).arg(user).toUtf8();
                    QVERIFY(imap.appendMessage(paths.at(f), mail, 0).ok());
                }
            }
        }

        QList<HeldMails> serverBefore{{}, {}};
        if (!told.isEmpty() || expunged != 0)
            for (int f = 0; f < paths.size(); ++f)
                serverBefore[f] = serverMails(user, paths.at(f));
        QVERIFY(setFault(faults, fault));
        g_warnings.clear();
        QElapsedTimer took;
        took.start();
        QVERIFY(receive(account));
        if (!told.isEmpty())
            QVERIFY2(took.elapsed() < kBoundedReceiveMs, qPrintable(QStringLiteral("the receive took %1 ms").arg(took.elapsed())));
        QVERIFY2(g_warnings.size() == (fails ? 1 : 0), qPrintable(g_warnings.items().join(QLatin1Char('\n'))));
        if (fails && !told.isEmpty())
            QVERIFY2(g_warnings.first().contains(told), qPrintable(g_warnings.first()));
        for (int f = 0; f < paths.size(); ++f) {
            const HeldMails here = localFolder(f) > 0 ? localMails(localFolder(f)) : HeldMails();
            const HeldMails server = serverMails(user, paths.at(f));
            if (!told.isEmpty() || expunged != 0) {
                // Nothing went on the server but what the second client expunged in the fault's folder.
                QList<quint32> was = serverBefore.at(f).uniqueKeys();
                if (fault.section(QLatin1Char(' '), 2) == QLatin1String(f == 0 ? "INBOX" : "INBOX.Caf&AOk-"))
                    was.removeAll(expunged);
                QList<quint32> is = server.uniqueKeys();
                std::sort(was.begin(), was.end());
                std::sort(is.begin(), is.end());
                QCOMPARE(is, was);
            }
            // Nothing removed and no mark changed of what was here; whatever came is the server's mail, once.
            for (auto it = before.at(f).cbegin(); it != before.at(f).cend(); ++it) {
                QVERIFY2(here.contains(it.key()), qPrintable(QStringLiteral("folder %1: UID %2 removed").arg(f).arg(it.key())));
                QCOMPARE(here.value(it.key()).marks, it.value().marks);
            }
            for (quint32 uid : here.uniqueKeys()) {
                QCOMPARE(here.count(uid), 1);
                QVERIFY2(server.contains(uid), qPrintable(QStringLiteral("folder %1: UID %2 not on the server").arg(f).arg(uid)));
                QCOMPARE(comparable(here.value(uid).raw), comparable(server.value(uid).raw));
            }
            // An answer read as the server meant it brings every mail in this receive.
            if (!fails)
                for (quint32 uid : server.uniqueKeys())
                    QVERIFY2(here.contains(uid), qPrintable(QStringLiteral("folder %1: UID %2 did not come").arg(f).arg(uid)));
        }

        QVERIFY(setFault(faults, QString()));
        g_warnings.clear();
        QVERIFY(receive(account));
        QCOMPARE(g_warnings.size(), 0);
        for (int f = 0; f < paths.size(); ++f) {
            QVERIFY(localFolder(f) > 0);
            const QString sameAsServer = difference(localMails(localFolder(f)), serverMails(user, paths.at(f)));
            QVERIFY2(sameAsServer.isEmpty(), qPrintable(QStringLiteral("folder %1: %2").arg(f).arg(sameAsServer)));
        }
        relay.kill();
        relay.waitForFinished();
    }

private slots:
    void initTestCase()
    {
        setUp();
        AddNotify(NOTIFY_RESULT, onResult, this);
    }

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

        const int account = relayAccount(user, port);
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

    // FETCH answers a server breaks, in the inbox or in the 8-bit "Café" (one reader reads both), in a first
    // receive of the folders and in a later one (after a sound receive, with two new mails in each): a line that
    // cannot be read fails the folder, told once, and takes nothing as gone; BODY[] NIL is no message, neither
    // kept nor passed over; an answer in two parts or one without FLAGS changes no mark. The next sound receive
    // brings every mail the server holds, once, with its marks.
    void brokenFetchAnswersLoseNothing_data()
    {
        QTest::addColumn<QString>("fault");   // as name_relay.py reads it: KIND UID FOLDER
        QTest::addColumn<bool>("later");
        QTest::addColumn<bool>("fails");
        for (const char* folder : {"INBOX", "INBOX.Caf&AOk-"}) {
            for (bool later : {false, true}) {
                const QByteArray where = QByteArray(later ? ", later receive, " : ", first receive, ")
                    + (qstrcmp(folder, "INBOX") == 0 ? "inbox" : "8-bit folder");
                const QString in = QLatin1Char(' ') + QLatin1String(folder);
                QTest::newRow(QByteArray("control byte in a flag" + where).constData())
                    << QStringLiteral("badflag *") + in << later << true;
                QTest::newRow(QByteArray("UID of 2^32" + where).constData()) << QStringLiteral("biguid *") + in << later << true;
                // A mail the first receive takes, or the first new one of the later.
                QTest::newRow(QByteArray("BODY[] NIL" + where).constData())
                    << (later ? QStringLiteral("nilbody 6") : QStringLiteral("nilbody 2")) + in << later << true;
                QTest::newRow(QByteArray("FETCH answer in two parts" + where).constData())
                    << QStringLiteral("split *") + in << later << false;
                QTest::newRow(QByteArray("no FLAGS" + where).constData()) << QStringLiteral("noflags *") + in << later << false;
            }
        }
    }

    void brokenFetchAnswersLoseNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, later);
        QFETCH(bool, fails);
        faultLosesNothing(fault, later, fails);
    }

    // Answers a reader must take as servers write them, or know for short, with the receives and checks of
    // brokenFetchAnswersLoseNothing: a keyword "$a[b", INTERNALDATE or X-GM items and the server's own FETCH news
    // beside the answer change no mark and fail nothing; a states answer with a message's line left out, or a
    // SELECT answer without EXISTS, fails the folder, told once, and takes nothing as gone or passed over; a body
    // shorter than its RFC822.SIZE, and BODY[1] in place of BODY[], are no message, neither kept nor passed
    // over, and come whole at the next sound receive. BODY[]<0> for BODY[] is the message (RFC 3501 7.4.2): every
    // mail comes in that receive.
    void answerShapesLoseNothing_data()
    {
        QTest::addColumn<QString>("fault");   // as name_relay.py reads it: KIND UID FOLDER
        QTest::addColumn<bool>("later");
        QTest::addColumn<bool>("fails");
        for (const char* folder : {"INBOX", "INBOX.Caf&AOk-"}) {
            for (bool later : {false, true}) {
                const QByteArray where = QByteArray(later ? ", later receive, " : ", first receive, ")
                    + (qstrcmp(folder, "INBOX") == 0 ? "inbox" : "8-bit folder");
                const QString in = QLatin1Char(' ') + QLatin1String(folder);
                QTest::newRow(QByteArray("keyword $a[b" + where).constData()) << QStringLiteral("keyword *") + in << later << false;
                QTest::newRow(QByteArray("INTERNALDATE and X-GM items" + where).constData())
                    << QStringLiteral("items *") + in << later << false;
                QTest::newRow(QByteArray("unsolicited FETCH with UID" + where).constData())
                    << QStringLiteral("unsolicited *") + in << later << false;
                QTest::newRow(QByteArray("SELECT without EXISTS" + where).constData())
                    << QStringLiteral("noexists *") + in << later << true;
                // A message here before (later) or one the first receive would take.
                QTest::newRow(QByteArray("a states line left out" + where).constData())
                    << (later ? QStringLiteral("dropline 3") : QStringLiteral("dropline 2")) + in << later << true;
                for (const char* kind : {"shortbody", "partial", "section"})
                    QTest::newRow(QByteArray(QByteArray(kind) + where).constData())
                        << QString::fromLatin1(kind) + (later ? QStringLiteral(" 6") : QStringLiteral(" 2")) + in << later
                        << (qstrcmp(kind, "partial") != 0);
            }
        }
    }

    void answerShapesLoseNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, later);
        QFETCH(bool, fails);
        faultLosesNothing(fault, later, fails);
    }

    // A body checked against every size the server gave, and a message count against the STATUS just made, with
    // the receives and checks of brokenFetchAnswersLoseNothing: a body cut short whose own answer names no size
    // (the states answer did), a body longer than its size, and a SELECT answering "* 0 EXISTS" for a folder
    // STATUS counted as holding mail each fail the folder, told once; nothing is stored short or long, nothing
    // removed, and the next sound receive brings every mail whole.
    void sizesAndCountsLoseNothing_data()
    {
        QTest::addColumn<QString>("fault");   // as name_relay.py reads it: KIND UID FOLDER
        QTest::addColumn<bool>("later");
        for (const char* folder : {"INBOX", "INBOX.Caf&AOk-"}) {
            for (bool later : {false, true}) {
                const QByteArray where = QByteArray(later ? ", later receive, " : ", first receive, ")
                    + (qstrcmp(folder, "INBOX") == 0 ? "inbox" : "8-bit folder");
                const QString in = QLatin1Char(' ') + QLatin1String(folder);
                const QString uid = later ? QStringLiteral(" 6") : QStringLiteral(" 2");
                QTest::newRow(QByteArray("cut, no size in its answer" + where).constData())
                    << QStringLiteral("cutnosize") + uid + in << later;
                QTest::newRow(QByteArray("longer than its size" + where).constData())
                    << QStringLiteral("longbody") + uid + in << later;
                QTest::newRow(QByteArray("0 EXISTS after STATUS counted mail" + where).constData())
                    << QStringLiteral("zeroexists *") + in << later;
            }
        }
    }

    void sizesAndCountsLoseNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, later);
        faultLosesNothing(fault, later, true);
    }

    // The messages next to a range are checked against the run answered, not only against the range: the inbox
    // (UIDs 1 to 5) asked for 5:* answered with its last message under UID 4, the UID of the message before it.
    // The answer names nothing in the range, but it does not hold together: it is not taken as whole (a sync
    // would take UID 5 as gone on its word).
    void aRangeNeighbourIsCheckedAgainstTheRun()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString faults = relayDir.filePath(QStringLiteral("fault"));
        QVERIFY(setFault(faults, QStringLiteral("olduid 5 INBOX")));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {}, faults);
        QVERIFY(port > 0);
        ServerConfig viaRelay = config(user);
        viaRelay.port = port;
        ImapSession imap(viaRelay);
        QVERIFY(imap.connect().ok());
        QList<MessageState> states;
        int total = 0;
        const TransportError e = imap.listMessagesIn({"INBOX"}, 5, 0, &states, &total);
        QCOMPARE(int(e.code), int(TransportErrorCode::Incomplete));
        QVERIFY(states.isEmpty());
        // Below the range, the same server's answer holds together and is whole.
        QVERIFY(imap.listMessagesIn({"INBOX"}, 1, 4, &states, &total).ok());
        QCOMPARE(states.size(), 4);
        relay.kill();
        relay.waitForFinished();
    }

    // A server that writes a STATUS answer's name unquoted with a space in it (GNU imap4d): the folder is
    // received all the same, its mail whole, nobody told of a failure.
    void aStatusNameWithSpacesIsRead()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QVERIFY(makeFolder(user, ".My Folder", 2));
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString faults = relayDir.filePath(QStringLiteral("fault"));
        QVERIFY(setFault(faults, QStringLiteral("atomname * *")));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {}, faults);
        QVERIFY(port > 0);
        const int account = relayAccount(user, port);
        QVERIFY(account > 0);
        g_warnings.clear();
        QVERIFY(receive(account));
        QCOMPARE(g_warnings.size(), 0);
        const int folder = childNamed(MarrowCore::get()->systemFolder(account, MF_INBOX), QStringLiteral("My Folder"));
        QVERIFY(folder > 0);
        const HeldMails server = serverMails(user, {"INBOX", "My Folder"});
        QCOMPARE(server.size(), 2);
        const QString same = difference(localMails(folder), server);
        QVERIFY2(same.isEmpty(), qPrintable(same));
        relay.kill();
        relay.waitForFinished();
    }

    // A server whose AUTHENTICATE continuation ends with a bare LF (GNU imap4d with SASL) is logged in to with
    // LOGIN: the receive brings the inbox.
    void aBareLfAtLoginFallsBackToLogin()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString faults = relayDir.filePath(QStringLiteral("fault"));
        QVERIFY(setFault(faults, QStringLiteral("barelf * *")));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {}, faults);
        QVERIFY(port > 0);
        ServerConfig viaRelay = config(user);
        viaRelay.port = port;
        ImapSession imap(viaRelay);
        const TransportError e = imap.connect();
        QVERIFY2(e.ok(), qPrintable(e.message));
        const int account = relayAccount(user, port);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QString same = difference(localMails(inbox), serverMails(user, {"INBOX"}));
        QVERIFY2(same.isEmpty(), qPrintable(same));
        relay.kill();
        relay.waitForFinished();
    }

    // A folder received in a window (older mail left on the server) is read whole at every receive, and that is
    // no fault: new mail comes and the folder's progress moves past it (a listing taken as not whole holds it
    // back, logged as an error at every receive), a mail deleted on the server by another client goes here too,
    // and the older mail stays counted.
    void aWindowedFolderIsReadWhole()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const WindowSetting window(2);
        const int account = addAccount(user);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        QCOMPARE(count(inbox), 2);
        QCOMPARE(Singleton<IMailReceiver>::instance()->unSyncOldNumber(inbox), 3);
        ImapSession imap(config(user));
        QVERIFY(imap.connect().ok());
        QVERIFY(imap.appendMessage({"INBOX"}, "From: a@example.com\r\nSubject: new\r\n\r\nNew.\r\n", 0).ok());
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 3);
        quint32 newest = 0;
        for (const quint32 uid : serverMails(user, {"INBOX"}).uniqueKeys())
            newest = std::max(newest, uid);
        QVERIFY(localMails(inbox).contains(newest));
        quint32 progress = 0;
        for (const ImapFolderRow& r : MarrowCore::get()->store().imapFolders(account))
            if (r.folder == inbox)
                progress = r.lastUid;
        QCOMPARE(progress, newest);
        QVERIFY(imap.deleteMessages(anotherClientsWord(), {"INBOX"}, {newest}).ok());
        QVERIFY(receive(account));
        const HeldMails here = localMails(inbox);
        QVERIFY(!here.contains(newest));
        QCOMPARE(here.size(), 2);
        const HeldMails server = serverMails(user, {"INBOX"});
        for (quint32 uid : here.uniqueKeys())
            QVERIFY(server.contains(uid));
        QCOMPARE(Singleton<IMailReceiver>::instance()->unSyncOldNumber(inbox), 3);
    }

    // A folder whose UIDVALIDITY changed (made anew on the server with the same mail and one more), after its
    // older mail was collected: every mail here is bound to its new server copy again, none stored twice, the
    // new one received.
    void newUidValidityBindsEveryLocalMail()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QVERIFY(makeFolder(user, ".Work", 5));
        const WindowSetting window(2);
        const int account = addAccount(user);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        const int work = childNamed(MarrowCore::get()->systemFolder(account, MF_INBOX), QStringLiteral("Work"));
        QVERIFY(work > 0);
        QCOMPARE(count(work), 2);
        QVERIFY(Singleton<IMailReceiver>::instance()->syncOld(work, -1, false));
        QVERIFY(drainWorker());
        QCOMPARE(count(work), 5);
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            const HeldMails old = serverMails(user, {"INBOX", "Work"});
            QCOMPARE(old.size(), 5);
            QList<quint32> uids = old.keys();
            std::sort(uids.begin(), uids.end());
            QVERIFY(imap.deleteFolder(anotherClientsWord(), {"INBOX", "Work"}).ok());
            QVERIFY(imap.createFolder({"INBOX", "Work"}).ok());
            for (quint32 uid : qAsConst(uids)) {
                const quint32 marks = old.value(uid).marks;
                QVERIFY(imap.appendMessage({"INBOX", "Work"}, old.value(uid).raw,
                                           ((marks & MAIL_READ) ? int(FlagSeen) : 0) | ((marks & MAIL_STAR) ? int(FlagFlagged) : 0)).ok());
            }
            QVERIFY(imap.appendMessage({"INBOX", "Work"}, "From: a@example.com\r\nSubject: new\r\n\r\nNew.\r\n", 0).ok());
        }
        QVERIFY(receive(account));
        const QString same = difference(localMails(work), serverMails(user, {"INBOX", "Work"}));
        QVERIFY2(same.isEmpty(), qPrintable(same));
    }

    // Untagged answers where RFC 3501 lets a server put them, in the inbox or the 8-bit "Café", in a first receive
    // and a later one: the count of mail that came meanwhile right after the SELECT's tagged OK, in the same read
    // or split over two ("* 7 EXI" with the OK, "STS" before the next answer), is read as the folder's count and
    // not as the next command's answer; a message another client expunged while a fetch's states were asked comes
    // as an EXPUNGE inside that UID FETCH answer, and is neither taken as present nor fails the folder. Every
    // other mail arrives, none twice, nothing is told.
    void unsolicitedAnswersLoseNothing_data()
    {
        QTest::addColumn<QString>("fault");   // as name_relay.py reads it: KIND UID FOLDER
        QTest::addColumn<bool>("later");
        QTest::addColumn<quint32>("expunged");   // the n-th message of the folder, as Dovecot numbers its UIDs
        for (const char* folder : {"INBOX", "INBOX.Caf&AOk-"}) {
            for (bool later : {false, true}) {
                const QByteArray where = QByteArray(later ? ", later receive, " : ", first receive, ")
                    + (qstrcmp(folder, "INBOX") == 0 ? "inbox" : "8-bit folder");
                const QString in = QLatin1Char(' ') + QLatin1String(folder);
                QTest::newRow(QByteArray("EXISTS after the tagged OK" + where).constData())
                    << QStringLiteral("afterok *") + in << later << 0u;
                QTest::newRow(QByteArray("EXISTS split over two reads" + where).constData())
                    << QStringLiteral("splitexists *") + in << later << 0u;
                // A mail the first receive fetches, or the first new one of the later.
                const quint32 uid = later ? 6 : 2;
                QTest::newRow(QByteArray("EXPUNGE inside UID FETCH" + where).constData())
                    << QStringLiteral("expunge %1").arg(uid) + in << later << uid;
            }
        }
    }

    void unsolicitedAnswersLoseNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, later);
        QFETCH(quint32, expunged);
        faultLosesNothing(fault, later, false, QString(), expunged);
    }

    // A server that ends TLS cleanly half-way through an answer, stalls after its first FETCH answer, trickles
    // every answer a byte per 50 ms, or ends its lines with CR alone, in every folder, in a first receive and a
    // later one: the receive ends within seconds (the test's bounds: ZEDO_TEST_NET_BOUNDS), told once in words
    // that say what happened; nothing is removed or stored twice, here or on the server, and the next sound
    // receive brings every mail.
    void boundedWaitsLoseNothing_data()
    {
        QTest::addColumn<QString>("fault");   // as name_relay.py reads it: KIND UID FOLDER
        QTest::addColumn<bool>("later");
        QTest::addColumn<QString>("told");
        const QString lost = QStringLiteral("connection to the server");
        const QString late = QStringLiteral("did not answer in time");
        const QString garbled = QStringLiteral("could not be understood");
        for (bool later : {false, true}) {
            const QByteArray where = later ? ", later receive" : ", first receive";
            QTest::newRow(QByteArray("TLS ended cleanly mid-answer" + where).constData())
                << QStringLiteral("tlsclose * *") << later << lost;
            QTest::newRow(QByteArray("a stall" + where).constData()) << QStringLiteral("stall * *") << later << late;
            QTest::newRow(QByteArray("a trickle" + where).constData()) << QStringLiteral("trickle * *") << later << late;
            QTest::newRow(QByteArray("lines ended by CR alone" + where).constData())
                << QStringLiteral("cronly * *") << later << garbled;
        }
    }

    void boundedWaitsLoseNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, later);
        QFETCH(QString, told);
        faultLosesNothing(fault, later, true, told);
    }

    // Deleting on a server without UID EXPUNGE: only the messages asked for go; one another client marked
    // deleted (not expunged) stays, still marked, in an 8-bit-named folder as in the inbox.
    void deleteWithoutUidplusKeepsOthersMarked_data()
    {
        QTest::addColumn<bool>("eightBit");
        QTest::newRow("inbox") << false;
        QTest::newRow("8-bit folder") << true;
    }

    void deleteWithoutUidplusKeepsOthersMarked()
    {
        QFETCH(bool, eightBit);
        // As the relay lists it (named by the server's own bytes), and as Dovecot names it.
        const QStringList folder = eightBit ? QStringList{"INBOX", rawMailboxPart(QByteArray("Caf\xc3\xa9"))} : QStringList{"INBOX"};
        const QStringList onDovecot = eightBit ? QStringList{"INBOX", "Caf\u00e9"} : QStringList{"INBOX"};
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QVERIFY(makeFolder(user, ".Caf&AOk-", 5));
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString faults = relayDir.filePath(QStringLiteral("fault"));
        QVERIFY(setFault(faults, QStringLiteral("nouidplus * INBOX")));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {QStringLiteral("INBOX.Caf&AOk-=INBOX.Caf\u00e9")}, faults);
        QVERIFY(port > 0);

        ImapSession other(config(user));
        QVERIFY(other.connect().ok());
        QList<MessageState> states;
        QVERIFY(other.listMessages(onDovecot, &states).ok());
        QCOMPARE(states.size(), 5);
        const quint32 othersUid = states.at(0).uid;
        const quint32 oursUid = states.at(1).uid;
        QVERIFY(other.setFlags(onDovecot, {othersUid}, FlagDeleted, true).ok());

        ServerConfig viaRelay = config(user);
        viaRelay.port = port;
        ImapSession ours(viaRelay);
        QVERIFY(ours.connect().ok());
        QVERIFY(!ours.hasCapability(QStringLiteral("UIDPLUS")));
        QVERIFY(ours.deleteMessages(anotherClientsWord(), folder, {oursUid}).ok());

        QVERIFY(other.listMessages(onDovecot, &states).ok());
        QList<quint32> left;
        for (const MessageState& m : qAsConst(states)) {
            left << m.uid;
            if (m.uid == othersUid)
                QVERIFY(m.flags & FlagDeleted);
        }
        QCOMPARE(left.size(), 4);
        QVERIFY(left.contains(othersUid));
        QVERIFY(!left.contains(oursUid));
        relay.kill();
        relay.waitForFinished();
    }

    // One message's FETCH answer left out of a listing that ends with OK, in the inbox or the 8-bit
    // "Café": in a first receive, or in a later one for a mail known here or for the first of
    // two new ones. Nothing is taken as gone and nothing is passed over: the receive removes nothing, and the
    // next sound receive brings every mail the server holds, once.
    void aMissingFetchAnswerLosesNothing_data()
    {
        QTest::addColumn<QString>("fault");   // as name_relay.py reads it: KIND UID FOLDER
        QTest::addColumn<bool>("later");
        for (const char* folder : {"INBOX", "INBOX.Caf&AOk-"}) {
            const QByteArray where = qstrcmp(folder, "INBOX") == 0 ? ", inbox" : ", 8-bit folder";
            const QString in = QLatin1Char(' ') + QLatin1String(folder);
            QTest::newRow(QByteArray("first receive" + where).constData()) << QStringLiteral("drop 3") + in << false;
            QTest::newRow(QByteArray("later receive, a known mail" + where).constData())
                << QStringLiteral("drop 3") + in << true;
            QTest::newRow(QByteArray("later receive, a new mail" + where).constData())
                << QStringLiteral("drop 6") + in << true;
        }
    }

    void aMissingFetchAnswerLosesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, later);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QVERIFY(makeFolder(user, ".Caf&AOk-", 5));
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString faults = relayDir.filePath(QStringLiteral("fault"));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {QStringLiteral("INBOX.Caf&AOk-=INBOX.Caf\u00e9")}, faults);
        QVERIFY(port > 0);
        const int account = relayAccount(user, port);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QList<QStringList> paths{{"INBOX"}, {"INBOX", "Caf\u00e9"}};
        auto localFolder = [&](int f) { return f == 0 ? inbox : childNamed(inbox, QStringLiteral("Caf\u00e9")); };
        QList<HeldMails> before{{}, {}};
        if (later) {
            QVERIFY(receive(account));
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            for (int f = 0; f < paths.size(); ++f) {
                QVERIFY(localFolder(f) > 0);
                before[f] = localMails(localFolder(f));
                QCOMPARE(before.at(f).size(), 5);
                for (int n = 0; n < 2; ++n)
                    QVERIFY(imap.appendMessage(paths.at(f),
                                               QStringLiteral("From: a@example.com\r\nSubject: new %1 in %2\r\n\r\nNew.\r\n")
                                                   .arg(n).arg(f).toUtf8(), 0).ok());
            }
        }
        QVERIFY(setFault(faults, fault));
        QVERIFY(receive(account));
        for (int f = 0; f < paths.size(); ++f) {
            const HeldMails here = localFolder(f) > 0 ? localMails(localFolder(f)) : HeldMails();
            for (auto it = before.at(f).cbegin(); it != before.at(f).cend(); ++it)
                QVERIFY2(here.contains(it.key()), qPrintable(QStringLiteral("folder %1: UID %2 removed").arg(f).arg(it.key())));
            for (quint32 uid : here.uniqueKeys())
                QCOMPARE(here.count(uid), 1);
        }
        QVERIFY(setFault(faults, QString()));
        QVERIFY(receive(account));
        for (int f = 0; f < paths.size(); ++f) {
            QVERIFY(localFolder(f) > 0);
            const QString sameAsServer = difference(localMails(localFolder(f)), serverMails(user, paths.at(f)));
            QVERIFY2(sameAsServer.isEmpty(), qPrintable(QStringLiteral("folder %1: %2").arg(f).arg(sameAsServer)));
        }
        relay.kill();
        relay.waitForFinished();
    }

    // A folder whose answers cannot be read at any receive (the inbox, read first, or the 8-bit "Café")
    // costs that folder only: every other folder receives its new mail in the same receive, the person is
    // told once, and the failing folder keeps what it has until it answers soundly again.
    void aFolderThatFailsLeavesTheOthersReceiving_data()
    {
        QTest::addColumn<int>("failing");   // index into the folders below
        QTest::newRow("the inbox fails") << 0;
        QTest::newRow("the 8-bit folder fails") << 1;
    }

    void aFolderThatFailsLeavesTheOthersReceiving()
    {
        QFETCH(int, failing);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QVERIFY(makeFolder(user, ".Caf&AOk-", 2));
        QVERIFY(makeFolder(user, ".Keep", 1));
        QVERIFY(makeFolder(user, ".Keep.Deep", 1));   // synchronised after both, whatever the listing's order
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        const QString faults = relayDir.filePath(QStringLiteral("fault"));
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {QStringLiteral("INBOX.Caf&AOk-=INBOX.Caf\u00e9")}, faults);
        QVERIFY(port > 0);
        const int account = relayAccount(user, port);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const int keep = childNamed(inbox, QStringLiteral("Keep"));
        const QList<QStringList> paths{{"INBOX"}, {"INBOX", "Caf\u00e9"}, {"INBOX", "Keep"}, {"INBOX", "Keep", "Deep"}};
        const QStringList dovecotNames{QStringLiteral("INBOX"), QStringLiteral("INBOX.Caf&AOk-")};
        const QList<int> folders{inbox, childNamed(inbox, QStringLiteral("Caf\u00e9")), keep,
                                 keep > 0 ? childNamed(keep, QStringLiteral("Deep")) : -1};
        QList<int> counts;
        for (int f = 0; f < folders.size(); ++f) {
            QVERIFY(folders.at(f) > 0);
            counts << count(folders.at(f));
        }
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            for (int f = 0; f < paths.size(); ++f)
                QVERIFY(imap.appendMessage(paths.at(f),
                                           QStringLiteral("From: a@example.com\r\nSubject: new in %1\r\n\r\nNew.\r\n")
                                               .arg(f).toUtf8(), 0).ok());
        }
        QVERIFY(setFault(faults, QStringLiteral("badflag * ") + dovecotNames.at(failing)));
        g_warnings.clear();
        QVERIFY(receive(account));
        QCOMPARE(g_warnings.size(), 1);
        // The warning names the folder that failed as the folder list shows it (never its wire name), and
        // no folder that received.
        const QString warning = g_warnings.first();
        const QStringList shown{QStringLiteral("Inbox"), QStringLiteral("Inbox/Caf\u00e9")};
        QVERIFY2(warning.contains(QLatin1Char(' ') + shown.at(failing) + QLatin1Char('.')), qPrintable(warning));
        QVERIFY2(!warning.contains(QStringLiteral("&AOk-")) && !warning.contains(QStringLiteral("Keep"))
                     && !warning.contains(QLatin1Char(' ') + shown.at(1 - failing) + QLatin1Char('.')),
                 qPrintable(warning));
        for (int f = 0; f < folders.size(); ++f)
            QCOMPARE(count(folders.at(f)), counts.at(f) + (f == failing ? 0 : 1));
        QVERIFY(setFault(faults, QString()));
        g_warnings.clear();
        QVERIFY(receive(account));
        QCOMPARE(g_warnings.size(), 0);
        for (int f = 0; f < folders.size(); ++f) {
            const QString sameAsServer = difference(localMails(folders.at(f)), serverMails(user, paths.at(f)));
            QVERIFY2(sameAsServer.isEmpty(), qPrintable(QStringLiteral("folder %1: %2").arg(f).arg(sameAsServer)));
        }
        relay.kill();
        relay.waitForFinished();
    }

    // A server folder named in 8-bit beside its valid namesake ("Café" as INBOX.Caf&AOk- and as an 8-bit
    // INBOX.Caf\xc3\xa9): two local folders, each with its own mail, none downloaded twice, whether the valid one
    // was received before the other appeared or both came in one listing.
    void eightBitBesideItsNamesake_data()
    {
        QTest::addColumn<bool>("validFirst");
        QTest::newRow("the 8-bit folder appears later") << true;
        QTest::newRow("both in the first listing") << false;
    }

    void eightBitBesideItsNamesake()
    {
        QFETCH(bool, validFirst);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        // Dovecot keeps the 8-bit one as INBOX.Cafe8, which the relay lists as INBOX.Caf\xc3\xa9.
        QVERIFY(makeFolder(user, ".Caf&AOk-", 2));
        if (!validFirst)
            QVERIFY(makeFolder(user, ".Cafe8", 1));
        QTemporaryDir relayDir;
        QVERIFY(relayDir.isValid());
        QProcess relay;
        const int port = startRelay(&relay, relayDir, {QStringLiteral("INBOX.Cafe8=INBOX.Caf\u00e9")});
        QVERIFY(port > 0);
        const int account = relayAccount(user, port);
        QVERIFY(account > 0);
        QVERIFY(receive(account));
        if (validFirst)
            QVERIFY(makeFolder(user, ".Cafe8", 1));
        QVERIFY(receive(account));
        QVERIFY(receive(account));

        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        QStringList names;
        for (int c : MarrowCore::get()->folder(inbox).children)
            names << MarrowCore::get()->folder(c).row.name;
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Caf\u00e9"), QStringLiteral("Caf\u00e9 (2)")}));
        // Each local folder holds the mail of the server folder it is bound to, once.
        const HeldMails valid = serverMails(user, {"INBOX", "Caf\u00e9"});
        const HeldMails eightBit = serverMails(user, {"INBOX", "Cafe8"});
        QCOMPARE(valid.size(), 2);
        QCOMPARE(eightBit.size(), 1);
        QSet<QString> bound;
        for (int c : MarrowCore::get()->folder(inbox).children) {
            QString key;
            for (const ImapFolderRow& r : MarrowCore::get()->store().imapFolders(account))
                if (r.folder == c)
                    key = r.path;
            QVERIFY(!key.isEmpty());
            bound.insert(key);
            const bool isValid = ImapSync::decodePath(key) == QStringList{"INBOX", "Caf\u00e9"};
            const QString same = difference(localMails(c), isValid ? valid : eightBit);
            QVERIFY2(same.isEmpty(), qPrintable(MarrowCore::get()->folder(c).row.name + QStringLiteral(": ") + same));
        }
        QCOMPARE(bound.size(), 2);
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

    void cleanupTestCase()
    {
        DeleteNotify(onResult, this);
        tearDown();
    }
};

QTEST_GUILESS_MAIN(RawNamesTest)
#include "tst_rawnames.moc"
