// The main window's label menu over the real engine: entries and checks per mail, attaching and
// removing labels on several mails, new labels, clearing, and the list's selection dropped first where
// the changed mails leave the shown label folder. Also the status strip's capacity line.
#include "MainWindow.h"
#include "ModalCloser.h"
#include "WorkTitleBar.h"
#include "../marrow/MarrowTestEnv.h"

#include "folders/LabelDialog.h"
#include "gantry/Action.h"
#include "gantry/TextHelpers.h"
#include "marrow/CConfigMgr.h"
#include "marrow/CheckMailSize.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "tessel/Notify.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Shorthand for the engine's label service, which the slots use directly to set up state and to
// check what the menu changed.
IMailLabel* labels()
{
    return Singleton<IMailLabel>::instance();
}

// Gathers the ids of every label attached to one mail and sorts them, so a comparison with a QList
// does not depend on the order the engine returns; a mail without labels gives an empty list.
QList<int> attachedIds(int mailId)
{
    QList<int> ids;
    for (const MailLabel& l : labels()->allAttachedMailLabels(mailId))
        ids << l.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Looks up a menu entry by its exact text, leading blanks included, and returns null when nothing
// matches, so a QVERIFY on the result reports a missing entry.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// The state is built once in initTestCase and shared by every slot, so each slot that puts a label
// on a mail takes it off again before it ends and the next slot starts with three unlabelled
// mails.
class TestLabelMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void entriesForOneMail();
    void toggleOnSeveralMails();
    void newLabelFromMenu();
    void newLabelNameTaken();
    void manageLabelFromMenu();
    void deleteAllLabels();
    void removingInLabelFolderDropsSelection();
    void capacityText_data();
    void capacityText();
    void capacityFollowsCurrentAccount();
    void folderChoiceRemembered();

private:
    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
    // Both stay -1 until initTestCase has added the account and read its inbox.
    int m_account = -1;
    int m_inbox = -1;
    // Ids of the three mails stored in the inbox, "Mail 0" to "Mail 2" in that order.
    QVector<int> m_mails;
    // Work is created before Home, and entriesForOneMail expects the menu to list them in that
    // order.
    MailLabel m_work;
    MailLabel m_home;
};

void TestLabelMenu::initTestCase()
{
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    m_account = m_env->addAccount(QStringLiteral("me@example.com"));
    QVERIFY(m_account > 0);
    m_inbox = IMailFolder::Instance()->inboxID(m_account);
    // Three mails, so the several-mail toggle can act on two of them and leave the third as a
    // control.
    for (int i = 0; i < 3; ++i) {
        const int id = m_env->store(m_inbox, MarrowTest::makeMail(QStringLiteral("Mail %1").arg(i), "a@example.com",
                                                                  "me@example.com", QDateTime::currentDateTime(),
                                                                  QStringLiteral("body %1").arg(i)));
        QVERIFY(id > 0);
        m_mails << id;
    }
    m_work = labels()->newMailLabels(QStringLiteral("#f95451"), QStringLiteral("Work"));
    m_home = labels()->newMailLabels(QStringLiteral("#ff9900"), QStringLiteral("Home"));
    QVERIFY(m_work.isValid() && m_home.isValid());
    // Created once and reused: slots clear its seen list before a dialog is expected and set
    // answer back to null afterwards, so a later dialog is not filled in by an old callback.
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
}

void TestLabelMenu::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

void TestLabelMenu::entriesForOneMail()
{
    // The caller owns the returned menu; the unique_ptr deletes it when the slot ends.
    std::unique_ptr<QMenu> menu(m_window->createLabelMenu(m_mails[0]));
    QVERIFY(entry(menu.get(), QStringLiteral("new label")));
    QAction* clearAll = entry(menu.get(), QStringLiteral("delete all labels"));
    QVERIFY(clearAll);
    QVERIFY(!clearAll->isEnabled());   // the mail has no label yet
    // Label entries are matched with five leading blanks, the way the menu lays out their text.
    QAction* work = entry(menu.get(), QStringLiteral("     Work"));
    QAction* home = entry(menu.get(), QStringLiteral("     Home"));
    QVERIFY(work && home);
    QVERIFY(work->isCheckable() && !work->isChecked());
    QVERIFY(!work->icon().isNull());
    // The label entries follow the engine's order.
    QVERIFY(menu->actions().indexOf(work) < menu->actions().indexOf(home));

    // Triggering the unchecked entry attaches the label; a fresh menu is then built to read the
    // checks after the change.
    work->trigger();
    QCOMPARE(attachedIds(m_mails[0]), QList<int>{m_work.id});
    std::unique_ptr<QMenu> again(m_window->createLabelMenu(m_mails[0]));
    QVERIFY(entry(again.get(), QStringLiteral("     Work"))->isChecked());
    QVERIFY(!entry(again.get(), QStringLiteral("     Home"))->isChecked());
    QVERIFY(entry(again.get(), QStringLiteral("delete all labels"))->isEnabled());
    // Triggering the checked entry takes the label off again, leaving the mail bare for the next
    // slot.
    entry(again.get(), QStringLiteral("     Work"))->trigger();
    QVERIFY(attachedIds(m_mails[0]).isEmpty());
}

