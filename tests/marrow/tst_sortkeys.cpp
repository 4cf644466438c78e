// Sorting by sender and subject: the sort keys, their interned ranks, and the list order over many mails
// (equal keys, prefixes, CJK, case) against the plain string order.
#include "MarrowTestEnv.h"

#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/MailListLogic.h"
#include "marrow/SortKeyTable.h"
#include "tessel/Singleton.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using namespace MarrowTest;

class TestSortKeys : public QObject {
    Q_OBJECT

    // Checks that ranks order the table's keys exactly as QString::compare does.
    static void verifyRanks(const SortKeyTable& table)
    {
        // Every pair of keys is checked, including a key against itself, so the work grows with
        // the square of the table size.
        const QVector<quint32> ranks = table.ranks();
        QCOMPARE(ranks.size(), table.size());
        for (int a = 0; a < table.size(); ++a)
            for (int b = 0; b < table.size(); ++b) {
                const int c = table.key(a).compare(table.key(b));
                // The ranks must agree with QString::compare on both "less" and "equal"; "greater"
                // then follows.
                QVERIFY2((c < 0) == (ranks[a] < ranks[b]) && (c == 0) == (ranks[a] == ranks[b]),
                         qPrintable(table.key(a) + QStringLiteral(" / ") + table.key(b)));
            }
    }

private slots:
    void subjectKey_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("key");
        // Keys are in lower case.
        QTest::newRow("plain") << "Budget 2024" << "budget 2024";
        QTest::newRow("reply") << "Re: Budget" << "budget";
        // Stacked prefixes in any case are removed from the front, along with the blanks between
        // them and at the end.
        QTest::newRow("stacked prefixes") << "RE: Fwd:  fw: AW: Budget " << "budget";
        // Chinese prefixes and a full-width colon count as prefixes too.
        QTest::newRow("chinese reply, full-width colon") << "回复：转发: 预算" << "预算";
        // A subject that is only a prefix gives the empty key.
        QTest::newRow("prefix only") << "Re:" << "";
        // A prefix counts only at the start.
        QTest::newRow("prefix inside stays") << "Budget re: plan" << "budget re: plan";
        QTest::newRow("empty") << "" << "";
    }
    void subjectKey()
    {
        QFETCH(QString, subject);
        QFETCH(QString, key);
        QCOMPARE(MailListLogic::subjectSortKey(subject), key);
    }

    void equalKeysShareOneHandle()
    {
        SortKeyTable table;
        const int a = table.intern(QStringLiteral("alice"));
        QCOMPARE(table.intern(QStringLiteral("alice")), a);
        // A null string and an empty string both intern to handle 0.
        QCOMPARE(table.intern(QString()), 0);
        QCOMPARE(table.intern(QLatin1String("")), 0);
        QVERIFY(table.intern(QStringLiteral("bob")) != a);
        // Three: the empty key, "alice" and "bob".
        QCOMPARE(table.size(), 3);
    }

    void ranksFollowStringOrderWhileKeysArrive()
    {
        SortKeyTable table;
        // Keys that differ only in case, one key that is a prefix of another, a leading blank, an
        // accented letter, CJK text and an emoji stored as a UTF-16 surrogate pair.
        const QStringList keys = {QStringLiteral("zed"), QStringLiteral("alice"), QStringLiteral("ali"),
                                  QStringLiteral("预算"), QStringLiteral("alice smith <alice@example.com>"),
                                  QStringLiteral("Zed"), QStringLiteral("  space"), QStringLiteral("é"),
                                  QStringLiteral("e"), QStringLiteral("😀 emoji"), QStringLiteral("项目")};
        for (int i = 0; i < keys.size(); ++i) {
            table.intern(keys[i]);
            // Checked after the 3rd, 6th and 9th key, so ranks are tested while more keys are
            // still arriving.
            if (i % 3 == 2)
                verifyRanks(table);   // merging new keys into a ranked table
        }
        verifyRanks(table);
        table.intern(QStringLiteral("alice"));   // known: no new rank
        table.intern(QStringLiteral("alicf"));
        verifyRanks(table);
    }

    // The list sorted by sender and by subject gives the order of MailListLogic::lessThan on the
    // records (keys compared as strings, then time, then id), in both directions.
    void listOrderMatchesStringOrder_data()
    {
        QTest::addColumn<int>("sortId");
        // The row names give what sort ids 3 and 5 sort by.
        QTest::newRow("sender") << 3;
        QTest::newRow("subject") << 5;
    }
    void listOrderMatchesStringOrder()
    {
        QFETCH(int, sortId);
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        const QStringList senders = {QStringLiteral("Alice <alice@example.com>"), QStringLiteral("alice@example.com"),
                                     QStringLiteral("Bob <bob@example.com>"), QStringLiteral("张伟 <zw@example.com>"),
                                     QStringLiteral("bob <bob@example.com>"), QStringLiteral("Ärger <a@example.com>")};
        const QStringList subjects = {QStringLiteral("Budget"), QStringLiteral("Re: budget"), QStringLiteral("budget plan"),
                                      QStringLiteral("回复：预算"), QStringLiteral("预算"), QStringLiteral("Fwd: Agenda"),
                                      QStringLiteral("agenda"), QStringLiteral("Zebra"), QStringLiteral("Re: Re: zebra")};
        // Fixed seed, so every run stores the same 120 mails.
        QRandomGenerator rng(7);
        const QDateTime base(QDate(2021, 5, 1), QTime(9, 0), Qt::UTC);
        QList<QByteArray> raws;
        for (int i = 0; i < 120; ++i) {
            // Few distinct times: many mails tie on key and time and fall back to the id.
            raws << makeMail(subjects[rng.bounded(subjects.size())], senders[rng.bounded(senders.size())],
                             QStringLiteral("me@example.com"), base.addSecs(60 * rng.bounded(4)),
                             QStringLiteral("body %1").arg(i));
        }
        QStringList errors;
        // Every mail is stored in one call; an id of -1 marks a mail that was not stored, and that
        // fails the next check.
        const QVector<int> stored = MarrowCore::get()->storeMessages(inbox, raws, 0, &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QVERIFY(!stored.contains(-1));

        IMailList* list = Singleton<IMailList>::instance();
        QVERIFY(list->setCurrentMailFolder(inbox));
        QVector<MailRecord> records;
        for (int id : stored)
            records << MarrowCore::get()->mail(id);
        // The expected order comes from lessThan applied to the records read back from the store.
        std::sort(records.begin(), records.end(),
                  [&](const MailRecord& a, const MailRecord& b) { return MailListLogic::lessThan(a, b, sortId); });
        QVector<int> expected;
        for (const MailRecord& r : records)
            expected << r.id;

        // The first sortBy sorts ascending, which sortingOrder reports as false.
        list->sortBy(sortId);
        QCOMPARE(list->sortingOrder(), false);
        QCOMPARE(list->allMails(), expected);
        // Sorting by the same id again reverses the order.
        list->sortBy(sortId);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(list->allMails(), expected);

        // Mails that arrive later with new keys take their places too.
        const int late = env.store(inbox, makeMail(QStringLiteral("Aardvark"), QStringLiteral("aaron <aa@example.com>"),
                                                   QStringLiteral("me@example.com"), base, QStringLiteral("late")));
        QVERIFY(late > 0);
        // A third sortBy returns to ascending, and the late mail, whose keys begin with "aa" and
        // whose time is the earliest, comes first.
        list->sortBy(sortId);
        QCOMPARE(list->allMails().first(), late);
    }
};

// Needs no GUI; the list and the store run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
