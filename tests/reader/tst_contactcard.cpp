// The contact card of an address in a mail's header and the senders offered to the address book,
// over the real engine's address book.
#include "../shared/EngineTestEnv.h"
#include "ContactCard.h"
#include "MailHeader.h"
#include "MailReader.h"
#include "marrow/AccountMgr.h"
#include "marrow/IContactInfo.h"
#include "marrow/MarrowEnv.h"
#include "pinfold/WContactInfoDialog.h"
#include "tessel/AppPaths.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The slots run in the order declared and share one ContactCard and one account, so later slots
// rely on state earlier ones leave: invalidAddressShowsNothing expects the address that
// cardOfAnUnknownAddress showed last.
class tst_ContactCard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cardOfAnUnknownAddress();
    void invalidAddressShowsNothing();
    void headerClickOpensTheCard();
    void operatorSendersGoToTheBook();

private:
    // Owns the started engine with its address book; released in cleanupTestCase only after the
    // card is deleted.
    std::unique_ptr<EngineTest::Env> m_env;
    // Id from EngineTest::Env::addAccount; stays -1 until initTestCase, which requires it to be
    // positive.
    int m_account = -1;
};

void tst_ContactCard::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    // On a failed start the failure message carries MarrowStartupError's text.
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
}

void tst_ContactCard::cleanupTestCase()
{
    delete ContactCard::card();
    m_env.reset();
}

void tst_ContactCard::cardOfAnUnknownAddress()
{
    ContactCard::show(QStringLiteral("me@example.com"), QStringLiteral("dana@example.org"), QStringLiteral("Dana Scully"),
                      m_account);
    WContactInfoDialog* card = ContactCard::card();
    QVERIFY(card);
    QVERIFY(card->isVisible());
    QCOMPARE(card->accountId(), m_account);
    QCOMPARE(card->findChild<QLabel*>(QStringLiteral("m_nameLabel"))->text(), QStringLiteral("Dana Scully"));
    QCOMPARE(card->findChild<QLabel*>(QStringLiteral("m_addressLabel"))->text(), QStringLiteral("dana@example.org"));
    // An address not in the book shows the add button; clicking it stores the contact and swaps
    // that button for the edit one.
    QVERIFY(!card->isInAddressBook());
    QVERIFY(card->addButton()->isVisibleTo(card));
    card->addButton()->click();
    QVERIFY(IContactInfo::instance()->findByEmail(QStringLiteral("dana@example.org")) >= 0);
    QVERIFY(!card->addButton()->isVisibleTo(card));
    QVERIFY(card->editButton()->isVisibleTo(card));
    // One card for every pane: the next address reuses it.
    ContactCard::show(QStringLiteral("me@example.com"), QStringLiteral("eve@example.net"), QString(), m_account);
    QCOMPARE(ContactCard::card(), card);
    QCOMPARE(card->address(), QStringLiteral("eve@example.net"));
    // With no display name given, the shown name is the part of the address before the @.
    QCOMPARE(card->shownName(), QStringLiteral("eve"));
}

void tst_ContactCard::invalidAddressShowsNothing()
{
    // Closed first, so the visibility check below can only pass if show refused the address.
    ContactCard::card()->close();
    ContactCard::show(QStringLiteral("me@example.com"), QStringLiteral("<script>"), QStringLiteral("x"), m_account);
    QVERIFY(!ContactCard::card()->isVisible());
    // The rejected address is not taken over: the card still holds the one from
    // cardOfAnUnknownAddress.
    QCOMPARE(ContactCard::card()->address(), QStringLiteral("eve@example.net"));
}

void tst_ContactCard::headerClickOpensTheCard()
{
    MailReader pane;
    ContactCard::card()->close();
    // A real MailReader connects its header's request to the contact card, so emitting the signal
    // by hand opens the shared card.
    emit pane.mailHeader()->contactCardRequested(QStringLiteral("me@example.com"), QStringLiteral("fox@example.org"),
                                                 QStringLiteral("Fox Mulder"), m_account);
    QVERIFY(ContactCard::card()->isVisible());
    QCOMPARE(ContactCard::card()->address(), QStringLiteral("fox@example.org"));
}

void tst_ContactCard::operatorSendersGoToTheBook()
{
    MailReader pane;
    QCOMPARE(IContactInfo::instance()->findByEmail(QStringLiteral("walter@operator.example")), -1);
    // The sender arrives as one "Name <address>" entry, and the stored contact gets the name and
    // the address apart.
    emit pane.mailHeader()->senderForAddressBook(QStringLiteral("Walter Skinner <walter@operator.example>"), m_account);
    const int id = IContactInfo::instance()->findByEmail(QStringLiteral("walter@operator.example"));
    QVERIFY(id >= 0);
    QCOMPARE(IContactInfo::instance()->getContactName(id), QStringLiteral("Walter Skinner"));
    // Offered again: still one entry.
    emit pane.mailHeader()->senderForAddressBook(QStringLiteral("Walter Skinner <walter@operator.example>"), m_account);
    QCOMPARE(IContactInfo::instance()->findByEmail(QStringLiteral("walter@operator.example")), id);
}

QTEST_MAIN(tst_ContactCard)
#include "tst_contactcard.moc"
