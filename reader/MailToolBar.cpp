/*
 * Builds the row of action buttons above a reading pane and runs their commands against the mail
 * set by setMailID, through the engine singletons. setMailID also reads the mail's facts into a
 * MailToolBarState, which enables buttons and may rewire the Delete and Move buttons. Reply,
 * forward and print are only re-emitted as signals for the owner. Delete, spam and
 * completely-delete first move the main list's selection off the mail, then call the engine, then
 * close the bar's parent window. The file-static hooks are shared by every bar and, when set,
 * replace the built-in menus and dialogs.
 */
#include "MailToolBar.h"

#include "MailToolBarState.h"
#include "folders/FileDialog.h"
#include "folders/FolderImport.h"
#include "folders/MailFolderModel.h"
#include "folders/RuleCreation.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVariant>

namespace {

// The hooks are empty until registered. Without them, the label menu and the rule manager only
// log, folder picking falls back to runFolderDialog, and confirmation falls back to
// askCompletelyDelete.
std::function<QMenu*(int)> s_labelMenuFactory;
std::function<void()> s_ruleManagerOpener;
MailToolBar::FolderPicker s_folderPicker;
MailToolBar::Confirm s_confirm;

// Preferred width in pixels of each spacer between buttons.
const int kGap = 20;

QWidget* separator()
{
    // A plain styled widget; the object name lets the style sheet draw it as a divider.
    auto* line = new QssWidget();
    line->setObjectName(QStringLiteral("Separator"));
    return line;
}

// The engine's folder dialog: the mail's account tree for move and copy, every account for import.
int runFolderDialog(int mode, int mailId, bool draftsSelectable)
{
    // For SelectFolder the index stays invalid. For move and copy it is the first-level index of
    // the folder the mail lies in.
    QModelIndex index;
    if (mode != FileDialog::SelectFolder)
        index = MailFolderModel::firstLevelIndex(Singleton<IMail>::instance()->Folder(mailId));
    FileDialog dialog(mode, index, index, nullptr);
    if (!draftsSelectable)
        dialog.setDraftsSelectable(false);
    // Any answer other than Ok gives -1, which every caller treats as cancelled because it checks
    // for target <= 0.
    if (dialog.exec() != QMessageBox::Ok)
        return -1;
    return dialog.selectedFolderID();
}

bool askCompletelyDelete(bool warning)
{
    const QString title = MailToolBar::tr("Completely Delete");
    const QString text = MailToolBar::tr("Are you sure you want to delete the selected message? After complete delete "
                                         "mail will not be restored.");
    const QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel;
    // The flag only picks a warning or an information box; the caller goes on only on an Ok
    // answer.
    const QMessageBox::StandardButton answer
        = warning ? Messagebox::warning(title, text, buttons, QMessageBox::Cancel, nullptr)
                  : Messagebox::information(title, text, buttons, QMessageBox::Cancel, nullptr);
    return answer == QMessageBox::Ok;
}

} // namespace

void MailToolBar::setLabelMenuFactory(std::function<QMenu*(int)> factory)
{
    // The hooks can be replaced at any time, but the Manage action's visibility reads the
    // rule-manager hook once, when a bar is built.
    s_labelMenuFactory = std::move(factory);
}

void MailToolBar::setRuleManagerOpener(std::function<void()> opener)
{
    s_ruleManagerOpener = std::move(opener);
}

void MailToolBar::setFolderPicker(FolderPicker picker)
{
    s_folderPicker = std::move(picker);
}

void MailToolBar::setConfirm(Confirm confirm)
{
    s_confirm = std::move(confirm);
}

QPushButton* MailToolBar::makeButton(const char* objectName, const QString& text)
{
    // The button has no parent until the layout takes it. Its object name is what button() and the
    // style sheet look up.
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // A narrow window never squeezes a label off its button.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return button;
}

