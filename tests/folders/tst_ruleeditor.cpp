// The filter rule editor over the real engine: the checks on OK in their order, the focus coupling of
// the condition rows, the size field, the action and folder, the prefill from a mail, contact picks
// (groups expanded once), the round trip of a stored rule, and that what the editor writes is what the
// engine matches.
#include "FolderTestEnv.h"

#include "folders/ADRuleNewDialog.h"
#include "folders/MailFolderModel.h"
#include "folders/RuleContacts.h"
#include "folders/TipsPopup.h"
#include "gantry/ComboBox.h"
#include "gantry/GantryResources.h"
#include "gantry/UiHelpers.h"
#include "marrow/IContactInfo.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QImage>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace FolderTest;

namespace {
// The darkest grey of the pixels inside a field's frame (its text's ink), 255 for a blank field.
int darkestInk(QLineEdit* edit)
{
    // grab() renders the field as it is currently drawn, so the result reflects the style sheet
    // and the placeholder state.
    const QImage image = edit->grab().toImage();
    int darkest = 255;
    // A margin of 3 pixels on each side skips the frame. A field 6 pixels or less across leaves
    // the loop empty and gives 255.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// sendEvent delivers the focus event at once without moving real keyboard focus, so the dialog
// does not have to be shown.
void focus(QWidget* w, QEvent::Type type)
{
    QFocusEvent e(type, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}
}

class TestRuleEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Each stays -1 until initTestCase sets it.
    int pop = -1, popInbox = -1, other = -1, otherInbox = -1, reports = -1;

private slots:
    void initTestCase()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        pop = env->addAccount(QStringLiteral("me@example.com"), false);
        other = env->addAccount(QStringLiteral("second@example.org"), false);
        // Type 3 is the inbox, the default folder a rule for that account gets.
        popInbox = Env::folder(pop, 3);
        otherInbox = Env::folder(other, 3);
        // Reports is the user folder that rules move mail to and that the stored rule points at.
        reports = Env::add(pop, QStringLiteral("Reports"));
        QVERIFY(reports > 0);
        // The folder model singleton is made before any dialog is built.
        Singleton<MailFolderModel>::instance();
    }
    void cleanupTestCase() { env.reset(); }

