// The folder dialog and pickers over a real engine store: titles and the Ok button per mode, what the
// pickers list, the paste rule of the name edit with the user's clipboard kept, archive ticking by
// clicks, and the file-and-folder picker of "Import mail".
#include "FolderTestEnv.h"
#include "../shared/TypedKeys.h"

#include "folders/ArchiveFolderSelModel.h"
#include "folders/FileDialog.h"
#include "folders/FolderImport.h"
#include "folders/MailFolder.h"
#include "folders/MailFolderModel.h"
#include "folders/MailFolderView.h"
#include "folders/TFileFolderDialog.h"
#include "gantry/Action.h"
#include "gantry/BaseFileDialog.h"
#include "gantry/UiHelpers.h"
#include "marrow/IMailList.h"
#include "marrow/IWork.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace FolderTest;

// Every slot builds dialogs over folders made once in initTestCase; the archive ticks live in a
// singleton model shared by every export dialog.
class TestDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // second is another account, used only to check that a picker lists the folders of one
    // account.
    int account = -1, second = -1, inbox = -1, drafts = -1, sent = -1, user = -1, userSub = -1;
    int archiveRoot = -1, archiveA = -1, archiveA1 = -1;
    IMailFolder* mf() { return IMailFolder::Instance(); }
    static QModelIndex idx(int id) { return MailFolderModel::folderIndex(id); }
    static QModelIndex top(int id) { return MailFolderModel::firstLevelIndex(id); }
    // Ok's enabled state is how the dialog judges the current name and pick together.
    static bool okEnabled(FileDialog& d) { return d.button(QMessageBox::Ok)->isEnabled(); }

    // Folder ids of the rows a picker shows (not hidden), depth-first.
    static QList<int> visibleIds(MailFolderView* view)
    {
        QList<int> out;
        QAbstractItemModel* m = view->model();
        // The walk goes through std::function because the lambda calls itself for each child.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < m->rowCount(parent); ++row) {
                const QModelIndex i = m->index(row, 0, parent);
                // A hidden row is skipped before recursing, so its whole subtree is left out of
                // the list.
                if (view->isRowHidden(row, parent))
                    continue;
                // 256 is Qt::UserRole, which is where the picker's model keeps the folder id.
                out << i.data(256).toInt();
                walk(i);
            }
        };
        // Starts at the view's root index, so only rows the picker shows below its root are
        // walked.
        walk(view->rootIndex());
        return out;
    }