MailToolBar::MailToolBar(QWidget* parent)
    : QssWidget(parent)
{
    setObjectName(QStringLiteral("MailToolBar"));
    setFixedHeight(69);
    m_replyButton = makeButton("m_replyButton", tr("Reply"));
    m_replydropdownButton = makeButton("m_replydropdownButton", QString());
    m_replyAllButton = makeButton("m_replyAllButton", tr("Reply All"));
    m_replyalldropdownButton = makeButton("m_replyalldropdownButton", QString());
    m_forwardButton = makeButton("m_forwardButton", tr("Formard"));
    m_deleteButton = makeButton("m_deleteButton", tr("Delete"));
    m_deletedropdownButton = makeButton("m_deletedropdownButton", QString());
    m_pDeleteAllButton = makeButton("m_pDeleteAllButton", tr("Completely Delete"));
    m_spamButton = makeButton("m_spamButton", tr("Spam"));
    m_readedMarkButton = makeButton("m_readedMarkButton", tr("Readed/Unreaded"));
    m_targetStarButton = makeButton("m_targetStarButton", tr("Target Star"));
    m_labelButton = makeButton("m_labelButton", tr("Label"));
    m_moveButton = makeButton("m_moveButton", tr("Move"));
    // The style sheet picks the Move button's picture by this property; slotChangeMoveToCopy flips
    // it.
    m_moveButton->setProperty("isArchiveFolder", false);
    m_attackmentButton = makeButton("m_attackmentButton", tr("attackment"));
    m_printButton = makeButton("m_printButton", tr("print"));
    m_dropdownButton = makeButton("m_dropdownButton", QString());
    m_printPreviewButton = makeButton("m_printPreviewButton", tr("print"));
    m_ruleButton = makeButton("m_ruleButton", tr("Accommodation Distribution"));
    m_importMTBButton = makeButton("m_importMTBButton", tr("Import"));
    m_previousMailButton = makeButton("m_previousMailButton", QString());
    m_nextMailButton = makeButton("m_nextMailButton", QString());

    // The arrows are checkable so that a checked state can show them lit, both on hover and while
    // their menu is open.
    for (QPushButton* dropdown : {m_replydropdownButton, m_replyalldropdownButton, m_deletedropdownButton}) {
        dropdown->setCheckable(true);
        // Drawn as the narrow arrow of the main tool bar's style sheet.
        dropdown->setProperty("arrow", true);
        dropdown->setText(QStringLiteral("\u25BE"));
    }
    // Hovering a button lights its drop-down arrow; the buttons only get hover events when asked.
    for (QPushButton* hovered : {m_replyButton, m_replyAllButton, m_deleteButton}) {
        hovered->setAttribute(Qt::WA_Hover);
        hovered->installEventFilter(this);
    }

    // These menus live as long as the bar; the reply and delete menus are built fresh on each
    // click instead.
    m_moveMenu = new QMenu(this);
    QAction* moveTo = m_moveMenu->addAction(tr("move to folder"));
    QAction* copyTo = m_moveMenu->addAction(tr("copy to folder"));
    m_printMenu = new QMenu(this);
    QAction* preview = m_printMenu->addAction(tr("Print Preview"));
    m_ruleMenu = new QMenu(this);
    QAction* createRuleAction = m_ruleMenu->addAction(tr("Create Distribution Rule"));
    QAction* manageRuleAction = m_ruleMenu->addAction(tr("Manager Rule"));

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The gaps give way before any label does: a narrow window keeps every label whole.
    auto gap = [layout] { layout->addSpacerItem(new QSpacerItem(kGap, 0, QSizePolicy::Preferred, QSizePolicy::Minimum)); };
    gap();
    layout->addWidget(m_replyButton);
    layout->addWidget(m_replydropdownButton);
    gap();
    layout->addWidget(m_replyAllButton);
    layout->addWidget(m_replyalldropdownButton);
    gap();
    layout->addWidget(m_forwardButton);
    gap();
    layout->addWidget(separator());
    gap();
    layout->addWidget(m_deleteButton);
    layout->addWidget(m_deletedropdownButton);
    gap();
    layout->addWidget(m_spamButton);
    gap();
    layout->addWidget(m_pDeleteAllButton);
    gap();
    layout->addWidget(separator());
    gap();
    layout->addWidget(m_readedMarkButton);
    gap();
    layout->addWidget(m_targetStarButton);
    gap();
    layout->addWidget(m_labelButton);
    gap();
    // The double gap widens the space before Move.
    gap();
    layout->addWidget(m_moveButton);
    gap();
    layout->addWidget(m_attackmentButton);
    layout->addWidget(separator());
    gap();
    layout->addWidget(m_printButton);
    layout->addWidget(m_dropdownButton);
    layout->addWidget(m_printPreviewButton);
    gap();
    layout->addWidget(m_ruleButton);
    gap();
    layout->addWidget(m_importMTBButton);
    // The stretch pushes the previous/next pair to the right edge.
    layout->addStretch();
    gap();
    layout->addWidget(m_previousMailButton);
    layout->addWidget(m_nextMailButton);
    layout->addSpacing(10);

    // The print button emits the preview signal directly, so its arrow and the separate preview
    // button are not needed here.
    m_dropdownButton->hide();
    m_printPreviewButton->hide();
    // Labels and filter rules are reached from the main window, not from a reader window: their buttons
    // stay hidden (their commands are wired all the same).
    m_labelButton->hide();
    m_ruleButton->hide();
    // Only a rule-manager hook registered before this bar was built shows the action; registering
    // one later leaves it hidden.
    manageRuleAction->setVisible(bool(s_ruleManagerOpener));
    m_pDeleteAllButton->hide();
    m_attackmentButton->hide();
    m_importMTBButton->hide();
    m_previousMailButton->hide();
    m_nextMailButton->hide();

    connect(m_replyButton, &QPushButton::clicked, this, &MailToolBar::sigRespondTriggered);
    connect(m_replyAllButton, &QPushButton::clicked, this, &MailToolBar::sigRespondAllTriggered);
    connect(m_forwardButton, &QPushButton::clicked, this, &MailToolBar::sigForwardTriggered);
    connect(m_replydropdownButton, &QPushButton::clicked, this, &MailToolBar::slotReplyDropdownClicked);
    connect(m_replyalldropdownButton, &QPushButton::clicked, this, &MailToolBar::slotReplyAllDropdownClicked);
    connect(m_deletedropdownButton, &QPushButton::clicked, this, &MailToolBar::slotDeleteDropdownClicked);
    // The Move and Delete connections made here are only the defaults; slotChangeMoveToCopy and
    // slotChangeDelToCompletelyDel replace them.
    connect(m_moveButton, &QPushButton::clicked, this, [this] { popupUnder(m_moveMenu, m_moveButton); });
    connect(m_deleteButton, &QPushButton::clicked, this, &MailToolBar::deleteMail);
    connect(m_pDeleteAllButton, &QPushButton::clicked, this, [this] { completelyDeleteMail(false); });
    connect(m_spamButton, &QPushButton::clicked, this, &MailToolBar::spamMail);
    connect(m_readedMarkButton, &QPushButton::clicked, this, &MailToolBar::toggleRead);
    connect(m_targetStarButton, &QPushButton::clicked, this, &MailToolBar::toggleStar);
    connect(m_labelButton, &QPushButton::clicked, this, &MailToolBar::showLabelMenu);
    connect(moveTo, &QAction::triggered, this, &MailToolBar::moveMail);
    connect(copyTo, &QAction::triggered, this, &MailToolBar::copyMail);
    connect(m_printButton, &QPushButton::clicked, this, &MailToolBar::sigPrintPreviewTriggered);
    connect(m_printPreviewButton, &QPushButton::clicked, this, &MailToolBar::sigPrintPreviewTriggered);
    connect(preview, &QAction::triggered, this, &MailToolBar::sigPrintPreviewTriggered);
    connect(m_dropdownButton, &QPushButton::clicked, this, [this] { popupUnder(m_printMenu, m_dropdownButton); });
    connect(m_ruleButton, &QPushButton::clicked, this, [this] {
        m_ruleMenu->popup(m_ruleButton->mapToGlobal(QPoint(0, m_ruleButton->height())));
    });
    connect(createRuleAction, &QAction::triggered, this, &MailToolBar::createRule);
    connect(manageRuleAction, &QAction::triggered, this, &MailToolBar::manageRules);
    connect(m_importMTBButton, &QPushButton::clicked, this, &MailToolBar::importMail);

    // The sheet is applied before widths are measured because polishing sets the sheet's font, and
    // the widths below are measured in it.
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/toolbar.qss")));
    // Each label fits its button in the style sheet's font: no label is cut at both ends.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Arrow buttons and buttons without text keep the sheet's own width.
        if (b->property("arrow").toBool() || b->text().isEmpty())
            continue;
        b->ensurePolished();
        // For example, a label 60 pixels wide in the polished font gives a minimum width of 84, a
        // 12-pixel margin on each side.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    }
}

