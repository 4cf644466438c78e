// The address book: addresses taken from stored and sent mail (one entry per address whatever its case),
// search ranking, groups, editing, and what survives a restart.
#include "../marrow/MarrowTestEnv.h"

#include "marrow/ContactRules.h"
#include "marrow/EngineEvents.h"
#include "marrow/IContactInfo.h"
#include "marrow/IMailSender.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QtTest>

#include <atomic>

using namespace MarrowTest;

namespace {
// Counted on the engine's writer thread (contact changes run there), read on the test's.
std::atomic<int> g_changes{0};
// Callback for AddNotify under NOTIFY_CONTACT. Both pointer arguments are ignored and only
// EV_CONTACTS_CHANGED is counted, so g_changes tells a test how many contact changes the engine
// announced after it reset the counter.
void countChanges(int event, void*, void*)
{
    if (event == EV_CONTACTS_CHANGED)
        ++g_changes;
}

// Builds a bare record for the ranking tests. uses and lastUsed default to 0 and kind is left
// unset, so a caller that wants a group sets kind itself, as rank() does with 2.
ContactRecord person(int id, const QString& name, const QString& email, int uses = 0, qint64 last = 0)
{
    ContactRecord c;
    c.id = id;
    c.name = name;
    c.email = email;
    c.uses = uses;
    c.lastUsed = last;
    return c;
}

// Each mail gets the current time and the same "hello" body, so the mails in one test differ only
// in their headers. The optional cc adds a recipient that must not be collected from received
// mail.
QByteArray mailFrom(const QString& from, const QString& to, const QString& subject, const QString& cc = QString())
{
    return makeMail(subject, from, to, QDateTime::currentDateTime(), QStringLiteral("hello"), cc);
}
}

