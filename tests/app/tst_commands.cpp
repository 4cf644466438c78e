// The main window's commands over the real engine: the tool bar's buttons on a selection of the
// main list, checked on the engine's state; reply, reply all and forward open composers with the
// right recipients, subject and quoted text; the tool bar's pages and menus; and no visible, enabled
// action, button or menu entry of the main window without a handler.
#include "MainWindow.h"
#include "ModalCloser.h"
#include "SkyletButton.h"
#include "ToolBar.h"
#include "ToolBarButton.h"
#include "ToolBarLayout.h"
#include "../marrow/MarrowTestEnv.h"

#include "folders/FileDialog.h"
#include "folders/MailFolder.h"
#include "folders/MailFolderView.h"
#include "gantry/Action.h"
#include "gantry/TitleBar.h"
#include "gantry/UiHelpers.h"
#include "gantry/TreeView.h"
#include "maillist/IdSelectionModel.h"
#include "maillist/MailListCommands.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "maillist/MailListViewState.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMailList.h"
#include "tessel/Notify.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriter.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>
#include <QImage>
#include <QTemporaryDir>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
// Reads how many receivers a signal has (protected in QObject).
struct SignalPeek : QObject {
    // Returns how many connections the signal has, with the signal given in SIGNAL() form. A
    // result of 0 means nothing is connected to it.
    static int count(const QObject* o, const char* signal)
    {
        // The protected member taken as a member of QObject: called on the object as what it is.
        int (QObject::*receivers)(const char*) const = &SignalPeek::receivers;
        // The pointer names QObject::receivers, so the call goes through any QObject, not only a
        // SignalPeek.
        return (o->*receivers)(signal);
    }
};

// Actions of a menu, its sub-menus included.
void collectActions(QMenu* menu, QList<QAction*>& out)
{
    // Appends every action reached through sub-menus, leaving out separators and the entries that
    // open sub-menus. Actions already in out stay, so repeats are possible.
    for (QAction* a : menu->actions()) {
        if (a->menu())
            collectActions(a->menu(), out);
        else if (!a->isSeparator())
            out << a;
    }
}
}

// The slots share the engine, account, folders and main window of initTestCase, and cleanup runs
// after each one. Tests store their own mails, so the inbox grows through the run.
class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void toolBarButtons_data();
    void toolBarButtons();
    void writers_data();
    void writers();
    void pagesFollowTheTabs();
    void aboutButtonOpensTheAboutBox();
    void deleteBecomesCompletelyDelete();
    void deleteButtonAndArrowFollowTheirActions_data();
    void deleteButtonAndArrowFollowTheirActions();
    void replyWithAttachmentEntry();
    void everyVisibleActionHasAHandler();
    void restoredLayout_data();
    void restoredLayout();
    void skyletButtonSizedByPicture_data();
    void skyletButtonSizedByPicture();
    void toolBarAtWindowWidth_data();
    void toolBarAtWindowWidth();
    void fileMailButtonFollowsItsAction_data();
    void fileMailButtonFollowsItsAction();

private:
    ToolBar* toolBar() const { return m_window->getToolBar(); }
    MailListView* listView() const { return m_window->getMailListView(); }
    void select(const QVector<int>& ids);
    QPoint rowPoint(int id) const;
    int store(const QString& subject);

    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
    // Account and folder ids, -1 until initTestCase sets them.
    int m_account = -1, m_inbox = -1, m_trash = -1, m_junk = -1, m_target = -1;
};

int TestCommands::store(const QString& subject)
{
    return m_env->store(m_inbox, MarrowTest::makeMail(subject, "Ann <ann@example.com>", "me@example.com, bob@example.com",
                                                      QDateTime::currentDateTime().addSecs(-60),
                                                      QStringLiteral("the original text"), QStringLiteral("carl@example.com")));
}

// Looks up the trash and junk folders and adds a folder "Projects" as the move target. All three
// ids must be positive before the window is set up.
void TestCommands::initTestCase()
{
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    // addAccount is given no protocol here. The IMAP row of fileMailButtonFollowsItsAction uses
    // this account.
    m_account = m_env->addAccount(QStringLiteral("me@example.com"));
    QVERIFY(m_account > 0);
    m_inbox = IMailFolder::Instance()->inboxID(m_account);
    m_trash = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_DELETED);
    m_junk = IMailFolder::Instance()->GetAccountSystemFolderID(m_account, MF_JUNK);
    m_target = IMailFolder::Instance()->Add(m_account, QStringLiteral("Projects"), 13);
    QVERIFY(m_trash > 0 && m_junk > 0 && m_target > 0);
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    m_window->markReady();
    emit m_window->sigInited();
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
}

