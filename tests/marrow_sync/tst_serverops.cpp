// The changes queued for the server against the test Dovecot, through op_relay.py where the server's answer
// must be written otherwise or the line must break: a COPYUID whose sets are not in the order of the UIDs binds
// each copy to its own mail; without UID EXPUNGE, a search of the deleted marks answered without its line, or a
// line broken while other messages' marks are lifted, expunges nothing of another client's and leaves every
// mark as it was; a copy or move whose answer was lost, or whose program was killed before it came, is made
// once, a mail without a Message-ID too; a folder deletion cut during its move to Trash puts each message
// there once; a copy into a folder of the server is there after the next receive, once.
#include "SeedMail.h"
#include "SyncTestBase.h"

#include "marrow/MailStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace {

using namespace SeedMail;

// A mail without a Message-ID, told by its subject.
QByteArray mailWithoutId(const QString& subject)
{
    return QStringLiteral("From: a@example.com\r\nTo: b@example.com\r\nSubject: %1\r\n"
                          "Date: Tue, 03 Nov 2026 10:00:00 +0000\r\n\r\n%1.\r\n")
        .arg(subject)
        .toUtf8();
}

QString headerOf(const QByteArray& raw, const QByteArray& name)
{
    for (const QByteArray& line : raw.split('\n')) {
        if (line.trimmed().isEmpty())
            break;
        if (line.toLower().startsWith(name.toLower() + ':'))
            return QString::fromLatin1(line.mid(name.size() + 1).trimmed());
    }
    return QString();
}

}

class TestServerOps : public SyncTestBase {
    Q_OBJECT

    QTemporaryDir m_relayDir;
    QProcess m_relay;
    int m_relayPort = 0;

    QString faultsFile() const { return m_relayDir.filePath(QStringLiteral("faults")); }

