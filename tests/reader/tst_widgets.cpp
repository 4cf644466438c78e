// The subject line and the header block over a real engine store: what the engine holds of a mail,
// hostile names included, shows as text; keys and labels show in the subject; chips copy as addresses.
#include "../shared/EngineTestEnv.h"
#include "MailHeader.h"
#include "MailHeaderHtml.h"
#include "MailSubject.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailLabel.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

// Runs over a real engine store: initTestCase adds one account, stores the meeting and
// hostile-header fixtures in its inbox, and attaches a label to the meeting mail. The later tests
// read these shared ids, so initTestCase must succeed first.
class tst_Widgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void subjectHighlightsKeysAndShowsLabels();
    void hostileSubjectIsText();
    void headerShowsEngineFieldsAsText();
    void headerKeepsItsModeAcrossMails();
    void copiedChipsAreAddresses();
    void operatorAccount_data();
    void operatorAccount();
    void senderOfferedToAddressBook();

private:
    // Reads a fixture from ZEDO_SOURCE_DIR/tests/data/reader and stores it in m_inbox, which must
    // already be set. It returns -1 when the file cannot be opened. Otherwise it returns the
    // engine's id, which is negative, with a warning, when storing fails.
    int store(const QString& fixture);
    // Connects the mode buttons the way the reading pane does, then shows the mail.
    void showInHeader(MailHeader& header, int mailId);

    std::unique_ptr<EngineTest::Env> m_env;
    int m_account = -1;
    int m_inbox = -1;
    int m_meeting = -1;
    int m_hostile = -1;
    MailLabel m_label;
};

int tst_Widgets::store(const QString& fixture)
{
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QString error;
    const int id = MarrowCore::get()->storeMessage(m_inbox, f.readAll(), 0, &error);
    if (id < 0)
        qWarning("store %s: %s", qPrintable(fixture), qPrintable(error));
    return id;
}

void tst_Widgets::showInHeader(MailHeader& header, int mailId)
{
    // UniqueConnection lets showInHeader run many times on one header, as several tests do,
    // without wiring a button twice. A double connection would make one click toggle the mode
    // twice.
    connect(header.hideButton(), &QPushButton::clicked, &header, &MailHeader::hideDetails,
            Qt::UniqueConnection);
    connect(header.showButton(), &QPushButton::clicked, &header, &MailHeader::showDetails,
            Qt::UniqueConnection);
    // The mail is set only after the buttons are wired, so a mode change triggered while showing
    // it already reaches the header.
    header.setMailID(mailId);
}

void tst_Widgets::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    // The engine's startup error text becomes the failure message.
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    account.displayName = QStringLiteral("Me");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    m_inbox = AccountMgr::Instance()->mailFolder(m_account);
    QVERIFY(m_inbox > 0);
    m_meeting = store(QStringLiteral("meeting.eml"));
    m_hostile = store(QStringLiteral("hostile-header.eml"));
    QVERIFY(m_meeting > 0);
    QVERIFY(m_hostile > 0);
    // The label name carries markup, so the subject test can check that it shows escaped as "Work
    // &lt;b&gt;".
    m_label = Singleton<IMailLabel>::instance()->newMailLabels(QStringLiteral("#ff0000"), QStringLiteral("Work <b>"));
    QVERIFY(m_label.isValid());
    // Only the meeting mail gets the label; the hostile mail shows no chips in its subject.
    QVERIFY(Singleton<IMailLabel>::instance()->attach({m_meeting}, m_label));
}

void tst_Widgets::cleanupTestCase()
{
    m_env.reset();
}