// After each slot no answer is left for the next slot's dialogs, and no composer is left open,
// since writers expects exactly one window.
void TestCommands::cleanup()
{
    m_closer->answer = nullptr;
    for (MailWriterWindow* w : MailWriterWindow::windows())
        delete w;
}

void TestCommands::cleanupTestCase()
{
    delete m_closer;
    DeleteAllNotify();
    m_env.reset();
}

// Gives a point inside the mail's row, in the first visible column, after expanding the row's
// group and scrolling the row into view. x is the cell's centre but at least 60 px from its left
// edge: a cell from 0 to 400 gives 200, one from 20 to 100 gives 80. When every column is hidden
// the result is a null point.
QPoint TestCommands::rowPoint(int id) const
{
    // The row's shown cell (the two-line layout hides the column ones), away from the icon buttons.
    for (int column = 0; column < MailListModel::ColumnCount; ++column) {
        if (listView()->isColumnHidden(column))
            continue;
        const QModelIndex cell = MailListModel::instance()->indexOfID(id, column);
        listView()->expand(cell.parent());
        listView()->scrollTo(cell);
        const QRect r = listView()->visualRect(cell);
        return QPoint(qMax(r.left() + 60, r.center().x()), r.center().y());
    }
    return QPoint();
}

// Selects exactly these mails in the inbox list. It shows the inbox, waits for each mail's row to
// exist, then makes up to three rounds of clicks, each started from an empty selection.
void TestCommands::select(const QVector<int>& ids)
{
    if (Singleton<IMailList>::instance()->currentMailFolder() != m_inbox)
        m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
    // Column 2 is used only to learn whether the row exists yet.
    for (int id : ids)
        QTRY_VERIFY(MailListModel::instance()->indexOfID(id, 2).isValid());
    // The list re-reads itself after the new mails; let it settle before the clicks.
    QTest::qWait(500);
    // The list's own selection model, which takes the Control+clicks through applyClick.
    IdSelectionModel* s = listView()->mailListState()->selectionModel();
    // On a busy machine the list may still re-read itself between two clicks and move the rows: the
    // clicks are made again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        s->clear();
        bool first = true;
        for (int id : ids) {
            const QPoint at = rowPoint(id);
            // The first mail by a click; the others as a Control+click adds them (the list's own tests
            // drive those clicks with the mouse).
            if (first)
                QTest::mouseClick(listView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            else
                s->applyClick(listView()->indexAt(at), at.x(), Qt::ControlModifier);
            first = false;
        }
        // Each round waits up to 2 s for the count to match. The final check compares the count
        // only, not which ids were selected.
        if (QTest::qWaitFor([&] { return listView()->selectedMailIDs().size() == ids.size(); }, 2000))
            break;
        QTest::qWait(500);
    }
    QTRY_COMPARE(listView()->selectedMailIDs().size(), ids.size());
}

// Each row gives the tool bar button's object name, how many mails it acts on, and the outcome to
// check.
void TestCommands::toolBarButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("delete") << "m_deleteButton" << 2 << "deleted";
    QTest::newRow("spam") << "m_spamButton" << 2 << "junk";
    QTest::newRow("read") << "m_readedMarkButton" << 3 << "read";
    QTest::newRow("star") << "m_targetStarButton" << 1 << "star";
    QTest::newRow("move") << "m_moveButton" << 2 << "moved";
}

