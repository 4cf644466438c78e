/*
 * Builds the main window's tool bar as a stack of four pages (mail, folder, view and settings),
 * each a ToolBarLayout row of ToolBarButtons, and keeps the buttons in step with the shared
 * actions that Action() returns. Each button either triggers an action or emits one of the bar's
 * signals. The arrow buttons pop menus that are built on each click and deleted after exec through
 * runMenu. mirrorActions and addActionButton copy each action's enabled state to its buttons on
 * every change. The delete-is-complete and archive-folder flags switch the delete and move buttons
 * between two roles, and callers supply the current mail and the label menu through setters.
 */
#include "ToolBar.h"
#include "AboutDialog.h"
#include "AttachmentManagerLauncher.h"

#include "SkyletButton.h"
#include "ToolBarButton.h"
#include "ToolBarLayout.h"

#include "folders/ADRuleManagerDialog.h"
#include "UpdateCapacity.h"

#include "gantry/Action.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailReceiver.h"
#include "marrow/SettingsReaders.h"
#include "SettingsEntry.h"
#include "marrow/TolanFeedBack.h"
#include "tessel/MailAccount.h"
#include "tessel/Singleton.h"
#include "writer/MailWriterWindow.h"
#include "gantry/Messagebox.h"
#include "marrow/UDiskMail.h"
#include "settings/NewAccountDlg.h"
#include "udisk/UDiskAccounts.h"
#include "udisk/UDiskWizard.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QVariant>

#include <functional>
#include <vector>

namespace {
// Put before each account address in the receive menu.
const QString kIndent = QStringLiteral("     ");
// The room between two buttons, and between two groups of buttons.
constexpr int kSpacing = 4;
constexpr int kGroupGap = 14;

// Valid only for pages made by addPage, whose layout is a ToolBarLayout; the static cast checks
// nothing.
ToolBarLayout* rowOf(QWidget* page)
{
    return static_cast<ToolBarLayout*>(page->layout());
}
}

ToolBar::ToolBar(QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("ToolBar"));
    // The buttons take no focus and the bar itself no key: it is no stop of Tab, which would show nothing.
    setFocusPolicy(Qt::NoFocus);
    QFile sheet(QStringLiteral(":/rs/toolbar.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // The mode flags start off; the folder tree turns them on in archive and deleted folders.
    Action(ACTION_IN_ARCHIVE_FOLDER)->setEnabled(false);
    Action(ACTION_DELETE_IS_COMPLETE)->setEnabled(false);

    buildMailPage();
    buildFolderPage();
    buildViewPage();
    buildSettingPage();
    setCurrentIndex(MailPage);

    // These two flags switch the delete and move buttons between their roles; the layout actions
    // set the checked layout button.
    connect(Action(ACTION_DELETE_IS_COMPLETE), &QAction::changed, this, &ToolBar::slotChangeDelToCompletelyDel);
    connect(Action(ACTION_IN_ARCHIVE_FOLDER), &QAction::changed, this, &ToolBar::slotFolderStateChange);
    connect(Action(ACTION_PREVIEW_PANE), &QAction::changed, this, &ToolBar::slotStateChange);
    connect(Action(ACTION_READER_LAYOUT), &QAction::changed, this, &ToolBar::slotStateChange);
    // Runs last, so every mirror finds its buttons built and copies the current action states once
    // at start.
    mirrorActions();
}

ToolBar::~ToolBar() = default;

QWidget* ToolBar::addPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    // Passing the page makes this the page's layout, which rowOf and wholeCaptionsWidth rely on.
    auto* layout = new ToolBarLayout(page);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(kSpacing);
    // Each page's stack index follows the order of the build calls in the constructor, and
    // setCurrentPage and pageHasButtons use those indices.
    addWidget(page);
    return page;
}

QPushButton* ToolBar::addButton(QWidget* page, const char* name, const QString& text)
{
    auto* button = new ToolBarButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // Appended to the end of the row, so buttons appear in the order they are created.
    page->layout()->addWidget(button);
    return button;
}

