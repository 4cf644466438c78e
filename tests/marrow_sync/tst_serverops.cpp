// The changes queued for the server against the test Dovecot, through op_relay.py where the server's answer
// must be written otherwise or the line must break: a COPYUID whose sets are not in the order of the UIDs binds
// each copy to its own mail; without UID EXPUNGE, a search of the deleted marks answered without its line, or a
// line broken while other messages' marks are lifted, expunges nothing of another client's and leaves every
// mark as it was; a copy or move whose answer was lost is made once; a copy into a folder of the server is
// there after the next receive, once.
#include "SyncTestBase.h"

#include "marrow/MailStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// The seed mailbox's mails by Message-ID (tests/data/marrow_net/maildir).
const QString kWelcome = QStringLiteral("<20261102091240.5521@example.org>");
const QString kBudget = QStringLiteral("<CAB7x0=budget2027@example.net>");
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
        QCOMPARE(serverIds(user, {"INBOX"}), sorted({kWelcome, kBudget, kInvoice, kLunch, QStringLiteral("<meeting-notes-1104@example.cn>"), kept}));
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
                 sorted({kWelcome, kBudget, kInvoice, QStringLiteral("<meeting-notes-1104@example.cn>")}));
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
        const QStringList inboxIds = sorted({kWelcome, kBudget, kInvoice, QStringLiteral("<meeting-notes-1104@example.cn>")});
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
};

QTEST_GUILESS_MAIN(TestServerOps)
#include "tst_serverops.moc"