private slots:
    void initTestCase()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"));
        second = env->addAccount(QStringLiteral("other@example.org"));
        inbox = Env::folder(account, 3);
        drafts = Env::folder(account, 4);
        sent = Env::folder(account, 5);
        user = Env::add(account, QStringLiteral("Projects"));
        userSub = Env::add(user, QStringLiteral("Alpha"));
        // The three archive folders form a chain, root then 2019 then Spring, so the listing and
        // ticking slots can check both order and subtrees.
        archiveRoot = Env::add(account, QStringLiteral("Archive"), 12);
        archiveA = Env::add(archiveRoot, QStringLiteral("2019"), 12);
        archiveA1 = Env::add(archiveA, QStringLiteral("Spring"), 12);
        QVERIFY(user > 0 && userSub > 0 && archiveA1 > 0);
        // The shared folder model is created before any dialog is built on it.
        Singleton<MailFolderModel>::instance();
    }
    void cleanupTestCase() { env.reset(); }

    // Each row gives a mode, the expected title, whether a name edit and a folder picker exist,
    // and whether Ok starts enabled; mode 9 is outside the known modes and has neither part.
    void titlesAndOkPerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("nameEdit");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<bool>("okAtStart");
        QTest::newRow("new folder") << 0 << "New Folder" << true << true << false;
        QTest::newRow("select folder") << 1 << "Select Folder" << false << true << true;
        QTest::newRow("copy") << 2 << "Copy Mail" << false << true << true;
        QTest::newRow("move") << 3 << "Move Mail" << false << true << true;
        QTest::newRow("rename") << 4 << "Rename Folder" << true << false << true;
        QTest::newRow("archive import") << 5 << "Archive Folder Import" << false << true << true;
        QTest::newRow("archive export") << 6 << "Archive Folder Export" << false << true << true;
        QTest::newRow("unknown mode") << 9 << "" << false << false << true;
    }
    void titlesAndOkPerMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(bool, nameEdit);
        QFETCH(bool, picker);
        QFETCH(bool, okAtStart);
        // Archive pickers start on an archive folder, the others on a user folder.
        const int start = (mode == 5 || mode == 6) ? archiveA : user;
        FileDialog d(mode, idx(start), top(start));
        QCOMPARE(d.windowTitle(), title);
        QCOMPARE(d.nameEdit() != nullptr, nameEdit);
        QCOMPARE(d.folderView() != nullptr, picker);
        // Among the listed modes, Ok starts off only for a new folder, which has no name yet.
        QCOMPARE(okEnabled(d), okAtStart);
        if (picker)
            QCOMPARE(d.folderView()->objectName(), QStringLiteral("m_mailFolder"));
        else
            QCOMPARE(d.selectedFolderID(), -1);
        if (nameEdit)
            QCOMPARE(d.nameEdit()->objectName(), QStringLiteral("m_nameEdit"));
        else
            QCOMPARE(d.folderName(), QString());
        // Only the rename form has a required object name; in the other modes the dialog is
        // compared with itself, so that check passes.
        QCOMPARE(d.objectName(), mode == 4 ? QStringLiteral("RenameMailFolder") : d.objectName());
    }

    void okFollowsNameAndPick()
    {
        FileDialog newFolder(0, idx(inbox), top(inbox));
        QVERIFY(!okEnabled(newFolder));
        newFolder.nameEdit()->setText(QStringLiteral("Bills"));
        QVERIFY(okEnabled(newFolder));
        // Ok needs both a name and a parent that can take sub-folders.
        QCOMPARE(newFolder.selectedFolderID(), inbox);
        // The sent folder cannot take a sub-folder: Ok stays off whatever the name.
        newFolder.setCurrentFolderID(sent);
        // A parent that cannot take sub-folders reads as -1, even though the picker has moved to
        // it.
        QCOMPARE(newFolder.selectedFolderID(), -1);
        QVERIFY(!okEnabled(newFolder));
        // The account node can be the parent.
        newFolder.setCurrentFolderID(account);
        QCOMPARE(newFolder.selectedFolderID(), account);
        QVERIFY(okEnabled(newFolder));
        // Clearing the name turns Ok off again, even though a fit parent is still picked.
        newFolder.nameEdit()->clear();
        QVERIFY(!okEnabled(newFolder));

        // The rename form takes no first-level index and opens with the folder's current name, all
        // of it selected.
        FileDialog rename(4, idx(user), QModelIndex());
        QCOMPARE(rename.nameEdit()->text(), QStringLiteral("Projects"));
        QCOMPARE(rename.nameEdit()->selectedText(), QStringLiteral("Projects"));
        QVERIFY(okEnabled(rename));
        rename.nameEdit()->clear();
        QVERIFY(!okEnabled(rename));
        rename.nameEdit()->setText(QStringLiteral("  Spaced  "));
        // folderName trims blanks at both ends: "  Spaced  " reads as "Spaced".
        QCOMPARE(rename.folderName(), QStringLiteral("Spaced"));
    }

    void draftsCanBeRefused()
    {
        FileDialog move(3, idx(inbox), top(inbox));
        // Drafts are refused per dialog, and the switch is set before the pick it affects.
        move.setDraftsSelectable(false);
        move.setCurrentFolderID(drafts);
        QCOMPARE(move.selectedFolderID(), -1);
        QVERIFY(!okEnabled(move));
        move.setCurrentFolderID(inbox);
        // Moving back to the inbox turns Ok on again.
        QVERIFY(okEnabled(move));
        // The account node itself is never a move target.
        move.setCurrentFolderID(account);
        QVERIFY(!okEnabled(move));
    }

    // Ok follows what the mouse picks: a press makes the row current before it is selected, so Ok
    // must be judged on the applied selection, not on the current-row change.
    void okFollowsMouseClicks()
    {
        const int junk = Env::folder(account, 7);
        for (int mode : {2, 3}) {
            // Each copy and move dialog is opened on the account row and then clicked row by row;
            // the check after each click must see the selection the click applied.
            FileDialog d(mode, top(inbox), top(inbox));
            // Shown at a fixed size so that visualRect gives on-screen points for the clicks.
            d.resize(400, 500);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            MailFolderView* view = d.folderView();
            // Finds the row through the view's own model and presses at the centre of its
            // rectangle.
            auto click = [&](int id) {
                const QModelIndex i = ID2ModelIndex(view->model(), id, QModelIndex());
                QVERIFY(i.isValid());
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(i).center());
            };
            // Opened on the account node, which is no target.
            QVERIFY(!okEnabled(d));
            click(junk);
            QCOMPARE(d.selectedFolderID(), junk);
            QVERIFY(okEnabled(d));
            click(account);
            // Clicking the account row clears the pick to -1.
            QCOMPARE(d.selectedFolderID(), -1);
            QVERIFY(!okEnabled(d));
            click(userSub);
            QCOMPARE(d.selectedFolderID(), userSub);
            QVERIFY(okEnabled(d));
        }
    }

    // The folder pickers take keys the moment they open: the arrows (and Home, End) move through the
    // folders as shown, Enter confirms the folder reached, and nothing is confirmed on a row that is no
    // target (the account node).
    void pickerKeys_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("keys");   // Enter last, when pressed
        QTest::addColumn<int>("step");          // rows from the start (the inbox) to the one reached; 99: the last
        QTest::addColumn<bool>("confirmed");
        // step counts rows of the shown list from the inbox: 1 is the next row down, -1 the row
        // just above it, which is the account here.
        const int move = 3, copy = 2, select = 1;
        QTest::newRow("move: down, Enter") << move << QList<int>{Qt::Key_Down, Qt::Key_Return} << 1 << true;
        QTest::newRow("move: down, down, up, keypad Enter")
            << move << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Enter} << 1 << true;
        QTest::newRow("move: End, Enter") << move << QList<int>{Qt::Key_End, Qt::Key_Return} << 99 << true;
        QTest::newRow("move: up to the account, Enter confirms nothing")
            << move << QList<int>{Qt::Key_Up, Qt::Key_Return} << -1 << false;
        // Without Enter the dialog stays open and nothing is confirmed.
        QTest::newRow("move: arrows without Enter") << move << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2 << false;
        QTest::newRow("copy: down, down, Enter") << copy << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 2
                                                 << true;
        QTest::newRow("rule's select folder: down, Enter") << select << QList<int>{Qt::Key_Down, Qt::Key_Return} << 1
                                                           << true;
        // Enter pressed at once confirms the row the dialog opened on.
        QTest::newRow("rule's select folder: Enter at once keeps the inbox")
            << select << QList<int>{Qt::Key_Return} << 0 << true;
    }
    void pickerKeys()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, keys);
        QFETCH(int, step);
        QFETCH(bool, confirmed);
        FileDialog d(mode, idx(inbox), top(inbox));
        d.resize(400, 500);
        // The list is taken before the dialog is shown. reached is the id step rows after the
        // inbox, the last row for 99, or -2 when out of range, which matches no folder. For
        // example, with the inbox at position k, step 1 gives shown[k+1].
        const QList<int> shown = visibleIds(d.folderView());
        const int start = shown.indexOf(inbox);
        // A position above 0 means a row, the account, is listed before the inbox; the Up row
        // depends on that.
        QVERIFY(start > 0);
        const int reached = step == 99 ? shown.last() : shown.value(start + step, -2);
        // The result starts at -1, so a dialog still open or closed without Ok is told apart from
        // QMessageBox::Ok.
        d.setResult(-1);
        d.show();
        // The window has to be active so the keys reach the picker without a click first.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (int key : keys)
            TypedKeys::press(Qt::Key(key));
        QCOMPARE(d.folderView()->currentIndex().data(256).toInt(), reached);
        // A dialog still visible counts as -1; a closed one must hold Ok when the row expects a
        // confirmation.
        QCOMPARE(d.isVisible() ? -1 : d.result(), confirmed ? int(QMessageBox::Ok) : -1);
        // The account node reads as no pick even when it is the current row.
        QCOMPARE(d.selectedFolderID(), reached == account ? -1 : reached);
    }

    void movePickerListsOneAccountsMailFolders()
    {
        FileDialog move(3, top(inbox), top(inbox));
        const QList<int> shown = visibleIds(move.folderView());
        QVERIFY(shown.contains(account));
        // Every folder of types 3 to 7 of the account must be listed; the failure message names
        // the missing type.
        for (int t : {3, 4, 5, 6, 7})
            QVERIFY2(shown.contains(Env::folder(account, t)), qPrintable(QString::number(t)));
        QVERIFY(shown.contains(user));
        QVERIFY(shown.contains(userSub));
        // Archives and the other account, with its folders, stay hidden.
        QVERIFY(!shown.contains(archiveRoot));
        QVERIFY(!shown.contains(second));
        QVERIFY(!shown.contains(Env::folder(second, 3)));
        for (int id : shown)
            QVERIFY(!mf()->isInUsualFolder(id));
    }

    void pickerKeepsItsFilterAfterAReset()
    {
        FileDialog move(3, top(inbox), top(inbox));
        // resetModel rebuilds the view's rows, and the filter must still apply after it.
        move.folderView()->resetModel();
        const QList<int> shown = visibleIds(move.folderView());
        QVERIFY(shown.contains(user));
        QVERIFY(!shown.contains(archiveRoot));
        QVERIFY(!shown.contains(second));
    }

    void archivePickersListOnlyArchives()
    {
        FileDialog exportDialog(6, top(archiveA), top(archiveA));
        // Both archive modes list exactly the three archive folders, depth-first, so user folders
        // and the other account are hidden.
        QCOMPARE(visibleIds(exportDialog.folderView()), (QList<int>{archiveRoot, archiveA, archiveA1}));
        FileDialog importDialog(5, top(archiveA), top(archiveA));
        QCOMPARE(visibleIds(importDialog.folderView()), (QList<int>{archiveRoot, archiveA, archiveA1}));
        importDialog.setCurrentFolderID(archiveA);
        QCOMPARE(importDialog.selectedFolderID(), archiveA);
    }

    void clickingTicksTheSubtree()
    {
        // The ticks are kept in a singleton that outlives each dialog; the block ends the first
        // dialog before the second one is built.
        ArchiveFolderSelModel* m = Singleton<ArchiveFolderSelModel>::instance();
        {
            FileDialog d(6, top(archiveA), top(archiveA));
            d.resize(400, 500);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            MailFolderView* view = d.folderView();
            const QModelIndex a = ID2ModelIndex(view->model(), archiveA, QModelIndex());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(a).center());
            // Clicking 2019 ticks it and Spring below it.
            QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveA, archiveA1}));
            const QModelIndex root = ID2ModelIndex(view->model(), archiveRoot, QModelIndex());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(root).center());
            // The root comes last: the list follows the order the ticks were made in, not tree
            // order.
            QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveA, archiveA1, archiveRoot}));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(a).center());
            // Unticking 2019 also unticks Spring and leaves the root ticked.
            QCOMPARE(m->checkedFolderIDs(), (QList<int>{archiveRoot}));
        }
        // A second export dialog starts with nothing ticked.
        FileDialog again(6, top(archiveA), top(archiveA));
        // Building a new export dialog clears the ticks left by the one before.
        QVERIFY(m->checkedFolderIDs().isEmpty());
    }

    void pasteLongName()
    {
        // Twenty letters against a limit of fourteen: the paste keeps "abcdefghijklmn" and a box
        // says the rest was cut.
        const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
        QApplication::clipboard()->setText(twenty);
        FileDialog d(0, idx(inbox), top(inbox));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ModalDriver driver;
        driver.answerBox();
        // The box step is queued before Ctrl+V, because the box comes up during the paste.
        QTest::keyClick(d.nameEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.nameEdit()->text(), twenty.left(14));
        QTRY_COMPARE(driver.texts, QStringList{QStringLiteral("Beyond the limit, will be truncated.")});
        // The clipboard still holds all twenty letters after the cut.
        QCOMPARE(QApplication::clipboard()->text(), twenty);
        // The name is full now: another paste adds nothing.
        driver.answerBox();
        // With fourteen letters already in the edit, the second paste adds nothing but still
        // brings up the box.
        QTest::keyClick(d.nameEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.nameEdit()->text(), twenty.left(14));
        QTRY_COMPARE(driver.texts.size(), 2);
        QCOMPARE(QApplication::clipboard()->text(), twenty);
    }

    void pasteRules_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("refused");
        // For a refused paste the edit stays empty and a box states the rule; blanks at the ends
        // are trimmed, blanks inside are refused.
        QTest::newRow("inner blank") << "a b" << "" << true;
        QTest::newRow("surrounding blanks") << "  ab  " << "ab" << false;
        QTest::newRow("punctuation") << "a-b" << "" << true;
        QTest::newRow("plain") << "Bills2020" << "Bills2020" << false;
        // Eight characters, fifteen UTF-16 units: U+20000 is a letter beyond the basic plane.
        QTest::newRow("letters beyond the basic plane") << "A" + QStringLiteral("\U00020000").repeated(7)
                                                        << "A" + QStringLiteral("\U00020000").repeated(7) << false;
        // Seven U+20000 after an A make fifteen UTF-16 units and still pass, so the limit of
        // fourteen counts characters, not units; a non-letter beyond the basic plane is refused
        // however short it is.
        QTest::newRow("a picture beyond the basic plane") << "A\U0001F4F7" << "" << true;
    }
    void pasteRules()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, result);
        QFETCH(bool, refused);
        QApplication::clipboard()->setText(clipboard);
        FileDialog d(0, idx(inbox), top(inbox));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ModalDriver driver;
        // A box step is queued only for the rows where a box is expected.
        if (refused)
            driver.answerBox();
        QTest::keyClick(d.nameEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.nameEdit()->text(), result);
        if (refused)
            QCOMPARE(driver.texts, QStringList{QStringLiteral("Can only be letter or number!")});
        else
            QVERIFY(driver.texts.isEmpty());
        // The user's clipboard is never changed by the paste.
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    // The hint label is found by its object name; the slots expect it to be empty until a
    // character is refused.
    static QLabel* nameHint(FileDialog& d) { return d.findChild<QLabel*>(QStringLiteral("m_nameHint")); }

    void typedCharactersOutsideThePatternAreDropped()
    {
        FileDialog d(0, idx(inbox), top(inbox));
        d.show();
        QVERIFY(nameHint(d));
        QVERIFY(nameHint(d)->text().isEmpty());
        // The space, the slash and the dot are dropped, leaving the twelve characters of
        // "Myfolder2020".
        QTest::keyClicks(d.nameEdit(), QStringLiteral("My folder/2020."));
        QCOMPARE(d.nameEdit()->text(), QStringLiteral("Myfolder2020"));
        // Not dropped without a word: the dialog says what a name may hold.
        QCOMPARE(nameHint(d)->text(), QStringLiteral("Letters, digits and _ only, at most 14"));
        // Six more letters on twelve would make eighteen; only two are kept, which reaches
        // fourteen.
        QTest::keyClicks(d.nameEdit(), QStringLiteral("abcdef"));
        QCOMPARE(d.nameEdit()->text().size(), 14);
    }

    // Each character the name cannot hold, typed alone, shows the hint; the dialog keeps its size and Ok
    // its place (the hint wraps in the room kept for it), so a click aimed at Ok still lands there.
    void refusedCharacterShowsTheHint_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::newRow("space after a word") << 0 << "Bills" << " ";
        QTest::newRow("space first") << 0 << "" << " ";
        QTest::newRow("slash") << 0 << "Bills" << "/";
        QTest::newRow("backslash") << 0 << "Bills" << "\\";
        QTest::newRow("dot") << 0 << "Bills" << ".";
        QTest::newRow("hyphen") << 0 << "Bills" << "-";
        QTest::newRow("colon") << 0 << "Bills" << ":";
        QTest::newRow("asterisk") << 0 << "Bills" << "*";
        // A fifteenth letter is refused like a character outside the pattern and brings up the
        // same hint.
        QTest::newRow("a fifteenth letter") << 0 << "abcdefghijklmn" << "o";
        QTest::newRow("rename: space") << 4 << "Projects" << " ";
        QTest::newRow("rename: slash") << 4 << "Projects" << "/";
    }
    void refusedCharacterShowsTheHint()
    {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        FileDialog d(mode, idx(user), top(user));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.nameEdit()->setText(before);
        // setText puts the text in directly and end moves the cursor after it, so the typed
        // character is added at the end.
        d.nameEdit()->end(false);
        QLabel* hint = nameHint(d);
        QVERIFY(hint);
        QVERIFY(hint->text().isEmpty());
        QPushButton* ok = d.button(QMessageBox::Ok);
        // The size and Ok's position are recorded before the refusal, to show the layout already
        // has room for the hint.
        const QSize size = d.size();
        const QPoint okAt = ok->mapTo(&d, QPoint(0, 0));

        QTest::keyClicks(d.nameEdit(), typed);
        QCOMPARE(d.nameEdit()->text(), before);
        QCOMPARE(hint->text(), QStringLiteral("Letters, digits and _ only, at most 14"));
        QVERIFY(hint->isVisible());
        // Let a layout that would grow do so, and the window system tell of the new size.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(d.size(), size);
        QCOMPARE(ok->mapTo(&d, QPoint(0, 0)), okAt);
        // The whole hint shows.
        QVERIFY2(hint->heightForWidth(hint->width()) <= hint->height(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(hint->heightForWidth(hint->width())).arg(hint->height())));
        // Typing on keeps the hint (the name meant still holds the refused character); going back over
        // its place takes it away.
        QTest::keyClicks(d.nameEdit(), QStringLiteral("xy"));
        QCOMPARE(hint->text(), QStringLiteral("Letters, digits and _ only, at most 14"));
        // The "space first" row has nothing to go back over and skips this part.
        if (!before.isEmpty()) {
            // For "Bills", the text "Billsxy" loses y, x and s and stops at "Bill", which passes
            // the refused character's place, so the hint clears.
            while (d.nameEdit()->text().size() >= before.size())
                QTest::keyClick(d.nameEdit(), Qt::Key_Backspace);
            QVERIFY(hint->text().isEmpty());
        }
    }

    // A space typed inside a name, as a person types it: the name goes on without it and the hint stays
    // in view while the rest is typed, until the person goes back over the place of the space.
    void spaceInsideANameKeepsTheHint_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hinted");
        for (int mode : {0, 4}) {
            const QString m = mode == 0 ? QStringLiteral("new: ") : QStringLiteral("rename: ");
            QTest::newRow(qPrintable(m + "typed on after the space")) << mode << "My folder" << 0 << "Myfolder" << true;
            // Six backspaces on "Myfolder" leave "My", just at the space's place, so the hint
            // stays; seven leave "M" and clear it.
            QTest::newRow(qPrintable(m + "back to the space")) << mode << "My folder" << 6 << "My" << true;
            QTest::newRow(qPrintable(m + "back over the space")) << mode << "My folder" << 7 << "M" << false;
            QTest::newRow(qPrintable(m + "nothing refused")) << mode << "Myfolder" << 0 << "Myfolder" << false;
        }
    }
    void spaceInsideANameKeepsTheHint()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QString, name);
        QFETCH(bool, hinted);
        FileDialog d(mode, idx(user), top(user));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The rename dialog starts with the old name selected: typing replaces it.
        QTest::keyClicks(d.nameEdit(), typed);
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(d.nameEdit(), Qt::Key_Backspace);
        QCOMPARE(d.nameEdit()->text(), name);
        QCOMPARE(nameHint(d)->text(), hinted ? QStringLiteral("Letters, digits and _ only, at most 14") : QString());
        // The label stays visible even when empty, keeping its room in the layout.
        QCOMPARE(nameHint(d)->isVisible(), true);
    }

    void pickerTakesFilesAndFolders()
    {
        QTemporaryDir dir;
        // The folder holds a mail at the top, a mail in a sub-folder and a text file.
        QVERIFY(QFile::copy(dataFile(QStringLiteral("import/one.eml")), dir.filePath(QStringLiteral("one.eml"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::copy(dataFile(QStringLiteral("import/sub/two.eml")), dir.filePath(QStringLiteral("sub/two.eml"))));
        QVERIFY(QFile::copy(dataFile(QStringLiteral("import/notes.txt")), dir.filePath(QStringLiteral("notes.txt"))));

        ModalDriver driver;
        driver.then([](QWidget* w) {
            QCOMPARE(w->objectName(), QString::fromLatin1(TFileFolderDialog::pickerObjectName()));
            auto* picker = qobject_cast<QFileDialog*>(w);
            QVERIFY(picker);
            // Qt's own dialog is required so that its fileNameEdit child can be filled in.
            QVERIFY(picker->testOption(QFileDialog::DontUseNativeDialog));
            // Quoted names pick several entries at once, here a file and a folder.
            picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"one.eml\" \"sub\""));
            QMetaObject::invokeMethod(picker, "accept");
        });
        TFileFolderDialog dialog;
        QVERIFY(dialog.showFFDialog(nullptr, dir.path()));
        QCOMPARE(dialog.getItemCount(), 2);
        QString path;
        // isFolder starts true, so the check below shows getItemAt sets it false for a file.
        bool isFolder = true;
        QVERIFY(dialog.getItemAt(0, path, isFolder));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("one.eml"));
        QVERIFY(!isFolder);
        QVERIFY(dialog.getItemAt(1, path, isFolder));
        QVERIFY(isFolder);
        // Index 2 is past the two items picked and returns false.
        QVERIFY(!dialog.getItemAt(2, path, isFolder));
        // getFolder gives the directory the picker was in.
        QCOMPARE(QDir(dialog.getFolder()), QDir(dir.path()));

        // Cancelling picks nothing.
        driver.then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        // A cancelled pick returns false and clears the items of the earlier pick.
        QVERIFY(!dialog.showFFDialog(nullptr, dir.path()));
        QCOMPARE(dialog.getItemCount(), 0);
    }

    void importMailThroughTheTree()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::copy(dataFile(QStringLiteral("import/one.eml")), dir.filePath(QStringLiteral("one.eml"))));
        QVERIFY(QFile::copy(dataFile(QStringLiteral("import/sub/two.eml")), dir.filePath(QStringLiteral("sub/two.eml"))));
        QVERIFY(QFile::copy(dataFile(QStringLiteral("import/notes.txt")), dir.filePath(QStringLiteral("notes.txt"))));
        const int target = Env::add(account, QStringLiteral("Imported"));
        MailFolder tree;
        tree.resetModel();
        tree.setCurrentIndex(idx(target));
        QCOMPARE(Singleton<IMailList>::instance()->currentMailFolder(), target);
        // Saved as the open path, so the picker behind "Import mail" starts in this directory,
        // where the names typed below are looked up.
        BaseFileDialog::saveFilePath(dir.path() + QLatin1Char('/'), BaseFileDialog::OpenPath);

        ModalDriver driver;
        driver.then([](QWidget* w) {
            auto* picker = qobject_cast<QFileDialog*>(w);
            QVERIFY(picker);
            // Three entries are picked; notes.txt is not mail, so one.eml and sub/two.eml make the
            // count of 2.
            picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"one.eml\" \"sub\" \"notes.txt\""));
            QMetaObject::invokeMethod(picker, "accept");
        });
        Action(ACTION_IMPORT_MAIL)->trigger();
        QVERIFY(driver.idle());
        QVERIFY(Singleton<IWork>::instance()->waitForIdle(20000));
        QTRY_COMPARE(mf()->mailNumber(target), 2);

        // Only files that are no mail: the user is told, nothing is imported.
        QCOMPARE(FolderImport::emlFiles({dir.filePath(QStringLiteral("notes.txt"))}), QStringList());
        driver.then([](QWidget* w) {
            auto* picker = qobject_cast<QFileDialog*>(w);
            picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("notes.txt"));
            QMetaObject::invokeMethod(picker, "accept");
        });
        // The picker step and the box step are queued in the order the windows open.
        driver.answerBox();
        Action(ACTION_IMPORT_MAIL)->trigger();
        QCOMPARE(driver.texts, QStringList{QStringLiteral("No mail files (.eml) were found in what you picked.")});
        // The count stays at 2, showing nothing was imported.
        QCOMPARE(mf()->mailNumber(target), 2);
    }
};

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
