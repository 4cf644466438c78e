// Labels over the real engine: the colour palette, the label dialog's refusals and saves, and the
// label manager's buttons, order and painting; the order survives a restart of the engine.
#include "FolderTestEnv.h"
#include "../shared/TypedKeys.h"

#include "folders/CustomLabelColor.h"
#include "folders/LabelDialog.h"
#include "folders/LabelManageDelegate.h"
#include "folders/LabelManageDialog.h"
#include "folders/LabelManageModel.h"
#include "gantry/CustomButton.h"
#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace FolderTest;

namespace {
// Every helper and test goes through this one process-wide label store, so labels created or
// deleted in one test stay visible to the next until resetLabels clears them.
IMailLabel* labels()
{
    return Singleton<IMailLabel>::instance();
}

// Keeps the order in which the engine returns the editable labels, because the tests compare whole
// ordered lists, for example {"Work", "Travel"} after a new label is added behind an existing one.
QStringList labelNames()
{
    QStringList out;
    for (const MailLabel& l : labels()->allEditableMailLabels())
        out << l.name;
    return out;
}

// Deletes every editable label and then creates the given names one by one, each in #3285d7. The
// creation order becomes the order that labelNames reports. A failed QVERIFY here returns only
// from this helper, not from the calling test.
void resetLabels(const QStringList& names)
{
    labels()->deleteMailLabels(labels()->allEditableMailLabels());
    for (const QString& n : names)
        QVERIFY(labels()->newMailLabels(QStringLiteral("#3285d7"), n).isValid());
}

// The dialog shows its refusal text in this label. After a name is accepted it is empty, as the
// "new" rows of labelDialogSave_data expect.
QString bottomText(const LabelDialog& d)
{
    return d.findChild<QLabel*>(QStringLiteral("m_bottomLabel"))->text();
}

// The palette lays its 16 colours out as a 4 x 4 grid, so row and column each run from 0 to 3. The
// tests reach the colour buttons through the layout, by their position.
QPushButton* paletteButton(int row, int column)
{
    auto* grid = static_cast<QGridLayout*>(CustomLabelColor::instance()->layout());
    return qobject_cast<QPushButton*>(grid->itemAtPosition(row, column)->widget());
}

// Edit, Del, Up, Down as "1" or "0".
QString states(LabelManageDialog& d)
{
    // The result is always four characters in the fixed order Edit, Del, Up, Down. For example,
    // "1101" means that Up alone is disabled, which is the state on the first of several rows.
    QString out;
    for (int id : {LabelManageDialog::EditButton, LabelManageDialog::DelButton, LabelManageDialog::UpButton,
                   LabelManageDialog::DownButton})
        out += d.button(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}
}

// All slots share one engine that is started once. Each test resets the labels itself, so no test
// depends on the rows left behind by an earlier one.
class TestLabels : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Both stay -1 until initTestCase has added the account; inbox is where
    // newLabelDefaultsAndAttach stores its mail.
    int account = -1, inbox = -1;

private slots:
    // If the engine fails to start, the QVERIFY stops here before any account is added, and every
    // test then fails.
    void initTestCase()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"), false);
        inbox = Env::folder(account, 3);
    }
    // Destroying the environment shuts the engine down after the last test.
    void cleanupTestCase() { env.reset(); }

    // The palette: nothing picked before the first click; each button gives its colour and a signal.
    void palette_data()
    {
        // Each row clicks one grid position and expects its colour name; the palette_data rows fix
        // which colour sits at which position.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("colour");
        QTest::newRow("top left") << 0 << 0 << "#f95451";
        QTest::newRow("bottom right") << 3 << 3 << "#3285d7";
        QTest::newRow("row 1, column 2") << 1 << 2 << "#1c9e00";
        // Picking the same colour twice must still emit the signal and close the palette a second
        // time.
        QTest::newRow("same colour again") << 1 << 2 << "#1c9e00";
    }
    void palette()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, colour);
        CustomLabelColor* palette = CustomLabelColor::instance();
        // The flag is static, so it keeps its value across data rows. The "nothing picked yet"
        // check therefore runs only for the first row, because the singleton palette keeps its
        // last pick after that.
        static bool first = true;
        if (first)
            QVERIFY(!palette->color().isValid());
        first = false;
        // 16 colours fill the 4 x 4 grid that paletteButton indexes.
        QCOMPARE(CustomLabelColor::colors().size(), 16);
        // The spy is created right before the click, so its count covers only this pick and not
        // those of earlier rows.
        QSignalSpy picked(palette, &CustomLabelColor::sigSelectColor);
        palette->showNormal();
        QTest::mouseClick(paletteButton(row, column), Qt::LeftButton);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(palette->color().name(), colour);
        // A pick hides the palette by itself; the test never hides it in this slot.
        QVERIFY(!palette->isVisible());
    }

    // The palette shown is exactly 125 x 124 px with its border, each colour 16 x 16 px with its border.
    void paletteSize()
    {
        CustomLabelColor* palette = CustomLabelColor::instance();
        palette->showNormal();
        // The size is read only once the window is exposed, so the geometry it checks is the one
        // actually shown.
        QVERIFY(QTest::qWaitForWindowExposed(palette));
        QCOMPARE(palette->size(), QSize(125, 124));
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                QCOMPARE(paletteButton(row, column)->size(), QSize(16, 16));
        // Hidden again so that later tests start with the palette closed.
        palette->hide();
    }

    // What OK does for a typed name: the refusal message (empty: saved and closed) and the names after.
    void labelDialogSave_data()
    {
        // A non-empty message means OK was refused and the dialog stayed open; an empty one means
        // the name was saved and the dialog closed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("empty") << "" << "please input the label name" << QStringList{"Work"};
        // A name of only spaces counts as empty.
        QTest::newRow("three spaces") << "   " << "please input the label name" << QStringList{"Work"};
        QTest::newRow("taken") << "Work" << "the label had existed" << QStringList{"Work"};
        // The duplicate check ignores case: "WORK" clashes with "Work".
        QTest::newRow("taken in other case") << "WORK" << "the label had existed" << QStringList{"Work"};
        QTest::newRow("new") << "Travel" << "" << QStringList{"Work", "Travel"};
        // The name is stored as "Trip", without the spaces, and is added after Work.
        QTest::newRow("spaces around, the engine trims") << "  Trip  " << "" << QStringList{"Work", "Trip"};
    }
    void labelDialogSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        // Reset for every row, so "taken" always clashes with exactly one existing label.
        resetLabels({QStringLiteral("Work")});
        LabelDialog d(LabelDialog::NewLabel, QString(), QString(), nullptr);
        d.show();
        d.nameEdit()->setText(typed);
        d.button(QMessageBox::Ok)->click();
        QCOMPARE(bottomText(d), message);
        // Ties visibility to the message: the dialog stays open exactly when a refusal text is
        // shown.
        QCOMPARE(d.isVisible(), !message.isEmpty());
        QCOMPARE(labelNames(), after);
    }

    void newLabelDefaultsAndAttach()
    {
        resetLabels({});
        const int mail = Env::store(inbox, QStringLiteral("Flight to Oslo"));
        LabelDialog d(LabelDialog::NewLabel, QString(), QString(), nullptr);
        // QLineEdit cuts text set beyond maxLength, so 60 'x' characters become 40.
        QCOMPARE(d.nameEdit()->maxLength(), 40);
        d.nameEdit()->setText(QString(60, QLatin1Char('x')));
        QCOMPARE(d.nameEdit()->text().size(), 40);
        d.nameEdit()->setText(QStringLiteral("Trips"));
        // The mail IDs are set before OK, so the saved label is attached to that mail at once.
        d.setMailIDs({mail});
        d.show();
        d.button(QMessageBox::Ok)->click();
        QVERIFY(!d.isVisible());
        // A new label whose colour was never chosen gets #f95451, the same colour as the top-left
        // palette button in palette_data.
        QCOMPARE(d.createdLabel().color, QStringLiteral("#f95451"));
        // value(0) gives an empty MailLabel when nothing is attached, so a missing attachment
        // fails the comparison instead of reading past the end of the list.
        QCOMPARE(labels()->allAttachedMailLabels(mail).value(0).name, QStringLiteral("Trips"));
    }

    void refusedThenCorrected()
    {
        resetLabels({QStringLiteral("Work")});
        LabelDialog d(LabelDialog::NewLabel, QString(), QString(), nullptr);
        d.show();
        d.nameEdit()->setText(QStringLiteral("Work"));
        d.button(QMessageBox::Ok)->click();
        QVERIFY(d.isVisible());
        // The refusal is shown in red, and the dialog remains usable for a second try.
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("m_bottomLabel"))->styleSheet(), QStringLiteral("color:red;"));
        d.nameEdit()->setText(QStringLiteral("Home"));
        d.button(QMessageBox::Ok)->click();
        QVERIFY(!d.isVisible());
        // The accepted name comes after Work; the refused try created nothing.
        QCOMPARE(labelNames(), (QStringList{"Work", "Home"}));
    }

    // Keys typed as soon as the label dialog shows go into the name; Enter presses OK, also after a
    // colour was picked with a click on the colour button (which then holds the focus).
    void enterAfterPickingAColour()
    {
        resetLabels({QStringLiteral("Work")});
        LabelDialog d(LabelDialog::NewLabel, QString(), QString(), nullptr);
        d.show();
        // Waits until the dialog is active, so the typed keys reach the name field and no other
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        TypedKeys::type(QStringLiteral("Travel"));
        QTest::mouseClick(d.colorButton(), Qt::LeftButton);
        QVERIFY(CustomLabelColor::instance()->isVisible());
        // Grid position (2, 0) is #009999, the colour checked at the end.
        QTest::mouseClick(paletteButton(2, 0), Qt::LeftButton);
        QVERIFY(!CustomLabelColor::instance()->isVisible());
        // Activation comes back to the dialog asynchronously after the palette hides, so this
        // polls until the dialog is active before Return is pressed.
        QTRY_VERIFY(d.isActiveWindow());
        TypedKeys::press(Qt::Key_Return);
        // The visibility is read, then the palette is hidden, then checked. This order ensures a
        // failing check still leaves the palette closed for later tests.
        const bool paletteAgain = CustomLabelColor::instance()->isVisible();
        CustomLabelColor::instance()->hide();
        QVERIFY(!paletteAgain);
        QVERIFY(!d.isVisible());
        QCOMPARE(labelNames(), (QStringList{"Work", "Travel"}));
        QCOMPARE(labels()->allEditableMailLabels().at(1).color, QStringLiteral("#009999"));
    }

    // The palette opened with a real click stays until a pick or Escape, also when the window manager
    // moves the activation about after that click; its keys pick a colour (the arrows from the label's
    // colour, Enter or Space), and the dialog takes the typed keys again after it.
    void paletteKeys_data()
    {
        // Arrow moves start from the label's current colour. For a new label that is
        // defaultColor(), at position (0, 0).
        QTest::addColumn<bool>("focusMoves");   // the activation changes under the shown palette
        QTest::addColumn<QList<int>>("keys");   // pressed while the palette shows
        QTest::addColumn<bool>("open");         // the palette still shows after them
        QTest::addColumn<QString>("colour");    // the label's colour afterwards
        const QString first = CustomLabelColor::defaultColor();
        QTest::newRow("activation moving leaves it open") << true << QList<int>{} << true << first;
        QTest::newRow("Escape closes it without a pick") << true << QList<int>{Qt::Key_Escape} << false << first;
        // Trace: (0, 0), then right to (0, 1), right to (0, 2), down to (1, 2), which is #1c9e00,
        // the same colour as the "row 1, column 2" palette row.
        QTest::newRow("right, right, down, Enter")
            << true << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return} << false << "#1c9e00";
        // Trace: (0, 0), then down to (1, 0), down to (2, 0), which is #009999; Space picks it
        // just as Enter does.
        QTest::newRow("down, down, Space") << false << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Space} << false
                                           << "#009999";
        QTest::newRow("up and left stop at the corner")
            << false << QList<int>{Qt::Key_Up, Qt::Key_Left, Qt::Key_Enter} << false << first;
        // Four rights stop at column 3 and four downs stop at row 3, so Return picks (3, 3), which
        // is #3285d7.
        QTest::newRow("far right and down stop at the last colour")
            << false
            << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down,
                          Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
            << false << "#3285d7";
        QTest::newRow("letters do nothing") << false << QList<int>{Qt::Key_A, Qt::Key_B} << true << first;
    }
    void paletteKeys()
    {
        QFETCH(bool, focusMoves);
        QFETCH(QList<int>, keys);
        QFETCH(bool, open);
        QFETCH(QString, colour);
        resetLabels({QStringLiteral("Work")});
        LabelDialog d(LabelDialog::NewLabel, QString(), QString(), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The name is typed in two halves, "Tr" before the palette and "ip" after it. "Trip" at
        // the end proves the keys reach the name field on both sides of the palette.
        TypedKeys::type(QStringLiteral("Tr"));
        CustomLabelColor* palette = CustomLabelColor::instance();
        QTest::mouseClick(d.colorButton(), Qt::LeftButton);
        QVERIFY(palette->isVisible());
        if (focusMoves) {
            // A synthetic WindowDeactivate, sent straight to the palette, stands for the window
            // manager moving the activation away.
            QEvent away(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(palette, &away);
        }
        for (int key : keys)
            TypedKeys::press(Qt::Key(key));
        // As in enterAfterPickingAColour, the state is captured and the palette closed with Escape
        // before the comparison, so every row leaves it hidden.
        const bool shows = palette->isVisible();
        if (shows)
            TypedKeys::press(Qt::Key_Escape);
        QCOMPARE(shows, open);
        QVERIFY(!palette->isVisible());
        // The dialog's colour and the colour button must agree after the keys.
        QCOMPARE(d.currentColor(), colour);
        QCOMPARE(d.colorButton()->getColor().name(), colour);
        // Waits for the dialog to be active again before typing the rest of the name.
        QTRY_VERIFY(d.isActiveWindow());
        TypedKeys::type(QStringLiteral("ip"));
        QCOMPARE(d.nameEdit()->text(), QStringLiteral("Trip"));
    }

    void editLabelWithPaletteColour()
    {
        resetLabels({QStringLiteral("Work"), QStringLiteral("Home")});
        const MailLabel home = labels()->allEditableMailLabels().at(1);
        // Built from an existing label, the dialog starts with that label's name and colour.
        LabelDialog d(home, nullptr);
        QCOMPARE(d.nameEdit()->text(), QStringLiteral("Home"));
        d.show();
        // Opens the palette directly, without clicking the colour button.
        d.slotSelectColor();
        QVERIFY(CustomLabelColor::instance()->isVisible());
        QTest::mouseClick(paletteButton(2, 0), Qt::LeftButton);
        QCOMPARE(d.currentColor(), QStringLiteral("#009999"));
        QCOMPARE(d.colorButton()->getColor().name(), QStringLiteral("#009999"));
        // A name that another label has is refused; the label keeps its own.
        d.nameEdit()->setText(QStringLiteral("work"));
        d.button(QMessageBox::Ok)->click();
        QCOMPARE(bottomText(d), QStringLiteral("the label had existed"));
        d.nameEdit()->setText(QStringLiteral("House"));
        d.button(QMessageBox::Ok)->click();
        QVERIFY(!d.isVisible());
        // The edited label keeps its position, row 1, while its name and colour change.
        const MailLabel changed = labels()->allEditableMailLabels().at(1);
        QCOMPARE(changed.name, QStringLiteral("House"));
        QCOMPARE(changed.color, QStringLiteral("#009999"));
        // Closing the palette without a pick changes nothing.
        LabelDialog again(changed, nullptr);
        again.show();
        // Opened and then hidden without a pick, so the colour must stay the one saved.
        again.slotSelectColor();
        CustomLabelColor::instance()->hide();
        QCOMPARE(again.currentColor(), QStringLiteral("#009999"));
    }

    // The manager: with n labels and row `current` current, a button leaves this order, this current
    // row and these states of Edit, Del, Up, Down.
    void manager_data()
    {
        // Order lists the names after the click, separated by spaces. currentAfter is -1 when no
        // row is current.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<QString>("statesAfter");
        // With no labels every button is disabled, and click() on a disabled QPushButton does
        // nothing, so order, current row and states all stay empty.
        QTest::newRow("no labels: Edit does nothing") << 0 << -1 << int(LabelManageDialog::EditButton) << "" << -1 << "0000";
        QTest::newRow("no labels: Up does nothing") << 0 << -1 << int(LabelManageDialog::UpButton) << "" << -1 << "0000";
        // L2 swaps with L1 and the current row follows it to row 1. That is a middle row, so all
        // four buttons are on.
        QTest::newRow("up on row 2 of five") << 5 << 2 << int(LabelManageDialog::UpButton) << "L0 L2 L1 L3 L4" << 1 << "1111";
        QTest::newRow("up on the first row") << 5 << 0 << int(LabelManageDialog::UpButton) << "L0 L1 L2 L3 L4" << 0 << "1101";
        QTest::newRow("down on row 3") << 5 << 3 << int(LabelManageDialog::DownButton) << "L0 L1 L2 L4 L3" << 4 << "1110";
        QTest::newRow("down on the last row") << 5 << 4 << int(LabelManageDialog::DownButton) << "L0 L1 L2 L3 L4" << 4 << "1110";
        // Deleting the first row leaves no row current, so Edit, Del, Up and Down all turn off.
        QTest::newRow("del on the first row") << 5 << 0 << int(LabelManageDialog::DelButton) << "L1 L2 L3 L4" << -1 << "0000";
        // Deleting L3 leaves "L0 L1 L2 L4" with row 2 current, a middle row, so all buttons are
        // on.
        QTest::newRow("del on row 3") << 5 << 3 << int(LabelManageDialog::DelButton) << "L0 L1 L2 L4" << 2 << "1111";
        QTest::newRow("del the only label") << 1 << 0 << int(LabelManageDialog::DelButton) << "" << -1 << "0000";
    }
    void manager()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, button);
        QFETCH(QString, order);
        QFETCH(int, currentAfter);
        QFETCH(QString, statesAfter);
        // Names L0 to L(count-1), so the expected order strings can be written by index.
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("L%1").arg(i);
        resetLabels(names);
        LabelManageDialog d(nullptr);
        d.show();
        // A freshly shown manager has all four buttons off before any row is chosen.
        QCOMPARE(states(d), QStringLiteral("0000"));
        QCOMPARE(d.tableView()->model()->rowCount(), count);
        // A current of -1 leaves the table without a current row before the click.
        if (current >= 0)
            d.tableView()->setCurrentIndex(d.tableView()->model()->index(current, 0));
        d.button(button)->click();
        QCOMPARE(labelNames().join(QLatin1Char(' ')), order);
        // An invalid current index is mapped to -1 so it can be compared with the data column.
        QCOMPARE(d.tableView()->currentIndex().isValid() ? d.tableView()->currentIndex().row() : -1, currentAfter);
        QCOMPARE(states(d), statesAfter);
    }

    // The manager opens with no label current, whatever takes the focus when its window comes up.
    void managerOpensWithNoCurrentLabel_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("no labels") << 0;
        QTest::newRow("one label") << 1;
        QTest::newRow("three labels") << 3;
    }
    void managerOpensWithNoCurrentLabel()
    {
        QFETCH(int, count);
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("L%1").arg(i);
        resetLabels(names);
        LabelManageDialog d(nullptr);
        d.show();
        // The window is activated and awaited so the focus really arrives. Both the current index
        // and the selection are checked, since either could be set on its own.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(!d.tableView()->currentIndex().isValid());
        QVERIFY(!d.tableView()->selectionModel()->hasSelection());
        QCOMPARE(states(d), QStringLiteral("0000"));
    }

    void managerButtonStatesFollowTheRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of several") << 3 << 0 << "1101";
        QTest::newRow("middle") << 3 << 1 << "1111";
        QTest::newRow("last of several") << 3 << 2 << "1110";
        // With a single label, both Up and Down are off.
        QTest::newRow("the only label") << 1 << 0 << "1100";
    }
    void managerButtonStatesFollowTheRow()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(QString, expected);
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("L%1").arg(i);
        resetLabels(names);
        LabelManageDialog d(nullptr);
        d.show();
        d.tableView()->setCurrentIndex(d.tableView()->model()->index(row, 0));
        QCOMPARE(states(d), expected);
        // New and Close stay enabled whatever row is current.
        QVERIFY(d.button(LabelManageDialog::NewButton)->isEnabled());
        QVERIFY(d.button(LabelManageDialog::CloseButton)->isEnabled());
    }

    void managerNewKeepsTheCurrentRow()
    {
        resetLabels({"A", "B", "C", "D", "E"});
        LabelManageDialog d(nullptr);
        d.show();
        d.tableView()->setCurrentIndex(d.tableView()->model()->index(4, 0));
        // The callback is set up before New is clicked, since that click is what brings up the
        // LabelDialog it fills in; a failing QVERIFY inside it returns only from the lambda.
        ModalDriver driver;
        driver.then([](QWidget* w) {
            auto* dialog = qobject_cast<LabelDialog*>(w);
            QVERIFY(dialog);
            dialog->nameEdit()->setText(QStringLiteral("F"));
            dialog->button(QMessageBox::Ok)->click();
        });
        d.button(LabelManageDialog::NewButton)->click();
        QCOMPARE(labelNames(), (QStringList{"A", "B", "C", "D", "E", "F"}));
        // F is appended as row 5, but the current row stays 4, on E.
        QCOMPARE(d.tableView()->currentIndex().row(), 4);
    }

    // A fresh manager has no label chosen, even once its table has the focus: New and then Del delete
    // nothing the person did not pick.
    void managerNewThenDelDeletesNothingUnchosen()
    {
        resetLabels({"A", "B"});
        LabelManageDialog d(nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        // The focus is put on the table as if by Tab, the case the comment above this test
        // describes.
        d.tableView()->setFocus(Qt::TabFocusReason);
        ModalDriver driver;
        driver.then([](QWidget* w) {
            auto* dialog = qobject_cast<LabelDialog*>(w);
            QVERIFY(dialog);
            dialog->nameEdit()->setText(QStringLiteral("C"));
            dialog->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(d.button(LabelManageDialog::NewButton), Qt::LeftButton);
        QCOMPARE(labelNames(), (QStringList{"A", "B", "C"}));
        // After the new label all four buttons are off again, so no row became chosen.
        QCOMPARE(states(d), QStringLiteral("0000"));
        // A real mouse click on the disabled Del must leave all three labels.
        QTest::mouseClick(d.button(LabelManageDialog::DelButton), Qt::LeftButton);
        QCOMPARE(labelNames(), (QStringList{"A", "B", "C"}));
    }

    void orderSurvivesARestart()
    {
        resetLabels({"One", "Two", "Three"});
        {
            LabelManageDialog d(nullptr);
            d.show();
            d.tableView()->setCurrentIndex(d.tableView()->model()->index(2, 0));
            d.button(LabelManageDialog::UpButton)->click();
            // Trace: One Two Three, then One Three Two after the first Up, then Three One Two
            // after the second, as Three follows the current row.
            d.button(LabelManageDialog::UpButton)->click();
        }
        QCOMPARE(labelNames(), (QStringList{"Three", "One", "Two"}));
        // Restarting reloads the labels from the engine's storage, so the order read after it
        // comes from what was saved.
        env->restart();
        QVERIFY(env->started);
        QCOMPARE(labelNames(), (QStringList{"Three", "One", "Two"}));
        // A fresh model reads the reloaded labels. Its colour role gives the #3285d7 set by
        // resetLabels, and row 7 lies outside its two... rather, its three rows, so data() returns
        // an invalid QVariant.
        LabelManageModel model;
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Three"));
        QCOMPARE(model.index(0, 0).data(LabelManageModel::LabelColorRole).toString(), QStringLiteral("#3285d7"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QVERIFY(!model.index(7, 0).data().isValid());
    }

    void selectedRowIsPaintedBlue()
    {
        resetLabels({"Blue", "Plain"});
        LabelManageDialog d(nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.tableView()->setCurrentIndex(d.tableView()->model()->index(0, 0));
        // grab() renders the viewport into a pixmap, so the colours are read without capturing the
        // screen.
        const QImage shot = d.tableView()->viewport()->grab().toImage();
        const QRect selected = d.tableView()->visualRect(d.tableView()->model()->index(0, 0));
        const QRect plain = d.tableView()->visualRect(d.tableView()->model()->index(1, 0));
        // Samples 4 px inside the right edge of the cell at its vertical centre, away from the
        // chip near the left edge.
        QCOMPARE(QColor(shot.pixel(selected.right() - 4, selected.center().y())), QColor(QStringLiteral("#7698b9")));
        QCOMPARE(QColor(shot.pixel(plain.right() - 4, plain.center().y())), QColor(Qt::white));
        // The chip in the label's colour at 8 px right and 8 px down.
        QCOMPARE(QColor(shot.pixel(plain.left() + 14, plain.top() + 14)), QColor(QStringLiteral("#3285d7")));
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