// Stores count mails plus one bystander that is never selected, clicks the button, then checks
// each selected mail for the outcome.
void TestCommands::toolBarButtons()
{
    QFETCH(QString, button);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QVector<int> ids;
    for (int i = 0; i < count; ++i)
        ids << store(QStringLiteral("%1 %2").arg(button).arg(i));
    const int bystander = store(QStringLiteral("bystander"));
    select(ids);
    QPushButton* b = toolBar()->button(button);
    QVERIFY(b);
    QVERIFY(b->isVisible() && b->isEnabled());
    // For move, the dialog answer and the timer are set up before the click, so they act while the
    // menu opened by the click is up.
    if (expected == QLatin1String("moved")) {
        // The move button opens its menu; "move to folder" asks for the target.
        m_closer->answer = [this](QWidget* w) {
            // Picks the target folder with a click on its row in the dialog's folder view, then
            // presses Ok.
            if (auto* dialog = qobject_cast<FileDialog*>(w)) {
                MailFolderView* picker = dialog->folderView();
                const QModelIndex row = ID2ModelIndex(picker->model(), m_target, QModelIndex());
                QTest::mouseClick(picker->viewport(), Qt::LeftButton, Qt::NoModifier, picker->visualRect(row).center());
                QTest::mouseClick(dialog->button(QMessageBox::Ok), Qt::LeftButton);
            }
        };
        // After 100 ms the active popup must be a menu that holds the move-to-folder action. The
        // menu is closed and the action is triggered on a later turn of the event loop.
        QTimer::singleShot(100, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* move = Action(ACTION_MOVE_TO_FOLDER);
            QVERIFY(menu->actions().contains(move));
            menu->close();
            QTimer::singleShot(0, move, &QAction::trigger);
        });
    }
    QTest::mouseClick(b, Qt::LeftButton);
    IMail* mail = Singleton<IMail>::instance();
    // Each stored mail is checked with a wait, since the engine applies the command later.
    for (int id : ids) {
        if (expected == QLatin1String("deleted"))
            QTRY_COMPARE(mail->Folder(id), m_trash);
        else if (expected == QLatin1String("junk"))
            QTRY_COMPARE(mail->Folder(id), m_junk);
        else if (expected == QLatin1String("read"))
            QTRY_VERIFY(mail->isReaded(id));
        else if (expected == QLatin1String("star"))
            QTRY_VERIFY(mail->isStar(id));
        else if (expected == QLatin1String("moved"))
            QTRY_COMPARE(mail->Folder(id), m_target);
    }
    // The bystander keeps its folder and stays unstarred, so the command reached the selection
    // only.
    QCOMPARE(mail->Folder(bystander), m_inbox);
    QVERIFY(!mail->isStar(bystander));
}

void TestCommands::writers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("reply") << "m_replyButton" << int(WriterReply) << QStringList{"ann@example.com"} << QStringList() << "Re:";
    QTest::newRow("reply all") << "m_replyAllButton" << int(WriterReplyAll) << QStringList{"ann@example.com", "bob@example.com"}
                               << QStringList{"carl@example.com"} << "Re:";
    QTest::newRow("forward") << "m_forwardButton" << int(WriterForward) << QStringList() << QStringList() << "Fw:";
}

// Clicks the button with one mail selected and reads the one composer it opens.
void TestCommands::writers()
{
    QFETCH(QString, button);
    QFETCH(int, mode);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QString, prefix);
    const int id = store(QStringLiteral("Plans for May"));
    select({id});
    QTest::mouseClick(toolBar()->button(button), Qt::LeftButton);
    QTRY_COMPARE(MailWriterWindow::windows().size(), 1);
    MailWriterWindow* writer = MailWriterWindow::windows().first();
    QCOMPARE(writer->mode(), mode);
    const Composer::Fields f = writer->mailWriter()->fields();
    // Each entry goes through Composer::addressToCheck and lower case, and the list is then
    // sorted, so the comparison ignores order and case.
    auto addresses = [](const QStringList& entries) {
        QStringList out;
        for (const QString& e : entries)
            out << Composer::addressToCheck(e).toLower();
        out.sort();
        return out;
    };
    QCOMPARE(addresses(f.to), to);
    QCOMPARE(addresses(f.cc), cc);
    // The prefix is compared without case, and the original subject must end the new one.
    QVERIFY2(f.subject.startsWith(prefix, Qt::CaseInsensitive), qPrintable(f.subject));
    QVERIFY(f.subject.endsWith(QStringLiteral("Plans for May")));
    // The quoted body may fill in after the window opens, hence the wait.
    QTRY_VERIFY2(writer->mailWriter()->fields().body.contains(QStringLiteral("the original text")),
                 qPrintable(writer->mailWriter()->fields().body));
}