QPushButton* ToolBar::addActionButton(QWidget* page, const char* name, const QString& text, QAction* action)
{
    QPushButton* button = addButton(page, name, text);
    // The action is the connection's context, so the connection ends if the action is destroyed.
    connect(button, &QPushButton::clicked, action, [action] {
        // The read and star buttons let the mail list decide from the selection.
        if (action == Action(ACTION_MARK_READ) || action == Action(ACTION_MARK_STAR))
            action->setData(QVariant());
        action->trigger();
    });
    // Runs once now and again on every change of the action, so the button's enabled state always
    // matches it.
    auto mirror = [button, action] { button->setEnabled(action->isEnabled()); };
    connect(action, &QAction::changed, button, mirror);
    mirror();
    return button;
}

QPushButton* ToolBar::addArrow(QWidget* page, const char* name)
{
    // A small down triangle. It is checkable so that eventFilter can light it while its button is
    // hovered and runMenu can clear it after the menu closes.
    QPushButton* arrow = addButton(page, name, QStringLiteral("\u25BE"));
    arrow->setCheckable(true);
    arrow->setProperty("arrow", true);
    return arrow;
}

void ToolBar::buildMailPage()
{
    QWidget* page = addPage("toolbarMailPage");
    ToolBarLayout* layout = rowOf(page);

    m_receiveMailButton = addButton(page, "m_receiveMailButton", tr("Receive Mail"));
    m_receiveMailButton->setMouseTracking(true);
    // The event filter lights the arrow next to this button while the pointer is over it.
    m_receiveMailButton->installEventFilter(this);
    connect(m_receiveMailButton, &QPushButton::clicked, this, &ToolBar::soltRevicedMail);
    m_dropdownButton = addArrow(page, "m_dropdownButton");
    connect(m_dropdownButton, &QPushButton::clicked, this, &ToolBar::slotDropdownClicked);
    QPushButton* write = addButton(page, "m_writeMailButton", tr("Write Mail"));
    connect(write, &QPushButton::clicked, this, &ToolBar::slotWriteButtonClicked);
    // Two connections: the bar opens a writer window itself and also tells listeners through
    // sigWriteMail.
    connect(write, &QPushButton::clicked, this, &ToolBar::sigWriteMail);
    layout->addGap(kGroupGap);

    m_replyButton = addButton(page, "m_replyButton", tr("Reply"));
    m_replyButton->installEventFilter(this);
    connect(m_replyButton, &QPushButton::clicked, this, &ToolBar::sigRespondTriggered);
    m_replydropdownButton = addArrow(page, "m_replydropdownButton");
    connect(m_replydropdownButton, &QPushButton::clicked, this, &ToolBar::slotReplyDropdownClicked);
    m_replyAllButton = addButton(page, "m_replyAllButton", tr("Reply All"));
    m_replyAllButton->installEventFilter(this);
    connect(m_replyAllButton, &QPushButton::clicked, this, &ToolBar::sigRespondAllTriggered);
    m_replyalldropdownButton = addArrow(page, "m_replyalldropdownButton");
    connect(m_replyalldropdownButton, &QPushButton::clicked, this, &ToolBar::slotReplyAllDropdownClicked);
    m_forwardButton = addButton(page, "m_forwardButton", tr("Forward"));
    connect(m_forwardButton, &QPushButton::clicked, this, &ToolBar::sigForwardTriggered);
    layout->addGap(kGroupGap);

    m_deleteButton = addButton(page, "m_deleteButton", tr("Delete"));
    // The other caption lets wholeCaptionsWidth reserve room for the longer label the button takes
    // when deleting is complete.
    static_cast<ToolBarButton*>(m_deleteButton)->setOtherCaptions({tr("Completely Delete")});
    m_deleteButton->installEventFilter(this);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        // Completely delete asks first (its handler does); delete moves to the deleted folder.
        emit Action(m_completeDelete ? ACTION_COMPLETELY_DELETE : ACTION_DELETE)->triggered(false);
    });
    m_deletedropdownButton = addArrow(page, "m_deletedropdownButton");
    connect(m_deletedropdownButton, &QPushButton::clicked, this, &ToolBar::slotDeleteDropdownClicked);
    QPushButton* spam = addActionButton(page, "m_spamButton", tr("Spam"), Action(ACTION_SPAM));
    // The folder tree relabels the spam action in the junk folder.
    static_cast<ToolBarButton*>(spam)->setOtherCaptions({QCoreApplication::translate("MailFolder", "Non Spam")});
    // Follows the action's text when the action is relabelled; a blank text keeps the old caption.
    connect(Action(ACTION_SPAM), &QAction::changed, spam, [spam] {
        const QString text = Action(ACTION_SPAM)->text().trimmed();
        if (!text.isEmpty())
            spam->setText(text);
    });
    layout->addGap(kGroupGap);
    addActionButton(page, "m_readedMarkButton", tr("Readed/Unreaded"), Action(ACTION_MARK_READ));
    addActionButton(page, "m_targetStarButton", tr("Target Star"), Action(ACTION_MARK_STAR));
    // Labels of the selection, and the filter rules of the current account (not IMAP).
    m_labelButton = addButton(page, "m_labelButton", tr("Label"));
    connect(m_labelButton, &QPushButton::clicked, this, &ToolBar::slotLabelBtnClicked);
    m_ruleButton = addButton(page, "m_ruleButton", tr("Accommodation Distribution"));
    connect(m_ruleButton, &QPushButton::clicked, this, [this] {
        QMenu* menu = ruleMenu();
        // Opens just below the button. exec blocks until the menu closes, and then the menu is
        // deleted later.
        menu->exec(m_ruleButton->mapToGlobal(QPoint(0, m_ruleButton->height())));
        menu->deleteLater();
    });
    layout->addGap(kGroupGap);
    m_moveButton = addButton(page, "m_moveButton", tr("Move"));
    static_cast<ToolBarButton*>(m_moveButton)->setOtherCaptions({tr("Copy")});
    // Read by the style sheet; slotFolderStateChange updates the property and reapplies the sheet.
    m_moveButton->setProperty("isArchiveFolder", false);
    connect(m_moveButton, &QPushButton::clicked, this, [this] {
        // In an archive folder the button copies at once; elsewhere it opens the move and copy
        // menu.
        if (m_archiveCopy)
            emit Action(ACTION_COPY_TO_FOLDER)->triggered(false);
        else
            slotMoveClicked();
    });
    m_fileMailButton = addButton(page, "m_fileMailButton", tr("File Mail"));
    m_fileMailButton->setToolTip(tr("backup emails to local"));
    connect(m_fileMailButton, &QPushButton::clicked, this, &ToolBar::slotFileMailClicked);
    AttachmentManagerLauncher::addButton(page);
    m_exportUDiskButton = addButton(page, "m_pExportUDisk", tr("export udisk"));
    m_exportUDiskButton->setToolTip(tr("install the program and mail onto a removable drive"));
    connect(m_exportUDiskButton, &QPushButton::clicked, this, &ToolBar::slotInstallUDisk);
    m_udiskArrow = addArrow(page, "m_pUDiskArrow");
    // The arrow offers a choice between the full install and a copy-only install.
    connect(m_udiskArrow, &QPushButton::clicked, this, &ToolBar::slotOnlyInstallClicked);
    // The stretch pushes the notice button and the view button to the right end of the row.
    layout->addStretch();
    layout->addWidget(new SkyletButton);
    addViewButton(page);
}

