// The address book's decisions: search filtering, the recipient text of a contact, entry checks.
#include "AddressBookRules.h"

#include <QtTest>

namespace {

// Builds a record with only id, name and email set, so each case spells out just these three
// fields.
ContactRecord contact(int id, const QString& name, const QString& email)
{
    ContactRecord c;
    c.id = id;
    c.name = name;
    c.email = email;
    return c;
}

// Reduces a result to its ids in order, so a comparison checks both which entries pass and that
// their order is kept.
QList<int> ids(const QVector<ContactRecord>& entries)
{
    QList<int> out;
    for (const ContactRecord& c : entries)
        out << c.id;
    return out;
}

} // namespace

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void recipientText_data();
    void recipientText();
    void contactProblem_data();
    void contactProblem();
};

void TestRules::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown");
    // Columns: the search text, then the ids expected to stay, in the order of the three entries
    // built in filter.
    QTest::newRow("empty shows all") << "" << QList<int>{1, 2, 3};
    QTest::newRow("blanks show all") << "   " << QList<int>{1, 2, 3};
    // 'SMI' is found only in Alice Smith's name, ignoring case; no address contains it.
    QTest::newRow("name part, any case") << "SMI" << QList<int>{1};
    QTest::newRow("address part") << "example.org" << QList<int>{2, 3};
    // Each word must match on its own: 'carol' hits only the name of 3 and 'org' the addresses of
    // 2 and 3, so only 3 is left.
    QTest::newRow("two words must both match") << "carol org" << QList<int>{3};
    // 'bob' matches the name of 2 and 'jones' only its address bob.jones, so each word may be
    // found in either field.
    QTest::newRow("word in name and one in address") << "bob jones" << QList<int>{2};
    QTest::newRow("no match") << "zed" << QList<int>{};
}

void TestRules::filter()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);
    const QVector<ContactRecord> all{contact(1, "Alice Smith", "alice@example.com"),
                                     contact(2, "Bob", "bob.jones@example.org"),
                                     contact(3, "Carol White", "carol@example.org")};
    QCOMPARE(ids(AddressBookRules::filter(all, text)), shown);
}

void TestRules::recipientText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("text");
    QTest::newRow("name and address") << "Alice Smith" << "alice@example.com" << "Alice Smith <alice@example.com>";
    QTest::newRow("no name") << "" << "alice@example.com" << "alice@example.com";
    // A name equal to the address apart from case adds nothing, so only the address is given.
    QTest::newRow("name is the address") << "Alice@Example.com" << "alice@example.com" << "alice@example.com";
    // A name that would split the recipient field is quoted.
    QTest::newRow("comma in name") << "Smith, Alice" << "alice@example.com" << "\"Smith, Alice\" <alice@example.com>";
    // Quote marks inside the name are dropped before it is quoted, while the angle brackets stay
    // inside the quotes.
    QTest::newRow("quotes and brackets") << "A \"<x>\" B" << "a@example.com" << "\"A <x> B\" <a@example.com>";
}

void TestRules::recipientText()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, text);
    QCOMPARE(AddressBookRules::recipientText(contact(1, name, email)), text);
}

void TestRules::contactProblem_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "alice@example.com" << true;
    // Blanks around the address are accepted.
    QTest::newRow("blanks around") << "  alice@example.com " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at") << "alice.example.com" << false;
    // A domain without a dot is refused.
    QTest::newRow("no domain dot") << "alice@localhost" << false;
    QTest::newRow("two ats") << "a@b@example.com" << false;
    QTest::newRow("a list") << "a@example.com, b@example.com" << false;
    QTest::newRow("angle brackets") << "<a@example.com>" << false;
}

void TestRules::contactProblem()
{
    QFETCH(QString, email);
    QFETCH(bool, ok);
    // An empty problem text means the entry is accepted; the name stays fixed because only the
    // address varies here.
    QCOMPARE(AddressBookRules::contactProblem(QStringLiteral("x"), email).isEmpty(), ok);
}

// Runs with a QCoreApplication, since these rules need no window.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
