// The current mail list: sorting with reverse on repeat, grouping, bulk operations and labels.
#include "MarrowTestEnv.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "marrow/MailListLogic.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QtTest>

#include <algorithm>

using namespace MarrowTest;

namespace {
// The list's changes, raised on the engine's writer thread.
using Seen = EngineTest::BusRecord<MailListChange>;
// Callback passed to AddNotify: it ignores every event other than EV_MAIL_LIST_CHANGED and appends
// the decoded change to the Seen record given as context. A test can then read back which list
// changes a call raised.
void onList(int event, void* data, void* context)
{
    if (event != EV_MAIL_LIST_CHANGED)
        return;
    // Only a payload that busPayload decodes to a non-null change is recorded.
    if (const MailListChange* change = busPayload<EV_MAIL_LIST_CHANGED>(data))
        static_cast<Seen*>(context)->add(*change);
}
}

// Qt Test runs init before each private slot and cleanup after it. Each test therefore starts from
// a fresh engine whose inbox holds the same three mails, with that inbox shown in the list.
class TestList : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Filled in by freshEngineWithAccount during init; -1 until then.
    int account = -1, inbox = -1;
    // Refilled by each init, because the test object lives across all slots. operator[] on a
    // subject that is not stored would insert 0.
    QMap<QString, int> ids;   // subject -> id
    IMailList* list() { return Singleton<IMailList>::instance(); }
    IMail* mail() { return Singleton<IMail>::instance(); }

    // Reads the shown list through allMails and maps each id to its subject. The result follows
    // both the sort column and its direction, so sort checks compare it with an exact sequence.
    QStringList order()
    {
        QStringList out;
        for (int id : list()->allMails())
            out << mail()->Subject(id);
        return out;
    }