// The title bar's tab signals switch between the tool bar's four pages. An index out of range (4)
// leaves the page as it was.
void TestCommands::pagesFollowTheTabs()
{
    auto* title = m_window->findChild<TitleBar*>(QStringLiteral("m_titleBar"));
    QVERIFY(title);
    QCOMPARE(toolBar()->count(), 4);
    emit title->sigFolderClicked();
    QCOMPARE(toolBar()->currentIndex(), int(ToolBar::FolderPage));
    emit title->sigViewClicked();
    QCOMPARE(toolBar()->currentIndex(), int(ToolBar::ViewPage));
    emit title->sigSettingClicked();
    QCOMPARE(toolBar()->currentIndex(), int(ToolBar::SettingPage));
    toolBar()->setCurrentPage(4);
    QCOMPARE(toolBar()->currentIndex(), int(ToolBar::SettingPage));
    // A page without buttons gets no tab.
    QCOMPARE(bool(title->titleBarFlag() & TitleBarSettingTab), toolBar()->pageHasButtons(ToolBar::SettingPage));
    emit title->sigStartClicked();
    QCOMPARE(toolBar()->currentIndex(), int(ToolBar::MailPage));

    // The view page's layout buttons set the reading layout.
    emit title->sigViewClicked();
    // On the view page, the list-only button turns the preview pane off. The left-right button
    // turns it back on with the reader layout off, and that button is then checked.
    QTest::mouseClick(toolBar()->button(QStringLiteral("m_onlylistButton")), Qt::LeftButton);
    QCOMPARE(Action(ACTION_PREVIEW_PANE)->data().toBool(), false);
    QTest::mouseClick(toolBar()->button(QStringLiteral("m_leftRightLayoutButton")), Qt::LeftButton);
    QCOMPARE(Action(ACTION_PREVIEW_PANE)->data().toBool(), true);
    QCOMPARE(Action(ACTION_READER_LAYOUT)->data().toBool(), false);
    QVERIFY(toolBar()->button(QStringLiteral("m_leftRightLayoutButton"))->isChecked());
    // Back to the mail page, which later slots expect.
    emit title->sigStartClicked();
}

void TestCommands::aboutButtonOpensTheAboutBox()
{
    // Without a notification area the tray menu is gone: the settings page still reaches the about box.
    auto* title = m_window->findChild<TitleBar*>(QStringLiteral("m_titleBar"));
    QVERIFY(title);
    emit title->sigSettingClicked();
    QPushButton* about = toolBar()->button(QStringLiteral("m_aboutButton"));
    QVERIFY(about);
    QTRY_VERIFY(about->isVisible());
    // seen is cleared, so the click must open exactly one dialog, which the closer reports with
    // its class name first.
    m_closer->seen.clear();
    QTest::mouseClick(about, Qt::LeftButton);
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().startsWith(QStringLiteral("AboutDialog|")), qPrintable(m_closer->seen.first()));
    emit title->sigStartClicked();
}

// A mail deleted through the list goes to the trash. With the trash shown, the delete button turns
// into Completely Delete without its arrow. Cancel leaves the mail where it is, and Ok removes it.
// The texts are English because no translator is installed in this slot.
void TestCommands::deleteBecomesCompletelyDelete()
{
    const int id = store(QStringLiteral("to be gone"));
    QVERIFY(Singleton<IMailList>::instance()->del({id}));
    QTRY_COMPARE(Singleton<IMail>::instance()->Folder(id), m_trash);
    m_window->selectFolder(m_trash);
    QTRY_VERIFY(Action(ACTION_DELETE_IS_COMPLETE)->isEnabled());
    QPushButton* del = toolBar()->button(QStringLiteral("m_deleteButton"));
    QCOMPARE(del->text(), QStringLiteral("Completely Delete"));
    QVERIFY(!toolBar()->button(QStringLiteral("m_deletedropdownButton"))->isVisible());
    QTRY_VERIFY(MailListModel::instance()->indexOfID(id, 2).isValid());
    QTest::qWait(500);
    QTest::mouseClick(listView()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(id));
    QTRY_COMPARE(listView()->selectedMailIDs().size(), 1);
    // Cancel first: nothing happens; then Ok.
    m_closer->answer = [](QWidget* w) { qobject_cast<QDialog*>(w)->done(QMessageBox::Cancel); };
    QTest::mouseClick(del, Qt::LeftButton);
    // Compared at once, since the confirmation is answered during the click.
    QCOMPARE(Singleton<IMail>::instance()->Folder(id), m_trash);
    QVERIFY(m_closer->seen.last().contains(QStringLiteral("Do you want to Completely Delete?")));
    m_closer->answer = [](QWidget* w) { qobject_cast<QDialog*>(w)->done(QMessageBox::Ok); };
    QTest::mouseClick(del, Qt::LeftButton);
    // Gone means the folders no longer have the mail, or the mail has no folder.
    QTRY_VERIFY(!IMailFolder::Instance()->exists(id, -1) || Singleton<IMail>::instance()->Folder(id) <= 0);
    m_window->selectFolder(m_inbox);
    QTRY_VERIFY(!Action(ACTION_DELETE_IS_COMPLETE)->isEnabled());
    QCOMPARE(del->text(), QStringLiteral("Delete"));
}