void ToolBar::buildFolderPage()
{
    QWidget* page = addPage("toolbarFolderPage");
    addActionButton(page, "m_newfolderButton", tr("New folder"), Action(ACTION_NEW_FOLDER));
    addActionButton(page, "m_renameFolderButton", tr("rename"), Action(ACTION_RENAME_FOLDER));
    addActionButton(page, "m_deleteFolderButton", tr("delete"), Action(ACTION_DELETE_FOLDER));
    addActionButton(page, "m_allmarkreadedButton", tr("all mark readed"), Action(ACTION_MARK_ALL_READ));
    addActionButton(page, "m_importButton", tr("import mail"), Action(ACTION_IMPORT_MAIL));
    addActionButton(page, "m_exportButton", tr("export mail"), Action(ACTION_EXPORT_MAIL));
    rowOf(page)->addStretch();
}

void ToolBar::buildViewPage()
{
    QWidget* page = addPage("toolbarViewPage");
    m_layoutGroup = new QButtonGroup(this);
    m_layoutGroup->setExclusive(true);
    // Each layout button only sets the data of the two layout actions. For example, pane false
    // with list above is the "only list" layout.
    auto layoutButton = [this, page](const char* name, const QString& text, bool pane, bool listAbove) {
        QPushButton* b = addButton(page, name, text);
        b->setCheckable(true);
        m_layoutGroup->addButton(b);
        // The click only changes action data; the checked button is set again by slotStateChange.
        connect(b, &QPushButton::clicked, this, [pane, listAbove] {
            Action(ACTION_PREVIEW_PANE)->setData(pane);
            Action(ACTION_READER_LAYOUT)->setData(listAbove);
        });
        return b;
    };
    m_updownlayoutButton = layoutButton("m_updownlayoutButton", tr("up down layout"), true, true);
    m_leftRightLayoutButton = layoutButton("m_leftRightLayoutButton", tr("Left Right"), true, false);
    m_onlylistButton = layoutButton("m_onlylistButton", tr("only list"), false, true);
    addActionButton(page, "m_newwindowopenButton", tr("new window open"), Action(ACTION_OPEN_NEW_WINDOW));
    rowOf(page)->addStretch();
}

