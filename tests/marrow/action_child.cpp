// A process that keeps doing user actions (send a mail with Bcc recipients, save a draft with Bcc
// recipients, star a mail, move a mail) until it is killed: the crash test kills it with SIGKILL at some moment and checks what the next start finds.
//   marrow_action_child DATA_ROOT ACCOUNT_ID TARGET_FOLDER_ID
// Prints the number of each finished round.
#include "marrow/IMailFolder.h"
#include "marrow/IMailSender.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MarrowTypes.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    qputenv("ZEDO_HOME", argv[1]);
    ResetDataRootForTests();
    if (!StartupMarrowEnv())
        return 3;
    const int account = QByteArray(argv[2]).toInt();
    const int target = QByteArray(argv[3]).toInt();
    MarrowCore* core = MarrowCore::get();
    QVector<int> inbox = core->viewIds(IMailFolder::Instance()->inboxID(account));
    std::sort(inbox.begin(), inbox.end());
    IMailSender* sender = Singleton<IMailSender>::instance();
    for (int round = 0;; ++round) {
        MAIL_INFO info;
        info.subject = QStringLiteral("Send %1").arg(round);
        info.sender = core->account(account).address;
        info.accountId = account;
        info.to = QStringList{QStringLiteral("to@example.com")};
        info.bcc = QStringList{QStringLiteral("hidden%1@example.com").arg(round)};
        info.body = QStringLiteral("<p>round %1</p>").arg(round);
        if (!sender->send(info))
            return 4;
        MAIL_INFO draft = info;
        draft.mailId = -1;
        draft.subject = QStringLiteral("Draft %1").arg(round);
        draft.bcc = QStringList{QStringLiteral("drafthidden%1@example.com").arg(round)};
        if (!sender->saveDraft(draft))
            return 6;
        if (round < inbox.size()) {
            const int mail = inbox[round];
            const bool ok = round % 2 == 0 ? core->setFlags({mail}, MAIL_STAR, true)
                                           : core->moveMails({mail}, target, nullptr);
            if (!ok)
                return 5;
        }
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
