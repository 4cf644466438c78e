// The reading pane's notice row for group single send and read receipts.
#include "ReaderNotice.h"

#include <QTest>

using namespace ReaderNotice;

class tst_Notice : public QObject
{
    Q_OBJECT

private slots:
    void row_data();
    void row();
    void receiptProgress_data();
    void receiptProgress();
};

// Each row gives the mail's facts and then what forMail must return; where unchanged is set, every
// other expected column is empty or false.
void tst_Notice::row_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("folder");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<bool>("sending");
    // expected
    QTest::addColumn<bool>("unchanged");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("buttonShown");
    QTest::addColumn<bool>("clearFlag");

    // These two texts are shared by several rows, and clearFlag is true only in the rows that
    // expect allSent.
    const QString allSent = QStringLiteral("The email has been sent via mass single show separately to each recipient");
    const QString prompt = QStringLiteral("The sender hope to receive your read receipt, send the receipt?");
    QTest::newRow("group send, everyone served") << true << 5 << "a@x;b@x;c@x" << 3 << false << false
                                                 << false << allSent << "keepSend" << false << true;
    // ";a@x;;b@x;" splits into two non-empty addresses, which matches the two recipients, so empty
    // parts before, between or after the semicolons must not be counted.
    QTest::newRow("group send, empty parts ignored") << true << 5 << ";a@x;;b@x;" << 2 << false << false
                                                     << false << allSent << "keepSend" << false << true;
    // One address sent against three recipients gives 3 - 1 = 2, the number in the text; the
    // button shows and the group flag is kept.
    QTest::newRow("group send, two missing") << true << 5 << "a@x" << 3 << false << false << false
        << "This is a single show a mass E-mail, there are 2 recipient undelivered" << "keepSend" << true << false;
    // An empty sent list in folder 4 still gives the undelivered text, counting the whole 1
    // recipient.
    QTest::newRow("group send in drafts") << true << 4 << "" << 1 << false << false << false
        << "This is a single show a mass E-mail, there are 1 recipient undelivered" << "keepSend" << true << false;
    // Three parts against two recipients still reads as all sent, so a surplus never turns into an
    // undelivered text.
    QTest::newRow("group send, more sent than recipients") << true << 5 << "a@x;a@x;b@x" << 2 << false << false
                                                           << false << allSent << "keepSend" << false << true;
    // The group flag alone is not enough: with folder 1 the same facts give no notice at all.
    QTest::newRow("group flag in the inbox is no group send") << true << 1 << "" << 3 << false << false
                                                              << false << "" << "" << false << false;
    QTest::newRow("receipt asked in the inbox") << false << 1 << "" << 1 << true << false
                                                << false << prompt << "Send" << true << false;
    // While a receipt is already being sent, forMail asks for no change even though a receipt is
    // requested.
    QTest::newRow("receipt being sent: row unchanged") << false << 1 << "" << 1 << true << true
                                                       << true << "" << "" << false << false;
    // Among these rows the receipt prompt appears only with folder 1; folders 4 and 5 show
    // nothing.
    QTest::newRow("receipt asked, mail in drafts") << false << 4 << "" << 1 << true << false
                                                   << false << "" << "" << false << false;
    QTest::newRow("receipt asked, mail in sent") << false << 5 << "" << 1 << true << false
                                                 << false << "" << "" << false << false;
    QTest::newRow("ordinary mail") << false << 1 << "" << 1 << false << false << false << "" << "" << false << false;
}

void tst_Notice::row()
{
    QFETCH(bool, group);
    QFETCH(int, folder);
    QFETCH(QString, sent);
    QFETCH(int, recipients);
    QFETCH(bool, receipt);
    QFETCH(bool, sending);
    QFETCH(bool, unchanged);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(bool, buttonShown);
    QFETCH(bool, clearFlag);

    MailFacts facts;
    facts.groupSingleSend = group;
    facts.folderType = folder;
    facts.sentList = sent;
    // The addresses made here (r0@x, r1@x, ...) never match those in the sent lists, so the rows
    // above pass only if forMail compares how many were sent with how many recipients there are,
    // not which ones.
    for (int i = 0; i < recipients; ++i)
        facts.recipients << QStringLiteral("r%1@x").arg(i);
    facts.readReceipt = receipt;
    facts.receiptBeingSent = sending;

    const Row r = forMail(facts);
    QCOMPARE(r.unchanged, unchanged);
    QCOMPARE(r.text, text);
    // One expectation drives three checks: the label is visible exactly when there is text, and
    // the button's enabled state and the filler's visibility both follow the button's visibility.
    QCOMPARE(r.labelVisible, !text.isEmpty());
    QCOMPARE(r.buttonText, button);
    QCOMPARE(r.buttonVisible, buttonShown);
    QCOMPARE(r.buttonEnabled, buttonShown);
    QCOMPARE(r.fillerVisible, buttonShown);
    QCOMPARE(r.clearGroupSingleSend, clearFlag);
}

void tst_Notice::receiptProgress_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("again");
    // While running, the button stays visible but disabled; once done it is enabled yet hidden.
    QTest::newRow("running") << 1 << "Is sending has read receipt" << false << true << false;
    QTest::newRow("done") << 0 << "Have send a read receipt to the sender" << true << false << false;
    // Failed and cancelled both bring back the prompt with a visible, disabled button, and only
    // these two set showAgain.
    QTest::newRow("failed") << 2 << "The sender hope to receive your read receipt, send the receipt?" << false << true << true;
    QTest::newRow("cancelled") << 3 << "The sender hope to receive your read receipt, send the receipt?" << false << true << true;
}

void tst_Notice::receiptProgress()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(bool, again);
    const ReceiptProgress p = forReceiptStatus(status);
    QCOMPARE(p.text, text);
    QCOMPARE(p.buttonEnabled, enabled);
    QCOMPARE(p.buttonVisible, visible);
    QCOMPARE(p.showAgain, again);
}

QTEST_GUILESS_MAIN(tst_Notice)
#include "tst_notice.moc"