void ToolBar::buildSettingPage()
{
    QWidget* page = addPage("toolbarSettingPage");
    QPushButton* account = addButton(page, "m_accountSetButton", tr("Account Settings"));
    connect(account, &QPushButton::clicked, this, [] { SettingsEntry::openAccountSettings(); });
    QPushButton* system = addButton(page, "m_systemSetButton", tr("System Settings"));
    connect(system, &QPushButton::clicked, this, [] { SettingsEntry::openSystemSettings(); });
    // The about box is also in the tray menu, but a desktop without a notification area has no tray.
    QPushButton* about = addButton(page, "m_aboutButton", tr("about"));
    connect(about, &QPushButton::clicked, this, [] {
        AboutDialog dialog;
        dialog.exec();
    });
    SettingsEntry::addToolBarButton(page);
    // The feedback service cannot be reached: its button is not offered. The update check needs the
    // updater program beside the client.
    if (UpdateCapacity::updaterInstalled()) {
        QPushButton* check = addButton(page, "m_checkUpdateButton", tr("check update"));
        connect(check, &QPushButton::clicked, this, [] { UpdateCapacity::startUpdater(); });
    }
    rowOf(page)->addStretch();
}

QPushButton* ToolBar::addViewButton(QWidget* page)
{
    // The reading layout: the data of actions 24 and 26, to which the main window reacts.
    QPushButton* view = addButton(page, "m_viewButton", tr("View"));
    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("viewMenu"));
    QAction* pane = menu->addAction(tr("Reading Pane"));
    pane->setObjectName(QStringLiteral("viewReadingPane"));
    pane->setCheckable(true);
    menu->addSeparator();
    auto* placement = new QActionGroup(menu);
    QAction* beside = menu->addAction(tr("List Beside the Reader"));
    beside->setObjectName(QStringLiteral("viewListBeside"));
    QAction* above = menu->addAction(tr("List Above the Reader"));
    above->setObjectName(QStringLiteral("viewListAbove"));
    for (QAction* a : {beside, above}) {
        a->setCheckable(true);
        placement->addAction(a);
    }
    // Refreshed each time the menu opens, because the actions' data can change elsewhere. Missing
    // pane data counts as shown, as in slotStateChange.
    connect(menu, &QMenu::aboutToShow, menu, [pane, beside, above] {
        const QVariant shown = Action(ACTION_PREVIEW_PANE)->data();
        pane->setChecked(!shown.isValid() || shown.toBool());
        const bool listAbove = Action(ACTION_READER_LAYOUT)->data().toBool();
        above->setChecked(listAbove);
        beside->setChecked(!listAbove);
        // The placement entries matter only while the reading pane is on, so they are disabled
        // without it.
        beside->setEnabled(pane->isChecked());
        above->setEnabled(pane->isChecked());
    });
    // Only the action's data changes; the main window reacts to it, and slotStateChange reads the
    // same data back.
    connect(pane, &QAction::triggered, this, [](bool checked) { Action(ACTION_PREVIEW_PANE)->setData(checked); });
    connect(beside, &QAction::triggered, this, [] { Action(ACTION_READER_LAYOUT)->setData(false); });
    connect(above, &QAction::triggered, this, [] { Action(ACTION_READER_LAYOUT)->setData(true); });
    view->setMenu(menu);
    return view;
}

