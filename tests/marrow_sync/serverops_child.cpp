// The engine in a process of its own, for a test that kills it with SIGKILL while a change waits for the
// server's answer (tst_serverops).
//   marrow_serverops_child DATA_ROOT USER PORT change move|copy MESSAGE_ID
//       the user's account through PORT (op_relay.py) made and received, then the mail of that Message-ID
//       moved or copied from the inbox to Work; it waits for the engine (the test kills it meanwhile)
//   marrow_serverops_child DATA_ROOT USER PORT again
//       the engine started again on the data root: the account received (its queued changes written first)
// MARROW_NET_STATE names the servers' state folder itself. Lines on stdout say how far it got.
#include "../marrow_net/TestServers.h"
#include "../shared/EngineTestEnv.h"

#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/MailStore.h"
#include "marrow/NetTransport.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

int childNamed(int parent, const QString& name)
{
    for (int c : MarrowCore::get()->folder(parent).children)
        if (MarrowCore::get()->folder(c).row.name == name)
            return c;
    return -1;
}

bool receive(int account)
{
    return Singleton<IMailReceiver>::instance()->syncAccount(account) && EngineTest::drainEngine();
}

int change(const TestServers& servers, const QString& user, int port, const QString& kind, const QString& messageId)
{
    MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("IMAP"), port);
    a.recvInterval = 0;
    const int account = EngineTest::addServerAccount(servers, a, user);
    if (account <= 0 || !receive(account))
        return 4;
    MarrowCore* core = MarrowCore::get();
    const int inbox = core->systemFolder(account, MF_INBOX);
    const int work = childNamed(account, QStringLiteral("Work"));
    int mail = -1;
    for (int id : core->viewIds(inbox))
        if (core->mail(id).messageId.trimmed() == messageId)
            mail = id;
    if (mail < 0 || work < 0)
        return 5;
    say("received");
    const bool queued = kind == QLatin1String("move")
                            ? Singleton<IMailList>::instance()->move({mail}, work)
                            : Singleton<IMailList>::instance()->copy({mail}, work, false, false, nullptr);
    if (!queued)
        return 6;
    say("changed");
    EngineTest::drainEngine();
    say("drained");
    return 0;
}

int again()
{
    std::vector<int> accounts;
    AccountMgr::Instance()->GetAllAccountIDBySeq(accounts);
    if (accounts.size() != 1)
        return 7;
    if (!receive(accounts.front()))
        return 8;
    if (!MarrowCore::get()->store().imapOps(accounts.front()).isEmpty())
        return 9;
    say("received again");
    return 0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    qputenv("ZEDO_HOME", args[1].toLocal8Bit());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::printf("engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 3;
    }
    say("engine started");
    const TestServers servers = TestServers::fromEnv();
    int rc = 2;
    if (args[4] == QLatin1String("change") && args.size() == 7)
        rc = change(servers, args[2], args[3].toInt(), args[5], args[6]);
    else if (args[4] == QLatin1String("again"))
        rc = again();
    ShutdownMarrowEnv();
    return rc;
}