MailToolBar::~MailToolBar() = default;

QPushButton* MailToolBar::button(const QString& objectName) const
{
    // Looks a button up by the object name given in makeButton; an unknown name gives null.
    return findChild<QPushButton*>(objectName);
}

void MailToolBar::setMailID(int mailId)
{
    // The id is stored first because every command slot and every dropdown menu reads m_mailID.
    m_mailID = mailId;
    IMail* mail = Singleton<IMail>::instance();
    MailToolBarState::Facts facts;
    facts.temp = mail->isTempMail(mailId);
    facts.deleted = mail->isDeleted(mailId);
    facts.archive = mail->isArchive(mailId);
    facts.spam = mail->isSpam(mailId);
    facts.imapAccount = AccountMgr::Instance()->IsImap(mail->toAccountID(mailId));
    const MailToolBarState state = MailToolBarState::forMail(facts);

    // When the state leaves this flag off, Delete and Move keep the wiring and text left by the
    // previous mail.
    if (state.applyDeleteAndMove) {
        slotChangeDelToCompletelyDel(state.completelyDelete);
        slotChangeMoveToCopy(state.moveIsCopy);
    }
    // A mail of the store can always be deleted, whatever the window showed before.
    m_deleteButton->setEnabled(state.storeActionsEnabled);
    m_deletedropdownButton->setEnabled(state.storeActionsEnabled);
    for (QPushButton* b : {m_spamButton, m_readedMarkButton, m_targetStarButton, m_moveButton})
        b->setEnabled(state.storeActionsEnabled);
    m_ruleButton->setEnabled(state.rulesEnabled);
    m_importMTBButton->setVisible(state.importVisible);
    // The spam label comes from the state as a plain string and is translated here.
    m_spamButton->setText(tr(state.spamText));
}

