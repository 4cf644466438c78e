// The current list as the mails change under it: a search shows the hits of the shown folder only, as the
// mails are now (moved, deleted, removed, starred after they were indexed); every sort column is a full
// order, so reversing it is the exact reverse and reversing twice gives the first order back.
#include "MarrowTestEnv.h"

#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/MailListRows.h"
#include "marrow/WordIndex.h"
#include "tessel/Singleton.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace MarrowTest;

namespace {
enum Change { NoChange, MoveAlphaAway, MoveGammaIn, DeleteAlpha, RemoveBeta, StarGamma, StoreEpsilon };
enum View { Inbox, Projects, Deleted, Starred, AccountView };
}
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(View)

class TestListRows : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    int account = -1, inbox = -1, projects = -1;
    QMap<QString, int> ids;   // subject -> id
    IMailList* list() { return Singleton<IMailList>::instance(); }

    QStringList shown()
    {
        QStringList out;
        for (int id : list()->allMails())
            out << Singleton<IMail>::instance()->Subject(id);
        return out;
    }
    // Sorts by sortId in its first direction (newest and largest first, the rest ascending).
    void sortFresh(int sortId)
    {
        list()->sortBy(sortId);
        if (list()->sortingOrder() != (sortId == 6 || sortId == 7))
            list()->sortBy(sortId);
        QCOMPARE(list()->sortingColumn(), sortId);
    }
    QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    int viewFolder(View v)
    {
        switch (v) {
        case Inbox: return inbox;
        case Projects: return projects;
        case Deleted: return Env::folder(account, MF_DELETED);
        case Starred: return MarrowCore::get()->starFolder();
        default: return account;
        }
    }
    void apply(Change c)
    {
        switch (c) {
        case MoveAlphaAway: QVERIFY(list()->move({ids["alpha"]}, projects)); break;
        case MoveGammaIn: QVERIFY(list()->move({ids["gamma"]}, inbox)); break;
        case DeleteAlpha: QVERIFY(list()->del({ids["alpha"]})); break;
        case RemoveBeta: QVERIFY(list()->completelyDelete({ids["beta"]})); break;
        case StarGamma: QVERIFY(list()->targetStar({ids["gamma"]}, true)); break;
        case StoreEpsilon:
            QVERIFY(env->store(inbox, makeMail(QStringLiteral("epsilon"), QStringLiteral("e@example.com"),
                                               QStringLiteral("me@example.com"), QDateTime::currentDateTimeUtc(),
                                               QStringLiteral("a walrus again")))
                    > 0);
            break;
        default: break;
        }
    }

