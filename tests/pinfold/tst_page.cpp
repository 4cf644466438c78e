// The address book page over the real engine: it lists the engine's contacts and groups, narrows by
// search, follows changes made elsewhere (contacts collected from arriving mail), edits entries, and
// asks the main window to write to the chosen contacts.
#include "AddressBook.h"
#include "AddressBookRules.h"
#include "ContactEditDialog.h"
#include "ContactListModel.h"
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "../shared/TypedKeys.h"

#include "gantry/Dialog.h"
#include "gantry/GantryResources.h"
#include "gantry/UiHelpers.h"
#include "gantry/PageNavigation.h"
#include "marrow/IContactInfo.h"
#include "tessel/Notify.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScopeGuard>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QtTest>

namespace {

IContactInfo* contacts()
{
    return IContactInfo::instance();
}

QStringList shownEmails(AddressBook* book)
{
    QStringList out;
    for (const ContactRecord& c : book->model()->entries())
        out << c.email;
    return out;
}

// Answers the next modal dialog: fills its line edits in order and presses its button of that name.
std::function<void(QWidget*)> fillAndPress(const QStringList& texts, const QString& button)
{
    return [texts, button](QWidget* modal) {
        const QList<QLineEdit*> edits = modal->findChildren<QLineEdit*>();
        for (int i = 0; i < texts.size() && i < edits.size(); ++i)
            edits[i]->setText(texts[i]);
        if (auto* b = modal->findChild<QPushButton*>(button))
            b->click();
    };
}

} // namespace

class TestPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsTheBook();
    void searchNarrows();
    void writeToChosenContacts();
    void groupsShowTheirMembers();
    void newContactChecksTheEntry();
    void collectedContactsAppear();
    void deleteAsksFirst();
    void orientation();
    void newContactTypedAtOnce_data();
    void newContactTypedAtOnce();
    void problemShowsWhole_data();
    void problemShowsWhole();

private:
    std::unique_ptr<MarrowTest::Env> m_env;
    AddressBook* m_book = nullptr;
    ModalCloser* m_closer = nullptr;
    int m_alice = -1;
    int m_bob = -1;
    int m_carol = -1;
    int m_account = -1;
};

void TestPage::initTestCase()
{
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    m_account = m_env->addAccount(QStringLiteral("me@example.com"));
    m_alice = contacts()->addContact(QStringLiteral("Alice Smith"), QStringLiteral("alice@example.com"));
    m_bob = contacts()->addContact(QStringLiteral("Bob Jones"), QStringLiteral("bob@example.org"));
    m_carol = contacts()->addContact(QStringLiteral("Smith, Carol"), QStringLiteral("carol@example.org"));
    QVERIFY(m_alice > 0 && m_bob > 0 && m_carol > 0);
    m_closer = new ModalCloser;
    m_book = AddressBook::instance();
    QCOMPARE(AddressBook::instance(), m_book);
    QCOMPARE(m_book->getMainWindow(), static_cast<QWidget*>(m_book));
    QVERIFY(m_book->pageNavigation());
    QCOMPARE(m_book->pageNavigation()->currentPage(), PageNavigation::AddressBookPage);
    m_book->setCurrentMailID(m_account);
    m_book->resize(900, 600);
    m_book->show();
}

void TestPage::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

void TestPage::listsTheBook()
{
    QTRY_COMPARE(m_book->model()->rowCount(), 3);
    QVERIFY(shownEmails(m_book).contains(QStringLiteral("alice@example.com")));
    QCOMPARE(m_book->shownGroup(), -1);
}

void TestPage::searchNarrows()
{
    m_book->setSearchText(QStringLiteral("smith"));
    QCOMPARE(shownEmails(m_book), (QStringList{"alice@example.com", "carol@example.org"}));
    m_book->setSearchText(QStringLiteral("nobody"));
    QCOMPARE(m_book->model()->rowCount(), 0);
    m_book->setSearchText(QString());
    QCOMPARE(m_book->model()->rowCount(), 3);
}