    bool setFaults(const QStringList& faults)
    {
        QSaveFile f(faultsFile());
        const QByteArray text = (faults.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
    }

    QStringList faults() const
    {
        QFile f(faultsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // op_relay.py in front of Dovecot's plain IMAP port; its port, 0 when it did not start.
    int startRelay()
    {
        const QString portFile = m_relayDir.filePath(QStringLiteral("port"));
        const QStringList args{qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/op_relay.py"),
                               portFile, QString::number(servers.port(QStringLiteral("imap"))),
                               servers.runtime() + QStringLiteral("/tls/cert.pem"),
                               servers.runtime() + QStringLiteral("/tls/key.pem"), faultsFile()};
        m_relay.setProcessChannelMode(QProcess::ForwardedChannels);
        m_relay.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_relay.waitForStarted())
            return 0;
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(portFile) && m_relay.state() != QProcess::NotRunning && t.elapsed() < 60000)
            QTest::qWait(50);
        QFile f(portFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    // The user's account through the relay, received once (the seed mailbox mirrored here); -1 when a step failed.
    int relayedAccount(const QString& user)
    {
        if (user.isEmpty() || m_relayPort <= 0)
            return -1;
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                                  m_relayPort);
        a.recvInterval = 0;
        const int account = EngineTest::addServerAccount(servers, a, user);
        return account > 0 && receive(account) ? account : -1;
    }

    // The Message-IDs of the messages the server folder holds (read straight from Dovecot), sorted: a message
    // held twice is there twice.
    QStringList serverIds(const QString& user, const QStringList& folder)
    {
        ImapSession imap(config(user));
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages(folder, &states).ok())
            return {QStringLiteral("<unreadable>")};
        QStringList out;
        for (const MessageState& s : qAsConst(states)) {
            FetchedMessage m;
            if (!imap.fetchMessage(folder, s.uid, &m).ok())
                return {QStringLiteral("<unreadable>")};
            out << messageIdOf(m.raw);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The subjects of the messages the server folder holds, sorted: a message held twice is there twice.
    QStringList serverSubjects(const QString& user, const QStringList& folder)
    {
        ImapSession imap(config(user));
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages(folder, &states).ok())
            return {QStringLiteral("<unreadable>")};
        QStringList out;
        for (const MessageState& s : qAsConst(states)) {
            FetchedMessage m;
            if (!imap.fetchMessage(folder, s.uid, &m).ok())
                return {QStringLiteral("<unreadable>")};
            out << headerOf(m.raw, "Subject");
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    QStringList serverFolders(const QString& user) { return peek(user, {QStringLiteral("list")}); }

    // The same of a local folder.
    static QStringList localIds(int folder)
    {
        QStringList out;
        for (int id : MarrowCore::get()->viewIds(folder))
            out << MarrowCore::get()->mail(id).messageId.trimmed();
        std::sort(out.begin(), out.end());
        return out;
    }

    static int mailWithId(int folder, const QString& messageId)
    {
        for (int id : MarrowCore::get()->viewIds(folder))
            if (MarrowCore::get()->mail(id).messageId.trimmed() == messageId)
                return id;
        return -1;
    }

    static QStringList sorted(QStringList ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private slots:
    void initTestCase()
    {
        setUp();
        QVERIFY(m_relayDir.isValid());
        QVERIFY(setFaults({}));
        m_relayPort = startRelay();
        QVERIFY(m_relayPort > 0);
    }

    void cleanupTestCase()
    {
        m_relay.kill();
        m_relay.waitForFinished();
        tearDown();
    }

    void cleanup() { QVERIFY(setFaults({})); }

    // Both mails of Work moved to the inbox in one command, the server's COPYUID naming the pairs from the last
    // to the first; then one of them deleted here for good: its own copy goes on the server, the other stays.
    void copyuidPairsByPosition_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("the first deleted") << kPlan << kReview;
        QTest::newRow("the second deleted") << kReview << kPlan;
    }

    void copyuidPairsByPosition()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, kept);
        const QString user = freshUser();
        const int account = relayedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int work = childNamed(account, QStringLiteral("Work"));
        const QVector<int> both{mailWithId(work, kPlan), mailWithId(work, kReview)};
        QVERIFY(both[0] > 0 && both[1] > 0);
        QVERIFY(setFaults({QStringLiteral("copyuid-reversed")}));
        QVERIFY(Singleton<IMailList>::instance()->move(both, inbox));
        QVERIFY(drainWorker());
        QVERIFY(core->store().imapOps(account).isEmpty());
        QCOMPARE(serverIds(user, {"Work"}), QStringList());
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({mailWithId(inbox, deleted)}, true));
        QVERIFY(drainWorker());
        QVERIFY(core->store().imapOps(account).isEmpty());
        QCOMPARE(serverIds(user, {"INBOX"}), sorted({kWelcome, kBudget, kInvoice, kLunch, kUnicode, kept}));
        QVERIFY(receive(account));
        QCOMPARE(localIds(inbox), serverIds(user, {"INBOX"}));
    }

    // Without UID EXPUNGE: another client marked the invoice deleted; the lunch mail is deleted here for good.
    // The first flush goes wrong (a search answered without its line, or the line broken after the invoice's
    // mark was lifted); the next one is sound. The invoice is never expunged and keeps its mark; the lunch mail
    // goes.
    void othersMarksSurviveAPlainExpunge_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("search without its line") << QStringLiteral("nosearch");
        QTest::newRow("cut after the marks are lifted") << QStringLiteral("cut ^UID STORE \\S+ -FLAGS");
        QTest::newRow("cut after the expunge") << QStringLiteral("cut ^EXPUNGE");
    }