private slots:
    // The id map behind positions and hits, in both of its forms (an array over a dense range of ids, a
    // hash for ids far apart).
    void idMap_data()
    {
        QTest::addColumn<QVector<int>>("ids");
        QTest::newRow("dense") << QVector<int>{5, 6, 7, 9, 12};
        QTest::newRow("far apart") << QVector<int>{3, 900000, 2000000000};
        QTest::newRow("one") << QVector<int>{42};
        QTest::newRow("none") << QVector<int>{};
    }
    void idMap()
    {
        QFETCH(QVector<int>, ids);
        IdMap map;
        const int lowest = ids.isEmpty() ? 0 : *std::min_element(ids.begin(), ids.end());
        const int highest = ids.isEmpty() ? -1 : *std::max_element(ids.begin(), ids.end());
        map.reset(lowest, highest, ids.size());
        for (int i = 0; i < ids.size(); ++i)
            map.set(ids[i], i);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(map.value(ids[i]), i);
        for (int other : {0, -1, 8, 899999, 2000000001, 2147483647, -2147483647 - 1})
            if (!ids.contains(other))
                QCOMPARE(map.value(other), -1);
        map.reset(0, -1, 0);
        for (int id : ids)
            QCOMPARE(map.value(id), -1);
    }

    void init()
    {
        QVERIFY(freshEngineWithAccount(env, account, inbox));
        projects = IMailFolder::Instance()->Add(account, QStringLiteral("Projects"), 13, QString(), 1);
        QVERIFY(projects > 0);
        const QDateTime t(QDate(2025, 6, 2), QTime(8, 0), Qt::UTC);
        struct M { const char* subject; const char* from; const char* to; int folder; qint64 secs; const char* body; int pad; };
        // alpha and beta: the same time and sender, so only their ids order them; beta is the largest.
        const M mails[] = {
            {"alpha", "Same <same@example.com>", "zoe@example.com", inbox, 0, "the walrus sings", 100},
            {"beta", "Same <same@example.com>", "Zoe@example.com", inbox, 0, "the walrus sings louder", 400},
            {"gamma", "Other <other@example.com>", "adam@example.com", projects, -86400, "a walrus in the project", 200},
            {"delta", "Third <third@example.com>", "zoe@example.com", inbox, -3600, "only otters here", 0},
        };
        ids.clear();
        for (const M& m : mails) {
            const int id = env->store(m.folder, makeMail(QString::fromLatin1(m.subject), QString::fromLatin1(m.from),
                                                         QString::fromLatin1(m.to), t.addSecs(m.secs),
                                                         QString::fromLatin1(m.body) + QLatin1Char(' ')
                                                             + QString(m.pad, QLatin1Char('x'))));
            QVERIFY(id > 0);
            ids.insert(QString::fromLatin1(m.subject), id);
        }
        QVERIFY(ids["alpha"] < ids["beta"]);
        // Their words are in the word index before a case begins: a mail whose words are still queued is
        // shown by a search as a possible hit, and the cases count the exact ones.
        QCOMPARE(MarrowCore::get()->textSearch(QString(), QStringLiteral("walrus")).size(), 3);
        list()->search({});
    }
    void cleanup()
    {
        list()->clear();
        env.reset();
    }

    void searchSeesTheFolderAsItIsNow_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("whileShown");   // the change comes while the search is on screen
        QTest::addColumn<View>("view");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        const QString w = QStringLiteral("walrus");
        QTest::newRow("hits in another folder are not shown") << NoChange << false << Inbox << w << QStringList{"alpha", "beta"};
        QTest::newRow("the other folder shows its own") << NoChange << false << Projects << w << QStringList{"gamma"};
        QTest::newRow("account view spans its folders") << NoChange << false << AccountView << w << QStringList{"alpha", "beta", "gamma"};
        QTest::newRow("hits only elsewhere: none") << NoChange << false << Projects << QStringLiteral("otters") << QStringList{};
        QTest::newRow("moved out after indexing") << MoveAlphaAway << false << Inbox << w << QStringList{"beta"};
        QTest::newRow("moved into the target") << MoveAlphaAway << false << Projects << w << QStringList{"alpha", "gamma"};
        QTest::newRow("moved in while shown") << MoveGammaIn << true << Inbox << w << QStringList{"alpha", "beta", "gamma"};
        QTest::newRow("moved out while shown") << MoveAlphaAway << true << Inbox << w << QStringList{"beta"};
        QTest::newRow("deleted: gone from the inbox") << DeleteAlpha << false << Inbox << w << QStringList{"beta"};
        QTest::newRow("deleted: found in deleted mail") << DeleteAlpha << false << Deleted << w << QStringList{"alpha"};
        QTest::newRow("deleted while shown") << DeleteAlpha << true << Inbox << w << QStringList{"beta"};
        QTest::newRow("removed for good") << RemoveBeta << false << Inbox << w << QStringList{"alpha"};
        QTest::newRow("removed for good while shown") << RemoveBeta << true << Inbox << w << QStringList{"alpha"};
        QTest::newRow("starred after indexing") << StarGamma << false << Starred << w << QStringList{"gamma"};
        QTest::newRow("starred while shown") << StarGamma << true << Starred << w << QStringList{"gamma"};
        QTest::newRow("stored while shown") << StoreEpsilon << true << Inbox << w << QStringList{"alpha", "beta", "epsilon"};
        QTest::newRow("stored before") << StoreEpsilon << false << Inbox << QStringLiteral("again") << QStringList{"epsilon"};
    }
    void searchSeesTheFolderAsItIsNow()
    {
        QFETCH(Change, change);
        QFETCH(bool, whileShown);
        QFETCH(View, view);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        QVERIFY(list()->setCurrentMailFolder(viewFolder(view)));
        // The list has read the folder before the change in either case.
        QVERIFY(list()->totalMailNumber() >= 0);
        if (whileShown) {
            list()->search({qMakePair(key, SEARCH_TEXT)});
            apply(change);
        } else {
            apply(change);
            list()->search({qMakePair(key, SEARCH_TEXT)});
        }
        // A mail that comes while the search is shown is searched on the search thread; the list shows it
        // when the answer comes back to the window's thread.
        QTRY_COMPARE(sorted(shown()), sorted(expected));
        QCOMPARE(list()->totalMailNumber(), expected.size());
        for (int id : list()->allMails())
            QVERIFY(list()->index(id) >= 0);
        // Ending the search shows the whole folder again, changed.
        list()->search({});
        QCOMPARE(list()->totalMailNumber(), IMailFolder::Instance()->mailNumber(viewFolder(view)));
    }

    // The window never waits for the word index: while its files are held by another writer, a search shows
    // the committed hits and the mails whose words are still queued; once the words are in, the exact hits.
    void searchDoesNotWaitForTheWordIndex()
    {
        QVERIFY(list()->setCurrentMailFolder(inbox));
        QStringList holders;
        for (int k = 0; k < WordIndex::kShards; ++k) {
            holders << QStringLiteral("holder%1").arg(k);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holders.last());
            db.setDatabaseName(env->path() + QStringLiteral("/marrow/words/words-%1.db").arg(k));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        // More mails than a search waits for.
        const int queued = 100;
        const QDateTime t(QDate(2025, 6, 3), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < queued; ++i)
            QVERIFY(env->store(inbox, makeMail(QStringLiteral("queued %1").arg(i), QStringLiteral("q@example.com"),
                                               QStringLiteral("me@example.com"), t.addSecs(i),
                                               i == 0 ? QStringLiteral("a queued walrus") : QStringLiteral("nothing"))) > 0);
        list()->search({qMakePair(QStringLiteral("walrus"), SEARCH_TEXT)});
        QCOMPARE(list()->totalMailNumber(), 2 + queued);
        for (const QString& name : holders) {
            {
                QSqlDatabase db = QSqlDatabase::database(name);
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("ROLLBACK")));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        QTRY_COMPARE(sorted(shown()), sorted({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("queued 0")}));
    }

    void sortIsAFullOrder_data()
    {
        QTest::addColumn<int>("sortId");
        QTest::addColumn<QStringList>("first");
        // Ties (the same sender, recipient ignoring case, flag or folder) fall back to the time, then the id.
        QTest::newRow("read") << 0 << QStringList{"gamma", "delta", "alpha", "beta"};
        QTest::newRow("attachment") << 2 << QStringList{"gamma", "delta", "alpha", "beta"};
        QTest::newRow("sender") << 3 << QStringList{"gamma", "alpha", "beta", "delta"};
        QTest::newRow("recipients") << 4 << QStringList{"gamma", "delta", "alpha", "beta"};
        QTest::newRow("subject") << 5 << QStringList{"alpha", "beta", "delta", "gamma"};
        QTest::newRow("time") << 6 << QStringList{"beta", "alpha", "delta", "gamma"};
        QTest::newRow("size") << 7 << QStringList{"beta", "gamma", "alpha", "delta"};
        QTest::newRow("folder") << 8 << QStringList{"delta", "alpha", "beta", "gamma"};
    }
    void sortIsAFullOrder()
    {
        QFETCH(int, sortId);
        QFETCH(QStringList, first);
        QVERIFY(list()->setCurrentMailFolder(account));
        sortFresh(sortId);
        QCOMPARE(shown(), first);
        const bool descending = list()->sortingOrder();
        list()->sortBy(sortId);
        QCOMPARE(list()->sortingOrder(), !descending);
        QStringList reversed = first;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(shown(), reversed);
        list()->sortBy(sortId);
        QCOMPARE(shown(), first);
        // A search inside the sorted list keeps the order.
        list()->search({qMakePair(QStringLiteral("walrus"), SEARCH_TEXT)});
        QStringList hits = first;
        hits.removeAll(QStringLiteral("delta"));
        QCOMPARE(shown(), hits);
    }

    void sortFollowsAChangedMail()
    {
        QVERIFY(list()->setCurrentMailFolder(inbox));
        sortFresh(0);   // unread first
        QCOMPARE(shown(), (QStringList{"delta", "alpha", "beta"}));
        QVERIFY(list()->markReaded({ids["delta"]}, true));
        QCOMPARE(shown(), (QStringList{"alpha", "beta", "delta"}));
        list()->sortBy(0);
        QCOMPARE(shown(), (QStringList{"delta", "beta", "alpha"}));
        QCOMPARE(list()->groupName(list()->groupAt(0)), QStringLiteral("Read"));
    }
};

QTEST_GUILESS_MAIN(TestListRows)
#include "tst_listrows.moc"