void TestPage::writeToChosenContacts()
{
    QSignalSpy many(m_book, &AddressBook::sigClickedSendMail);
    QSignalSpy one(m_book, &AddressBook::sigClickedSendOneMail);
    m_book->selectIds({m_alice, m_carol});
    QCOMPARE(m_book->selectedIds().size(), 2);
    m_book->findChild<QPushButton*>(QStringLiteral("m_writeBtn"))->click();
    QCOMPARE(many.size(), 1);
    QList<int> chosen = many.first().first().value<QList<int>>();
    std::sort(chosen.begin(), chosen.end());
    QList<int> expected{m_alice, m_carol};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(chosen, expected);

    // Activating one contact writes to its address; a name with a comma is quoted.
    auto* table = m_book->findChild<QTableView*>(QStringLiteral("m_table"));
    const int row = m_book->model()->rowOf(m_carol);
    emit table->activated(m_book->model()->index(row, 0));
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().first().toString(), QStringLiteral("\"Smith, Carol\" <carol@example.org>"));
}

void TestPage::groupsShowTheirMembers()
{
    const int team = contacts()->addGroup(QStringLiteral("Team"));
    QVERIFY(team > 0);
    QVERIFY(contacts()->addGroupMember(team, m_bob));
    m_book->reload();
    m_book->showGroup(team);
    QCOMPARE(shownEmails(m_book), QStringList{"bob@example.org"});
    // Adding from the page.
    m_book->showGroup(-1);
    m_book->selectIds({m_alice});
    m_book->slotAddSelectedToGroup(team);
    m_book->showGroup(team);
    QCOMPARE(shownEmails(m_book).size(), 2);
    m_book->selectIds({m_bob});
    m_book->slotRemoveSelectedFromGroup();
    QCOMPARE(shownEmails(m_book), QStringList{"alice@example.com"});
    m_book->showGroup(-1);
}

void TestPage::newContactChecksTheEntry()
{
    // A bad address: the dialog stays and tells why; then the user gives up.
    int round = 0;
    m_closer->answer = [&round](QWidget* modal) {
        ++round;
        if (round == 1) {
            fillAndPress({"Dan", "dan(at)example.com"}, Dialog::buttonObjectName(QMessageBox::Ok))(modal);
            return;
        }
        if (round == 2)
            QVERIFY(modal->findChild<QLabel*>(QStringLiteral("m_bottomLabel"))->text().contains(QStringLiteral("not a valid")));
    };
    m_book->slotNewContact();
    QCOMPARE(m_book->model()->rowCount(), 3);

    // A good one is stored and chosen.
    m_closer->answer = fillAndPress({"Dan Brown", "dan@example.com"}, Dialog::buttonObjectName(QMessageBox::Ok));
    m_book->slotNewContact();
    m_closer->answer = nullptr;
    QCOMPARE(m_book->model()->rowCount(), 4);
    const int dan = contacts()->findByEmail(QStringLiteral("dan@example.com"));
    QVERIFY(dan > 0);
    QCOMPARE(m_book->selectedIds(), QList<int>{dan});
    QCOMPARE(contacts()->getContactName(dan), QStringLiteral("Dan Brown"));
}

void TestPage::collectedContactsAppear()
{
    const int inbox = IMailFolder::Instance()->inboxID(m_account);
    QVERIFY(m_env->store(inbox, MarrowTest::makeMail(QStringLiteral("Hello"), QStringLiteral("Erin <erin@example.net>"),
                                                     QStringLiteral("me@example.com"), QDateTime::currentDateTime(),
                                                     QStringLiteral("hi")))
            > 0);
    QTRY_VERIFY_WITH_TIMEOUT(shownEmails(m_book).contains(QStringLiteral("erin@example.net")), 20000);
    // newContact finds an address that is in the book, and takes a new one.
    const int erin = contacts()->findByEmail(QStringLiteral("erin@example.net"));
    QCOMPARE(m_book->newContact(QStringLiteral("Erin <ERIN@example.net>"), m_account), erin);
    QVERIFY(m_book->newContact(QStringLiteral("\"Fay\" <fay@example.net>"), m_account) > 0);
    QCOMPARE(m_book->newContact(QStringLiteral("not an address"), m_account), -1);
}

