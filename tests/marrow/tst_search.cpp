// Search of the current list: every scope alone and in combination, Chinese text in GBK and UTF-8.
#include "MarrowTestEnv.h"

#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/IWork.h"
#include "tessel/Singleton.h"

#include <QtTest>

using namespace MarrowTest;

// Every test shares one environment built in initTestCase, and init puts the list back on account
// A's inbox with no search before each test, so rows can assume the same five mails.
class TestSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Ids handed out by the environment; they stay -1 until initTestCase sets them, and inboxA is
    // the folder every search runs in.
    int accountA = -1, accountB = -1, inboxA = -1;
    IMailList* list() { return Singleton<IMailList>::instance(); }

    // Runs a search of the current list and returns the subjects of every mail it then holds,
    // sorted so that comparisons ignore list order. A timeout only warns, so a late answer from
    // the word index shows up later as a wrong list in the QCOMPARE.
    QStringList subjectsFor(const KeyList& keys)
    {
        list()->search(keys);
        if (!QTest::qWaitFor([this]() { return list()->searchAnswered(); }, 10000))
            qWarning("the word index did not answer the search within 10 s");
        QStringList out;
        for (int id : list()->allMails())
            out << Singleton<IMail>::instance()->Subject(id);
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        accountA = env->addAccount(QStringLiteral("me@example.com"));
        accountB = env->addAccount(QStringLiteral("second@example.org"));
        inboxA = IMailFolder::Instance()->inboxID(accountA);
        // Dates are taken relative to now so the date rows stay true: Budget plan is 10 minutes
        // old, Lunch is 40 days old and the other account's mail is 2 days old.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(env->store(inboxA, makeMail(QStringLiteral("Budget plan"), QStringLiteral("Alice <alice@example.com>"),
                                            QStringLiteral("Xavier <xavier@example.com>"), now.addSecs(-600),
                                            QStringLiteral("the budget for the spring fair"))) > 0);
        // Alice appears here only in the extra recipient argument. The "recipients incl. cc" and
        // contact rows rely on that.
        QVERIFY(env->store(inboxA, makeMail(QStringLiteral("Lunch"), QStringLiteral("bob@example.com"),
                                            QStringLiteral("me@example.com"), now.addDays(-40),
                                            QStringLiteral("noodles at noon"), QStringLiteral("alice@example.com"))) > 0);
        // Account B's mail also mentions budget and alice. A search that leaks past the current
        // folder or account would list it.
        const int inboxB = IMailFolder::Instance()->inboxID(accountB);
        QVERIFY(env->store(inboxB, makeMail(QStringLiteral("Other account"), QStringLiteral("alice@example.com"),
                                            QStringLiteral("second@example.org"), now.addDays(-2),
                                            QStringLiteral("budget elsewhere"))) > 0);
        // The import adds three files to inboxA. After the idle wait the inbox holds 2 stored + 3
        // imported = 5 mails, which the next check and emptyKeysEndTheSearch count on.
        const int work = Singleton<IWork>::instance()->startImport(
            {dataFile("gbk_chinese.eml"), dataFile("utf8_chinese.eml"), dataFile("hostile_attachment.eml")}, inboxA);
        QVERIFY(work > 0);
        QVERIFY(Singleton<IWork>::instance()->waitForIdle(20000));
        QCOMPARE(IMailFolder::Instance()->mailNumber(inboxA), 5);
    }
    void init()
    {
        // Empty keys end any search left by the previous test, so each test starts from the plain
        // inbox list.
        QVERIFY(list()->setCurrentMailFolder(inboxA));
        list()->search({});
    }
    void cleanupTestCase() { env.reset(); }

    void chineseSubjectsDecodeWhole()
    {
        const QStringList all = subjectsFor({});
        // On failure the message lists every subject joined with '|', so a subject that was
        // decoded wrongly or cut short can be seen.
        QVERIFY2(all.contains(QStringLiteral("关于项目进度的会议通知")), qPrintable(all.join('|')));
        QVERIFY2(all.contains(QStringLiteral("Q1季度财务报告")), qPrintable(all.join('|')));
    }

    void scopes_data()
    {
        QTest::addColumn<KeyList>("keys");
        QTest::addColumn<QStringList>("expected");
        // Builds one (text, scope) key from a UTF-8 literal, so the CJK keys reach the search
        // undamaged.
        auto k = [](const char* text, SearchScope_e scope) { return qMakePair(QString::fromUtf8(text), scope); };
        const QString gbk = QStringLiteral("关于项目进度的会议通知");
        const QString utf = QStringLiteral("Q1季度财务报告");
        QTest::newRow("sender name") << KeyList{k("alice", SEARCH_SENDER)} << QStringList{"Budget plan"};
        QTest::newRow("sender chinese name (GBK)") << KeyList{k("张伟", SEARCH_SENDER)} << QStringList{gbk};
        QTest::newRow("recipients incl. cc") << KeyList{k("alice", SEARCH_RECIPIENTS)} << QStringList{"Lunch"};
        QTest::newRow("subject case-insensitive") << KeyList{k("BUDGET", SEARCH_SUBJECT)} << QStringList{"Budget plan"};
        QTest::newRow("subject two CJK chars (GBK)") << KeyList{k("进度", SEARCH_SUBJECT)} << QStringList{gbk};
        QTest::newRow("subject inside UTF-8 words") << KeyList{k("度财", SEARCH_SUBJECT)} << QStringList{utf};
        QTest::newRow("text one CJK char") << KeyList{k("楼", SEARCH_TEXT)} << QStringList{gbk};
        QTest::newRow("text two CJK chars (GBK body)") << KeyList{k("会议", SEARCH_TEXT)} << QStringList{gbk};
        QTest::newRow("text word inside sentence (UTF-8)") << KeyList{k("销售额", SEARCH_TEXT)} << QStringList{utf};
        QTest::newRow("text long CJK phrase") << KeyList{k("增长了百分之二十", SEARCH_TEXT)} << QStringList{utf};
        QTest::newRow("text english") << KeyList{k("noodles", SEARCH_TEXT)} << QStringList{"Lunch"};
        QTest::newRow("text finds subject") << KeyList{k("Lunch", SEARCH_TEXT)} << QStringList{"Lunch"};
        // This row and the next expect no match. The key must be matched as plain text, not as a
        // pattern or as part of a query.
        QTest::newRow("text with LIKE wildcards") << KeyList{k("%", SEARCH_TEXT)} << QStringList{};
        QTest::newRow("text quote and SQL") << KeyList{k("x' OR '1'='1", SEARCH_TEXT)} << QStringList{};
        QTest::newRow("attachment name") << KeyList{k("agenda", SEARCH_ATTACHMENT)} << QStringList{"Meeting agenda"};
        QTest::newRow("attachment no match") << KeyList{k("budget", SEARCH_ATTACHMENT)} << QStringList{};
        // With "7", only mails from the last seven days are kept. Budget plan (10 minutes) passes
        // and Lunch (40 days) does not.
        QTest::newRow("date within 7 days") << KeyList{k("7", SEARCH_DATE)} << QStringList{"Budget plan"};
        // "0" sets no date limit, so only the subject key decides the result.
        QTest::newRow("date no limit") << KeyList{k("0", SEARCH_DATE), k("lunch", SEARCH_SUBJECT)} << QStringList{"Lunch"};
        QTest::newRow("two keys of one scope AND") << KeyList{k("budget", SEARCH_SUBJECT), k("plan", SEARCH_SUBJECT)} << QStringList{"Budget plan"};
        QTest::newRow("two keys of one scope, one misses") << KeyList{k("budget", SEARCH_SUBJECT), k("lunch", SEARCH_SUBJECT)} << QStringList{};
        QTest::newRow("sender AND text") << KeyList{k("alice", SEARCH_SENDER), k("spring", SEARCH_TEXT)} << QStringList{"Budget plan"};
        QTest::newRow("sender AND text, miss") << KeyList{k("bob", SEARCH_SENDER), k("spring", SEARCH_TEXT)} << QStringList{};
        // A key of blank text is dropped instead of matching nothing, so the other key alone
        // decides.
        QTest::newRow("blank key ignored") << KeyList{k("   ", SEARCH_SUBJECT), k("lunch", SEARCH_SUBJECT)} << QStringList{"Lunch"};
    }
    void scopes()
    {
        QFETCH(KeyList, keys);
        QFETCH(QStringList, expected);
        expected.sort();
        QCOMPARE(subjectsFor(keys), expected);
        // Every row with keys, including those that find nothing, leaves the list in search mode
        // but not in contact mode.
        QVERIFY(list()->isInSerachMode());
        QVERIFY(!list()->isInContactEMail());
    }

    void accountScopes()
    {
        auto k = [](const QString& text, SearchScope_e scope) { return qMakePair(text, scope); };
        // An account-id key limits the list to that account. With account B the current inbox
        // yields nothing, and the address key is matched without regard to case.
        QCOMPARE(subjectsFor({k(QString::number(accountA), SEARCH_ACCOUNT_ID), k(QStringLiteral("budget"), SEARCH_SUBJECT)}),
                 QStringList{QStringLiteral("Budget plan")});
        QCOMPARE(subjectsFor({k(QString::number(accountB), SEARCH_ACCOUNT_ID)}), QStringList{});
        QCOMPARE(subjectsFor({k(QStringLiteral("ME@example.com"), SEARCH_ACCOUNT), k(QStringLiteral("lunch"), SEARCH_SUBJECT)}),
                 QStringList{QStringLiteral("Lunch")});
        QCOMPARE(subjectsFor({k(QStringLiteral("nobody@example.com"), SEARCH_ACCOUNT)}), QStringList{});
    }

    // With account keys, a contact search covers every folder of the account: Budget plan (from
    // Alice) and Lunch (Alice copied). Without them it covers all accounts, adding account B's
    // mail for a total of three.
    void contactSearchSpansFolders()
    {
        auto k = [](const QString& text, SearchScope_e scope) { return qMakePair(text, scope); };
        // mails from or to the contact, in every folder of the account
        QCOMPARE(subjectsFor({k(QString::number(accountA), SEARCH_ACCOUNT_ID), k(QStringLiteral("me@example.com"), SEARCH_ACCOUNT),
                              k(QStringLiteral("Alice <alice@example.com>"), SEARCH_CONTACT)}),
                 (QStringList{QStringLiteral("Budget plan"), QStringLiteral("Lunch")}));
        QVERIFY(list()->isInContactEMail());
        // without an account key: all accounts
        QCOMPARE(subjectsFor({k(QStringLiteral("alice@example.com"), SEARCH_CONTACT)}).size(), 3);
    }

    // One match while searching, then the full five once empty keys end search mode.
    void emptyKeysEndTheSearch()
    {
        subjectsFor({qMakePair(QStringLiteral("lunch"), SEARCH_SUBJECT)});
        QCOMPARE(list()->totalMailNumber(), 1);
        list()->search({});
        QVERIFY(!list()->isInSerachMode());
        QCOMPARE(list()->totalMailNumber(), 5);
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