void TestLabelMenu::toggleOnSeveralMails()
{
    // Precondition: only the first mail carries Work before the toggle.
    QVERIFY(labels()->attach({m_mails[0]}, m_work));
    // Only the first carries it: it goes onto both.
    m_window->toggleLabel({m_mails[0], m_mails[1]}, m_work);
    QCOMPARE(attachedIds(m_mails[0]), QList<int>{m_work.id});
    QCOMPARE(attachedIds(m_mails[1]), QList<int>{m_work.id});
    // Both carry it: it comes off both.
    m_window->toggleLabel({m_mails[0], m_mails[1]}, m_work);
    QVERIFY(attachedIds(m_mails[0]).isEmpty());
    QVERIFY(attachedIds(m_mails[1]).isEmpty());
    // The third mail was in neither call and must stay bare.
    QVERIFY(attachedIds(m_mails[2]).isEmpty());
}

void TestLabelMenu::newLabelFromMenu()
{
    m_closer->seen.clear();
    m_closer->answer = [](QWidget* modal) {
        if (auto* dialog = qobject_cast<LabelDialog*>(modal)) {
            // Blanks around the name; the label is then looked up as "Travel" without them, so the
            // saved name must be trimmed.
            dialog->nameEdit()->setText(QStringLiteral("  Travel  "));
            // Saved from inside the callback while the dialog is the active modal, as a click on
            // its save button would do.
            dialog->slotSaveLabel();
        }
    };
    std::unique_ptr<QMenu> menu(m_window->createLabelMenu(m_mails[2]));
    entry(menu.get(), QStringLiteral("new label"))->trigger();
    // Reset at once so that no later dialog is answered by this callback.
    m_closer->answer = nullptr;
    MailLabel travel;
    // Found by name, because nothing returned from the menu carries the new label's id.
    for (const MailLabel& l : labels()->allMailLabels())
        if (l.name == QLatin1String("Travel"))
            travel = l;
    QVERIFY(travel.isValid());
    // The label dialog's first colour unless another is picked.
    QCOMPARE(travel.color.toLower(), QStringLiteral("#f95451"));
    // The new label goes straight onto the mail the menu was built for.
    QCOMPARE(attachedIds(m_mails[2]), QList<int>{travel.id});
    // Cleanup; the Travel label itself stays in the engine.
    QVERIFY(labels()->clear({m_mails[2]}));
}

void TestLabelMenu::newLabelNameTaken()
{
    // Counted first, to show that the refused save creates no label.
    const int before = labels()->allMailLabels().size();
    m_closer->seen.clear();
    // Stays empty if the dialog closed after the save, which makes the final comparison fail.
    QString refusal;
    m_closer->answer = [&refusal](QWidget* modal) {
        if (auto* dialog = qobject_cast<LabelDialog*>(modal)) {
            dialog->nameEdit()->setText(QStringLiteral("Work"));
            dialog->slotSaveLabel();
            // Refused: the dialog stays open with the reason in its bottom line.
            if (dialog->isVisible())
                refusal = dialog->bottomLabel()->text();
        }
    };
    std::unique_ptr<QMenu> menu(m_window->createLabelMenu(m_mails[1]));
    entry(menu.get(), QStringLiteral("new label"))->trigger();
    m_closer->answer = nullptr;
    QCOMPARE(labels()->allMailLabels().size(), before);
    QVERIFY(attachedIds(m_mails[1]).isEmpty());
    // Exactly one modal came up: the refusal is shown inside the label dialog, not in a separate
    // box.
    QCOMPARE(m_closer->seen.size(), 1);
    QCOMPARE(refusal, QStringLiteral("the label had existed"));
}

void TestLabelMenu::manageLabelFromMenu()
{
    m_closer->seen.clear();
    std::unique_ptr<QMenu> menu(m_window->createLabelMenu(m_mails[1]));
    entry(menu.get(), QStringLiteral("manage label"))->trigger();
    QCOMPARE(m_closer->seen.size(), 1);
    // A seen entry starts with the dialog's class name and a bar; QVERIFY2 prints the whole entry
    // when it does not match.
    QVERIFY2(m_closer->seen.first().startsWith(QStringLiteral("LabelManageDialog|")), qPrintable(m_closer->seen.first()));
    // The shared action opens the same manager.
    m_closer->seen.clear();
    // The shared action, reached without any menu.
    Action(ACTION_MANAGE_LABEL)->trigger();
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY(m_closer->seen.first().startsWith(QStringLiteral("LabelManageDialog|")));
}