void TestPage::deleteAsksFirst()
{
    // Changes made before have reached the page.
    QTRY_COMPARE(m_book->model()->rowCount(), contacts()->allContacts().size());
    const int before = m_book->model()->rowCount();
    m_book->selectIds({m_bob});
    m_closer->answer = nullptr;   // the question is closed: nothing deleted
    m_book->slotDeleteSelected();
    QCOMPARE(m_book->model()->rowCount(), before);
    m_closer->answer = [](QWidget* modal) {
        if (auto* ok = modal->findChild<QPushButton*>(Dialog::buttonObjectName(QMessageBox::Ok)))
            ok->click();
    };
    m_book->selectIds({m_bob});
    m_book->slotDeleteSelected();
    m_closer->answer = nullptr;
    QCOMPARE(m_book->model()->rowCount(), before - 1);
    QVERIFY(!shownEmails(m_book).contains(QStringLiteral("bob@example.org")));
}

void TestPage::orientation()
{
    m_book->setViewOrientation(Qt::Vertical);
    QCOMPARE(m_book->findChild<QSplitter*>(QStringLiteral("addressBookSplitter"))->orientation(), Qt::Vertical);
    m_book->setViewOrientation(Qt::Horizontal);
    QCOMPARE(m_book->viewOrientation(), Qt::Horizontal);
}

// New Contact opened from the page, typed into at once as a person does: the name, Tab, the address,
// Enter. The keys land in the fields in that order and Enter stores the contact.
void TestPage::newContactTypedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::newRow("name with a space") << "Gail Green" << "gail@example.com";
    QTest::newRow("one-word name") << "Hank" << "hank@example.com";
}

void TestPage::newContactTypedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    // Keys only: nothing fills or closes the dialog for the person.
    delete m_closer;
    m_closer = nullptr;
    QStringList fields;
    bool typed = false;
    // Whatever stays open after the keys (an entry refused) is given up, so that the call returns.
    QTimer sweeper;
    connect(&sweeper, &QTimer::timeout, this, [&typed] {
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()); open && typed)
            open->done(QMessageBox::Cancel);
    });
    sweeper.start(50);
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(QTest::qWaitForWindowActive(modal));
        TypedKeys::type(name);
        TypedKeys::press(Qt::Key_Tab);
        TypedKeys::type(email);
        for (QLineEdit* e : modal->findChildren<QLineEdit*>())
            fields << e->text();
        TypedKeys::press(Qt::Key_Return);
        typed = true;
    });
    m_book->slotNewContact();
    m_closer = new ModalCloser;
    QCOMPARE(fields, (QStringList{name, email}));
    const int id = contacts()->findByEmail(email);
    QVERIFY(id > 0);
    QCOMPARE(contacts()->getContactName(id), name);
}

// The reason an entry was refused shows whole under the fields, in each language.
void TestPage::problemShowsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh_CN";
}

void TestPage::problemShowsWhole()
{
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    const QString text = AddressBookRules::contactProblem(QStringLiteral("Ivy"), QString());
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(!text.isEmpty());
    // Laid out under the program's own style sheets (button sizes, fonts).
    InitGantryResources();
    qApp->setStyleSheet(ReadAllText(QStringLiteral(":/qss/common.qss")) + ReadAllText(QStringLiteral(":/qss/dialog.qss")));
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    ContactEditDialog dialog(QStringLiteral("New Contact"), QStringLiteral("Ivy"), QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.showProblem(text);
    QCoreApplication::processEvents();
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("m_bottomLabel"));
    QVERIFY(label && label->isVisible());
    const QRect room = label->contentsRect();
    const QRect need = label->fontMetrics().boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, text);
    QVERIFY2(need.width() <= room.width() && need.height() <= room.height(),
             qPrintable(QStringLiteral("'%1' needs %2 x %3, the label has %4 x %5")
                            .arg(text).arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height())));
    // Nothing else of the dialog is covered by it: the buttons stand beside or below it.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->isVisible())
            QVERIFY(!b->geometry().intersects(label->geometry()));
}

QTEST_MAIN(TestPage)
#include "tst_page.moc"