// Each row gives the three shared actions' enabled states, then the enabled states expected of the
// delete button and of its arrow.
void TestCommands::deleteButtonAndArrowFollowTheirActions_data()
{
    QTest::addColumn<bool>("completeMode");   // the deleted folder or an archive is current
    QTest::addColumn<bool>("deleteOn");
    QTest::addColumn<bool>("completelyDeleteOn");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("arrow");
    QTest::newRow("both") << false << true << true << true << true;
    QTest::newRow("delete only") << false << true << false << true << false;
    QTest::newRow("completely delete only") << false << false << true << true << true;
    QTest::newRow("neither") << false << false << false << false << false;
    QTest::newRow("deleted folder, completely delete only") << true << false << true << true << true;
    QTest::newRow("deleted folder, delete only") << true << true << false << true << false;
    QTest::newRow("deleted folder, neither") << true << false << false << false << false;
}

// The delete button is usable while either way of deleting is; its arrow while completely deleting is.
void TestCommands::deleteButtonAndArrowFollowTheirActions()
{
    // Sets the shared actions directly, reads the buttons straight after, and then restores the
    // actions. For example, "completely delete only" enables both the button and the arrow, while
    // "deleted folder, delete only" enables the button but not the arrow.
    QFETCH(bool, completeMode);
    QFETCH(bool, deleteOn);
    QFETCH(bool, completelyDeleteOn);
    QFETCH(bool, button);
    QFETCH(bool, arrow);
    QAction* mode = Action(ACTION_DELETE_IS_COMPLETE);
    QAction* del = Action(ACTION_DELETE);
    QAction* complete = Action(ACTION_COMPLETELY_DELETE);
    const bool wasMode = mode->isEnabled(), wasDelete = del->isEnabled(), wasComplete = complete->isEnabled();
    mode->setEnabled(completeMode);
    del->setEnabled(deleteOn);
    complete->setEnabled(completelyDeleteOn);
    QCOMPARE(toolBar()->button(QStringLiteral("m_deleteButton"))->isEnabled(), button);
    QCOMPARE(toolBar()->button(QStringLiteral("m_deletedropdownButton"))->isEnabled(), arrow);
    mode->setEnabled(wasMode);
    del->setEnabled(wasDelete);
    complete->setEnabled(wasComplete);
}

// With a mail without attachments selected, the reply menu's third entry is disabled; with nothing
// selected it is enabled. Each menu is built anew and owned here.
void TestCommands::replyWithAttachmentEntry()
{
    const int plain = store(QStringLiteral("no files"));
    select({plain});
    std::unique_ptr<QMenu> menu(toolBar()->replyMenu(false));
    QCOMPARE(menu->actions().size(), 3);
    QVERIFY(!menu->actions().at(2)->isEnabled());
    listView()->mailListState()->selectionModel()->clear();
    QTRY_COMPARE(listView()->selectedMailIDs().size(), 0);
    menu.reset(toolBar()->replyMenu(false));
    QVERIFY(menu->actions().at(2)->isEnabled());
}

