// Archiving older mail into archive folders, the size report and the filter task runner.
#include "MarrowTestEnv.h"

#include "marrow/CCommonAsyncWithProcess.h"
#include "marrow/CImapAchiveWrapper.h"
#include "marrow/CheckMailSize.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "marrow/IWork.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QThread>
#include <QtTest>
#include <atomic>

using namespace MarrowTest;

// Each slot builds its own Env on the stack, so its engine and data root end with the slot.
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
        // Two mails two years old, one in the inbox and one in Drafts, and one dated now, so the
        // one-year cutoff below splits them.
        const int old1 = env.store(inbox, makeMail(QStringLiteral("old"), QStringLiteral("a@b.c"), QStringLiteral("me@example.com"), now.addYears(-2), QStringLiteral("x")));
        const int old2 = env.store(drafts, makeMail(QStringLiteral("old draft"), QStringLiteral("a@b.c"), QStringLiteral("me@example.com"), now.addYears(-2), QStringLiteral("x")));
        const int fresh = env.store(inbox, makeMail(QStringLiteral("new"), QStringLiteral("a@b.c"), QStringLiteral("me@example.com"), now, QStringLiteral("x")));
        CImapAchiveWrapper* a = Singleton<CImapAchiveWrapper>::instance();
        QVERIFY(a->IsAchiveFinishedOrUnExist(account));
        // A null cutoff date is refused with -1 and starts no work.
        QCOMPARE(a->startNew(account, 0, QDateTime(), false), -1);
        const int work = a->startNew(account, 0, now.addYears(-1), false);
        QVERIFY(work > 0);
        // The archive runs as an engine work, so the test waits up to 20 seconds for all work to
        // finish before checking the result.
        QVERIFY(Singleton<IWork>::instance()->waitForIdle(20000));
        QVERIFY(a->IsAchiveFinishedOrUnExist(account));
        IMail* mail = Singleton<IMail>::instance();
        QVERIFY(mail->isArchive(old1));
        QVERIFY(IMailFolder::Instance()->isArchived(mail->Folder(old1)));
        // An archived mail lands in a folder named like its source, Inbox, under the account's
        // archive folder.
        QCOMPARE(IMailFolder::Instance()->GetName(mail->Folder(old1)), QStringLiteral("Inbox"));
        QCOMPARE(IMailFolder::Instance()->GetParent(mail->Folder(old1)), IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_ARCHIVE));
        QCOMPARE(mail->Folder(old2), drafts);   // drafts are not archived
        QCOMPARE(mail->Folder(fresh), inbox);
        QCOMPARE(Singleton<IWork>::instance()->currentWorkStatus(work), 0);
        QCOMPARE(Singleton<IWork>::instance()->currentWorkType(work), 3);
        // Deleting the whole archive folder marks its mail as deleted.
        QVERIFY(a->deleteAllArchive(account, mail->Folder(old1)));
        QVERIFY(mail->isDeleted(old1));

        // The lookup by address ignores case; an unknown address gives an empty used size, and no
        // capacity is reported for this account.
        const MsgSizeData size = Singleton<CheckMailSize>::instance()->getMsgDateByAcc(QStringLiteral("ME@example.com"));
        QVERIFY(size.usedKB.toLongLong() >= 1);
        QVERIFY(size.capacityKB.isEmpty());
        QVERIFY(Singleton<CheckMailSize>::instance()->getMsgDateByAcc(QStringLiteral("x@y.z")).usedKB.isEmpty());
    }

    // The batch runner runs the filter rules over a folder as an engine work in steps: the work reports
    // how far it got, and a stop asked for before a step ends it there.
    void filterTaskRunsAsAWork()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        QVector<int> news;
        // 450 mails match the rule and one more is kept, so the folder holds 451 mails for the
        // progress check below.
        for (int i = 0; i < 450; ++i)
            news << env.store(inbox, makeMail(QStringLiteral("newsletter %1").arg(i), QStringLiteral("news@example.com"),
                                              QStringLiteral("me@example.com"), QDateTime::currentDateTime(),
                                              QStringLiteral("x")));
        const int kept = env.store(inbox, makeMail(QStringLiteral("hello"), QStringLiteral("friend@example.com"),
                                                   QStringLiteral("me@example.com"), QDateTime::currentDateTime(),
                                                   QStringLiteral("x")));
        // One rule: a sender containing "news@" means the mail is deleted.
        MailFiterBase rule;
        rule.useSender = true;
        rule.senderKeys = QStringLiteral("news@");
        rule.deleteMail = 1;
        QList<MailFiterBase> rules{rule};
        QCOMPARE(IFilterRule::getInstance()->save(account, rules), 0);
        CCommonAsyncWithProcess* task = Singleton<CCommonAsyncWithProcess>::instance();
        IWork* works = Singleton<IWork>::instance();
        // Type 5 is not a task this runner starts, so no work is made and workId stays -1; the
        // filter type with folder -5 is refused too.
        task->setTaskType(5);
        QVERIFY(!task->InitThread());
        QCOMPARE(task->workId(), -1);
        task->SetOldMailFilter(-5);
        task->setTaskType(CCommonAsyncWithProcess::TaskFilterFolder);
        QVERIFY(!task->InitThread());

        // Stopped before its first step: nothing filtered, the work says it was cancelled.
        task->SetOldMailFilter(inbox);
        // A blocking job posted to the engine holds it busy, so the filter work cannot begin its
        // first step before Stop is asked; release lets it run and find the stop.
        std::atomic<bool> release{false};
        MarrowCore::get()->post([&release] {
            while (!release.load())
                QThread::msleep(5);
        });
        QVERIFY(task->InitThread());
        const int stopped = task->workId();
        QVERIFY(stopped > 0);
        task->Stop();
        release = true;
        QVERIFY(works->waitForIdle(60000));
        QCOMPARE(works->currentWorkStatus(stopped), int(WorkInfo::Cancel));
        QVERIFY(!Singleton<IMail>::instance()->isDeleted(news.first()));

        // Run to its end in steps, with the progress of each.
        QVERIFY(task->InitThread());
        const int run = task->workId();
        // A second InitThread starts a new work with its own id.
        QVERIFY(run > 0 && run != stopped);
        QVERIFY(works->waitForIdle(60000));
        const QSharedPointer<WorkInfo> work = WorkInfoById(run);
        QVERIFY(work);
        QCOMPARE(work->status.load(), int(WorkInfo::Success));
        QCOMPARE(work->type, int(IWork::WorkFilter));
        // Progress ends at 451, the 450 newsletters plus the kept mail, so every mail of the
        // folder was examined.
        QCOMPARE(work->currentProgress.load(), 451);
        for (int id : qAsConst(news))
            QVERIFY(Singleton<IMail>::instance()->isDeleted(id));
        QVERIFY(!Singleton<IMail>::instance()->isDeleted(kept));
        // The runner singleton is cleared so its task type and folder do not carry into another
        // test.
        Singleton<CCommonAsyncWithProcess>::clear();
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