void MailToolBar::slotChangeDelToCompletelyDel(bool on)
{
    // Every earlier clicked connection is dropped first. Without this, one click would run both
    // the plain delete and the completely-delete.
    disconnect(m_deleteButton, &QPushButton::clicked, nullptr, nullptr);
    if (on) {
        m_deleteButton->setText(tr("Completely Delete"));
        connect(m_deleteButton, &QPushButton::clicked, this, [this] { completelyDeleteMail(false); });
        // In completely-delete mode the arrow menu, which offers both kinds of deletion, is
        // hidden.
        m_deletedropdownButton->hide();
    } else {
        m_deleteButton->setText(tr("Delete"));
        connect(m_deleteButton, &QPushButton::clicked, this, &MailToolBar::deleteMail);
        m_deletedropdownButton->show();
    }
}

void MailToolBar::slotChangeMoveToCopy(bool on)
{
    // As with Delete, exactly one clicked handler stays connected: copy right away, or the
    // move/copy menu.
    disconnect(m_moveButton, &QPushButton::clicked, nullptr, nullptr);
    if (on) {
        m_moveButton->setText(tr("Copy"));
        m_moveButton->setProperty("isArchiveFolder", true);
        connect(m_moveButton, &QPushButton::clicked, this, &MailToolBar::copyMail);
    } else {
        m_moveButton->setText(tr("Move"));
        m_moveButton->setProperty("isArchiveFolder", false);
        connect(m_moveButton, &QPushButton::clicked, this, [this] { popupUnder(m_moveMenu, m_moveButton); });
    }
    // The sheet picks the button's picture by the property: have it looked at again.
    setStyleSheet(styleSheet());
}

void MailToolBar::popupUnder(QMenu* menu, QPushButton* button)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void MailToolBar::runDropdown(QMenu* menu, QPushButton* under, QPushButton* dropdown)
{
    // A click left the checkable arrow checked: it goes back once the menu is done.
    QPointer<QPushButton> arrow(dropdown);
    menu->exec(under->mapToGlobal(QPoint(0, under->height())));
    // The reply and delete menus are unparented and built per click, so they are freed here.
    delete menu;
    if (arrow)
        arrow->setChecked(false);
}