void ToolBar::mirrorActions()
{
    // Connects the mirror to the changed signal of each listed action and runs it once now for the
    // current state.
    auto follow = [this](std::initializer_list<ActionType_e> ids, std::function<void()> mirror) {
        for (ActionType_e id : ids)
            connect(Action(id), &QAction::changed, this, mirror);
        mirror();
    };
    follow({ACTION_REPLY}, [this] {
        m_replyButton->setEnabled(Action(ACTION_REPLY)->isEnabled());
        m_replydropdownButton->setEnabled(Action(ACTION_REPLY)->isEnabled());
    });
    follow({ACTION_REPLY_ALL}, [this] {
        m_replyAllButton->setEnabled(Action(ACTION_REPLY_ALL)->isEnabled());
        m_replyalldropdownButton->setEnabled(Action(ACTION_REPLY_ALL)->isEnabled());
    });
    follow({ACTION_FORWARD}, [this] { m_forwardButton->setEnabled(Action(ACTION_FORWARD)->isEnabled()); });
    follow({ACTION_LABEL}, [this] { m_labelButton->setEnabled(Action(ACTION_LABEL)->isEnabled()); });
    follow({ACTION_RULES}, [this] { m_ruleButton->setEnabled(Action(ACTION_RULES)->isEnabled()); });
    // The button deletes one way or the other, whichever is allowed; the arrow's menu is the way to
    // completely delete, so it follows that action.
    follow({ACTION_DELETE, ACTION_COMPLETELY_DELETE}, [this] {
        m_deleteButton->setEnabled(Action(ACTION_DELETE)->isEnabled() || Action(ACTION_COMPLETELY_DELETE)->isEnabled());
        m_deletedropdownButton->setEnabled(Action(ACTION_COMPLETELY_DELETE)->isEnabled());
    });
    // Archiving is offered where the folder tree offers it (IMAP accounts, once their older mail is in).
    follow({ACTION_FILE_MAIL}, [this] {
        m_fileMailButton->setEnabled(Action(ACTION_FILE_MAIL)->isEnabled());
        m_fileMailButton->setVisible(Action(ACTION_FILE_MAIL)->isVisible());
    });
    follow({ACTION_MOVE_TO_FOLDER, ACTION_COPY_TO_FOLDER}, [this] {
        // In an archive folder only copying counts. Elsewhere either move or copy enables the
        // button, since its menu offers both.
        m_moveButton->setEnabled(m_archiveCopy ? Action(ACTION_COPY_TO_FOLDER)->isEnabled()
                                               : Action(ACTION_MOVE_TO_FOLDER)->isEnabled()
                                                     || Action(ACTION_COPY_TO_FOLDER)->isEnabled());
    });
}

QPushButton* ToolBar::button(const QString& objectName) const
{
    // Searches every page and returns the first match, so object names must be unique across the
    // bar.
    return findChild<QPushButton*>(objectName);
}

int ToolBar::wholeCaptionsWidth() const
{
    int widest = 0;
    // The widest page decides: only one page shows at a time, but the bar must fit any of them.
    for (int i = 0; i < count(); ++i) {
        QWidget* page = widget(i);
        auto* row = qobject_cast<ToolBarLayout*>(page->layout());
        if (!row)
            continue;
        // With the room the captions of other folders take ("Delete Permanently" in the deleted folder).
        int extra = 0;
        for (ToolBarButton* b : page->findChildren<ToolBarButton*>())
            if (!b->isHidden())
                extra += b->otherCaptionsExtraWidth();
        widest = qMax(widest, row->wholeCaptionsWidth() + extra);
    }
    return widest;
}

bool ToolBar::pageHasButtons(int index) const
{
    QWidget* page = widget(index);
    // An index out of range gives a null page and so false.
    return page && !page->findChildren<QPushButton*>().isEmpty();
}