// Gathers the window's actions, plus those of the tool bar's menus and the row's context menu,
// each menu built here and owned by the vector. A shown, enabled action needs a receiver for
// triggered or toggled. A shown, enabled tool bar button needs a receiver for clicked or else a
// menu.
void TestCommands::everyVisibleActionHasAHandler()
{
    const int id = store(QStringLiteral("structure"));
    select({id});
    QList<QAction*> actions = m_window->findChildren<QAction*>();
    std::vector<std::unique_ptr<QMenu>> menus;
    menus.emplace_back(toolBar()->receiveMenu());
    menus.emplace_back(toolBar()->replyMenu(false));
    menus.emplace_back(toolBar()->replyMenu(true));
    menus.emplace_back(toolBar()->deleteMenu());
    menus.emplace_back(toolBar()->moveMenu());
    menus.emplace_back(toolBar()->fileMailMenu());
    menus.emplace_back(toolBar()->ruleMenu());
    const QModelIndex row = MailListModel::instance()->indexOfID(id, 2);
    menus.emplace_back(listView()->commands()->contextMenu(row));
    for (const auto& menu : menus)
        collectActions(menu.get(), actions);
    QStringList dead;
    for (QAction* a : actions) {
        if (a->isSeparator() || a->menu() || !a->isVisible() || !a->isEnabled())
            continue;
        // Qt's own internal actions are named with qt_ and are skipped.
        if (a->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (SignalPeek::count(a, SIGNAL(triggered(bool))) == 0 && SignalPeek::count(a, SIGNAL(toggled(bool))) == 0)
            dead << a->text().trimmed() + QLatin1Char('/') + a->objectName();
    }
    for (QPushButton* b : toolBar()->findChildren<QPushButton*>()) {
        // A button's visibility is judged against the tool bar page that holds it, so buttons on
        // pages not on show are checked too.
        if (!b->isVisibleTo(toolBar()->widget(toolBar()->indexOf(b->parentWidget()))) || !b->isEnabled())
            continue;
        if (SignalPeek::count(b, SIGNAL(clicked(bool))) == 0 && !b->menu())
            dead << QStringLiteral("button ") + b->objectName();
    }
    QVERIFY2(dead.isEmpty(), qPrintable(dead.join(QStringLiteral(", "))));
}

// Each row gives the stored preview and list-view settings ("" meaning none), the layout button
// expected checked, and the two actions' data. For example, "no preview, list above" checks list
// only, with the pane off and the list above.
void TestCommands::restoredLayout_data()
{
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("listView");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("pane");
    QTest::addColumn<bool>("above");
    QTest::newRow("nothing stored") << "" << "" << "m_leftRightLayoutButton" << true << false;
    QTest::newRow("no preview, no list view") << "false" << "" << "m_onlylistButton" << false << true;
    QTest::newRow("no preview, list above") << "false" << "true" << "m_onlylistButton" << false << true;
    QTest::newRow("preview, list above") << "true" << "true" << "m_updownlayoutButton" << true << true;
    QTest::newRow("preview, list beside") << "true" << "false" << "m_leftRightLayoutButton" << true << false;
}

// A fresh ToolBar reads the settings in initAfterShown. Afterwards the settings are put back and
// the actions set to the values of the "nothing stored" row.
void TestCommands::restoredLayout()
{
    QFETCH(QString, preview);
    QFETCH(QString, listView);
    QFETCH(QString, checked);
    QFETCH(bool, pane);
    QFETCH(bool, above);
    CConfigMgr* config = Singleton<CConfigMgr>::instance();
    const QString savedPreview = config->get(QStringLiteral("CONFIGFILE_MAIL_PREVIEW"));
    const QString savedList = config->get(QStringLiteral("CONFIGFILE_MAILLISTVIEW"));
    config->set(QStringLiteral("CONFIGFILE_MAIL_PREVIEW"), preview);
    config->set(QStringLiteral("CONFIGFILE_MAILLISTVIEW"), listView);
    ToolBar bar;
    bar.initAfterShown();
    QVERIFY2(bar.button(checked)->isChecked(), qPrintable(checked));
    QCOMPARE(Action(ACTION_PREVIEW_PANE)->data().toBool(), pane);
    QCOMPARE(Action(ACTION_READER_LAYOUT)->data().toBool(), above);
    config->set(QStringLiteral("CONFIGFILE_MAIL_PREVIEW"), savedPreview);
    config->set(QStringLiteral("CONFIGFILE_MAILLISTVIEW"), savedList);
    Action(ACTION_PREVIEW_PANE)->setData(true);
    Action(ACTION_READER_LAYOUT)->setData(false);
}

// The button takes the picture's width up to a cap: a 350 px picture gives a 200 px button, and a
// 120 px picture stays 120 px.
void TestCommands::skyletButtonSizedByPicture_data()
{
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<int>("buttonWidth");
    QTest::newRow("wider than the cap") << 350 << 200;
    QTest::newRow("narrower") << 120 << 120;
}

// Writes a red picture 40 px high to a temporary PNG and widens the window to 2600 px so the bar
// has room. The notice goes to the bar's button for the current account. At the end the notice is
// hidden and the window size restored.
void TestCommands::skyletButtonSizedByPicture()
{
    QFETCH(int, pictureWidth);
    QFETCH(int, buttonWidth);
    QTemporaryDir dir;
    QImage picture(pictureWidth, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QVERIFY(picture.save(path));
    auto* skylet = toolBar()->findChild<SkyletButton*>();
    QVERIFY(skylet);
    emit m_window->findChild<TitleBar*>(QStringLiteral("m_titleBar"))->sigStartClicked();
    SkyletDate notice;
    notice.accountId = Singleton<IMailList>::instance()->currentMailAccountID();
    notice.iconPath = path;
    const QSize before = m_window->size();
    m_window->resize(2600, 900);
    skylet->slotSkyletIcon(notice);
    QTRY_VERIFY(skylet->isVisible());
    QTRY_COMPARE(skylet->width(), buttonWidth);
    // The notice never gives way below its picture's width: the gaps and captions do.
    QCOMPARE(skylet->minimumSizeHint().width(), buttonWidth);
    skylet->slotSetSkyletBtnShow(false);
    QVERIFY(!skylet->isVisible());
    skylet->slotSetSkyletBtnShow(true);
    QVERIFY(skylet->isVisible());
    skylet->slotSetSkyletBtnShow(false);
    m_window->resize(before);
}

// Two languages, three widths and both folders make twelve rows, named like "en 1280 px deleted
// folder".
void TestCommands::toolBarAtWindowWidth_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("deletedFolder");
    for (const char* language : {"en", "zh_CN"})
        for (int width : {1280, 1600, 1920})
            for (bool deletedFolder : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 px%3")
                                             .arg(QLatin1String(language))
                                             .arg(width)
                                             .arg(deletedFolder ? QStringLiteral(" deleted folder") : QString())))
                    << QString::fromLatin1(language) << width << deletedFolder;
}