QMenu* MailToolBar::buildReplyMenu(bool all)
{
    auto* menu = new QMenu();
    // A mail without attachments gets the with-attachment item disabled; the plain reply item
    // stays enabled.
    const bool hasAttachments = Singleton<IMail>::instance()->AttachmentNumber(m_mailID) > 0;
    if (all) {
        connect(menu->addAction(tr("Reply All")), &QAction::triggered, this, &MailToolBar::sigRespondAllTriggered);
        menu->addSeparator();
        QAction* with = menu->addAction(tr("Reply All(With attachment)"));
        with->setEnabled(hasAttachments);
        connect(with, &QAction::triggered, this, &MailToolBar::sigReplyAllWithAttachment);
    } else {
        connect(menu->addAction(tr("Reply")), &QAction::triggered, this, &MailToolBar::sigRespondTriggered);
        menu->addSeparator();
        QAction* with = menu->addAction(tr("Reply(With attachment)"));
        with->setEnabled(hasAttachments);
        connect(with, &QAction::triggered, this, &MailToolBar::sigReplyWithAttachment);
    }
    return menu;
}

QMenu* MailToolBar::buildDeleteMenu()
{
    auto* menu = new QMenu();
    QAction* del = menu->addAction(tr("Delete"));
    // Plain Delete is greyed out for a mail that is already deleted; Completely Delete stays
    // available.
    del->setEnabled(!Singleton<IMail>::instance()->isDeleted(m_mailID));
    // Whatever the delete button does at the moment.
    connect(del, &QAction::triggered, m_deleteButton, [this] { emit m_deleteButton->clicked(false); });
    menu->addSeparator();
    // From the menu, the confirmation comes up as a warning box rather than an information box.
    connect(menu->addAction(tr("Completely Delete")), &QAction::triggered, this, [this] { completelyDeleteMail(true); });
    return menu;
}

void MailToolBar::slotReplyDropdownClicked()
{
    runDropdown(buildReplyMenu(false), m_replyButton, m_replydropdownButton);
}

void MailToolBar::slotReplyAllDropdownClicked()
{
    runDropdown(buildReplyMenu(true), m_replyAllButton, m_replyalldropdownButton);
}

void MailToolBar::slotDeleteDropdownClicked()
{
    runDropdown(buildDeleteMenu(), m_deleteButton, m_deletedropdownButton);
}

bool MailToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Hover enter checks the matching arrow and hover leave unchecks it. Returning false lets the
    // button still handle the hover itself; all other events go on to the base class.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        QPushButton* arrow = nullptr;
        if (watched == m_replyButton)
            arrow = m_replydropdownButton;
        else if (watched == m_replyAllButton)
            arrow = m_replyalldropdownButton;
        else if (watched == m_deleteButton)
            arrow = m_deletedropdownButton;
        if (arrow) {
            arrow->setChecked(event->type() == QEvent::HoverEnter);
            return false;
        }
    }
    return QssWidget::eventFilter(watched, event);
}

void MailToolBar::stepOffMail()
{
    // The main list moves its selection off a mail that is about to leave it.
    QAction* select = Action(ACTION_SELECT_MAIL);
    // The main window's handler for this action receives the id through the action's data.
    select->setData(m_mailID);
    emit select->triggered(false);
}

void MailToolBar::closeWindow()
{
    // The bar closes only its direct parent widget; a bar without a widget parent closes nothing.
    if (auto* window = qobject_cast<QWidget*>(parent()))
        window->close();
}

void MailToolBar::deleteMail()
{
    // An id of 0 or less means no mail is set, so nothing is done.
    if (m_mailID <= 0)
        return;
    stepOffMail();
    // An engine failure is only logged; the selection has already moved and the window closes
    // anyway.
    if (!Singleton<IMailList>::instance()->del({m_mailID}))
        LOG_ERROR(0, "MailToolBar: the engine did not delete mail %d", m_mailID);
    closeWindow();
}

void MailToolBar::completelyDeleteMail(bool warning)
{
    if (m_mailID <= 0)
        return;
    // A registered confirm hook fully replaces the message box, so it can answer without asking.
    const bool ok = s_confirm ? s_confirm(warning) : askCompletelyDelete(warning);
    if (!ok)
        return;
    stepOffMail();
    if (!Singleton<IMailList>::instance()->completelyDelete({m_mailID}, false))
        LOG_ERROR(0, "MailToolBar: the engine did not delete mail %d for good", m_mailID);
    closeWindow();
}