void TestLabelMenu::deleteAllLabels()
{
    QVERIFY(labels()->attach({m_mails[0]}, m_work));
    // Two labels, so the clear is shown to remove more than one.
    QVERIFY(labels()->attach({m_mails[0]}, m_home));
    QCOMPARE(attachedIds(m_mails[0]).size(), 2);
    std::unique_ptr<QMenu> menu(m_window->createLabelMenu(m_mails[0]));
    entry(menu.get(), QStringLiteral("delete all labels"))->trigger();
    QVERIFY(attachedIds(m_mails[0]).isEmpty());
}

void TestLabelMenu::removingInLabelFolderDropsSelection()
{
    QVERIFY(labels()->attach({m_mails[0], m_mails[1]}, m_home));
    // The list now shows Home's own folder, reached through the label's mfID.
    QVERIFY(Singleton<IMailList>::instance()->setCurrentMailFolder(m_home.mfID));
    // The spy is attached before the toggle, so it counts only what the toggle triggers.
    QSignalSpy selected(Action(ACTION_SELECT_MAIL), &QAction::triggered);
    m_window->toggleLabel({m_mails[0], m_mails[1]}, m_home);
    QCOMPARE(selected.size(), 1);
    // The selection is dropped by triggering the select action with -1 as its data.
    QCOMPARE(Action(ACTION_SELECT_MAIL)->data().toInt(), -1);
    QVERIFY(attachedIds(m_mails[0]).isEmpty());

    // Attaching in the label folder keeps the selection.
    m_window->toggleLabel({m_mails[0]}, m_home);
    // The count stays at 1: attaching here triggers no new selection.
    QCOMPARE(selected.size(), 1);
    // Back to the inbox and no labels, as later slots expect.
    QVERIFY(Singleton<IMailList>::instance()->setCurrentMailFolder(m_inbox));
    QVERIFY(labels()->clear({m_mails[0]}));
}

void TestLabelMenu::capacityText_data()
{
    QTest::addColumn<QString>("capacityKB");
    QTest::addColumn<QString>("usedKB");
    QTest::addColumn<QString>("text");
    // The columns hold kilobytes as text. Worked: used 2048 KB is 2048 × 1024 = 2097152 bytes and
    // capacity 1024 KB is 1048576 bytes; the used figure comes first in the line.
    QTest::newRow("both known") << "1024" << "2048"
                                << QStringLiteral("Mailbox capacity: %1 / %2")
                                       .arg(GetHumanSize(2097152, 2), GetHumanSize(1048576, 2));
    // The blanks are trimmed: " 10 " gives 10 × 1024 = 10240 bytes.
    QTest::newRow("blanks around") << " 1024 " << " 10 "
                                   << QStringLiteral("Mailbox capacity: %1 / %2")
                                          .arg(GetHumanSize(10240, 2), GetHumanSize(1048576, 2));
    // A blank or non-numeric figure on either side gives an empty line.
    QTest::newRow("capacity unknown") << "" << "2048" << "";
    QTest::newRow("used blank") << "1024" << "  " << "";
    QTest::newRow("not a number") << "lots" << "2048" << "";
}

void TestLabelMenu::capacityText()
{
    QFETCH(QString, capacityKB);
    QFETCH(QString, usedKB);
    QFETCH(QString, text);
    MsgSizeData size;
    size.capacityKB = capacityKB;
    size.usedKB = usedKB;
    // Called on the class itself, so the formatting is tested without any window.
    QCOMPARE(WorkTitleBar::capacityText(size), text);
}

void TestLabelMenu::capacityFollowsCurrentAccount()
{
    WorkTitleBar* strip = m_window->workTitleBar();
    // The engine knows the used size only; without the server's capacity the line stays empty rather
    // than show half a figure.
    QString address = QStringLiteral("me@example.com");
    // The payload is the address as a QString pointer; this one matches the test account.
    ExecNotify(NOTIFY_STORAGE, EV_MAILBOX_SIZE, &address);
    QCoreApplication::processEvents();
    QCOMPARE(strip->capacityText(), QString());
    // Another account's address and a null payload must also leave the line empty.
    QString other = QStringLiteral("someone@else.com");
    ExecNotify(NOTIFY_STORAGE, EV_MAILBOX_SIZE, &other);
    ExecNotify(NOTIFY_STORAGE, EV_MAILBOX_SIZE, nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(strip->capacityText(), QString());
    QVERIFY(m_window->startCheckMailSize());
}

void TestLabelMenu::folderChoiceRemembered()
{
    m_window->selectFolder(m_inbox);
    // QTRY because the choice may be stored after selectFolder returns; the stored value is the
    // folder id in decimal.
    QTRY_COMPARE(Singleton<CConfigMgr>::instance()->get(QStringLiteral("MailFolder_CURRENTINDEX")),
                 QString::number(m_inbox));
}

// QTEST_MAIN, not the GUI-less form, because the main window needs a widget application.
QTEST_MAIN(TestLabelMenu)
#include "tst_labelmenu.moc"
