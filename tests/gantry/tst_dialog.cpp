/*
 * Drives Dialog, Messagebox and ReloginDialog through their modal exec loops. Most tests schedule
 * their clicks or keys with a zero-delay QTimer so they fire once exec has started. The rest show
 * the window and type through TypedKeys, then read the result code. Children are found by
 * objectName, so names such as okBtn, cancelBtn, m_closeButton and m_bottomLabel are part of what
 * these tests hold fixed. The keysTypedAtOnce table covers where keystrokes go right after a
 * window shows: into fields, past a saved password, to a Tab-chosen button or to the default.
 */
#include "gantry/Dialog.h"
#include "gantry/Messagebox.h"
#include "gantry/ReloginDialog.h"
#include "gantry/TitleBar.h"
#include "../shared/TypedKeys.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTimer>
#include <QtTest/QTest>

namespace {
// Clicks the named child once the dialog runs.
void clickLater(QWidget* dialog, const QString& name)
{
    // A zero-delay single shot runs on the first pass of the loop exec starts, so the click lands
    // while the dialog is modal. With the dialog as context, the lambda is dropped if the dialog
    // is gone first.
    QTimer::singleShot(0, dialog, [dialog, name]() {
        auto* b = dialog->findChild<QAbstractButton*>(name);
        // QVERIFY2 returns from the lambda, not the test function; the name is the failure
        // message.
        QVERIFY2(b, qPrintable(name));
        b->click();
    });
}
} // namespace

class DialogTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a bar button's objectName and the value exec must return for it. That value
    // is the button's QMessageBox::StandardButton, not QDialog's 1 or 0.
    void execReturnsTheButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "okBtn" << int(QMessageBox::Ok);
        QTest::newRow("cancel") << "cancelBtn" << int(QMessageBox::Cancel);
        QTest::newRow("apply") << "applyBtn" << int(QMessageBox::Apply);
        QTest::newRow("save") << "saveBtn" << int(QMessageBox::Save);
        QTest::newRow("no") << "noBtn" << int(QMessageBox::No);
        QTest::newRow("retry") << "retryBtn" << int(QMessageBox::Retry);
        QTest::newRow("abort") << "abortBtn" << int(QMessageBox::Abort);
    }
    void execReturnsTheButton()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        // All seven buttons are created so each row's button exists; Ok is the default.
        Dialog dialog("t", QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Apply | QMessageBox::Save | QMessageBox::No
                               | QMessageBox::Retry | QMessageBox::Abort,
                      QMessageBox::Ok);
        clickLater(&dialog, name);
        QCOMPARE(dialog.exec(), result);
        // After exec returns, the dialog has hidden itself.
        QVERIFY(!dialog.isVisible());
    }

    void acceptGivesOneRejectGivesZero()
    {
        Dialog dialog("t", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        // Plain accept and reject give QDialog's codes 1 and 0, unlike the bar buttons. The same
        // dialog can be run by exec twice in a row.
        QCOMPARE(dialog.exec(), 1);
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        QCOMPARE(dialog.exec(), 0);
    }

    void partsAreFoundByName()
    {
        Dialog dialog("Title", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        QVERIFY(dialog.findChild<QWidget*>("m_middleWidget"));
        QVERIFY(dialog.findChild<QWidget*>("bottomWidget"));
        QVERIFY(dialog.findChild<QHBoxLayout*>("m_bottomLayout"));
        QVERIFY(dialog.findChild<QPushButton*>("okBtn"));
        QVERIFY(dialog.findChild<QPushButton*>("cancelBtn"));
        // Only the buttons named in the flags are created, so applyBtn is absent.
        QVERIFY(!dialog.findChild<QPushButton*>("applyBtn"));
        QVERIFY(dialog.findChild<QAbstractButton*>("m_closeButton"));
        // The constructor's title string goes to the title bar's left title.
        QCOMPARE(dialog.getTitleBar()->leftTitle(), QString("Title"));
        dialog.setBtnText(QMessageBox::Ok, "file mail");
        QCOMPARE(dialog.findChild<QPushButton*>("okBtn")->text(), QString("file mail"));
        dialog.setBtmLabText("download speed");
        QCOMPARE(dialog.findChild<QLabel*>("m_bottomLabel")->text(), QString("download speed"));
    }

    void closingThroughTheTitleBar()
    {
        Dialog withCancel("t", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        clickLater(&withCancel, "m_closeButton");
        // With a Cancel button present, the title bar's close button ends exec with Cancel.
        QCOMPARE(withCancel.exec(), int(QMessageBox::Cancel));

        Dialog okOnly("t", QMessageBox::Ok, QMessageBox::Ok);
        clickLater(&okOnly, "m_closeButton");
        // With Ok only there is no Cancel to map to, so closing gives 0, the reject code.
        QCOMPARE(okOnly.exec(), 0);
    }

    void escapeCloses()
    {
        Dialog dialog("t", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        QTimer::singleShot(0, &dialog, [&dialog]() { QTest::keyClick(&dialog, Qt::Key_Escape); });
        QCOMPARE(dialog.exec(), int(QMessageBox::Cancel));
    }

    void enterPressesTheDefaultButton()
    {
        Dialog dialog("t", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        QTimer::singleShot(0, &dialog, [&dialog]() { QTest::keyClick(&dialog, Qt::Key_Return); });
        // Cancel is the default here, so Return ends exec with Cancel even though Ok exists.
        QCOMPARE(dialog.exec(), int(QMessageBox::Cancel));
    }

    void notClosableRefusesCloseButDoneEnds()
    {
        Dialog dialog("t", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        // setClosable(false) blocks close(), Escape and the title bar's button alike, but done()
        // still ends exec with whatever code it is given.
        dialog.setClosable(false);
        bool stayedOpen = false;
        QTimer::singleShot(0, &dialog, [&]() {
            dialog.close();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.findChild<QAbstractButton*>("m_closeButton")->click();
            // Read before done(), so it records the state after the three refused attempts.
            stayedOpen = dialog.isVisible();
            dialog.done(QMessageBox::Retry);
        });
        QCOMPARE(dialog.exec(), int(QMessageBox::Retry));
        QVERIFY(stayedOpen);
    }

    void rewiredOkButtonRunsOnlyTheNewHandler()
    {
        // Subclasses take over Ok by dropping its connections and connecting their own check.
        Dialog dialog("t", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        auto* ok = dialog.findChild<QPushButton*>("okBtn");
        // Disconnecting clicked() from every receiver removes the dialog's own Ok handling, so a
        // click no longer ends exec by itself.
        ok->disconnect(SIGNAL(clicked()));
        int checks = 0;
        connect(ok, &QPushButton::clicked, &dialog, [&]() {
            // Only the second click finishes, which shows no earlier handler ended exec on the
            // first.
            if (++checks == 2)
                dialog.done(QMessageBox::Ok);
        });
        QTimer::singleShot(0, &dialog, [ok]() {
            ok->click();
            ok->click();
        });
        QCOMPARE(dialog.exec(), int(QMessageBox::Ok));
        QCOMPARE(checks, 2);
    }

    void noButtonsHidesTheBar()
    {
        Dialog dialog("t");
        dialog.show();
        // With no buttons the bottom bar stays hidden after show; setting bottom text shows it
        // again.
        QVERIFY(!dialog.findChild<QWidget*>("bottomWidget")->isVisible());
        dialog.setBtmLabText("status");
        QVERIFY(dialog.findChild<QWidget*>("bottomWidget")->isVisible());
    }

    void staticBoxesReturnTheButton()
    {
        // There is no context object, because the box is created inside the static call. The shot
        // fires in that call's exec loop and finds the box among the visible top-level widgets.
        QTimer::singleShot(0, []() {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<Messagebox*>(w))
                    if (box->isVisible())
                        box->findChild<QAbstractButton*>("noBtn")->click();
        });
        // The static form returns the StandardButton pressed, here No and not the Yes default.
        QCOMPARE(Messagebox::question("q", "really?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
                 QMessageBox::No);
    }

    void boxHasBottomLabelAndLayout()
    {
        Messagebox box(QMessageBox::Warning, "FileMailing-a", "text", QMessageBox::Ok, QMessageBox::Ok);
        QVERIFY(box.findChild<QLabel*>("m_bottomLabel"));
        QVERIFY(box.findChild<QHBoxLayout*>("m_bottomLayout"));
        QCOMPARE(box.text(), QString("text"));
        QCOMPARE(box.kind(), QMessageBox::Warning);
    }

    void boxTextIsNeverMarkup()
    {
        // Box texts carry server answers and names from mail.
        Messagebox box(QMessageBox::Warning, "t", "<b>refused</b> <img src=x>more", QMessageBox::Ok, QMessageBox::Ok);
        auto* label = box.findChild<QLabel*>("m_textLabel");
        QVERIFY(label);
        // PlainText makes the label show the tags as literal characters, while text() returns the
        // string untouched.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(box.text(), QString("<b>refused</b> <img src=x>more"));
    }

    void selfClosingBoxClosesAfterThreeSeconds()
    {
        Messagebox box(QMessageBox::Warning, "account", "message", QMessageBox::Ok, QMessageBox::Ok);
        // With no argument closeAfter uses kAutoCloseMs. The probe at 2500 ms checks the box is
        // still open before the deadline, and the elapsed check shows it did not close early.
        box.closeAfter();
        QCOMPARE(Messagebox::kAutoCloseMs, 3000);
        bool openBefore = false;
        QTimer::singleShot(2500, &box, [&]() { openBefore = box.isVisible(); });
        QElapsedTimer clock;
        clock.start();
        box.exec();
        QVERIFY(openBefore);
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!box.isVisible());
    }

    void selfClosingBoxClosedEarlierByTheUser()
    {
        // Made on the heap so it can be deleted while the 200 ms timer armed by closeAfter is
        // still pending.
        auto* box = new Messagebox(QMessageBox::Warning, "a", "b", QMessageBox::Ok, QMessageBox::Ok);
        box->closeAfter(200);
        clickLater(box, "okBtn");
        QCOMPARE(box->exec(), int(QMessageBox::Ok));
        delete box;
        QTest::qWait(300); // the pending timer must not touch the deleted box
    }

    // Keys typed as soon as a dialog or box shows land where a person expects: in the first field, never
    // on a button they did not move to, nor into a saved password; Enter presses the default button, a
    // box's only button included, unless the person moved the focus to another button with Tab: then
    // that one; a button clicked once (a colour picker) does not take Enter over.
    void keysTypedAtOnce_data()
    {
        QTest::addColumn<bool>("box");           // a Messagebox, else a Dialog with a name field
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<bool>("clickExtraButton"); // a button in the dialog's body clicked before typing
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");            // pressed after the text; 0: none
        QTest::addColumn<int>("result");         // -1: still open
        QTest::addColumn<QString>("field");      // the field's text afterwards
        QTest::addColumn<QString>("tabTo");      // the object the person moves to with Tab before the key
        QTest::addColumn<QString>("password");   // a password field before the name, holding this; null: none
        QTest::addColumn<QString>("passwordAfter");
        // What the dialog does on an Enter typed in the name field before the rest: "" nothing of its own;
        // "hide" the form goes (Qt passes the focus on to a button, with a Tab reason); "work" the form
        // goes and the dialog works (checks a server) from then on.
        QTest::addColumn<QString>("firstEnter");
        // The table holds plain ints, so 0 as defaultButton stands for QMessageBox::NoButton.
        const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel, okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        const QString none;
        QTest::newRow("one-button box: Enter closes it")
            << true << ok << 0 << false << "" << int(Qt::Key_Return) << ok << "" << "" << none << none << QString();
        QTest::newRow("one-button box: keypad Enter")
            << true << ok << 0 << false << "" << int(Qt::Key_Enter) << ok << "" << "" << none << none << QString();
        // With no default and no focus moved, Space presses no button and -1 marks the box as
        // still open.
        QTest::newRow("question without default: Space presses nothing")
            << true << okCancel << 0 << false << " " << 0 << -1 << "" << "" << none << none << QString();
        QTest::newRow("dialog: typed text lands in the field")
            << false << okCancel << ok << false << "Client Projects" << 0 << -1 << "Client Projects" << "" << none << none << QString();
        QTest::newRow("dialog: text then Enter presses the default")
            << false << okCancel << ok << false << "Client Projects" << int(Qt::Key_Return) << ok << "Client Projects"
            << "" << none << none << QString();
        QTest::newRow("dialog without default: Space and Enter press nothing")
            << false << okCancel << 0 << false << "a b" << int(Qt::Key_Return) << -1 << "a b" << "" << none << none << QString();
        QTest::newRow("a clicked body button leaves Enter to the default")
            << false << okCancel << ok << true << "" << int(Qt::Key_Return) << ok << "" << "" << none << none << QString();
        QTest::newRow("question: Tab to Cancel, Enter cancels")
            << true << okCancel << ok << false << "" << int(Qt::Key_Return) << cancel << "" << "cancelBtn" << none << none << QString();
        QTest::newRow("question: Tab to Cancel, keypad Enter cancels")
            << true << okCancel << ok << false << "" << int(Qt::Key_Enter) << cancel << "" << "cancelBtn" << none << none << QString();
        QTest::newRow("question without default: Tab to Ok, Enter says Ok")
            << true << okCancel << 0 << false << "" << int(Qt::Key_Return) << ok << "" << "okBtn" << none << none << QString();
        QTest::newRow("dialog: text, Tab to Cancel, Enter cancels and keeps the text")
            << false << okCancel << ok << false << "Client" << int(Qt::Key_Return) << cancel << "Client" << "cancelBtn"
            << none << none << QString();
        QTest::newRow("dialog: Tab round to the field again, Enter presses the default")
            << false << okCancel << ok << false << "Client" << int(Qt::Key_Return) << ok << "Client" << "name" << none
            << none << QString();
        QTest::newRow("a clicked body button, then Tab to Cancel: Enter cancels")
            << false << okCancel << ok << true << "" << int(Qt::Key_Return) << cancel << "" << "cancelBtn" << none << none << QString();
        // A non-null password column creates a field holding that text before the name field.
        // Typed text skips it and lands in name, so passwordAfter equals the password.
        QTest::newRow("saved password: typed text goes to the next field")
            << false << okCancel << ok << false << "Ann" << 0 << -1 << "Ann" << "" << "s3cret" << "s3cret" << QString();
        QTest::newRow("saved password: Backspace leaves it")
            << false << okCancel << ok << false << "" << int(Qt::Key_Backspace) << -1 << "" << "" << "s3cret" << "s3cret" << QString();
        QTest::newRow("saved password, text then Enter saves it unchanged")
            << false << okCancel << ok << false << "Ann" << int(Qt::Key_Return) << ok << "Ann" << "" << "s3cret" << "s3cret" << QString();
        // An empty but non-null password makes an empty field, which takes the typed "n3w", while
        // name stays empty.
        QTest::newRow("empty password field takes what is typed")
            << false << okCancel << ok << false << "n3w" << 0 << -1 << "" << "" << "" << "n3w" << QString();
        // In "hide" rows the first Return hides the form and Qt moves focus to a bar button. With
        // no default set, the second Return still presses nothing, so the dialog stays open.
        QTest::newRow("form hidden on Enter: Qt's move to a button leaves Enter to the default, none")
            << false << okCancel << 0 << false << "Client" << int(Qt::Key_Return) << -1 << "Client" << "" << none << none
            << "hide";
        QTest::newRow("form hidden on Enter, then Tab to Cancel: Enter cancels")
            << false << okCancel << 0 << false << "Client" << int(Qt::Key_Return) << cancel << "Client" << "cancelBtn"
            << none << none << "hide";
        // In "work" rows, after setWorking(true), no Enter presses any button, even one reached by
        // Tab.
        QTest::newRow("working: Enter twice presses nothing")
            << false << okCancel << ok << false << "Client" << int(Qt::Key_Return) << -1 << "Client" << "" << none << none
            << "work";
        QTest::newRow("working: keypad Enter twice presses nothing")
            << false << okCancel << ok << false << "Client" << int(Qt::Key_Enter) << -1 << "Client" << "" << none << none
            << "work";
        QTest::newRow("working: Tab to Cancel, Enter still presses nothing")
            << false << okCancel << ok << false << "Client" << int(Qt::Key_Return) << -1 << "Client" << "cancelBtn" << none
            << none << "work";
    }
    void keysTypedAtOnce()
    {
        QFETCH(bool, box);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(bool, clickExtraButton);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(QString, field);
        QFETCH(QString, tabTo);
        QFETCH(QString, password);
        QFETCH(QString, passwordAfter);
        QFETCH(QString, firstEnter);
        // The table's ints are turned back into the flag and enum types the constructors take.
        const auto standard = QMessageBox::StandardButtons(buttons);
        const auto byDefault = QMessageBox::StandardButton(defaultButton);
        std::unique_ptr<Dialog> dialog;
        QLineEdit* edit = nullptr;
        QLineEdit* secret = nullptr;
        QPushButton* extra = nullptr;
        int extraClicks = 0;
        if (box) {
            // The box is held through a Dialog pointer, so the rest of the test treats both kinds
            // alike.
            dialog.reset(new Messagebox(QMessageBox::Critical, "Delete", "Could not delete the folder.", standard, byDefault));
        } else {
            dialog.reset(new Dialog("New Folder", standard, byDefault));
            // The body holds the colour button first, then the optional password field, then the
            // name field. This tests first-field choice and Tab order against widgets that come
            // before name.
            auto* layout = new QVBoxLayout(dialog->middleWidget());
            extra = new QPushButton("colour", dialog->middleWidget());
            layout->addWidget(extra);
            if (!password.isNull()) {
                secret = new QLineEdit(password, dialog->middleWidget());
                secret->setEchoMode(QLineEdit::Password);
                layout->addWidget(secret);
            }
            edit = new QLineEdit(dialog->middleWidget());
            edit->setObjectName("name");
            layout->addWidget(edit);
            // Counts body-button clicks, so the end can check no key ever pressed it.
            connect(extra, &QPushButton::clicked, [&extraClicks] { ++extraClicks; });
            if (!firstEnter.isEmpty()) {
                Dialog* d = dialog.get();
                const bool work = firstEnter == QLatin1String("work");
                // On Return in the name field, this hides the body widgets and, for "work", puts
                // the dialog into its working state.
                connect(edit, &QLineEdit::returnPressed, d, [d, edit, extra, secret, work] {
                    // secret is null when the row has no password; the check skips it.
                    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(extra), static_cast<QWidget*>(secret)})
                        if (w)
                            w->hide();
                    if (work)
                        d->setWorking(true);
                });
            }
        }
        // The result starts at -1 rather than 0, so a dialog that never got a result cannot pass
        // for a reject.
        dialog->setResult(-1);
        dialog->show();
        // The keystrokes below need the dialog to be the active window.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        if (clickExtraButton) {
            // A real mouse click puts focus on the body button, which the rows check Enter does
            // not follow.
            QTest::mouseClick(extra, Qt::LeftButton);
            QCOMPARE(extraClicks, 1);
        }
        TypedKeys::type(typed);
        if (!firstEnter.isEmpty()) {
            // Pressed only in "hide" and "work" rows; the dialog must still be open after it.
            TypedKeys::press(Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            // Qt passed the focus on to a button of the bar, which the person never moved to.
            QVERIFY(qobject_cast<QPushButton*>(TypedKeys::target()));
        }
        if (!tabTo.isEmpty()) {
            // Tab on until the focus is there, as a person watching the focus frame would.
            for (int i = 0; i < 20 && !(TypedKeys::target() && TypedKeys::target()->objectName() == tabTo); ++i)
                TypedKeys::press(Qt::Key_Tab);
            QCOMPARE(TypedKeys::target()->objectName(), tabTo);
        }
        if (key)
            TypedKeys::press(Qt::Key(key));
        // A still-visible dialog maps to -1, the table's code for still open.
        QCOMPARE(dialog->isVisible() ? -1 : dialog->result(), result);
        if (edit)
            QCOMPARE(edit->text(), field);
        if (secret)
            QCOMPARE(secret->text(), passwordAfter);
        // No key may have clicked the body button, so its count stays at what the mouse gave.
        QCOMPARE(extraClicks, clickExtraButton ? 1 : 0);
    }

    void reloginAsksForAPassword()
    {
        ReloginDialog dialog;
        dialog.setAccount("user@example.com");
        auto* ok = dialog.findChild<QPushButton*>("okBtn");
        // Ok starts disabled with the password empty. Since the later click ends exec with Ok,
        // typing the password must enable it.
        QVERIFY(!ok->isEnabled());
        QTimer::singleShot(0, &dialog, [&dialog, ok]() {
            QTest::keyClicks(dialog.findChild<QLineEdit*>("m_passwordEdit"), "s3cret");
            ok->click();
        });
        QCOMPARE(dialog.exec(), int(QMessageBox::Ok));
        QCOMPARE(dialog.password(), QString("s3cret"));
        QCOMPARE(dialog.findChild<QLabel*>("m_accountLabel")->text(), QString("user@example.com"));
        dialog.setMemberAccount("member@example.com");
        // setMemberAccount replaces the label text set by setAccount.
        QCOMPARE(dialog.findChild<QLabel*>("m_accountLabel")->text(), QString("member@example.com"));
    }
};

QTEST_MAIN(DialogTest)
#include "tst_dialog.moc"