// With no keys, the subject text is the plain subject followed by the chip spacer and the label
// chip. New keys re-render at once, clearing them restores the plain subject, and the mail id is
// kept throughout.
void tst_Widgets::subjectHighlightsKeysAndShowsLabels()
{
    QCOMPARE(Singleton<IMail>::instance()->Subject(m_meeting), QStringLiteral("Meeting notes"));
    MailSubject subject;
    subject.setMailID(m_meeting);
    QVERIFY(subject.text().startsWith(QStringLiteral("Meeting notes<span>          </span>")));
    QVERIFY(subject.text().contains(QStringLiteral("background-color:#ff0000;' marign-right:'5px';>&nbsp;Work &lt;b&gt;&nbsp;</span>")));

    // New keys re-highlight the mail shown, at once.
    subject.setSearchKeys({QStringLiteral("note")}, {});
    QVERIFY(subject.text().startsWith(
        QStringLiteral("Meeting <span style='background-color:#FFFF00;'>note</span>s<span>")));
    subject.setSearchKeys({}, {});
    QVERIFY(subject.text().startsWith(QStringLiteral("Meeting notes<span>")));
    QCOMPARE(subject.mailID(), m_meeting);
}

// The fixture's raw subject really holds an "<img" tag. The widget's text must begin with that
// subject escaped, so the tag shows as characters and no element is built from it.
void tst_Widgets::hostileSubjectIsText()
{
    const QString raw = Singleton<IMail>::instance()->Subject(m_hostile);
    QVERIFY2(raw.contains(QStringLiteral("<img")), qPrintable(raw));
    MailSubject subject;
    subject.setMailID(m_hostile);
    QVERIFY(!subject.text().contains(QStringLiteral("<img")));
    QVERIFY(subject.text().startsWith(raw.toHtmlEscaped()));
}

// The rendered page must hold no script, img or b element. Its anchors must be exactly the chips
// for sender, To, Cc and Bcc, in that order. Each chip carries only an href, and the address
// parsed from it equals addressOf() of the chip's text. The title stays empty, details mode swaps
// the two buttons, and the fixture's date shows in the header's date format.
void tst_Widgets::headerShowsEngineFieldsAsText()
{
    MailHeader header;
    header.resize(1400, 200);
    showInHeader(header, m_hostile);
    header.showDetails();
    const MailHeaderHtml::Fields f = MailHeader::fieldsOf(m_hostile);
    // A double quote in the sender confirms that the fixture puts quoting into a chip's text.
    QVERIFY(f.sender.contains(QLatin1Char('"')));
    QWebFrame* frame = header.page()->mainFrame();
    QCOMPARE(frame->findAllElements(QStringLiteral("script")).count(), 0);
    QCOMPARE(frame->findAllElements(QStringLiteral("img")).count(), 0);
    QCOMPARE(frame->findAllElements(QStringLiteral("b")).count(), 0);
    const QWebElementCollection chips = frame->findAllElements(QStringLiteral("a"));
    const QStringList expected = QStringList{f.sender} + f.to + f.cc + f.bcc;
    QCOMPARE(chips.count(), expected.size());
    for (int i = 0; i < chips.count(); ++i) {
        QCOMPARE(chips.at(i).toPlainText(), expected.at(i));
        QCOMPARE(chips.at(i).attributeNames(), QStringList{QStringLiteral("href")});
        QCOMPARE(MailHeaderHtml::parseChipTarget(chips.at(i).attribute(QStringLiteral("href"))).address,
                 MailHeaderHtml::addressOf(expected.at(i)));
    }
    QVERIFY(frame->title().isEmpty());
    QVERIFY(header.isDetailsShown());
    QVERIFY(header.showButton()->isHidden());
    QVERIFY(!header.hideButton()->isHidden());
    QVERIFY(header.plainText().contains(QStringLiteral("2024/03/06(")));
}

