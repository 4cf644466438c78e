// Filter rules: matching table, storage per account and application to a folder.
#include "MarrowTestEnv.h"

#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "tessel/Singleton.h"

#include <QtTest>

using namespace MarrowTest;

// Two parts: a data-driven table of single rules checked against one fixed message, and one run
// that saves, reloads and applies three rules to real mail in an inbox.
class TestFilter : public QObject {
    Q_OBJECT
private slots:
    void matching_data()
    {
        QTest::addColumn<MailFiterBase>("rule");
        QTest::addColumn<bool>("expected");
        MailFiterBase none;
        // A rule with no use flag set has nothing to match, so it matches no mail.
        QTest::newRow("no condition matches nothing") << none << false;
        MailFiterBase sender;
        sender.useSender = true;
        sender.senderKeys = QStringLiteral("nobody; BOSS@");
        QTest::newRow("sender, second key, any case") << sender << true;
        MailFiterBase both = sender;
        both.useSubject = true;
        both.subjectKeys = QStringLiteral("holiday");
        // By default every enabled condition must hold: the sender matches but holiday is not in
        // Quarterly report.
        QTest::newRow("all conditions, one fails") << both << false;
        MailFiterBase any = both;
        // With matchAny set, the sender match alone is enough.
        any.matchAny = 1;
        QTest::newRow("any condition") << any << true;
        MailFiterBase big;
        big.useSize = true;
        // size counts in KB here: the message's 4096 bytes are 4 KB, so at least 1 holds and, once
        // sizeLess is set, below 1 fails.
        big.size = 1;
        QTest::newRow("size at least 1 KB") << big << true;
        big.sizeLess = true;
        QTest::newRow("size below 1 KB") << big << false;
        MailFiterBase unusedKeys;
        unusedKeys.subjectKeys = QStringLiteral("report");
        // report would match the subject, but keys count only when their use flag is on.
        QTest::newRow("keys without their flag") << unusedKeys << false;
        MailFiterBase rcpt;
        rcpt.useRecipients = true;
        rcpt.recipientKeys = QStringLiteral("team@");
        // team@ appears only in cc, so this row passes only if cc is searched along with to.
        QTest::newRow("recipients include cc") << rcpt << true;
    }
    void matching()
    {
        QFETCH(MailFiterBase, rule);
        QFETCH(bool, expected);
        MailRecord m;
        m.from = QStringLiteral("The Boss <boss@example.com>");
        m.to = QStringList{QStringLiteral("me@example.com")};
        m.cc = QStringList{QStringLiteral("team@example.com")};
        m.subject = QStringLiteral("Quarterly report");
        m.size = 4096;
        QCOMPARE(rule.matches(m), expected);
    }

    void storeAndApply()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        const int target = IMailFolder::Instance()->Add(account, QStringLiteral("Reports"), 13, QString(), 1);
        const int a = env.store(inbox, makeMail(QStringLiteral("Weekly report"), QStringLiteral("boss@example.com"),
                                                QStringLiteral("me@example.com"), QDateTime::currentDateTime(), QStringLiteral("x")));
        const int b = env.store(inbox, makeMail(QStringLiteral("Lunch"), QStringLiteral("friend@example.com"),
                                                QStringLiteral("me@example.com"), QDateTime::currentDateTime(), QStringLiteral("x")));
        const int c = env.store(inbox, makeMail(QStringLiteral("Win a prize"), QStringLiteral("spam@example.net"),
                                                QStringLiteral("me@example.com"), QDateTime::currentDateTime(), QStringLiteral("x")));
        IFilterRule* f = IFilterRule::getInstance();
        MailFiterBase move;
        move.name = QStringLiteral("reports");
        move.useSubject = true;
        move.subjectKeys = QStringLiteral("report");
        move.folderId = target;
        MailFiterBase del;
        del.name = QStringLiteral("prizes");
        del.useSender = true;
        del.senderKeys = QStringLiteral("spam@");
        del.deleteMail = 1;
        // A copy of the move rule, disabled, whose key lunch would match mail b.
        MailFiterBase off = move;
        off.enabled = false;
        off.subjectKeys = QStringLiteral("lunch");
        QList<MailFiterBase> rules{move, del, off};
        QCOMPARE(f->save(account, rules), 0);
        QList<MailFiterBase> loaded;
        QCOMPARE(f->all(account, loaded), 3);
        QCOMPARE(loaded[1].name, QStringLiteral("prizes"));
        QCOMPARE(loaded[2].enabled, false);
        QVERIFY(f->description(loaded[0]).contains(QStringLiteral("Reports")));
        // An account id that does not exist is refused with -1.
        QCOMPARE(f->save(4242, rules), -1);
        // Two mails are acted on: a moves to Reports and c is deleted; b stays since the only rule
        // that matches it is off.
        QCOMPARE(f->apply(account, MarrowCore::get()->viewIds(inbox)), 2);
        IMail* mail = Singleton<IMail>::instance();
        QCOMPARE(mail->Folder(a), target);
        QCOMPARE(mail->Folder(b), inbox);     // the disabled rule does nothing
        QVERIFY(mail->isDeleted(c));          // deleted means the deleted folder, not gone
    }
};

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