class TestContacts : public QObject {
    Q_OBJECT
private slots:
    // The rows expect these things. An address with two '@', no dot after the '@', a blank in it,
    // or 300 characters before the domain is refused. A name equal to the address is dropped. Each
    // run of control or bidi characters in the name becomes one space: "Mal\x01lory\r\nBcc: x"
    // gives "Mal lory Bcc: x", so the CR LF pair leaves a single blank.
    void splitEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::newRow("bare") << "a@b.com" << true << "" << "a@b.com";
        QTest::newRow("named") << "Alice Smith <alice@b.com>" << true << "Alice Smith" << "alice@b.com";
        QTest::newRow("quoted with comma") << "\"Smith, Alice\" <alice@b.com>" << true << "Smith, Alice" << "alice@b.com";
        QTest::newRow("name repeats address") << "alice@b.com <alice@b.com>" << true << "" << "alice@b.com";
        QTest::newRow("blanks around") << "  bob@c.org  " << true << "" << "bob@c.org";
        QTest::newRow("no at") << "undisclosed-recipients:;" << false << "" << "";
        QTest::newRow("no domain dot") << "root@localhost" << false << "" << "";
        QTest::newRow("two ats") << "a@b@c.com" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
        QTest::newRow("control characters in name") << QString::fromUtf8("Mal\x01lory\r\nBcc: x <m@x.com>") << true
                                                  << "Mal lory Bcc: x" << "m@x.com";
        QTest::newRow("bidi override in name") << QString::fromUtf8("Eve\u202Egpj.exe <eve@x.com>") << true << "Eve gpj.exe"
                                               << "eve@x.com";
        QTest::newRow("address too long") << (QString(300, QLatin1Char('a')) + QStringLiteral("@x.com")) << false << "" << "";
        QTest::newRow("blank in address") << "Eve <e ve@x.com>" << false << "" << "";
    }
    void splitEntry()
    {
        QFETCH(QString, entry);
        QFETCH(bool, valid);
        ContactRules::Collected c;
        // For invalid rows only the return value is compared, so what splitEntry leaves in c then
        // is not checked.
        QCOMPARE(ContactRules::splitEntry(entry, &c), valid);
        if (valid) {
            QFETCH(QString, name);
            QFETCH(QString, email);
            QCOMPARE(c.name, name);
            QCOMPARE(c.email, email);
        }
    }

    // The rows run over the five records built in rank(). For "ann" the order is 5, 1, 4, 2, 3.
    // Records 5 (uses 3), 1 (uses 1) and 4 (uses 0, address "annex@") start with the key and sort
    // by use among themselves. Record 2 matches only at the word "Annan", so its 9 uses come
    // later. Record 3 holds "ann" only inside "Joanna", so its 50 uses come last.
    void rank_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVector<int>>("expected");
        // 1 Anna Berg anna.berg@x.com (used 1), 2 Berta Annan berta@y.com (used 9),
        // 3 Joanna joanna@z.com (used 50), 4 annex@w.com no name (used 0), 5 group "Annual team"
        QTest::newRow("prefix beats use") << "ann" << QVector<int>{5, 1, 4, 2, 3};
        // "ANNA" matches 1 by its start, 2 at the word "Annan" and 3 inside "Joanna". It does not
        // match "annex" or "Annual", which share only "ann".
        QTest::newRow("case-insensitive") << "ANNA" << QVector<int>{1, 2, 3};
        QTest::newRow("word start in name") << "berg" << QVector<int>{1};
        // Only the address of record 2 contains "y.com", so part of an address is enough for a
        // match.
        QTest::newRow("address part") << "y.com" << QVector<int>{2};
        QTest::newRow("substring only") << "oann" << QVector<int>{3};
        QTest::newRow("no match") << "zzz" << QVector<int>{};
        // A key of only blanks yields no results rather than matching every record.
        QTest::newRow("blank key") << "  " << QVector<int>{};
        // The group has no address, so only the word "team" in its name can match it, and no
        // person's name or address contains "team".
        QTest::newRow("group not matched by address") << "team" << QVector<int>{5};
    }
    void rank()
    {
        QFETCH(QString, key);
        QFETCH(QVector<int>, expected);
        QVector<ContactRecord> all{person(1, QStringLiteral("Anna Berg"), QStringLiteral("anna.berg@x.com"), 1),
                                   person(2, QStringLiteral("Berta Annan"), QStringLiteral("berta@y.com"), 9),
                                   person(3, QStringLiteral("Joanna"), QStringLiteral("joanna@z.com"), 50),
                                   person(4, QString(), QStringLiteral("annex@w.com"), 0)};
        // Record 5 becomes a group through kind 2. It has an empty email and 3 uses, which places
        // it ahead of record 1 for "ann".
        ContactRecord g = person(5, QStringLiteral("Annual team"), QString(), 3);
        g.kind = 2;
        all.append(g);
        QCOMPARE(ContactRules::rank(all, key), expected);
    }

    // All three names start with "Sam", so they fall in one tier. Record 2 leads with 5 uses.
    // Records 1 and 3 tie at 2 uses, and 3 comes first by its later lastUsed (300 against 100),
    // giving 2, 3, 1.
    void rankByUseThenRecency()
    {
        QVector<ContactRecord> all{person(1, QStringLiteral("Sam A"), QStringLiteral("sam.a@x.com"), 2, 100),
                                   person(2, QStringLiteral("Sam B"), QStringLiteral("sam.b@x.com"), 5, 50),
                                   person(3, QStringLiteral("Sam C"), QStringLiteral("sam.c@x.com"), 2, 300)};
        QCOMPARE(ContactRules::rank(all, QStringLiteral("sam")), (QVector<int>{2, 3, 1}));
    }

    void collectsSendersAndSentRecipients()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        const int sent = MarrowCore::get()->systemFolder(account, MF_SENT);
        const int drafts = MarrowCore::get()->systemFolder(account, MF_DRAFTS);
        QVERIFY(inbox > 0 && sent > 0 && drafts > 0);
        // The cc address on this received mail is not collected. Alice's display name "Alice"
        // comes from this mail.
        QVERIFY(env.store(inbox, mailFrom(QStringLiteral("Alice <alice@x.com>"), QStringLiteral("me@example.com"),
                                          QStringLiteral("one"), QStringLiteral("listener@x.com"))) > 0);
        // The same address in capitals and without a name counts as a second use of the one entry.
        // The name from the first mail stays.
        QVERIFY(env.store(inbox, mailFrom(QStringLiteral("ALICE@X.COM"), QStringLiteral("me@example.com"),
                                          QStringLiteral("two"))) > 0);
        // Both recipients of mail in the sent folder are collected, whether or not they carry a
        // name.
        QVERIFY(env.store(sent, mailFrom(QStringLiteral("me@example.com"),
                                         QStringLiteral("bob@y.com, Carol <carol@z.com>"), QStringLiteral("three"))) > 0);
        // mail to others found in the inbox but written by the user counts as sent
        QVERIFY(env.store(inbox, mailFrom(QStringLiteral("Me <ME@example.com>"), QStringLiteral("Carol <carol@z.com>"),
                                          QStringLiteral("four"))) > 0);
        // The draft's id is kept because the same mail is sent later. Until then its recipient
        // stays out of the book.
        const int draft = env.store(drafts, mailFrom(QStringLiteral("me@example.com"), QStringLiteral("dave@w.com"),
                                                      QStringLiteral("draft")));
        QVERIFY(draft > 0);

        IContactInfo* book = IContactInfo::instance();
        book->collectNow();
        const int alice = book->findByEmail(QStringLiteral("Alice@X.com"));
        QVERIFY(alice > 0);
        // Type 1 marks a person. A group reports 2 (see groups()).
        QCOMPARE(book->getContactType(alice), 1);
        QCOMPARE(book->getContactName(alice, 0), QStringLiteral("Alice"));
        // Alice has 2 uses from two received mails. Carol also has 2: one from the sent folder and
        // one from the inbox mail the user wrote.
        QCOMPARE(book->contact(alice).uses, 2);
        QCOMPARE(book->contact(book->findByEmail(QStringLiteral("carol@z.com"))).uses, 2);
        QVERIFY(book->findByEmail(QStringLiteral("bob@y.com")) > 0);
        QCOMPARE(book->findByEmail(QStringLiteral("listener@x.com")), -1);   // a recipient of received mail
        QCOMPARE(book->findByEmail(QStringLiteral("dave@w.com")), -1);       // an unsent draft
        QCOMPARE(book->findByEmail(QStringLiteral("me@example.com")), -1);
        // Exactly alice, bob and carol; listener, dave and the user are absent.
        QCOMPARE(book->allContacts().size(), 3);

        // looking again changes nothing
        QCOMPARE(book->collectNow(), 0);
        QCOMPARE(book->contact(alice).uses, 2);

        // the draft is sent: its recipient joins
        MAIL_INFO info;
        info.accountId = account;
        info.sender = QStringLiteral("Me <me@example.com>");
        info.to = QStringList{QStringLiteral("Dave <dave@w.com>")};
        info.subject = QStringLiteral("draft");
        info.body = QStringLiteral("<p>hi</p>");
        info.mailId = draft;
        // The mail is sent with mailId set to the draft's id. After collectNow and collectMail on
        // that id, Dave must still end up with exactly one use.
        QVERIFY(Singleton<IMailSender>::instance()->send(info));
        book->collectNow();
        book->collectMail(info.mailId);
        const int dave = book->findByEmail(QStringLiteral("dave@w.com"));
        QVERIFY(dave > 0);
        QCOMPARE(book->contact(dave).uses, 1);

        // a restart keeps the book and does not count the same mail twice
        env.restart();
        QVERIFY(env.started);
        // The instance is looked up again after the restart rather than reusing the earlier
        // pointer.
        book = IContactInfo::instance();
        book->collectNow();
        QCOMPARE(book->contact(book->findByEmail(QStringLiteral("alice@x.com"))).uses, 2);
        QCOMPARE(book->contact(book->findByEmail(QStringLiteral("dave@w.com"))).uses, 1);
        // Four entries: the three from before plus Dave.
        QCOMPARE(book->allContacts().size(), 4);
    }

    // No collectNow call is made here. Mail stored while the engine runs is collected by itself on
    // the writer thread, so both checks wait with QTRY.
    void newMailIsCollectedOnItsOwn()
    {
        Env env;
        QVERIFY(env.started);
        const int account = env.addAccount(QStringLiteral("me@example.com"));
        const int inbox = IMailFolder::Instance()->inboxID(account);
        // The counter is reset before registering, so only changes from this test are counted.
        g_changes = 0;
        AddNotify(NOTIFY_CONTACT, countChanges, this);
        QVERIFY(env.store(inbox, mailFrom(QStringLiteral("Zed <zed@q.net>"), QStringLiteral("me@example.com"),
                                          QStringLiteral("auto"))) > 0);
        QTRY_VERIFY(IContactInfo::instance()->findByEmail(QStringLiteral("zed@q.net")) > 0);
        QTRY_VERIFY(g_changes.load() > 0);
        // Removes the callback registered above, matched by the same function and context pointer.
        DeleteNotify(countChanges, this);
    }

    void searchThroughTheService()
    {
        Env env;
        QVERIFY(env.started);
        IContactInfo* book = IContactInfo::instance();
        const int kim = book->addContact(QStringLiteral("Kim Lee"), QStringLiteral("kim@lee.org"));
        const int akim = book->addContact(QString(), QStringLiteral("akim@x.org"));
        QVERIFY(kim > 0 && akim > 0);
        QCOMPARE(book->searchContact(QStringLiteral("kim"), 0), 2);
        QCOMPARE(book->getSearchResultId(0), kim);
        QCOMPARE(book->getSearchResultId(1), akim);
        QCOMPARE(book->getSearchResultId(2), -1);
        QCOMPARE(book->getSearchResultName(kim, 1), QStringLiteral("Kim Lee"));
        QCOMPARE(book->getSearchResultEmail(akim, 1), QStringLiteral("akim@x.org"));
        // A person has no extra text; groups report their member count here.
        QCOMPARE(book->getSearchResultExtra(kim, 1), QString());
        // A search without hits replaces the earlier results, so index 0 no longer finds Kim.
        QCOMPARE(book->searchContact(QStringLiteral("nobody"), 0), 0);
        QCOMPARE(book->getSearchResultId(0), -1);
    }

    void editing()
    {
        Env env;
        QVERIFY(env.started);
        IContactInfo* book = IContactInfo::instance();
        g_changes = 0;
        AddNotify(NOTIFY_CONTACT, countChanges, this);
        QString error;
        // Exactly one change event has arrived by the time addContact returns, since the
        // comparison right after it does not wait.
        const int a = book->addContact(QStringLiteral("Ann"), QStringLiteral("ann@x.com"), 1, &error);
        QVERIFY(a > 0);
        QCOMPARE(g_changes.load(), 1);
        // An address differing only in case counts as taken. The call returns -1 and the error
        // text contains "already".
        QCOMPARE(book->addContact(QStringLiteral("Other"), QStringLiteral("ANN@x.com"), 1, &error), -1);
        QVERIFY(error.contains(QStringLiteral("already")));
        // Both entries are refused as addresses, since each contains a blank.
        QCOMPARE(book->addContact(QStringLiteral("Bad"), QStringLiteral("not an address"), 1, &error), -1);
        QCOMPARE(book->addContact(QStringLiteral("Bad"), QStringLiteral("'); DROP TABLE contacts;--@x.com"), 1, &error), -1);
        const int b = book->addContact(QStringLiteral("Bo"), QStringLiteral("bo@x.com"));
        // Changing to an address another contact holds fails, again without regard to case.
        QVERIFY(!book->modifyContact(b, QStringLiteral("Bo"), QStringLiteral("Ann@X.com"), &error));
        QVERIFY(book->modifyContact(b, QStringLiteral("Bo Berg"), QStringLiteral("bo.berg@x.com"), &error));
        QCOMPARE(book->findByEmail(QStringLiteral("bo@x.com")), -1);
        QCOMPARE(book->findByEmail(QStringLiteral("bo.berg@x.com")), b);
        QCOMPARE(book->getContactEmail(b, 0), QStringLiteral("bo.berg@x.com"));
        // Three changes: adding Ann, adding Bo and the successful edit. The refused adds and the
        // refused edit announce nothing.
        QCOMPARE(g_changes.load(), 3);
        QVERIFY(book->deleteContact(a));
        // Once deleted, the id reports type -1 and an empty address, and a second delete returns
        // false.
        QCOMPARE(book->getContactType(a), -1);
        QCOMPARE(book->getContactEmail(a, 0), QString());
        QVERIFY(!book->deleteContact(a));
        // the freed address can be entered again
        QVERIFY(book->addContact(QStringLiteral("Ann"), QStringLiteral("ann@x.com")) > 0);
        DeleteNotify(countChanges, this);
    }

    void groups()
    {
        Env env;
        QVERIFY(env.started);
        IContactInfo* book = IContactInfo::instance();
        const int a = book->addContact(QStringLiteral("A"), QStringLiteral("a@x.com"));
        const int b = book->addContact(QStringLiteral("B"), QStringLiteral("b@x.com"));
        const int team = book->addGroup(QStringLiteral("Team"));
        const int all = book->addGroup(QStringLiteral("Everyone"));
        QVERIFY(a > 0 && b > 0 && team > 0 && all > 0);
        // A name of only blanks is refused with -1.
        QCOMPARE(book->addGroup(QStringLiteral("  ")), -1);
        QCOMPARE(book->getContactType(team), 2);
        // Duplicate members are dropped: {a, b, a} stores 2 members, in first-seen order a then b.
        QVERIFY(book->setGroupMembers(team, {a, b, a}));
        QCOMPARE(book->getGroupMemberCount(team, 1), 2);
        QCOMPARE(book->getGroupMemberId(team, 0), a);
        QCOMPARE(book->getGroupMemberId(team, 1), b);
        QCOMPARE(book->getGroupMemberId(team, 2), -1);
        // Groups can hold groups: "Everyone" now contains "Team".
        QVERIFY(book->addGroupMember(all, team));
        QString error;
        // no group contains itself, directly or through another
        QVERIFY(!book->addGroupMember(team, team, &error));
        // "Everyone" already holds "Team", so putting "Everyone" into "Team" would close a loop
        // and is refused with an error text.
        QVERIFY(!book->addGroupMember(team, all, &error));
        QVERIFY(!error.isEmpty());
        // An id that names no contact cannot become a member.
        QVERIFY(!book->addGroupMember(team, 999999, &error));
        QList<int> members;
        // The call returns the member count and fills members. Asked about a person instead of a
        // group, it returns -1.
        QCOMPARE(book->getGroupMembers(all, members, 1, 0, 0, 0), 1);
        QCOMPARE(members, QList<int>{team});
        QCOMPARE(book->getGroupMemberIdEx(all, 0), team);
        QCOMPARE(book->getGroupMembers(a, members, 1, 0, 0, 0), -1);
        // For a group the extra text is its member count, here "2 members".
        QCOMPARE(book->getSearchResultExtra(team, 1), QStringLiteral("2 members"));
        QCOMPARE(book->searchContact(QStringLiteral("tea"), 0), 1);
        // a deleted contact leaves every group
        QVERIFY(book->deleteContact(a));
        // Deleting a leaves "Team" with b alone.
        QCOMPARE(book->getGroupMemberCount(team, 1), 1);
        QVERIFY(book->removeGroupMember(team, b));
        QCOMPARE(book->getGroupMemberCount(team, 1), 0);
        // b is put back, so after the restart "Team" should hold exactly b and "Everyone" should
        // hold "Team".
        QVERIFY(book->addGroupMember(team, b));

        env.restart();
        book = IContactInfo::instance();
        QCOMPARE(book->getGroupMemberCount(team, 1), 1);
        QCOMPARE(book->getGroupMemberId(team, 0), b);
        QCOMPARE(book->getGroupMemberId(all, 0), team);
        // Only the two groups made here exist; people are not counted as groups.
        QCOMPARE(book->allGroups().size(), 2);
    }

    // These are plain values kept for windows. reloadId reads -9 until it is set, and the flag set
    // by SetWaitPwdEvent is reported once.
    void stateFromWindows()
    {
        Env env;
        IContactInfo* book = IContactInfo::instance();
        book->setCurWirteMailPageAccountid(7, QStringLiteral("me@example.com"));
        QCOMPARE(book->curWriteMailPageAccountId(), 7);
        QCOMPARE(book->reloadId(), -9);
        book->setReloadId(12);
        QCOMPARE(book->reloadId(), 12);
        // With a wait of 0 the call returns at once, and reports false while no event is pending.
        QVERIFY(!book->waitPwdEvent(0));
        book->SetWaitPwdEvent();
        QVERIFY(book->waitPwdEvent(0));
        QVERIFY(!book->waitPwdEvent(0));   // consumed
    }

    // No Env is made here, so the engine is not running. Each call fails soft: no search hits,
    // type -1, add refused with -1, nothing collected.
    void withoutEngine()
    {
        IContactInfo* book = IContactInfo::instance();
        QCOMPARE(book->searchContact(QStringLiteral("a"), 0), 0);
        QCOMPARE(book->getContactType(1), -1);
        QCOMPARE(book->addContact(QStringLiteral("A"), QStringLiteral("a@x.com")), -1);
        QCOMPARE(book->collectNow(), 0);
    }
};

QTEST_GUILESS_MAIN(TestContacts)
#include "tst_contacts.moc"