// The mail page of the tool bar in a window of that width, with a pushed notice shown: the notice keeps
// its picture's width and lies inside the bar where a click reaches it, no two buttons overlap, and the
// captions (the delete button's "Delete Permanently" in the deleted folder among them) are whole, or
// shortened with an ellipsis where the bar has no room for them all, never cut.
void TestCommands::toolBarAtWindowWidth()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(bool, deletedFolder);
    // The translator is installed before the ToolBar is made, so the bar's captions are built in
    // the chosen language.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    // The main window's frame around its tool bar, in the chosen language.
    QWidget window;
    // A plain window with 10 px margins around a new tool bar, with a stretch below it.
    auto* frame = new QVBoxLayout(&window);
    frame->setContentsMargins(10, 10, 10, 10);
    auto* bar = new ToolBar;
    frame->addWidget(bar);
    frame->addStretch();
    // The folder tree sets the shared actions for the folder chosen (a new tool bar starts in delete mode).
    m_window->selectFolder(deletedFolder ? m_inbox : m_trash);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), deletedFolder ? m_inbox : m_trash);
    // Selecting the other folder first makes the wanted one a change, so the shared actions are
    // set anew for it.
    m_window->selectFolder(deletedFolder ? m_trash : m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), deletedFolder ? m_trash : m_inbox);
    // Completely-delete mode must be on exactly when the deleted folder is shown.
    QCOMPARE(Action(ACTION_DELETE_IS_COMPLETE)->isEnabled(), deletedFolder);
    window.resize(width, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // initAfterShown is called only once the window is exposed.
    bar->initAfterShown();

    QTemporaryDir dir;
    // The picture is exactly SkyletButton::kMaxWidth wide, so the notice asks for its full width.
    QImage picture(SkyletButton::kMaxWidth, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QVERIFY(picture.save(path));
    auto* skylet = bar->findChild<SkyletButton*>();
    QVERIFY(skylet);
    SkyletDate notice;
    notice.accountId = Singleton<IMailList>::instance()->currentMailAccountID();
    notice.iconPath = path;
    skylet->slotSkyletIcon(notice);
    QTRY_VERIFY(skylet->isVisible());
    // Pending layout requests are handled now, so the sizes read below are final. The window must
    // not have grown past the width asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(window.width(), width);

    QWidget* page = bar->currentWidget();
    // The notice's rectangle, in bar coordinates, must lie inside the bar. The widget at its
    // centre must be the notice itself, so no sibling covers it, and a click there is counted
    // once.
    const QRect shown(skylet->mapTo(bar, QPoint(0, 0)), skylet->size());
    QVERIFY2(skylet->width() >= SkyletButton::kMaxWidth, qPrintable(QString::number(skylet->width())));
    QVERIFY2(bar->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5 px")
                                                         .arg(shown.x()).arg(shown.y()).arg(shown.width())
                                                         .arg(shown.height()).arg(bar->width())));
    QCOMPARE(page->childAt(skylet->mapTo(page, skylet->rect().center())), static_cast<QWidget*>(skylet));
    QSignalSpy clicks(skylet, &QPushButton::clicked);
    QTest::mouseClick(skylet, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);

    // Each visible button of the current page must lie inside the bar and overlap no other. Each
    // pair is tested both ways.
    QList<QPushButton*> buttons;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->isVisible())
            buttons << b;
    for (QPushButton* b : buttons) {
        const QRect r(b->mapTo(bar, QPoint(0, 0)), b->size());
        QVERIFY2(bar->rect().contains(r), qPrintable(b->objectName() + QStringLiteral(" lies outside the bar")));
        for (QPushButton* other : buttons)
            if (other != b)
                QVERIFY2(!r.intersects(QRect(other->mapTo(bar, QPoint(0, 0)), other->size())),
                         qPrintable(b->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
    }

    // Every caption is whole where the bar has room for them all (only English at 1280 px has not); short
    // of room a caption is shortened with an ellipsis, never cut.
    auto* row = qobject_cast<ToolBarLayout*>(page->layout());
    QVERIFY(row);
    // room is true when all the captions at full width fit the bar. Only English at 1280 px may
    // lack room.
    const bool room = row->wholeCaptionsWidth() <= bar->width();
    QVERIFY2(room || (language == QLatin1String("en") && width == 1280),
             qPrintable(QStringLiteral("%1 px of captions in a %2 px bar").arg(row->wholeCaptionsWidth()).arg(bar->width())));
    // For each captioned button that is not an arrow, the text shown must fit the style's contents
    // rectangle, with room taken for the menu indicator when the button has a menu. With room, the
    // shown text must be the whole caption.
    for (QPushButton* b : buttons) {
        auto* captioned = qobject_cast<ToolBarButton*>(b);
        if (!captioned || b->property("arrow").toBool())
            continue;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        if (b->menu())
            option.features |= QStyleOptionButton::HasMenu;
        const int contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
        const int painted = b->fontMetrics().horizontalAdvance(captioned->shownText());
        QVERIFY2(painted <= contents, qPrintable(QStringLiteral("\"%1\": %2 px for a %3 px caption")
                                                     .arg(captioned->shownText()).arg(contents).arg(painted)));
        if (room)
            QCOMPARE(captioned->shownText(), b->text());
    }
    // In the deleted folder, the delete button shows the loaded language's translation of
    // Completely Delete.
    if (deletedFolder) {
        QPushButton* del = bar->button(QStringLiteral("m_deleteButton"));
        QCOMPARE(del->text(), QCoreApplication::translate("ToolBar", "Completely Delete"));
        QVERIFY(del->isVisible());
    }
    skylet->slotSetSkyletBtnShow(false);
    // The translator lives on the stack, so it is removed before the slot returns.
    QCoreApplication::removeTranslator(&translator);
}

// The IMAP row uses the account from initTestCase, while the POP3 row adds an account.
void TestCommands::fileMailButtonFollowsItsAction_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("offered");
    QTest::newRow("IMAP account") << "IMAP" << true;
    QTest::newRow("POP3 account") << "POP3" << false;
}