private slots:
    // The three mails differ in every sortable field: banana is newest with the smallest body, Re:
    // apple is oldest with the largest, and cherry sits between them on both. Their senders and
    // recipients also give each column its own order.
    void init()
    {
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        // A fixed UTC base makes the day offsets produce the same time order on every run,
        // whatever the clock says.
        const QDateTime base(QDate(2020, 3, 10), QTime(12, 0), Qt::UTC);
        struct M { const char* subject; const char* from; const char* to; int days; int bodySize; };
        const M mails[] = {
            {"banana", "Carol <carol@example.com>", "zed@example.com", 0, 10},
            {"Re: apple", "alice@example.com", "yan@example.com", -2, 3000},
            {"cherry", "Bob <bob@example.com>", "xavier@example.com", -1, 200},
        };
        ids.clear();
        for (const M& m : mails) {
            const int id = env->store(inbox, makeMail(QString::fromLatin1(m.subject), QString::fromLatin1(m.from),
                                                      QString::fromLatin1(m.to), base.addDays(m.days),
                                                      QString(m.bodySize, QLatin1Char('x'))));
            // store gives a positive id on success. A failed check here fails the current test
            // before its slot runs.
            QVERIFY(id > 0);
            ids.insert(QString::fromLatin1(m.subject), id);
        }
        // Only cherry is read, so the inbox starts with two unread mails.
        // sortByReadPutsUnreadFirst and markReadAndStarCountUnread count on that.
        mail()->SetReaded(ids["cherry"], true);
        // Sorting, grouping and the bulk calls act on the current folder, so the inbox must be
        // shown before any test.
        QVERIFY(list()->setCurrentMailFolder(inbox));
    }
    void cleanup()
    {
        // Destroying the engine here lets the next init build a new one.
        env.reset();
    }

    // Each row holds a sort id, the subjects after the first sortBy, and the subjects after
    // repeating it. For size (7), the first order is Re: apple (3000), cherry (200), banana (10),
    // largest first.
    void sortIds_data()
    {
        QTest::addColumn<int>("sortId");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // time starts newest first; names and states start ascending; the same id again reverses.
        QTest::newRow("time") << 6 << QStringList{"banana", "cherry", "Re: apple"} << QStringList{"Re: apple", "cherry", "banana"};
        QTest::newRow("subject ignores Re:") << 5 << QStringList{"Re: apple", "banana", "cherry"} << QStringList{"cherry", "banana", "Re: apple"};
        // Ascending sender order is alice, then Bob, then Carol, which maps to Re: apple, cherry,
        // banana.
        QTest::newRow("sender") << 3 << QStringList{"Re: apple", "cherry", "banana"} << QStringList{"banana", "cherry", "Re: apple"};
        // Recipients ascending are xavier, yan, zed, which maps to cherry, Re: apple, banana.
        QTest::newRow("recipients") << 4 << QStringList{"cherry", "Re: apple", "banana"} << QStringList{"banana", "Re: apple", "cherry"};
        QTest::newRow("size") << 7 << QStringList{"Re: apple", "cherry", "banana"} << QStringList{"banana", "cherry", "Re: apple"};
    }
    void sortIds()
    {
        QFETCH(int, sortId);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        // Two calls bring time back to newest first, which is the direction the row's first list
        // expects.
        if (sortId == 6) {
            // time is already current: the first call reverses it
            list()->sortBy(6);
            list()->sortBy(6);
        } else {
            list()->sortBy(sortId);
        }
        QCOMPARE(list()->sortingColumn(), sortId);
        QCOMPARE(order(), first);
        // sortingOrder is true for the descending start of time and size and false for the columns
        // that start ascending.
        QCOMPARE(list()->sortingOrder(), sortId == 6 || sortId == 7);
        // The same id once more flips the direction and must give the row's second list.
        list()->sortBy(sortId);
        QCOMPARE(order(), second);
        QCOMPARE(list()->sortingOrder(), !(sortId == 6 || sortId == 7));
    }

    // Sort id 0 groups by read state. Banana and Re: apple, both unread, fill group 0, and cherry,
    // read in init, is the only mail in the Read group.
    void sortByReadPutsUnreadFirst()
    {
        list()->sortBy(0);
        QCOMPARE(list()->groupNumber(), 2);
        QCOMPARE(list()->groupName(list()->groupAt(0)), QStringLiteral("Unread"));
        QCOMPARE(list()->mailNumber(list()->groupAt(0)), 2);
        QCOMPARE(list()->groupName(list()->groupAt(1)), QStringLiteral("Read"));
        QCOMPARE(list()->mailAt(list()->groupAt(1), 0), ids["cherry"]);
    }

    // After both calls the column is still time (6), the one current after init, so neither call
    // replaced it.
    void unknownSortIdIsIgnored()
    {
        list()->sortBy(1);
        list()->sortBy(99);
        QCOMPARE(list()->sortingColumn(), 6);
    }

    void dateBuckets_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("bucket");
        // now is built without a time spec, so it is local time. The buckets are measured against
        // this fixed Thursday, not the real clock.
        const QDateTime now(QDate(2024, 5, 16), QTime(10, 0));   // a Thursday
        QTest::newRow("today") << now.addSecs(-3600) << int(MailListLogic::GroupToday);
        QTest::newRow("future counts as today") << now.addDays(3) << int(MailListLogic::GroupToday);
        QTest::newRow("yesterday") << now.addDays(-1) << int(MailListLogic::GroupYesterday);
        // Three days before Thursday is Monday 13 May, which is still this week.
        QTest::newRow("monday") << now.addDays(-3) << int(MailListLogic::GroupThisWeek);
        // Seven days back is the previous Thursday, 9 May, in last week.
        QTest::newRow("last week") << now.addDays(-7) << int(MailListLogic::GroupLastWeek);
        QTest::newRow("this month") << QDateTime(QDate(2024, 5, 2), QTime(9, 0)) << int(MailListLogic::GroupThisMonth);
        QTest::newRow("last month") << QDateTime(QDate(2024, 4, 2), QTime(9, 0)) << int(MailListLogic::GroupLastMonth);
        QTest::newRow("earlier") << QDateTime(QDate(2023, 1, 1), QTime(9, 0)) << int(MailListLogic::GroupEarlier);
    }
    void dateBuckets()
    {
        QFETCH(QDateTime, time);
        QFETCH(int, bucket);
        // Must match the now used in the data rows, or the expected buckets shift.
        const QDateTime now(QDate(2024, 5, 16), QTime(10, 0));
        // The mail time goes in as milliseconds since the epoch, which is the form dateBucket
        // receives it in here.
        QCOMPARE(int(MailListLogic::dateBucket(time.toMSecsSinceEpoch(), now)), bucket);
    }

    // Walks every group and every row and checks that isGroupID, groupIndex, group and index
    // invert groupAt and mailAt. Group ids and mail ids must also be told apart.
    void groupsAndPositionsAgree()
    {
        for (int g = 0; g < list()->groupNumber(); ++g) {
            const int gid = list()->groupAt(g);
            QVERIFY(list()->isGroupID(gid));
            QCOMPARE(list()->groupIndex(gid), g);
            for (int r = 0; r < list()->mailNumber(gid); ++r) {
                const int id = list()->mailAt(gid, r);
                QVERIFY(!list()->isGroupID(id));
                QCOMPARE(list()->group(id), gid);
                QCOMPARE(list()->index(id), r);
            }
        }
        QCOMPARE(list()->totalMailNumber(), 3);
        // Lookups out of range, an unknown mail id, row 99 and group 99, all give -1 rather than
        // failing.
        QCOMPARE(list()->index(999999), -1);
        QCOMPARE(list()->mailAt(list()->groupAt(0), 99), -1);
        QCOMPARE(list()->groupAt(99), -1);
    }

    // Starring banana creates a "Top Mail" group at position 0 holding banana. With only one
    // starred mail, the group is not too many.
    void starGroupComesFirstAndShowsRecent()
    {
        list()->targetStar({ids["banana"]}, true);
        QCOMPARE(list()->groupName(list()->groupAt(0)), QStringLiteral("Top Mail"));
        QCOMPARE(list()->mailAt(list()->groupAt(0), 0), ids["banana"]);
        QVERIFY(!list()->isStarGroupTooMany());
        // many starred mails: the top group shows the recent ones until "show all"
        QVector<int> more;
        // Eight more mails, dated today back to seven days ago, are stored in the shown inbox and
        // then starred. That makes nine starred mails in total.
        for (int i = 0; i < 8; ++i)
            more << env->store(inbox, makeMail(QStringLiteral("star %1").arg(i), QStringLiteral("s@example.com"),
                                               QStringLiteral("me@example.com"), QDateTime::currentDateTime().addDays(-i), QStringLiteral("x")));
        list()->targetStar(more, true);
        QVERIFY(list()->isStarGroupTooMany());
        QVERIFY(list()->isShowRecently());
        // While isShowRecently holds, the top group shows only kRecentStars mails. showAll then
        // reveals all nine.
        QCOMPARE(list()->mailNumber(list()->groupAt(0)), IMailList::kRecentStars);
        list()->showAll();
        QCOMPARE(list()->mailNumber(list()->groupAt(0)), 9);
        // The total is 3 + 8 = 11, so a mail in the top group is counted once, not twice.
        QCOMPARE(list()->totalMailNumber(), 11);
    }

    // Every bulk call with an empty vector reports success, exportTo reports 0 mails, no list
    // change is recorded, and the three mails stay.
    void emptyVectorsAreNoOps()
    {
        Seen seen;
        AddNotify(NOTIFY_MAIL_LIST, onList, &seen);
        QVERIFY(list()->move({}, inbox));
        // The last argument is the progress callback taking done and total, as used in
        // copyMakesIndependentMails.
        QVERIFY(list()->copy({}, inbox, false, true, [](int, int) {}));
        QVERIFY(list()->del({}));
        QVERIFY(list()->completelyDelete({}, false));
        QVERIFY(list()->spam({}));
        QVERIFY(list()->markReaded({}, true));
        QVERIFY(list()->targetStar({}, true));
        QCOMPARE(list()->exportTo({}, env->dir.path()), 0);
        // Unregistered before checking, so no later event can add to seen.
        DeleteNotify(onList, &seen);
        QVERIFY(seen.isEmpty());
        QCOMPARE(list()->totalMailNumber(), 3);
    }

    // The list follows changes to mail of its folder and mail moving in or out; changes to mail elsewhere
    // leave it as it is.
    void followsChangesOfItsFolderOnly_data()
    {
        // Each row names a change that the slot applies, plus the sorted subjects expected
        // afterwards. "date" is the mail the slot stores in junk, and "elder" is stored straight
        // into the inbox.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("shown");   // the list's subjects after the change, sorted
        const QStringList three{QStringLiteral("Re: apple"), QStringLiteral("banana"), QStringLiteral("cherry")};
        QTest::newRow("mail elsewhere starred") << "star elsewhere" << three;
        QTest::newRow("mail elsewhere read") << "read elsewhere" << three;
        QTest::newRow("mail moved in") << "move in" << (QStringList(three) << QStringLiteral("date"));
        QTest::newRow("mail stored in it") << "store in" << (QStringList(three) << QStringLiteral("elder"));
        QTest::newRow("mail moved out") << "move out" << QStringList{QStringLiteral("Re: apple"), QStringLiteral("cherry")};
        QTest::newRow("mail of it starred") << "star here" << three;
    }
    void followsChangesOfItsFolderOnly()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, shown);
        // A mail in the account's junk folder, outside the shown inbox, serves as the "elsewhere"
        // mail for every row.
        const int junk = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_JUNK);
        const int elsewhere = env->store(junk, makeMail(QStringLiteral("date"), QStringLiteral("dan@example.com"),
                                                        QStringLiteral("yan@example.com"), QDateTime::currentDateTimeUtc(),
                                                        QStringLiteral("body")));
        QVERIFY(elsewhere > 0);
        // Showing the inbox again after that store means the list has read its folder before the
        // change is applied.
        QVERIFY(list()->setCurrentMailFolder(inbox));
        if (change == QLatin1String("star elsewhere"))
            QVERIFY(list()->targetStar({elsewhere}, true));
        else if (change == QLatin1String("read elsewhere"))
            QVERIFY(list()->markReaded({elsewhere}, true));
        else if (change == QLatin1String("move in"))
            QVERIFY(list()->move({elsewhere}, inbox));
        else if (change == QLatin1String("store in"))
            QVERIFY(env->store(inbox, makeMail(QStringLiteral("elder"), QStringLiteral("eve@example.com"),
                                               QStringLiteral("yan@example.com"), QDateTime::currentDateTimeUtc(),
                                               QStringLiteral("body"))) > 0);
        else if (change == QLatin1String("move out"))
            QVERIFY(list()->move({ids["banana"]}, junk));
        else if (change == QLatin1String("star here"))
            QVERIFY(list()->targetStar({ids["banana"]}, true));
        // Sorting removes column and grouping effects, so only the set of shown mails is compared,
        // and totalMailNumber must agree with it.
        QStringList now = order();
        now.sort();
        QCOMPARE(now, shown);
        QCOMPARE(list()->totalMailNumber(), shown.size());
        // A star of mail shown moves it to the top group; one elsewhere makes no such group.
        const bool starHere = change == QLatin1String("star here");
        // "Top Mail" appears at position 0 only when the starred mail is one the list shows.
        QCOMPARE(list()->groupName(list()->groupAt(0)) == QStringLiteral("Top Mail"), starHere);
        if (starHere)
            QCOMPARE(list()->mailAt(list()->groupAt(0), 0), ids["banana"]);
    }

    // The first del moves banana into the account's deleted folder, flags it deleted, removes it
    // from the list, and raises a ListMailsRemoved change naming it.
    void deleteGoesToDeletedThenForGood()
    {
        const int deleted = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DELETED);
        Seen seen;
        AddNotify(NOTIFY_MAIL_LIST, onList, &seen);
        QVERIFY(list()->del({ids["banana"]}));
        DeleteNotify(onList, &seen);
        QCOMPARE(mail()->Folder(ids["banana"]), deleted);
        QVERIFY(mail()->isDeleted(ids["banana"]));
        QCOMPARE(list()->index(ids["banana"]), -1);
        // Other changes may be recorded alongside the removal, so it is looked up by kind.
        const QList<MailListChange> changes = seen.items();
        const auto removal = std::find_if(changes.begin(), changes.end(),
                                          [](const MailListChange& c) { return c.kind == ListMailsRemoved; });
        QVERIFY(removal != changes.end());
        QVERIFY(removal->ids.contains(ids["banana"]));
        QCOMPARE(IMailFolder::Instance()->mailNumber(deleted), 1);
        // deleting in the deleted folder removes it for good, with its file
        const QString path = mail()->emlPath(ids["banana"]);
        QVERIFY(QFile::exists(path));
        QVERIFY(list()->del({ids["banana"]}));
        QVERIFY(!IMailFolder::Instance()->exists(ids["banana"], -1));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(IMailFolder::Instance()->mailNumber(deleted), 0);
    }

    // spam on an inbox mail moves it to junk and flags it. The same call on that mail, now in
    // junk, brings it back to the inbox.
    void spamTogglesBetweenJunkAndInbox()
    {
        const int junk = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_JUNK);
        QVERIFY(list()->spam({ids["cherry"]}));
        QCOMPARE(mail()->Folder(ids["cherry"]), junk);
        QVERIFY(mail()->isSpam(ids["cherry"]));
        QVERIFY(list()->spam({ids["cherry"]}));
        QCOMPARE(mail()->Folder(ids["cherry"]), inbox);
    }

    // A move into another account's inbox fails as a whole: it returns false and leaves both mails
    // in place.
    void moveBetweenAccountsIsRefused()
    {
        const int other = env->addAccount(QStringLiteral("other@example.org"));
        const int otherInbox = IMailFolder::Instance()->inboxID(other);
        QVERIFY(!list()->move({ids["banana"], ids["cherry"]}, otherInbox));
        QCOMPARE(mail()->Folder(ids["banana"]), inbox);
        QCOMPARE(mail()->Folder(ids["cherry"]), inbox);
        // into a virtual folder neither
        QVERIFY(!list()->move({ids["banana"]}, MarrowCore::get()->starFolder()));
        // a user folder of the same account works and keeps the counts right
        const int user = IMailFolder::Instance()->Add(account, QStringLiteral("Projects"), 13, QString(), 1);
        QVERIFY(user > 0);
        QVERIFY(list()->move({ids["banana"], ids["cherry"]}, user));
        QCOMPARE(IMailFolder::Instance()->mailNumber(user), 2);
        // Banana is unread and cherry is read, so the folder gets one unread mail. The inbox keeps
        // only Re: apple, and the list shows just that one.
        QCOMPARE(IMailFolder::Instance()->UnReadedNumber(user), 1);
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 1);
        QCOMPARE(list()->totalMailNumber(), 1);
    }

    // Copying two mails calls the progress callback twice, with done never above total. The
    // originals stay, so the inbox still counts 3.
    void copyMakesIndependentMails()
    {
        const int user = IMailFolder::Instance()->Add(account, QStringLiteral("Copies"), 13, QString(), 1);
        int calls = 0;
        QVERIFY(list()->copy({ids["banana"], ids["cherry"]}, user, false, true, [&](int done, int total) {
            ++calls;
            QVERIFY(done <= total);
        }));
        QCOMPARE(calls, 2);
        QCOMPARE(IMailFolder::Instance()->mailNumber(user), 2);
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 3);
    }

    // The inbox starts with two unread mails. Marking both read brings the inbox and the
    // all-folder count to 0, and unmarking banana brings the latter back to 1.
    void markReadAndStarCountUnread()
    {
        QCOMPARE(IMailFolder::Instance()->UnReadedNumber(inbox), 2);
        QVERIFY(list()->markReaded({ids["banana"], ids["Re: apple"]}, true));
        QCOMPARE(IMailFolder::Instance()->UnReadedNumber(inbox), 0);
        QCOMPARE(IMailFolder::Instance()->getAllUnreadMailNum(), 0);
        QVERIFY(list()->markReaded({ids["banana"]}, false));
        QCOMPARE(IMailFolder::Instance()->getAllUnreadMailNum(), 1);
        QVERIFY(list()->targetStar({ids["banana"]}, true));
        QVERIFY(mail()->isStar(ids["banana"]));
        // Banana is starred while still unread, so the star folder counts one mail and one unread.
        QCOMPARE(IMailFolder::Instance()->mailNumber(MarrowCore::get()->starFolder()), 1);
        QCOMPARE(IMailFolder::Instance()->UnReadedNumber(MarrowCore::get()->starFolder()), 1);
    }

    void labelsAttachDetachAndFolders()
    {
        IMailLabel* labels = Singleton<IMailLabel>::instance();
        // The second name, "work", is refused after "Work", so label names compare ignoring case.
        // A blank name is refused too.
        const MailLabel work = labels->newMailLabels(QStringLiteral("#f95451"), QStringLiteral("Work"));
        QVERIFY(work.isValid());
        QVERIFY(!labels->newMailLabels(QStringLiteral("#000000"), QStringLiteral("work")).isValid());   // taken
        QVERIFY(!labels->newMailLabels(QStringLiteral("#000000"), QStringLiteral("  ")).isValid());
        const MailLabel home = labels->newMailLabels(QStringLiteral("#00ff00"), QStringLiteral("Home"));
        // each label is a folder of type 11 below the label node
        QCOMPARE(IMailFolder::Instance()->GetType(work.mfID), 11);
        QCOMPARE(IMailFolder::Instance()->GetParent(work.mfID), MarrowCore::get()->labelNode());
        QCOMPARE(IMailFolder::Instance()->GetType(MarrowCore::get()->labelNode()), 10);
        QVERIFY(IMailFolder::Instance()->isInUsualFolder(work.mfID));
        QCOMPARE(labels->findByMfID(work.mfID).id, work.id);

        QVERIFY(!labels->hasAttachedMailLabel({ids["banana"], ids["cherry"]}));
        QVERIFY(labels->attach({ids["banana"], ids["cherry"]}, work));
        QVERIFY(labels->attach({ids["banana"]}, home));
        QVERIFY(labels->hasAttachedMailLabel({ids["cherry"]}));
        QCOMPARE(labels->allAttachedMailLabels(ids["banana"]).size(), 2);
        QCOMPARE(IMailFolder::Instance()->mailNumber(work.mfID), 2);
        // The label node counts 2 even though banana carries both labels, so each mail is counted
        // once there.
        QCOMPARE(IMailFolder::Instance()->mailNumber(MarrowCore::get()->labelNode()), 2);
        // Showing a label's folder lists exactly the mails attached to that label.
        QVERIFY(list()->setCurrentMailFolder(home.mfID));
        QCOMPARE(list()->allMails(), QVector<int>{ids["banana"]});

        // Detaching banana from home while home is shown empties the list at once.
        QVERIFY(labels->dettach({ids["banana"]}, home));
        QCOMPARE(list()->totalMailNumber(), 0);
        // clear removes every label from the given mails, in both work and home.
        QVERIFY(labels->clear({ids["banana"], ids["cherry"]}));
        QVERIFY(!labels->hasAttachedMailLabel({ids["banana"], ids["cherry"]}));

        QVERIFY(labels->modifyMailLabels(work, QStringLiteral("#123456"), QStringLiteral("Office")));
        QCOMPARE(IMailFolder::Instance()->GetName(work.mfID), QStringLiteral("Office"));
        // Saving the order home, work reorders both allMailLabels and the folders under the label
        // node.
        QVERIFY(labels->saveMailLabelsOrder({home, work}));
        QCOMPARE(labels->allMailLabels().first().id, home.id);
        QCOMPARE(IMailFolder::Instance()->ChildAt(MarrowCore::get()->labelNode(), 0), home.mfID);
        // Once the label is deleted, its folder is gone and GetType gives -1.
        QVERIFY(labels->deleteMailLabels(work));
        QCOMPARE(IMailFolder::Instance()->GetType(work.mfID), -1);
        QCOMPARE(labels->allMailLabels().size(), 1);
    }

    // Folder 1 has two children: the account node (type 1) and a group of common folders. The
    // account holds five system folders of types 3 to 7, with the inbox first, and the group holds
    // types 8, 9 and 10.
    void folderTree()
    {
        IMailFolder* f = IMailFolder::Instance();
        // root: the account node, then the common-folders group
        QCOMPARE(f->ChildNumber(1), 2);
        QCOMPARE(f->ChildAt(1, 0), account);
        QCOMPARE(f->GetType(account), 1);
        QCOMPARE(f->GetParent(account), 1);
        QCOMPARE(f->ChildAt(1, 5), -1);
        QList<int> types;
        for (int i = 0; i < f->ChildNumber(account); ++i)
            types << f->GetType(f->ChildAt(account, i));
        QCOMPARE(types, (QList<int>{3, 4, 5, 6, 7}));
        const int group = f->ChildAt(1, 1);
        QVERIFY(f->isInUsualFolder(group));
        QList<int> groupTypes;
        for (int i = 0; i < f->ChildNumber(group); ++i)
            groupTypes << f->GetType(f->ChildAt(group, i));
        QCOMPARE(groupTypes, (QList<int>{8, 9, 10}));
        QCOMPARE(f->firstLevelMailFolder(inbox), account);
        QCOMPARE(f->index(inbox), 0);
        QVERIFY(f->canNewChildFolder(account));
        // The common-folders group refuses a new child, while the account node accepts one.
        QVERIFY(!f->canNewChildFolder(group));
        const int sub = f->Add(inbox, QStringLiteral("Sub"), 13, QString(), 1);
        const int subsub = f->Add(sub, QStringLiteral("Deeper"), 13, QString(), 1);
        QVERIFY(subsub > 0);
        QCOMPARE(f->firstLevelMailFolder(subsub), account);
        // "sub" clashes with "Sub", so folder names under one parent compare ignoring case.
        QCOMPARE(f->Add(inbox, QStringLiteral("sub"), 13, QString(), 1), -1);   // duplicate name
        // A name holding a slash is refused, and slash is the separator folderPath uses.
        QCOMPARE(f->Add(inbox, QStringLiteral("a/b"), 13, QString(), 1), -1);
        QCOMPARE(f->Add(inbox, QStringLiteral("Inbox2"), 3, QString(), 1), -1);  // system types are not made by hand
        QVERIFY(f->Rename(sub, QStringLiteral("Renamed")));
        // A user folder can be renamed, but the inbox cannot.
        QVERIFY(!f->Rename(inbox, QStringLiteral("Nope")));
        QCOMPARE(f->GetName(sub), QStringLiteral("Renamed"));
        // deleting a folder keeps its mail in the deleted folder
        QVERIFY(list()->move({ids["banana"]}, subsub));
        QVERIFY(f->Delete(sub));
        QCOMPARE(f->GetType(subsub), -1);
        QVERIFY(mail()->isDeleted(ids["banana"]));
        QVERIFY(!f->Delete(inbox));
    }

    // Clearing an ordinary folder moves its three mails into the deleted folder. Clearing the
    // deleted folder then removes them.
    void clearFolders()
    {
        const int deleted = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DELETED);
        QVERIFY(IMailFolder::Instance()->clear(inbox));
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 0);
        QCOMPARE(IMailFolder::Instance()->mailNumber(deleted), 3);
        QVERIFY(IMailFolder::Instance()->clear(deleted));
        QCOMPARE(IMailFolder::Instance()->mailNumber(deleted), 0);
    }

    // Unknown ids give an empty subject, size 0, account -1 and an invalid time, and setters fail.
    // Known ids return what init stored.
    void accessorsOfUnknownIds()
    {
        QCOMPARE(mail()->Subject(-1), QString());
        QCOMPARE(mail()->Size(123456), 0);
        QCOMPARE(mail()->toAccountID(123456), -1);
        QVERIFY(!mail()->Time(123456).isValid());
        QVERIFY(!mail()->SetStar(123456, true));
        QCOMPARE(mail()->Subject(ids["Re: apple"]), QStringLiteral("Re: apple"));
        QCOMPARE(mail()->Sender(ids["cherry"]), QStringLiteral("Bob <bob@example.com>"));
        QCOMPARE(mail()->Recipients(ids["cherry"]), QStringList{QStringLiteral("xavier@example.com")});
        QCOMPARE(mail()->toAccountID(ids["cherry"]), account);
        // Type 3 is the inbox type, as folderTree shows for the account's first child.
        QCOMPARE(mail()->getMailFolderType(ids["cherry"]), 3);
        // The path joins the account address and the folder name with a slash.
        QCOMPARE(mail()->folderPath(ids["cherry"]), QStringLiteral("me@example.com/Inbox"));
    }
};

// Builds a main without a GUI application. The moc include is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestList)
#include "tst_list.moc"