// hideDetails() before any mail sets compact mode, and a later setMailID keeps it. The QTRY waits
// cover the queued mode switch. Compact mode still shows addresses in chips but has no field
// labels. After showDetails(), the next mail appears in details mode.
void tst_Widgets::headerKeepsItsModeAcrossMails()
{
    MailHeader header;
    header.resize(900, 200);
    header.hideDetails();   // as the reading pane does once
    showInHeader(header, m_meeting);
    QTRY_VERIFY_WITH_TIMEOUT(!header.isDetailsShown(), 30000);
    QVERIFY(header.compactHtml().contains(QStringLiteral("juergen@example.de")));
    // The compact block has no labels, only chips after the sender.
    QVERIFY(!header.plainText().contains(QStringLiteral("recipient :")));

    header.showDetails();
    showInHeader(header, m_hostile);
    // The mode switch is queued behind setMailID, like in the pane.
    QTRY_VERIFY_WITH_TIMEOUT(header.isDetailsShown(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(header.plainText().contains(QStringLiteral("evil@example.net")), 30000);
}

// Select-all plus copySelection() puts a custom address-list format on the clipboard next to text
// and HTML. The decoded entries have the form "Name<address>" with no blank between. A mail
// without a name gives "<address>", and a comma in a name is kept unquoted.
void tst_Widgets::copiedChipsAreAddresses()
{
    MailHeader header;
    header.resize(1400, 200);
    showInHeader(header, m_meeting);
    header.showDetails();
    header.page()->triggerAction(QWebPage::SelectAll);
    header.copySelection();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasFormat(QStringLiteral("application/x-addressList")));
    const QStringList entries = MailHeaderHtml::decodeAddressList(data->data(QStringLiteral("application/x-addressList")));
    QCOMPARE(entries, (QStringList{QString::fromUtf8("Jürgen Müller<juergen@example.de>"),
                                   QStringLiteral("Alice<alice@example.com>"), QStringLiteral("<bob@example.com>"),
                                   QStringLiteral("Doe, John<jd@example.com>")}));
    QVERIFY(data->text().contains(QStringLiteral("alice@example.com")));
    QVERIFY(!data->html().isEmpty());
}

// The rows show the domain must follow some other text: "mail.example.com" counts but a bare
// "example.com" does not. The comparison is case-sensitive, and an empty configured domain never
// matches.
void tst_Widgets::operatorAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("offered");
    QTest::newRow("operator domain") << "me@mail.example.com" << "example.com" << true;
    QTest::newRow("other domain") << "me@other.org" << "example.com" << false;
    QTest::newRow("domain at the very start does not count") << "example.com" << "example.com" << false;
    QTest::newRow("case-sensitive") << "me@EXAMPLE.COM" << "example.com" << false;
    QTest::newRow("no domain configured") << "me@example.com" << "" << false;
}

void tst_Widgets::operatorAccount()
{
    QFETCH(QString, account);
    QFETCH(QString, domain);
    QFETCH(bool, offered);
    QCOMPARE(MailHeader::isOperatorAccount(account, domain), offered);
}

// Every setMailID of a mail from a matching account emits the signal again; showing the same mail
// twice gives two emissions. The arguments are the sender string and the account id. After the
// test the configuration keeps operatorMailDomain set to "other.org".
void tst_Widgets::senderOfferedToAddressBook()
{
    MailHeader header;
    QSignalSpy offered(&header, &MailHeader::senderForAddressBook);
    Singleton<CConfigMgr>::instance()->set(QStringLiteral("operatorMailDomain"), QStringLiteral("example.com"));
    showInHeader(header, m_meeting);
    showInHeader(header, m_meeting);
    QCOMPARE(offered.size(), 2);   // every time a mail of such an account is shown
    QCOMPARE(offered.first().at(0).toString(), Singleton<IMail>::instance()->Sender(m_meeting));
    QCOMPARE(offered.first().at(1).toInt(), m_account);
    Singleton<CConfigMgr>::instance()->set(QStringLiteral("operatorMailDomain"), QStringLiteral("other.org"));
    showInHeader(header, m_meeting);
    QCOMPARE(offered.size(), 2);
}

// Widgets and the web view of the header need a full QApplication.
QTEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"