void MailToolBar::spamMail()
{
    if (m_mailID <= 0)
        return;
    stepOffMail();
    if (!Singleton<IMailList>::instance()->spam({m_mailID}))
        LOG_ERROR(0, "MailToolBar: the engine did not mark mail %d as spam", m_mailID);
    closeWindow();
}

void MailToolBar::toggleRead()
{
    IMail* mail = Singleton<IMail>::instance();
    // Toggles on the engine's current flag, not on any state cached by the bar; there is no id
    // guard here.
    mail->SetReaded(m_mailID, !mail->isReaded(m_mailID));
}

void MailToolBar::toggleStar()
{
    IMail* mail = Singleton<IMail>::instance();
    mail->SetStar(m_mailID, !mail->isStar(m_mailID));
}

void MailToolBar::moveMail()
{
    if (m_mailID <= 0)
        return;
    IMail* mail = Singleton<IMail>::instance();
    // The drafts folder can be chosen only when isHadReadReceipt is false for the mail.
    const bool draftsSelectable = !mail->isHadReadReceipt(m_mailID);
    const int target = s_folderPicker ? s_folderPicker(FileDialog::MoveMail, m_mailID, draftsSelectable)
                                      : runFolderDialog(FileDialog::MoveMail, m_mailID, draftsSelectable);
    // Moving a mail to the folder it already lies in does nothing; any other folder takes it, also
    // when that is the folder the main list shows.
    if (target <= 0 || target == mail->Folder(m_mailID))
        return;
    stepOffMail();
    if (!Singleton<IMailList>::instance()->move({m_mailID}, target))
        LOG_ERROR(0, "MailToolBar: the engine did not move mail %d to folder %d", m_mailID, target);
}

void MailToolBar::copyMail()
{
    if (m_mailID <= 0)
        return;
    const bool draftsSelectable = !Singleton<IMail>::instance()->isHadReadReceipt(m_mailID);
    const int target = s_folderPicker ? s_folderPicker(FileDialog::CopyMail, m_mailID, draftsSelectable)
                                      : runFolderDialog(FileDialog::CopyMail, m_mailID, draftsSelectable);
    if (target <= 0)
        return;
    // A copy leaves the mail where it is, so the selection is not moved and the window stays open.
    // The engine's per-mail callback is ignored.
    if (!Singleton<IMailList>::instance()->copy({m_mailID}, target, false, true, [](int, int) {}))
        LOG_ERROR(0, "MailToolBar: the engine did not copy mail %d to folder %d", m_mailID, target);
}

void MailToolBar::showLabelMenu()
{
    if (!s_labelMenuFactory) {
        LOG_INFO(0, "MailToolBar: no label menu maker registered");
        return;
    }
    // The factory may return null to show no menu. The menu runs modally and is then freed later
    // through deleteLater.
    QMenu* menu = s_labelMenuFactory(m_mailID);
    if (!menu)
        return;
    menu->exec(m_labelButton->mapToGlobal(QPoint(0, m_labelButton->height())));
    menu->deleteLater();
}

void MailToolBar::createRule()
{
    // The rule is made from the mail this bar shows, which need not be the main list's selection.
    RuleCreation::createFromMail(m_mailID > 0 ? m_mailID : -1);
}

void MailToolBar::manageRules()
{
    if (s_ruleManagerOpener)
        s_ruleManagerOpener();
    else
        LOG_INFO(0, "MailToolBar: no filter-rule manager registered");
}

void MailToolBar::importMail()
{
    if (m_mailID <= 0)
        return;
    // Import lets any folder be chosen, drafts included.
    const int folder = s_folderPicker ? s_folderPicker(FileDialog::SelectFolder, m_mailID, true)
                                      : runFolderDialog(FileDialog::SelectFolder, m_mailID, true);
    if (folder <= 0)
        return;
    // The mail's stored file is imported into the chosen folder as a new mail.
    const FolderImport::Result result
        = FolderImport::importMail({Singleton<IMail>::instance()->emlPath(m_mailID)}, folder);
    if (!result.ok) {
        // A failure is both logged and shown to the user with the importer's own error text.
        LOG_ERROR(0, "MailToolBar: import of mail %d failed: %s", m_mailID, result.error.toUtf8().constData());
        Messagebox::warning(tr("Import"), result.error, QMessageBox::Ok, QMessageBox::Ok, nullptr);
    }
}