// The file-mail button is shown and enabled as its action is: for the current account's protocol, and
// when the action changes later.
void TestCommands::fileMailButtonFollowsItsAction()
{
    QFETCH(QString, protocol);
    QFETCH(bool, offered);
    const int account = protocol == QLatin1String("IMAP")
        ? m_account
        : m_env->addAccount(QStringLiteral("%1@example.com").arg(protocol.toLower()), protocol);
    QVERIFY(account > 0);
    const int inbox = IMailFolder::Instance()->inboxID(account);
    emit m_window->findChild<TitleBar*>(QStringLiteral("m_titleBar"))->sigStartClicked();
    // The trash is shown first, so showing the inbox is a change that sets the actions for its
    // account.
    m_window->selectFolder(m_trash);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_trash);
    m_window->selectFolder(inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), inbox);
    QAction* fileMail = Action(ACTION_FILE_MAIL);
    // The action and the button are shown only for the IMAP account.
    QCOMPARE(fileMail->isVisible(), offered);
    QPushButton* button = toolBar()->button(QStringLiteral("m_fileMailButton"));
    QVERIFY(button);
    QCOMPARE(button->isVisible(), offered);
    QCOMPARE(button->isEnabled(), fileMail->isEnabled());
    // Later changes of the action reach the button.
    fileMail->setEnabled(!fileMail->isEnabled());
    // Flipping the action's enabled state, and its visibility both ways, must reach the button at
    // once.
    QCOMPARE(button->isEnabled(), fileMail->isEnabled());
    fileMail->setVisible(!offered);
    QCOMPARE(button->isVisible(), !offered);
    fileMail->setVisible(offered);
    QCOMPARE(button->isVisible(), offered);
    // The first account's inbox is shown again for the later slots.
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
}

// QTEST_MAIN makes the application object and runs the slots of TestCommands.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