void ToolBar::setCurrentPage(int index)
{
    // Out-of-range indices are ignored and never reach the stack.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void ToolBar::initAfterShown()
{
    // Reading pane shown unless turned off; list beside the reader unless stored as above it. Without
    // the reading pane the layout is "only list", which stands the list above the (hidden) reader.
    const bool pane = SettingsReaders::previewShown();
    Action(ACTION_PREVIEW_PANE)->setData(pane);
    // Without the pane the list is forced above, so slotStateChange checks the "only list" button.
    Action(ACTION_READER_LAYOUT)->setData(pane ? SettingsReaders::listAboveReader() : true);
    slotStateChange();
}

void ToolBar::setReady(bool ready)
{
    setEnabled(ready);
}

void ToolBar::slotStateChange()
{
    const QVariant paneData = Action(ACTION_PREVIEW_PANE)->data();
    // Missing data counts as pane shown. Pane false with above true gives "only list", pane true
    // with above false gives left-right, and every other pair, pane false with above false
    // included, checks up-down.
    const bool pane = !paneData.isValid() || paneData.toBool();
    const bool above = Action(ACTION_READER_LAYOUT)->data().toBool();
    QPushButton* checked = !pane && above ? m_onlylistButton : (pane && !above ? m_leftRightLayoutButton : m_updownlayoutButton);
    // The exclusive group unchecks the other two buttons.
    checked->setChecked(true);
}

void ToolBar::slotChangeDelToCompletelyDel()
{
    m_completeDelete = Action(ACTION_DELETE_IS_COMPLETE)->isEnabled();
    m_deleteButton->setText(m_completeDelete ? tr("Completely Delete") : tr("Delete"));
    // The arrow's menu offers the complete delete, which the button already does in this mode, so
    // the arrow is hidden.
    m_deletedropdownButton->setVisible(!m_completeDelete);
    // Emitting changed again makes the delete mirror in mirrorActions re-evaluate the button under
    // the new mode.
    emit Action(ACTION_DELETE)->changed();
}

void ToolBar::slotFolderStateChange()
{
    m_archiveCopy = Action(ACTION_IN_ARCHIVE_FOLDER)->isEnabled();
    m_moveButton->setText(m_archiveCopy ? tr("Copy") : tr("Move"));
    m_moveButton->setProperty("isArchiveFolder", m_archiveCopy);
    // Re-applying the sheet lets its property selectors see the new value.
    setStyleSheet(styleSheet());
    // Emitting changed again makes the move mirror recompute the button's enabled state under the
    // new mode.
    emit Action(ACTION_MOVE_TO_FOLDER)->changed();
}

void ToolBar::slotToolBarUpdate()
{
    MailAccount account;
    // With no account manager or no current account, the feedback action keeps its state.
    if (!AccountMgr::Instance() || !AccountMgr::Instance()->currentAccount(account))
        return;
    bool allowed = false;
    Singleton<TolanFeedBack>::instance()->getFeedBackPowerByID(account.id, allowed);
    Action(ACTION_FEEDBACK)->setEnabled(allowed);
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only enter and leave events, hover or plain, are handled here; everything else goes to the
    // base class.
    if (event->type() != QEvent::HoverEnter && event->type() != QEvent::HoverLeave && event->type() != QEvent::Enter
        && event->type() != QEvent::Leave)
        return QStackedWidget::eventFilter(watched, event);
    const bool enter = event->type() == QEvent::HoverEnter || event->type() == QEvent::Enter;
    QPushButton* arrow = nullptr;
    // The receive arrow lights whenever its button is hovered; the others light only while their
    // action is enabled.
    bool allowed = true;
    if (watched == m_receiveMailButton) {
        arrow = m_dropdownButton;
    } else if (watched == m_replyButton) {
        arrow = m_replydropdownButton;
        allowed = Action(ACTION_REPLY)->isEnabled();
    } else if (watched == m_replyAllButton) {
        arrow = m_replyalldropdownButton;
        allowed = Action(ACTION_REPLY_ALL)->isEnabled();
    } else if (watched == m_deleteButton) {
        arrow = m_deletedropdownButton;
        allowed = Action(ACTION_DELETE)->isEnabled();
    }
    if (arrow)
        arrow->setChecked(enter && allowed);
    // Never consumes the event, so the buttons still get their own hover handling.
    return false;
}

void ToolBar::runMenu(QMenu* menu, QWidget* below, QPushButton* arrow, int dx)
{
    // exec blocks until the menu closes. The arrow is then unchecked, and the menu is deleted once
    // control returns to the event loop, after any action it triggered has run.
    menu->exec(below->mapToGlobal(QPoint(dx, below->height())));
    if (arrow)
        arrow->setChecked(false);
    menu->deleteLater();
}

QMenu* ToolBar::receiveMenu()
{
    // No parent: runMenu deletes it after use.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("receiveMenu"));
    connect(menu->addAction(tr("Receive for all accounts")), &QAction::triggered, this, &ToolBar::slotSyncAll);
    menu->addSeparator();
    std::vector<MailAccount> accounts;
    if (AccountMgr::Instance())
        AccountMgr::Instance()->GetAllBySeq(accounts);
    for (const MailAccount& account : accounts) {
        QAction* entry = menu->addAction(AccountIcon(account.address), kIndent + account.address);
        const int id = account.id;
        connect(entry, &QAction::triggered, this, [id] {
            // Passes -1 as the second argument, as slotSyncAll does for all accounts.
            if (IMailReceiver* receiver = Singleton<IMailReceiver>::instance())
                receiver->syncAccount(id, -1);
        });
    }
    return menu;
}

QMenu* ToolBar::replyMenu(bool all)
{
    auto* menu = new QMenu;
    menu->setObjectName(all ? QStringLiteral("replyAllMenu") : QStringLiteral("replyMenu"));
    QAction* plain = menu->addAction(all ? tr("Reply All") : tr("Reply"));
    menu->addSeparator();
    QAction* withAttachments = menu->addAction(all ? tr("Reply All(With attachment)") : tr("Reply(With attachment)"));
    connect(plain, &QAction::triggered, this, all ? &ToolBar::sigRespondAllTriggered : &ToolBar::sigRespondTriggered);
    connect(withAttachments, &QAction::triggered, this,
            all ? &ToolBar::sigReplyAllWithAttachment : &ToolBar::sigReplyWithAttachment);
    // The reply entries concern the list's selection, which the window knows.
    const int mail = m_currentMail ? m_currentMail() : -1;
    // With no mail source or no selection (-1) the attachment entry stays enabled; it is disabled
    // only for a selected mail without attachments.
    if (mail != -1 && Singleton<IMail>::instance()->AttachmentNumber(mail) == 0)
        withAttachments->setEnabled(false);
    return menu;
}

QMenu* ToolBar::deleteMenu()
{
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("deleteMenu"));
    // The shared actions themselves, so the menu shows their current enabled states and texts.
    menu->addAction(Action(ACTION_DELETE));
    menu->addSeparator();
    menu->addAction(Action(ACTION_COMPLETELY_DELETE));
    return menu;
}

