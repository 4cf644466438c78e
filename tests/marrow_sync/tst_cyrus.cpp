// The mirror against a second server, Cyrus IMAP (cyrus.sh, a server of this program's own on loopback with the
// test certificate): a mail copied or moved here into another folder of the account is in that folder on the
// server after the next receive, once, the original where the change left it; here as there after one more
// receive. Marks, deletions and folders travel both ways; a draft saved twice is there once; a folder made anew
// there (every UID new) brings only its new mail.
#include "SeedMail.h"
#include "SyncTestBase.h"

#include "marrow/IMailFolder.h"
#include "marrow/MailStore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace SeedMail;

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

    QHash<quint32, int> serverFlags(const QString& user, const QString& folder)
    {
        ImapSession imap(cyrusConfig(user));
        QHash<quint32, int> out;
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages({folder}, &states).ok())
            return {{0, -1}};
        for (const MessageState& s : states)
            out.insert(s.uid, s.flags);
        return out;
    }

    QStringList serverFolders(const QString& user)
    {
        ImapSession imap(cyrusConfig(user));
        ListedFolders listed;
        if (!imap.connect().ok() || !imap.listFolders(&listed).ok() || !listed.whole)
            return {QStringLiteral("<unreadable>")};
        QStringList out;
        for (const RemoteFolder& f : qAsConst(listed.rows))
            out << f.path.join(QLatin1Char('/'));
        return sorted(out);
    }

    int cyrusAccount(const QString& user)
    {
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"),
                                                  m_cyrusPort);
        a.recvInterval = 0;
        const int account = EngineTest::addServerAccount(servers, a, user);
        return account > 0 && receive(account) ? account : -1;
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

        const int account = cyrusAccount(user);
        QVERIFY(account > 0);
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

    // Read and starred here, then on the server (another client); deleted into Trash and for good here, and
    // by another client there; a folder made here, and one made there.
    void marksDeletionsAndFoldersTravelBothWays()
    {
        const QString user = seededUser();
        QVERIFY(!user.isEmpty());
        const int account = cyrusAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();
        const int inbox = core->systemFolder(account, MF_INBOX);
        const int trash = core->systemFolder(account, MF_DELETED);
        const int invoice = mailWithId(inbox, kInvoice);
        const int lunch = mailWithId(inbox, kLunch);
        const int budget = mailWithId(inbox, kBudget);
        const int welcome = mailWithId(inbox, kWelcome);
        QVERIFY(trash > 0 && invoice > 0 && lunch > 0 && budget > 0 && welcome > 0);

        // Marks, here -> there.
        QVERIFY(mailApi()->SetReaded(invoice, true));
        QVERIFY(mailApi()->SetStar(invoice, true));
        QVERIFY(drainWorker());
        QCOMPARE(serverFlags(user, QStringLiteral("INBOX")).value(uidOf(invoice)) & (FlagSeen | FlagFlagged),
                 FlagSeen | FlagFlagged);
        // There -> here, at the next receive.
        {
            ImapSession imap(cyrusConfig(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.setFlags({"INBOX"}, {uidOf(lunch)}, FlagSeen | FlagFlagged, true).ok());
            QVERIFY(imap.setFlags({"INBOX"}, {uidOf(invoice)}, FlagSeen, false).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(mailApi()->isReaded(lunch) && mailApi()->isStar(lunch));
        QVERIFY(!mailApi()->isReaded(invoice) && mailApi()->isStar(invoice));

        // Deleted here: into the server's Trash, then gone from it; deleted for good at once.
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(drainWorker());
        QCOMPARE(mailApi()->Folder(lunch), trash);
        QCOMPARE(serverIds(user, QStringLiteral("Trash")), QStringList{kLunch});
        QVERIFY(Singleton<IMailList>::instance()->del({lunch}));
        QVERIFY(Singleton<IMailList>::instance()->completelyDelete({budget}, true));
        QVERIFY(drainWorker());
        QVERIFY(!core->hasMail(lunch) && !core->hasMail(budget));
        QCOMPARE(serverIds(user, QStringLiteral("Trash")), QStringList());
        QCOMPARE(serverIds(user, QStringLiteral("INBOX")), sorted({kWelcome, kUnicode, kInvoice}));
        // Deleted there by another client: gone here at the next receive.
        {
            ImapSession imap(cyrusConfig(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.deleteMessages(anotherClientsWord(), {"INBOX"}, {uidOf(welcome)}).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(!core->hasMail(welcome));
        QCOMPARE(localIds(inbox), sorted({kUnicode, kInvoice}));

        // A folder made here, with a mail moved into it; one made there.
        const int projects = IMailFolder::Instance()->Add(account, QStringLiteral("Projects"), MF_USER);
        QVERIFY(projects > 0);
        QVERIFY(Singleton<IMailList>::instance()->move({invoice}, projects));
        QVERIFY(drainWorker());
        QVERIFY2(serverFolders(user).contains(QStringLiteral("Projects")), qPrintable(serverFolders(user).join(", ")));
        QCOMPARE(serverIds(user, QStringLiteral("Projects")), QStringList{kInvoice});
        {
            ImapSession imap(cyrusConfig(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.createFolder({"Archive"}).ok());
        }
        QVERIFY(receive(account));
        QVERIFY(childNamed(account, QStringLiteral("Archive")) > 0);
        QCOMPARE(localIds(projects), QStringList{kInvoice});
        QCOMPARE(localIds(inbox), serverIds(user, QStringLiteral("INBOX")));
        QVERIFY(core->store().imapOps(account).isEmpty());
    }

    void draftsAndANewUidValidity()
    {
        const QString user = seededUser();
        QVERIFY(!user.isEmpty());
        const int account = cyrusAccount(user);
        QVERIFY(account > 0);
        MarrowCore* core = MarrowCore::get();

        // A draft saved twice: one copy on the server, the second version, bound to the draft here.
        MAIL_INFO info = draftInfo(account, user, QStringLiteral("First version"));
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(info));
        QVERIFY(drainWorker());
        info.subject = QStringLiteral("Second version");
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(info));
        QVERIFY(drainWorker());
        QHash<quint32, int> drafts = serverFlags(user, QStringLiteral("Drafts"));
        QCOMPARE(drafts.size(), 1);
        const quint32 draftUid = drafts.keys().first();
        QVERIFY(drafts.value(draftUid) & FlagDraft);
        QCOMPARE(uidOf(info.mailId), draftUid);
        QVERIFY(receive(account));
        QCOMPARE(MarrowCore::get()->viewIds(core->systemFolder(account, MF_DRAFTS)).size(), 1);

        // Work made anew by another client with its two mails and one more: every UID is new.
        const int work = childNamed(account, QStringLiteral("Work"));
        QVERIFY(work > 0);
        const QVector<int> before = core->viewIds(work);
        QCOMPARE(before.size(), 2);
        {
            ImapSession imap(cyrusConfig(user));
            QVERIFY(imap.connect().ok());
            QList<MessageState> states;
            QVERIFY(imap.listMessages({"Work"}, &states).ok());
            QList<QByteArray> saved;
            for (const MessageState& st : qAsConst(states)) {
                FetchedMessage m;
                QVERIFY(imap.fetchMessage({"Work"}, st.uid, &m).ok());
                saved << m.raw;
            }
            QVERIFY(imap.deleteFolder(anotherClientsWord(), {"Work"}).ok());
            QVERIFY(imap.createFolder({"Work"}).ok());
            saved << MarrowTest::makeMail(QStringLiteral("After the move"), QStringLiteral("a@example.org"),
                                          user + QStringLiteral("@example.com"), QDateTime::currentDateTime(),
                                          QStringLiteral("new"));
            for (const QByteArray& raw : qAsConst(saved))
                QVERIFY(imap.appendMessage({"Work"}, raw, 0).ok());
        }
        QVERIFY(receive(account));
        QCOMPARE(core->viewIds(work).size(), 3);
        const QHash<quint32, int> now = serverFlags(user, QStringLiteral("Work"));
        QCOMPARE(now.size(), 3);
        for (int id : before) {
            QVERIFY(core->hasMail(id));
            QVERIFY(now.contains(uidOf(id)));
        }
        QVERIFY(receive(account));
        QCOMPARE(core->viewIds(work).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestCyrus)
#include "tst_cyrus.moc"
