// Archiving older mail into archive folders, the size report and the filter task runner.
#include "MarrowTestEnv.h"

#include "marrow/CCommonAsyncWithProcess.h"
#include "marrow/CImapAchiveWrapper.h"
#include "marrow/CheckMailSize.h"
#include "marrow/EngineEvents.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "marrow/IWork.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QtTest>

using namespace MarrowTest;

namespace {
QStringList g_texts;
void onMail(int event, void* data, void*)
{
    if (event == EV_IMPORT_FINISHED && data)
        g_texts << *static_cast<QString*>(data);
}
}

class TestArchive : public QObject {
    Q_OBJECT
private slots:
    void archiveMovesOlderMail()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
        const QDateTime now = QDateTime::currentDateTime();
        const int old1 = env.store(inbox, makeMail(QStringLiteral("old"), QStringLiteral("a@b.c"), QStringLiteral("me@example.com"), now.addYears(-2), QStringLiteral("x")));
        const int old2 = env.store(drafts, makeMail(QStringLiteral("old draft"), QStringLiteral("a@b.c"), QStringLiteral("me@example.com"), now.addYears(-2), QStringLiteral("x")));
        const int fresh = env.store(inbox, makeMail(QStringLiteral("new"), QStringLiteral("a@b.c"), QStringLiteral("me@example.com"), now, QStringLiteral("x")));
        CImapAchiveWrapper* a = Singleton<CImapAchiveWrapper>::instance();
        QVERIFY(a->IsAchiveFinishedOrUnExist(account));
        QCOMPARE(a->startNew(account, 0, QDateTime(), false), -1);
        const int work = a->startNew(account, 0, now.addYears(-1), false);
        QVERIFY(work > 0);
        QVERIFY(Singleton<IWork>::instance()->waitForIdle(20000));
        QVERIFY(a->IsAchiveFinishedOrUnExist(account));
        IMail* mail = Singleton<IMail>::instance();
        QVERIFY(mail->isArchive(old1));
        QVERIFY(IMailFolder::Instance()->isArchived(mail->Folder(old1)));
        QCOMPARE(IMailFolder::Instance()->GetName(mail->Folder(old1)), QStringLiteral("Inbox"));
        QCOMPARE(IMailFolder::Instance()->GetParent(mail->Folder(old1)), IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_ARCHIVE));
        QCOMPARE(mail->Folder(old2), drafts);   // drafts are not archived
        QCOMPARE(mail->Folder(fresh), inbox);
        QCOMPARE(Singleton<IWork>::instance()->currentWorkStatus(work), 0);
        QCOMPARE(Singleton<IWork>::instance()->currentWorkType(work), 3);
        QVERIFY(a->deleteAllArchive(account, mail->Folder(old1)));
        QVERIFY(mail->isDeleted(old1));

        const MsgSizeData size = Singleton<CheckMailSize>::instance()->getMsgDateByAcc(QStringLiteral("ME@example.com"));
        QVERIFY(size.usedKB.toLongLong() >= 1);
        QVERIFY(size.capacityKB.isEmpty());
        QVERIFY(Singleton<CheckMailSize>::instance()->getMsgDateByAcc(QStringLiteral("x@y.z")).usedKB.isEmpty());
    }

    void filterTaskRunsOnWorker()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        const int m = env.store(inbox, makeMail(QStringLiteral("newsletter"), QStringLiteral("news@example.com"), QStringLiteral("me@example.com"), QDateTime::currentDateTime(), QStringLiteral("x")));
        MailFiterBase rule;
        rule.useSender = true;
        rule.senderKeys = QStringLiteral("news@");
        rule.deleteMail = 1;
        QList<MailFiterBase> rules{rule};
        QCOMPARE(IFilterRule::getInstance()->save(account, rules), 0);
        CCommonAsyncWithProcess* task = Singleton<CCommonAsyncWithProcess>::instance();
        task->setTaskType(5);
        QVERIFY(!task->InitThread());
        task->SetOldMailFilter(inbox);
        task->setTaskType(6);
        g_texts.clear();
        AddNotify(NOTIFY_MAIL, onMail, this);
        QVERIFY(task->InitThread());
        QTRY_VERIFY_WITH_TIMEOUT(!g_texts.isEmpty(), 10000);
        DeleteNotify(onMail, this);
        QCOMPARE(g_texts.first(), QStringLiteral("1 mails filtered"));
        QTRY_VERIFY(Singleton<IMail>::instance()->isDeleted(m));
        Singleton<CCommonAsyncWithProcess>::clear();
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