QMenu* ToolBar::ruleMenu()
{
    // Parented to the bar, yet the click handler still deletes it after each exec.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ruleMenu"));
    connect(menu->addAction(tr("Create Distribution Rule")), &QAction::triggered, this,
            [] { emit Action(ACTION_CREATE_RULE)->triggered(false); });
    connect(menu->addAction(tr("Manager Rule")), &QAction::triggered, this, [] {
        ADRuleManagerDialog dialog(nullptr);
        dialog.exec();
    });
    return menu;
}

void ToolBar::setCurrentMailSource(std::function<int()> source)
{
    m_currentMail = std::move(source);
}

void ToolBar::setLabelMenuFactory(std::function<QMenu*(int)> factory)
{
    m_labelMenu = std::move(factory);
}

void ToolBar::slotLabelBtnClicked()
{
    if (!m_labelMenu)
        return;
    // Passes -1 for the mail. The factory may return null, and then no menu opens.
    QMenu* menu = m_labelMenu(-1);
    if (!menu)
        return;
    menu->exec(m_labelButton->mapToGlobal(QPoint(0, m_labelButton->height())));
    menu->deleteLater();
}

QMenu* ToolBar::moveMenu()
{
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("moveMenu"));
    menu->addAction(Action(ACTION_MOVE_TO_FOLDER));
    menu->addAction(Action(ACTION_COPY_TO_FOLDER));
    return menu;
}