    void othersMarksSurviveAPlainExpunge()
    {
        QFETCH(QString, fault);
        const QString user = freshUser();
        QVERIFY(setFaults({QStringLiteral("nouidplus")}));
        const int account = relayedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int lunch = mailWithId(inbox, kLunch);
        const quint32 invoiceUid = uidOf(mailWithId(inbox, kInvoice));
        QVERIFY(lunch > 0 && invoiceUid > 0);
        {
            ImapSession other(config(user));
            QVERIFY(other.connect().ok());
            QVERIFY(other.setFlags({"INBOX"}, {invoiceUid}, FlagDeleted, true).ok());
        }
        QVERIFY(setFaults({QStringLiteral("nouidplus"), fault}));
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({lunch}, true));
        QVERIFY(drainWorker());
        QVERIFY(!faults().contains(fault) || fault == QLatin1String("nosearch"));   // the cut happened
        QVERIFY(serverIds(user, {"INBOX"}).contains(kInvoice));
        QVERIFY(!core->store().imapOps(account).isEmpty() || fault == QLatin1String("cut ^EXPUNGE"));
        // The next flush, sound.
        QVERIFY(setFaults({QStringLiteral("nouidplus")}));
        QVERIFY(receive(account));
        QVERIFY(core->store().imapOps(account).isEmpty());
        QCOMPARE(serverIds(user, {"INBOX"}),
                 sorted({kWelcome, kBudget, kInvoice, kUnicode}));
        const QHash<quint32, int> flags = serverFlags(user, {"INBOX"});
        QVERIFY(flags.contains(invoiceUid));
        QVERIFY(flags.value(invoiceUid) & FlagDeleted);
    }

    // A change that makes a copy on the server, its line broken at the step named (or not at all): after the
    // next flush and receive the copy is on the server once, the original gone where the change moved it, and
    // here each mail once, as there.
    void aCopyIsMadeOnce_data()
    {
        QTest::addColumn<bool>("move");   // else a copy
        QTest::addColumn<QString>("fault");
        QTest::newRow("copy") << false << QString();
        QTest::newRow("copy, cut after APPEND") << false << QStringLiteral("cut ^APPEND ");
        QTest::newRow("copy, without UIDPLUS") << false << QStringLiteral("nouidplus");
        QTest::newRow("move") << true << QString();
        QTest::newRow("move, cut after UID COPY") << true << QStringLiteral("cut ^UID COPY ");
        QTest::newRow("move, cut after the original's deleted mark")
            << true << QStringLiteral("cut ^UID STORE \\S+ \\+FLAGS\\.SILENT \\(\\\\Deleted\\)");
        QTest::newRow("move without UIDPLUS, cut after UID COPY") << true << QStringLiteral("cut ^UID COPY ");
    }

    void aCopyIsMadeOnce()
    {
        QFETCH(bool, move);
        QFETCH(QString, fault);
        const bool bare = QByteArray(QTest::currentDataTag()).contains("UIDPLUS");
        const QString user = freshUser();
        QVERIFY(setFaults(bare ? QStringList{QStringLiteral("nouidplus")} : QStringList()));
        const int account = relayedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int work = childNamed(account, QStringLiteral("Work"));
        const int lunch = mailWithId(inbox, kLunch);
        QVERIFY(lunch > 0 && work > 0);
        QStringList faultsNow = bare ? QStringList{QStringLiteral("nouidplus")} : QStringList();
        if (!fault.isEmpty() && fault != QLatin1String("nouidplus"))
            faultsNow << fault;
        QVERIFY(setFaults(faultsNow));
        if (move)
            QVERIFY(Singleton<IMailList>::instance()->move({lunch}, work));
        else
            QVERIFY(Singleton<IMailList>::instance()->copy({lunch}, work, false, false, nullptr));
        QVERIFY(drainWorker());
        if (fault.startsWith(QLatin1String("cut ")))
            QVERIFY2(!faults().contains(fault), "the line was not cut");
        QVERIFY(setFaults(bare ? QStringList{QStringLiteral("nouidplus")} : QStringList()));
        QVERIFY(receive(account));
        QVERIFY(core->store().imapOps(account).isEmpty());
        const QStringList inboxIds = sorted({kWelcome, kBudget, kInvoice, kUnicode});
        QCOMPARE(serverIds(user, {"INBOX"}), move ? inboxIds : sorted(inboxIds + QStringList{kLunch}));
        QCOMPARE(serverIds(user, {"Work"}), sorted({kPlan, kReview, kLunch}));
        // Here as there, and so after one more receive: the copy is bound, not taken for new mail.
        QCOMPARE(localIds(work), serverIds(user, {"Work"}));
        QCOMPARE(localIds(inbox), serverIds(user, {"INBOX"}));
        QVERIFY(uidOf(mailWithId(work, kLunch)) > 0);
        QVERIFY(receive(account));
        QCOMPARE(localIds(work), serverIds(user, {"Work"}));
        QCOMPARE(localIds(inbox), serverIds(user, {"INBOX"}));
    }

    // The engine in a process of its own makes the change; the relay passes the command to Dovecot, which makes
    // the copy, and keeps its answer back until the process is killed. The next start of the engine writes the
    // change again: the copy is on the server once, the original gone where the change moved it.
    void aChangeKilledBeforeItsAnswerIsMadeOnce_data()
    {
        QTest::addColumn<bool>("move");   // else a copy
        QTest::addColumn<QString>("hold");
        QTest::newRow("move, killed before the UID COPY's answer") << true << QStringLiteral("hold ^UID COPY ");
        QTest::newRow("copy, killed before the APPEND's answer") << false << QStringLiteral("hold ^APPEND ");
    }

    void aChangeKilledBeforeItsAnswerIsMadeOnce()
    {
        QFETCH(bool, move);
        QFETCH(QString, hold);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QFile::remove(faultsFile() + QStringLiteral(".held"));
        QVERIFY(setFaults({hold}));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MARROW_NET_STATE"), servers.state);
        const QString port = QString::number(m_relayPort);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(MARROW_SERVEROPS_CHILD),
                    {root.path(), user, port, QStringLiteral("change"),
                     move ? QStringLiteral("move") : QStringLiteral("copy"), kLunch});
        QVERIFY(child.waitForStarted());
        // Until the relay holds the answer back (the copy made on the server); the child's output is read as it
        // comes, so that it never waits on a full pipe.
        QByteArray output;
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(faultsFile() + QStringLiteral(".held")) && child.state() == QProcess::Running
               && t.elapsed() < 200000) {
            child.waitForReadyRead(50);
            output += child.readAll();
        }
        QVERIFY2(QFile::exists(faultsFile() + QStringLiteral(".held")),
                 qPrintable(QStringLiteral("the answer was not held back; the child said: ")
                            + QString::fromLocal8Bit(output + child.readAll())));
        QVERIFY2(child.state() == QProcess::Running, "the child ended before it was killed");
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(setFaults({}));
        QCOMPARE(serverIds(user, {"Work"}), sorted({kPlan, kReview, kLunch}));   // the copy was made
        // The next start.
        QProcess again;
        again.setProcessEnvironment(env);
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(QStringLiteral(MARROW_SERVEROPS_CHILD), {root.path(), user, port, QStringLiteral("again")});
        QVERIFY(again.waitForStarted());
        QVERIFY(again.waitForFinished(200000));
        QVERIFY2(again.exitStatus() == QProcess::NormalExit && again.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(again.readAll())));
        const QStringList inboxIds = sorted({kWelcome, kBudget, kInvoice, kUnicode});
        QCOMPARE(serverIds(user, {"INBOX"}), move ? inboxIds : sorted(inboxIds + QStringList{kLunch}));
        QCOMPARE(serverIds(user, {"Work"}), sorted({kPlan, kReview, kLunch}));
    }

    // A mail without a Message-ID in the inbox, copied (APPEND) or moved (UID COPY) to Work, the line cut
    // before the answer: after the next flush and receive it is in Work once, and here as there.
    void aMailWithoutMessageIdIsCopiedOnce_data()
    {
        QTest::addColumn<bool>("move");   // else a copy
        QTest::addColumn<QString>("fault");
        QTest::newRow("copy, cut after APPEND") << false << QStringLiteral("cut ^APPEND ");
        QTest::newRow("move, cut after UID COPY") << true << QStringLiteral("cut ^UID COPY ");
    }

    void aMailWithoutMessageIdIsCopiedOnce()
    {
        QFETCH(bool, move);
        QFETCH(QString, fault);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const QString subject = QStringLiteral("Without an id");
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.appendMessage({"INBOX"}, mailWithoutId(subject), 0).ok());
            // Another message of the same size, and one of the same headers, in Work: neither is the copy.
            QVERIFY(imap.appendMessage({"Work"}, mailWithoutId(QStringLiteral("Without an ID")), 0).ok());
            QVERIFY(imap.appendMessage({"Work"}, mailWithoutId(subject) + "More.\r\n", 0).ok());
        }
        const int account = relayedAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int work = childNamed(account, QStringLiteral("Work"));
        const int mail = idOf(inbox, subject);
        QVERIFY(mail > 0 && work > 0);
        QVERIFY(core->mail(mail).messageId.trimmed().isEmpty());
        const QStringList workBefore = serverSubjects(user, {"Work"});
        QVERIFY(setFaults({fault}));
        if (move)
            QVERIFY(Singleton<IMailList>::instance()->move({mail}, work));
        else
            QVERIFY(Singleton<IMailList>::instance()->copy({mail}, work, false, false, nullptr));
        QVERIFY(drainWorker());
        QVERIFY2(!faults().contains(fault), "the line was not cut");
        QVERIFY(setFaults({}));
        QVERIFY(receive(account));
        QVERIFY(core->store().imapOps(account).isEmpty());
        QCOMPARE(serverSubjects(user, {"Work"}), sorted(workBefore + QStringList{subject}));
        QCOMPARE(serverSubjects(user, {"INBOX"}).count(subject), move ? 0 : 1);
        QVERIFY(receive(account));
        QCOMPARE(serverSubjects(user, {"Work"}), sorted(workBefore + QStringList{subject}));
        QCOMPARE(count(work), int(workBefore.size()) + 1);
    }

    // A folder deleted here whose mail came to the server after the last receive: its move to the server's Trash
    // is cut at the step named. After the next flush the folder is gone and each of its messages is in Trash once.
    void aFolderDeletionCutMovesItsMailOnce_data()
    {
        QTest::addColumn<bool>("messageIds");
        QTest::addColumn<QString>("fault");
        const QString copy = QStringLiteral("cut ^UID COPY ");
        const QString marks = QStringLiteral("cut ^UID STORE \\S+ \\+FLAGS\\.SILENT \\(\\\\Deleted\\)");
        QTest::newRow("mail with Message-IDs, cut after UID COPY") << true << copy;
        QTest::newRow("mail without Message-IDs, cut after UID COPY") << false << copy;
        QTest::newRow("mail without Message-IDs, cut after the deleted marks") << false << marks;
    }

    void aFolderDeletionCutMovesItsMailOnce()
    {
        QFETCH(bool, messageIds);
        QFETCH(QString, fault);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        QVERIFY(peek(user, {QStringLiteral("create"), QStringLiteral("Box")}).isEmpty());
        const int account = relayedAccount(user);
        QVERIFY(account > 0);
        const int box = childNamed(account, QStringLiteral("Box"));
        QVERIFY(box > 0);
        QStringList all;
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            for (int n = 1; n <= 3; ++n) {
                const QString subject = QStringLiteral("Box %1").arg(n);
                QByteArray raw = mailWithoutId(subject);
                if (messageIds)
                    raw.prepend(QStringLiteral("Message-ID: <box-%1@example.com>\r\n").arg(n).toUtf8());
                QVERIFY(imap.appendMessage({"Box"}, raw, 0).ok());
                all << subject;
            }
        }
        QCOMPARE(serverSubjects(user, {"Trash"}), QStringList());
        QVERIFY(setFaults({fault}));
        QVERIFY(IMailFolder::Instance()->Delete(box));
        QVERIFY(drainWorker());
        QVERIFY2(!faults().contains(fault), "the line was not cut");
        QVERIFY(setFaults({}));
        QVERIFY(receive(account));
        QVERIFY(MarrowCore::get()->store().imapOps(account).isEmpty());
        QVERIFY(!serverFolders(user).contains(QStringLiteral("Box")));
        QCOMPARE(serverSubjects(user, {"Trash"}), all);
        // Here as there: each once in the trash.
        QVERIFY(receive(account));
        QCOMPARE(count(MarrowCore::get()->systemFolder(account, MF_DELETED)), int(all.size()));
    }
};

QTEST_GUILESS_MAIN(TestServerOps)
#include "tst_serverops.moc"