    // The fields, then the first message OK shows and the widget it stands under ("" and "": accepted).
    void checks_data()
    {
        QTest::addColumn<QString>("name");
        // The letters are tested with contains(), so their order in the string does not matter.
        QTest::addColumn<QString>("checked");   // s r j z: sender, recipients, subject, size
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("under");
        // The name is checked first: with no name, a valid sender condition still gives the name
        // message.
        QTest::newRow("no name") << "" << "s" << "boss" << "" << "" << "" << "it must be no empty" << "m_ruleNameEdit";
        // A name of spaces counts as empty, and the name message wins over the missing condition.
        QTest::newRow("blank name before no condition") << "  " << "" << "" << "" << "" << ""
                                                        << "it must be no empty" << "m_ruleNameEdit";
        // With no condition checked, the tip stands under the all-conditions button, written "all"
        // in the table.
        QTest::newRow("only the name") << "r" << "" << "" << "" << "" << "" << "select one condition at least" << "all";
        QTest::newRow("sender empty") << "r" << "s" << "" << "" << "" << "" << "please input sender" << "m_senderEdit";
        QTest::newRow("sender blank") << "r" << "s" << "   " << "" << "" << "" << "please input sender" << "m_senderEdit";
        // With both rows empty, sender is reported before recipients.
        QTest::newRow("sender before recipients") << "r" << "sr" << "" << "" << "" << "" << "please input sender"
                                                  << "m_senderEdit";
        // A single space in recipients counts as empty.
        QTest::newRow("recipients empty") << "r" << "sr" << "boss" << " " << "" << "" << "please input recipients"
                                          << "m_recipientsEdit";
        QTest::newRow("subject empty") << "r" << "j" << "" << "" << "" << "" << "please input subject" << "m_subjectEdit";
        QTest::newRow("size empty") << "r" << "jz" << "" << "" << "report" << "" << "please input size" << "m_sizeEdit";
        // Sender is empty, but its row is unchecked, so only the filled subject is checked and OK
        // is accepted.
        QTest::newRow("unchecked rows are not checked") << "r" << "j" << "" << "" << "report" << "" << "" << "";
        QTest::newRow("all four") << "r" << "srjz" << "a" << "b" << "c" << "12" << "" << "";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, checked);
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, size);
        QFETCH(QString, message);
        QFETCH(QString, under);
        ADRuleNewDialog d(nullptr);
        // The dialog is shown so that its visibility after OK, and the tip's visibility, mean
        // something.
        d.show();
        d.nameEdit()->setText(name);
        d.senderCheck()->setChecked(checked.contains(QLatin1Char('s')));
        d.recipientsCheck()->setChecked(checked.contains(QLatin1Char('r')));
        d.subjectCheck()->setChecked(checked.contains(QLatin1Char('j')));
        d.sizeCheck()->setChecked(checked.contains(QLatin1Char('z')));
        d.senderEdit()->setText(sender);
        d.recipientsEdit()->setText(recipients);
        d.subjectEdit()->setText(subject);
        d.sizeEdit()->setText(size);
        d.button(QMessageBox::Ok)->click();
        QCOMPARE(d.lastTip(), message);
        // The dialog closes exactly when no message was shown.
        QCOMPARE(d.isVisible(), !message.isEmpty());
        if (message.isEmpty()) {
            // The dialog's result code is the QMessageBox::Ok button value.
            QCOMPARE(d.result(), int(QMessageBox::Ok));
            return;
        }
        QVERIFY(d.tipsWidget()->isVisible());
        QCOMPARE(d.tipsWidget()->contentText(), message);
        QWidget* anchor = nullptr;
        // checkMessage runs the checks again and returns, through the pointer, the widget the tip
        // stands under.
        d.checkMessage(&anchor);
        QCOMPARE(anchor == d.allButton() ? QStringLiteral("all") : anchor->objectName(), under);
        // The tip sits at the anchor's bottom-left corner, in global coordinates.
        QCOMPARE(d.tipsWidget()->pos(), anchor->mapToGlobal(QPoint(0, anchor->height())));
    }

    void focusCouplesTheConditionRows()
    {
        ADRuleNewDialog d(nullptr);
        // Focus entering the size field checks its row; leaving it empty unchecks the row again.
        focus(d.sizeEdit(), QEvent::FocusIn);
        QVERIFY(d.sizeCheck()->isChecked());
        focus(d.sizeEdit(), QEvent::FocusOut);
        QVERIFY(!d.sizeCheck()->isChecked());
        // A sender of spaces keeps its row checked (and fails on OK); other rows of spaces uncheck.
        d.senderEdit()->setText(QStringLiteral("  "));
        focus(d.senderEdit(), QEvent::FocusIn);
        focus(d.senderEdit(), QEvent::FocusOut);
        QVERIFY(d.senderCheck()->isChecked());
        d.recipientsEdit()->setText(QStringLiteral("  "));
        focus(d.recipientsEdit(), QEvent::FocusIn);
        // Entering the recipients field checks its row even when it holds only spaces; leaving it
        // unchecks the row, unlike the sender row.
        QVERIFY(d.recipientsCheck()->isChecked());
        focus(d.recipientsEdit(), QEvent::FocusOut);
        QVERIFY(!d.recipientsCheck()->isChecked());
        d.subjectEdit()->setText(QStringLiteral("report"));
        focus(d.subjectEdit(), QEvent::FocusIn);
        focus(d.subjectEdit(), QEvent::FocusOut);
        // A subject with real text keeps its row checked after focus leaves.
        QVERIFY(d.subjectCheck()->isChecked());
    }

    // An empty keyword field shows its hint lighter than a typed keyword, so that nobody takes the hint
    // for a value.
    void hintsAreDrawnAsHints_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("sender") << "m_senderEdit";
        QTest::newRow("recipient") << "m_recipientsEdit";
        QTest::newRow("subject") << "m_subjectEdit";
    }
    void hintsAreDrawnAsHints()
    {
        QFETCH(QString, field);
        // Drawn under the program's own style sheets, whose text colour every widget takes.
        InitGantryResources();
        qApp->setStyleSheet(ReadAllText(QStringLiteral(":/qss/common.qss")) + ReadAllText(QStringLiteral(":/qss/dialog.qss")));
        // The guard clears the application style sheet when the slot returns, pass or fail, so
        // later slots are not drawn with it.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        ADRuleNewDialog d(nullptr);
        d.show();
        // The pixels are only read after the window has really been painted.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* edit = d.findChild<QLineEdit*>(field);
        // The field must be empty, have a placeholder and lack focus: the state in which the hint
        // is drawn.
        QVERIFY(edit && edit->text().isEmpty() && !edit->placeholderText().isEmpty() && !edit->hasFocus());
        const int hint = darkestInk(edit);
        edit->setText(QStringLiteral("Support input"));
        const int typed = darkestInk(edit);
        QVERIFY2(hint < 255, "no hint drawn");
        // Typed ink must be near black, at most 0x40, and hint ink at least 0x80. For example, a
        // typed 0x20 with a hint of 0x90 passes, and a hint of 0x70 fails.
        QVERIFY2(typed <= 0x40, qPrintable(QString::number(typed, 16)));
        QVERIFY2(hint >= 0x80, qPrintable(QStringLiteral("hint ink %1, typed ink %2").arg(hint, 0, 16).arg(typed, 0, 16)));
    }

    // Typed into the size field -> what it shows, and the size the rule gets.
    void sizeField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("size");
        // A lone 0 is refused, so the field stays empty and the size is 0.
        QTest::newRow("zero alone") << "0" << "" << qint64(0);
        QTest::newRow("leading zero") << "05" << "5" << qint64(5);
        QTest::newRow("one digit") << "5" << "5" << qint64(5);
        // Letters are dropped as they are typed: "1k2" keeps "12".
        QTest::newRow("letters") << "1k2" << "12" << qint64(12);
        // 9999999999 is above 4294967295, so the size must be held in 64 bits.
        QTest::newRow("ten digits, past 32 bits") << "9999999999" << "9999999999" << qint64(9999999999LL);
        // Only ten digits are taken: the eleventh keystroke is refused, leaving 1234567890.
        QTest::newRow("eleven digits") << "12345678901" << "1234567890" << qint64(1234567890);
    }
    void sizeField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, size);
        ADRuleNewDialog d(nullptr);
        d.show();
        // Focus comes first, as when a user types; focus-in also checks the size row.
        d.sizeEdit()->setFocus();
        // keyClicks sends one key at a time, so "05" loses the refused leading 0 and ends as "5".
        QTest::keyClicks(d.sizeEdit(), typed);
        QCOMPARE(d.sizeEdit()->text(), shown);
        QCOMPARE(d.rule().size, size);
    }

    void defaultsAndTheDeleteAction()
    {
        // The dialog takes its default account from the mail list's current folder, which belongs
        // to the second account.
        Singleton<IMailList>::instance()->setCurrentMailFolder(otherInbox);
        ADRuleNewDialog d(nullptr);
        QCOMPARE(d.accountId(), other);   // the list's current account
        QVERIFY(d.anyButton()->isChecked());
        QVERIFY(d.moveButton()->isChecked());
        QVERIFY(d.toFolderCheck()->isChecked());
        // By default the to-folder box is checked but cannot be changed.
        QVERIFY(!d.toFolderCheck()->isEnabled());
        // The folder field keeps the chosen folder id in its "mfdID" property; it starts at the
        // account's inbox.
        QCOMPARE(d.folderEdit()->property("mfdID").toInt(), otherInbox);
        d.setAccountID(pop);
        // Changing the account resets the folder to that account's inbox.
        QCOMPARE(d.folderEdit()->property("mfdID").toInt(), popInbox);
        d.setFolder(reports);
        QCOMPARE(d.folderEdit()->text(), QStringLiteral("Reports"));
        d.deleteButton()->setChecked(true);
        QVERIFY(!d.toFolderCheck()->isChecked());
        // The delete action unchecks the to-folder box and makes it uncheckable, and it disables
        // the folder button.
        QVERIFY(!d.toFolderCheck()->isCheckable());
        QVERIFY(!d.folderButton()->isEnabled());
        const MailFiterBase r = d.rule();
        QCOMPARE(r.deleteMail, 1);
        // The rule keeps Reports as its folder even when the action is delete.
        QCOMPARE(r.folderId, reports);
        QCOMPARE(r.accountId, pop);
        d.moveButton()->setChecked(true);
        // Switching back to move checks the to-folder box and enables the folder button again.
        QVERIFY(d.toFolderCheck()->isChecked());
        QVERIFY(d.folderButton()->isEnabled());
    }

    void prefillFromAMailOfAnotherAccount()
    {
        // The list shows the first account; the mail belongs to the second: the rule goes with the mail.
        Singleton<IMailList>::instance()->setCurrentMailFolder(popInbox);
        // The mail is stored in the second account's inbox, while the list still shows the first
        // account.
        const int mail = EngineTest::Env::store(otherInbox, makeMail(QStringLiteral("Quarterly numbers"), QStringLiteral("Boss <boss@corp.example>")));
        ADRuleNewDialog d(nullptr);
        d.setMailID(mail);
        const QString sender = Singleton<IMail>::instance()->Sender(mail);
        // The name is "sender contain" directly followed by the sender, with no space between
        // them.
        QCOMPARE(d.nameEdit()->text(), QStringLiteral("sender contain") + sender);
        QVERIFY(d.senderCheck()->isChecked());
        QCOMPARE(d.senderEdit()->text(), sender);
        QVERIFY(d.subjectCheck()->isChecked());
        QCOMPARE(d.subjectEdit()->text(), QStringLiteral("Quarterly numbers"));
        // The account and folder follow the mail, not the list.
        QCOMPARE(d.accountId(), other);
        QCOMPARE(d.folderEdit()->property("mfdID").toInt(), otherInbox);
        ADRuleNewDialog empty(nullptr);
        // An id of -1 prefills nothing.
        empty.setMailID(-1);
        QVERIFY(empty.nameEdit()->text().isEmpty());
        QVERIFY(!empty.senderCheck()->isChecked());
    }

    void storedRuleRoundTrip()
    {
        MailFiterBase stored;
        stored.ruleId = 7;
        stored.accountId = pop;
        stored.name = QStringLiteral("big ones");
        stored.enabled = false;
        stored.seqNum = 3;
        stored.useSize = true;
        stored.size = 4294967296LL;   // 2^32 KB
        // A sizeLess of true selects index 1 of the compare box.
        stored.sizeLess = true;
        // A matchAny of 0 shows as the all-conditions button being checked.
        stored.matchAny = 0;
        stored.folderId = reports;
        stored.moveToFolder = true;
        stored.applyToHistory = true;
        ADRuleNewDialog d(nullptr);
        d.setRule(stored);
        QVERIFY(d.allButton()->isChecked());
        QCOMPARE(d.compareCombo()->currentIndex(), 1);
        // All ten digits of the 64-bit size are shown.
        QCOMPARE(d.sizeEdit()->text(), QStringLiteral("4294967296"));
        const MailFiterBase back = d.rule();
        QCOMPARE(back.ruleId, 7);
        QCOMPARE(back.enabled, false);
        QCOMPARE(back.seqNum, 3);
        QCOMPARE(back.applyToHistory, true);
        QCOMPARE(back.size, 4294967296LL);
        QCOMPARE(back.folderId, reports);
        // Stored and read back by the engine: the 64-bit size stays.
        QList<MailFiterBase> list{back};
        // save replaces the account's rules with the list; this test expects 0 back.
        QCOMPARE(IFilterRule::getInstance()->save(pop, list), 0);
        QList<MailFiterBase> loaded;
        // all fills the list and returns how many rules it loaded, here 1.
        QCOMPARE(IFilterRule::getInstance()->all(pop, loaded), 1);
        QCOMPARE(loaded.first().size, 4294967296LL);
        QVERIFY(IFilterRule::getInstance()->description(loaded.first()).contains(QStringLiteral("4294967296")));
        list.clear();
        // Saving an empty list clears the first account's rules for the slots that follow; its
        // result is not checked.
        IFilterRule::getInstance()->save(pop, list);
    }

    void contactGroupsExpandOnce()
    {
        IContactInfo* book = IContactInfo::instance();
        const int ann = book->addContact(QStringLiteral("Ann"), QStringLiteral("ann@example.com"));
        const int ben = book->addContact(QStringLiteral("Ben"), QStringLiteral("ben@example.com"));
        const int inner = book->addGroup(QStringLiteral("Inner"));
        const int outer = book->addGroup(QStringLiteral("Outer"));
        const int side = book->addGroup(QStringLiteral("Side"));
        QVERIFY(ann > 0 && ben > 0 && inner > 0 && outer > 0 && side > 0);
        QVERIFY(book->setGroupMembers(inner, {ann}));
        QVERIFY(book->setGroupMembers(side, {ann}));
        // Outer holds Inner twice, Ben, and Side; Inner and Side each hold Ann.
        QVERIFY(book->setGroupMembers(outer, {inner, ben, inner, side}));
        // The address book refuses a loop; the expansion does not rely on that.
        QVERIFY(!book->setGroupMembers(inner, {outer}));
        QStringList addresses;
        QList<int> ids;
        // The chosen ids are Outer, Inner and Ben; each address comes back as Name<address>, with
        // no space.
        RuleContacts::expand({outer, inner, ben}, &addresses, &ids);
        // Inner once (met twice in Outer and chosen again), Ann through two groups twice, Ben twice.
        QCOMPARE(addresses, (QStringList{"Ann<ann@example.com>", "Ben<ben@example.com>", "Ann<ann@example.com>",
                                         "Ben<ben@example.com>"}));
        ADRuleNewDialog d(nullptr);
        d.senderEdit()->setText(QStringLiteral("boss"));
        d.addPickedContacts(d.senderEdit(), {ben});
        // A picked contact is added after the existing text behind a ';', and a ';' closes it.
        QCOMPARE(d.senderEdit()->text(), QStringLiteral("boss;Ben<ben@example.com>;"));
    }

    // A contact whose name holds the list's separators is picked as one keyword: its address.
    void pickedContactNameWithSeparators()
    {
        IContactInfo* book = IContactInfo::instance();
        const int odd = book->addContact(QStringLiteral("Carla; R. <x>"), QStringLiteral("dan@example.com"));
        QVERIFY(odd > 0);
        ADRuleNewDialog d(nullptr);
        d.senderCheck()->setChecked(true);
        d.addPickedContacts(d.senderEdit(), {odd});
        // ';', '<' and '>' are dropped from the name: "Carla; R. <x>" becomes "Carla R. x", so the
        // entry stays one keyword.
        QCOMPARE(d.senderEdit()->text(), QStringLiteral("Carla R. x<dan@example.com>;"));
        MailRecord m;
        m.from = QStringLiteral("Carla Ruiz <carla@example.com>");
        // Matching goes by the address in the entry: a name that also starts with Carla but has
        // another address does not match, and Dan at the same address does.
        QVERIFY(!d.rule().matches(m));
        m.from = QStringLiteral("Dan <dan@example.com>");
        QVERIFY(d.rule().matches(m));
    }

    // Conditions written in the editor -> whether the engine's match takes this mail.
    void editorConditionsAreWhatTheEngineMatches_data()
    {
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("matches");
        QTest::newRow("picked contact matches by address") << "s" << "Carla R.<carla@example.com>;" << "" << "" << "" << false << false << true;
        QTest::newRow("other contact") << "s" << "Dan<dan@example.com>;" << "" << "" << "" << false << false << false;
        // Keywords are split on ';' and matched without regard to case; matching any one of them
        // is enough.
        QTest::newRow("keyword any case, second of two") << "s" << "nobody;CARLA" << "" << "" << "" << false << false << true;
        QTest::newRow("recipient in cc") << "r" << "" << "team@" << "" << "" << false << false << true;
        QTest::newRow("all: subject fails") << "sj" << "carla" << "" << "budget" << "" << false << true << false;
        QTest::newRow("any: subject fails, sender holds") << "sj" << "carla" << "" << "budget" << "" << false << false << true;
        QTest::newRow("size at least 3 KB") << "z" << "" << "" << "" << "3" << false << false << true;
        QTest::newRow("size at least 5 KB") << "z" << "" << "" << "" << "5" << false << false << false;
        QTest::newRow("size below 5 KB") << "z" << "" << "" << "" << "5" << true << false << true;
        // Keywords in an unchecked row are ignored, and with no condition left the rule matches
        // nothing.
        QTest::newRow("keywords of an unchecked row count for nothing") << "" << "carla" << "" << "" << "" << false << false << false;
    }
    void editorConditionsAreWhatTheEngineMatches()
    {
        QFETCH(QString, checked);
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, size);
        QFETCH(bool, less);
        QFETCH(bool, all);
        QFETCH(bool, matches);
        ADRuleNewDialog d(nullptr);
        d.senderCheck()->setChecked(checked.contains(QLatin1Char('s')));
        d.recipientsCheck()->setChecked(checked.contains(QLatin1Char('r')));
        d.subjectCheck()->setChecked(checked.contains(QLatin1Char('j')));
        d.sizeCheck()->setChecked(checked.contains(QLatin1Char('z')));
        d.senderEdit()->setText(sender);
        d.recipientsEdit()->setText(recipients);
        d.subjectEdit()->setText(subject);
        d.sizeEdit()->setText(size);
        // Index 1 of the compare box is the "less" comparison, as storedRuleRoundTrip shows.
        d.compareCombo()->setCurrentIndex(less ? 1 : 0);
        (all ? d.allButton() : d.anyButton())->setChecked(true);
        MailRecord m;
        m.from = QStringLiteral("Carla Ruiz <carla@example.com>");
        m.to = QStringList{QStringLiteral("me@example.com")};
        m.cc = QStringList{QStringLiteral("team@example.com")};
        m.subject = QStringLiteral("Lunch on Friday?");
        // The size is in bytes: 4 * 1024 is 4 KB, compared with the KB values in the table.
        m.size = 4 * 1024;
        // rule() is read without clicking OK, so the OK checks do not run.
        QCOMPARE(d.rule().matches(m), matches);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order; the .moc include
// is needed because the Q_OBJECT class sits in this .cpp.
QTEST_MAIN(TestRuleEditor)
#include "tst_ruleeditor.moc"