QMenu* ToolBar::fileMailMenu()
{
    // Archiving the current account's mail (the folder tree shows the action for IMAP accounts), and the
    // archive import and export of the folder tree.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("fileMailMenu"));
    menu->addAction(Action(ACTION_FILE_MAIL, tr("File Mail")));
    menu->addAction(Action(ACTION_ARCHIVE_IMPORT));
    menu->addAction(Action(ACTION_ARCHIVE_EXPORT));
    return menu;
}

void ToolBar::soltRevicedMail()
{
    if (IMailReceiver* receiver = Singleton<IMailReceiver>::instance())
        receiver->receiveMail();
}

void ToolBar::slotSyncAll()
{
    if (IMailReceiver* receiver = Singleton<IMailReceiver>::instance())
        receiver->syncAllAccount(-1);
}

void ToolBar::slotWriteButtonClicked()
{
    MailWriterWindow* writer = MailWriterWindow::newWin();
    writer->showWin();
    writer->activateWindow();
}

void ToolBar::slotDropdownClicked()
{
    // The negative offset lines the menu up with the left edge of the receive button, which stands
    // just left of the arrow.
    runMenu(receiveMenu(), m_dropdownButton, m_dropdownButton, -m_receiveMailButton->width());
}

void ToolBar::slotReplyDropdownClicked()
{
    // The menu opens below the reply button, not below the arrow, while the arrow stays checked.
    runMenu(replyMenu(false), m_replyButton, m_replydropdownButton);
}

void ToolBar::slotReplyAllDropdownClicked()
{
    runMenu(replyMenu(true), m_replyAllButton, m_replyalldropdownButton);
}

void ToolBar::slotDeleteDropdownClicked()
{
    runMenu(deleteMenu(), m_deleteButton, m_deletedropdownButton);
}

void ToolBar::slotMoveClicked()
{
    runMenu(moveMenu(), m_moveButton, nullptr);
}

void ToolBar::slotFileMailClicked()
{
    runMenu(fileMailMenu(), m_fileMailButton, nullptr);
}

void ToolBar::runUDiskWizard()
{
    // The wizard edits a copy of the three flags, which are written back after it returns so that
    // the next run starts from them.
    UDiskWizardState state{udiskCopyOnly, udiskFirstRun, udiskDownload};
    UDiskWizard::run(state, UDiskWizard::defaultHooks([this] {
        // The drive page's "last step": a new wizard in the full mode, after the account check.
        QMetaObject::invokeMethod(this, &ToolBar::slotInstallUDisk, Qt::QueuedConnection);
    }));
    udiskCopyOnly = state.copyOnly;
    udiskFirstRun = state.firstRun;
    udiskDownload = state.download;
}

void ToolBar::slotInstallUDisk()
{
    // The full install always clears the copy-only flag and resets the drive data before it checks
    // the accounts.
    udiskCopyOnly = false;
    if (UDiskMail* udisk = UDiskMail::instance())
        udisk->resetData();
    // Without an account that can be copied, the person is offered to add one instead of starting
    // the wizard.
    if (UDiskAccounts::hasCopyable()) {
        runUDiskWizard();
        return;
    }
    Messagebox box(QMessageBox::Question, tr("tips"), tr("now havn't Nimbo mail account"),
                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, nullptr);
    box.setBtnText(QMessageBox::Ok, tr("add account"));
    if (box.exec() != QMessageBox::Ok)
        return;
    NewAccountDlg dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<MailAccount> accounts;
    // The last account in sequence order is taken as the one just added, and its mail folder goes
    // out for collecting.
    AccountMgr::Instance()->GetAllBySeq(accounts);
    if (!accounts.empty())
        emit sigCollectOldMail(AccountMgr::Instance()->mailFolder(accounts.back().id));
}

void ToolBar::slotOnlyInstallClicked()
{
    // Parented to the bar; runMenu deletes it after exec and unchecks the drive arrow.
    auto* menu = new QMenu(this);
    connect(menu->addAction(tr("install udisk")), &QAction::triggered, this, [this] {
        udiskCopyOnly = false;
        slotInstallUDisk();
    });
    connect(menu->addAction(tr("only install udisk")), &QAction::triggered, this, [this] {
        // Copy-only goes straight to the wizard and skips the account check that slotInstallUDisk
        // does.
        udiskCopyOnly = true;
        runUDiskWizard();
    });
    runMenu(menu, m_exportUDiskButton, m_udiskArrow);
}
