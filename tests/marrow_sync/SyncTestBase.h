#pragma once
// Shared set-up of the IMAP mirror tests: the engine on a temp data root, a fresh Dovecot user per case,
// accounts on the sync fixture servers and a look at what the server holds.
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/ImapSync.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QAtomicInt>
#include <QProcess>
#include <QElapsedTimer>
#include <atomic>

using namespace marrow::net;

namespace SyncTest {

// Counted and recorded on the accounts' and the worker's threads, read on the test's.
inline std::atomic<int> g_treeChanges{0};
inline EngineTest::BusRecord<HistoryReceiceFinishData> g_history;
inline std::atomic<int> g_progressEvents{0};

inline void onFolder(int event, void*, void*)
{
    if (event == EV_FOLDER_TREE_CHANGED)
        ++g_treeChanges;
}

inline void onHistory(int event, void* data, void*)
{
    if (event != EV_HISTORY_RECV_FINISHED)
        return;
    if (const HistoryReceiceFinishData* history = busPayload<EV_HISTORY_RECV_FINISHED>(data))
        g_history.add(*history);
}

inline void onWork(int event, void* data, void*)
{
    if (event != EV_WORK_CHANGED)
        return;
    const WorkEvent* work = busPayload<EV_WORK_CHANGED>(data);
    if (work && work->kind == WorkProgress)
        ++g_progressEvents;
}

inline IMail* mailApi() { return Singleton<IMail>::instance(); }

}

using namespace SyncTest;

class SyncTestBase : public QObject {
protected:
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    int m_users = 0;

    // A fresh Dovecot user with the seed mailbox: INBOX 5, Sent 1, Drafts 0, Trash 0, Spam 1, Work 2.
    QString freshUser()
    {
        const QString name = QStringLiteral("sync%1x%2").arg(QCoreApplication::applicationPid()).arg(++m_users);
        if (!servers.run(QStringLiteral("add-user"), name))
            return QString();
        return name;
    }

    int addAccount(const QString& user, bool imap = true)
    {
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"),
                                                  imap ? QStringLiteral("IMAP") : QStringLiteral("POP"),
                                                  servers.port(imap ? "imaps" : "pop3s"));
        a.recvInterval = 0;
        return EngineTest::addServerAccount(servers, a, user);
    }

    // The user's IMAP account, received once (the seed mailbox mirrored here); -1 when a step failed.
    int receivedAccount(const QString& user)
    {
        if (user.isEmpty())
            return -1;
        const int account = addAccount(user);
        return account > 0 && receive(account) ? account : -1;
    }

    ServerConfig config(const QString& user) { return servers.config("imaps", Security::ImplicitTls, user); }

    static bool drainWorker() { return EngineTest::drainEngine(); }

    static bool receive(int account)
    {
        return Singleton<IMailReceiver>::instance()->syncAccount(account) && drainWorker();
    }

    // A draft of the user's account to someone@example.org, its body "<p>one</p>".
    static MAIL_INFO draftInfo(int account, const QString& user, const QString& subject)
    {
        MAIL_INFO info;
        info.accountId = account;
        info.sender = user + QStringLiteral("@example.com");
        info.to = QStringList{QStringLiteral("someone@example.org")};
        info.subject = subject;
        info.body = QStringLiteral("<p>one</p>");
        return info;
    }

    static int childNamed(int parent, const QString& name)
    {
        for (int c : MarrowCore::get()->folder(parent).children)
            if (MarrowCore::get()->folder(c).row.name == name)
                return c;
        return -1;
    }

    static int count(int folder) { return MarrowCore::get()->viewIds(folder).size(); }

    static int idOf(int folder, const QString& subject)
    {
        for (int id : MarrowCore::get()->viewIds(folder))
            if (mailApi()->Subject(id) == subject)
                return id;
        return -1;
    }

    static quint32 uidOf(int mail) { return MarrowCore::get()->store().imapBinding(mail).uid; }

    // Server state of one folder: UID -> flags.
    QHash<quint32, int> serverFlags(const QString& user, const QStringList& folder)
    {
        ImapSession imap(config(user));
        QHash<quint32, int> out;
        QList<MessageState> states;
        if (!imap.connect().ok() || !imap.listMessages(folder, &states).ok())
            return {{0, -1}};
        for (const MessageState& s : states)
            out.insert(s.uid, s.flags);
        return out;
    }

    QByteArray serverMessage(const QString& user, const QStringList& folder, quint32 uid)
    {
        ImapSession imap(config(user));
        FetchedMessage m;
        if (!imap.connect().ok() || !imap.fetchMessage(folder, uid, &m).ok())
            return QByteArray();
        return m.raw;
    }

    // Runs the second client (Python's imaplib, tests/marrow_sync/imap_peek.py); its output lines, or
    // {"<failed>"}. Folder names go and come as the server has them on the wire.
    QStringList peek(const QString& user, const QStringList& command)
    {
        QProcess p;
        QStringList args{qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/imap_peek.py"),
                         QString::number(servers.port("imaps")), servers.caFile(), user, servers.password()};
        p.start(QStringLiteral("/usr/bin/python3"), args + command);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {QStringLiteral("<failed>")};
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void setUp()
    {
        QVERIFY2(servers.ready(), "the sync test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_FOLDER, onFolder, this);
        AddNotify(NOTIFY_HISTORY, onHistory, this);
        AddNotify(NOTIFY_WORK, onWork, this);
    }

    void tearDown()
    {
        DeleteNotify(onFolder, this);
        DeleteNotify(onHistory, this);
        DeleteNotify(onWork, this);
        env.reset();
    }
};

