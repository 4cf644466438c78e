/*
 * Carries out the main list's commands on the selected mails. The constructor names the shared
 * actions and connects each one to a handler. Each handler reads the selection as ids and returns
 * at once when it is empty. Otherwise it hands the ids to one bulk call of the engine list and
 * logs a failed call. Mark read and mark star take their direction from the action's data, which
 * the context menu sets while it builds itself from the selection's counts and the folder type. A
 * right press in the view selects the row if needed and then runs that menu.
 */
#include "MailListCommands.h"

#include "IdSelectionModel.h"
#include "MailListModel.h"
#include "MailListView.h"
#include "MailListViewState.h"

#include "folders/FileDialog.h"
#include "folders/MailFolderModel.h"
#include "folders/RuleCreation.h"
#include "gantry/Action.h"
#include "gantry/BaseFileDialog.h"
#include "gantry/Messagebox.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QIcon>
#include <QMenu>
#include <QVariant>

namespace {
// Five spaces that menuText puts in front of every menu text.
const QString kIndent = QStringLiteral("     ");

IMailList* engineList()
{
    return Singleton<IMailList>::instance();
}

// Type of the engine's current folder, or -1 when the folder or list singleton is missing; -1
// matches neither drafts nor archive in the callers.
int currentFolderType()
{
    IMailFolder* folders = IMailFolder::Instance();
    IMailList* list = engineList();
    return folders && list ? folders->GetType(list->currentMailFolder()) : -1;
}

// Translates in the MailListView context, the same context the QT_TRANSLATE_NOOP marks use, so the
// marked strings are found at run time.
QString menuText(const char* text)
{
    return kIndent + MailListView::tr(text);
}
}

// Parented to the view, so it is destroyed with it. The shared actions get their texts and
// handlers once here; the context menu later only adds them.
MailListCommands::MailListCommands(MailListView* view)
    : QObject(view)
    , m_view(view)
{
    Action(ACTION_EXPORT_MAIL, menuText(QT_TRANSLATE_NOOP("MailListView", "Export mail")));
    Action(ACTION_MOVE_TO_FOLDER, menuText(QT_TRANSLATE_NOOP("MailListView", "move to folder")));
    Action(ACTION_COPY_TO_FOLDER, menuText(QT_TRANSLATE_NOOP("MailListView", "copy to folder")));
    // Spam keeps a text already given to the shared action and gets this one only when it has
    // none.
    if (Action(ACTION_SPAM)->text().isEmpty())
        Action(ACTION_SPAM, menuText(QT_TRANSLATE_NOOP("MailListView", "spam")));
    Action(ACTION_DELETE, menuText(QT_TRANSLATE_NOOP("MailListView", "delete")));
    Action(ACTION_COMPLETELY_DELETE, menuText(QT_TRANSLATE_NOOP("MailListView", "completely delete")));
    Action(ACTION_CREATE_RULE, menuText(QT_TRANSLATE_NOOP("MailListView", "Create Distribution Rule")));

    connect(Action(ACTION_EXPORT_MAIL), &QAction::triggered, this, &MailListCommands::exportMails);
    connect(Action(ACTION_MOVE_TO_FOLDER), &QAction::triggered, this, &MailListCommands::moveMails);
    connect(Action(ACTION_COPY_TO_FOLDER), &QAction::triggered, this, &MailListCommands::copyMails);
    connect(Action(ACTION_SPAM), &QAction::triggered, this, &MailListCommands::spamMails);
    connect(Action(ACTION_DELETE), &QAction::triggered, this, &MailListCommands::deleteMails);
    connect(Action(ACTION_COMPLETELY_DELETE), &QAction::triggered, this, &MailListCommands::completelyDeleteMails);
    connect(Action(ACTION_MARK_READ), &QAction::triggered, this, &MailListCommands::markReaded);
    connect(Action(ACTION_MARK_STAR), &QAction::triggered, this, &MailListCommands::markStar);
    connect(Action(ACTION_CREATE_RULE), &QAction::triggered, this, &MailListCommands::createRule);
    // pressed fires for every mouse button; slotPopupMenu filters for right presses.
    connect(view, &QAbstractItemView::pressed, this, &MailListCommands::slotPopupMenu);
}

// Copied out of a QSet, so the order is not the list's order, and first() may be any one of the
// selected mails.
QVector<int> MailListCommands::selectedIds() const
{
    const QSet<int> selected = m_view->selectedMailIDs();
    QVector<int> ids;
    ids.reserve(selected.size());
    for (int id : selected)
        ids << id;
    return ids;
}

void MailListCommands::deleteMails()
{
    const QVector<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // The selection model is stepped before the engine call, while the selected mails are still in
    // the model.
    m_view->mailListState()->selectionModel()->stepOff(-1);
    if (!engineList()->del(ids))
        LOG_ERROR(0, "deleting %d mails failed", ids.size());
}

void MailListCommands::completelyDeleteMails()
{
    // Nothing selected: no question about nothing.
    if (selectedIds().isEmpty())
        return;
    // Modal question with Cancel as the default button, so anything but an explicit Ok leaves the
    // mails alone.
    if (Messagebox::warning(MailListView::tr("Completely Delete"), MailListView::tr("Do you want to Completely Delete?"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // The selection is read again after the dialog, since it can change while the question is
    // open, and it is checked for empty again.
    const QVector<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    m_view->mailListState()->selectionModel()->stepOff(-1);
    if (!engineList()->completelyDelete(ids, false))
        LOG_ERROR(0, "completely deleting %d mails failed", ids.size());
}

void MailListCommands::spamMails()
{
    const QVector<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    m_view->mailListState()->selectionModel()->stepOff(-1);
    if (!engineList()->spam(ids))
        LOG_ERROR(0, "marking %d mails as spam failed", ids.size());
}

void MailListCommands::markReaded()
{
    const QVector<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // A Bool here comes from the context menu: true when any selected mail was unread, so all are
    // marked read, and false marks all unread. Without it, the direction is asked from the model
    // for the current selection.
    const QVariant data = Action(ACTION_MARK_READ)->data();
    bool value = false;
    if (data.type() == QVariant::Bool) {
        value = data.toBool();
    } else {
        int n = 0;
        MailListModel::instance()->selectionInfo(m_view->selectedMailIDs(), &n, nullptr, nullptr, &value);
    }
    m_view->keepScrollTarget(false, ids.first());
    if (!engineList()->markReaded(ids, value))
        LOG_ERROR(0, "marking %d mails read failed", ids.size());
}

void MailListCommands::markStar()
{
    const QVector<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // Same scheme as markReaded: the menu stores true when any selected mail is unstarred, which
    // stars them all.
    const QVariant data = Action(ACTION_MARK_STAR)->data();
    bool value = false;
    if (data.type() == QVariant::Bool) {
        value = data.toBool();
    } else {
        int n = 0;
        MailListModel::instance()->selectionInfo(m_view->selectedMailIDs(), &n, nullptr, nullptr, nullptr, &value);
    }
    m_view->keepScrollTarget(false, ids.first());
    if (!engineList()->targetStar(ids, value))
        LOG_ERROR(0, "starring %d mails failed", ids.size());
}

// The picker opens on the first-level node of the current folder's tree; the result is -1 unless
// the picker closes with Ok.
int MailListCommands::pickFolder(int mode, const QVector<int>& ids)
{
    const QModelIndex root = MailFolderModel::firstLevelIndex(engineList()->currentMailFolder());
    FileDialog dialog(mode, root, root);
    IMail* mail = Singleton<IMail>::instance();
    // One mail with a read receipt is enough to make drafts unselectable as a target; the loop
    // stops at the first such mail.
    for (int id : ids) {
        if (mail->isHadReadReceipt(id)) {
            dialog.setDraftsSelectable(false);
            break;
        }
    }
    if (dialog.exec() != QMessageBox::Ok)
        return -1;
    return dialog.selectedFolderID();
}

void MailListCommands::moveMails()
{
    if (selectedIds().isEmpty())
        return;
    // The selection is read before, for and after the picker, so the moved ids are the ones
    // selected once the dialog closes.
    const int target = pickFolder(FileDialog::MoveMail, selectedIds());
    if (target < 0)
        return;
    const QVector<int> picked = selectedIds();
    m_view->mailListState()->selectionModel()->stepOff(-1);
    // Mails already in the target stay where they are (a search or a label view mixes folders).
    IMail* mail = Singleton<IMail>::instance();
    QVector<int> ids;
    ids.reserve(picked.size());
    // Example: three mails are selected, one already in folder 7, and the target is 7; only two go
    // to the engine. If all are already there, no call is made.
    for (int id : picked)
        if (mail->Folder(id) != target)
            ids << id;
    if (!ids.isEmpty() && !engineList()->move(ids, target))
        LOG_ERROR(0, "moving %d mails to folder %d failed", ids.size(), target);
}

void MailListCommands::copyMails()
{
    if (selectedIds().isEmpty())
        return;
    const int target = pickFolder(FileDialog::CopyMail, selectedIds());
    if (target < 0)
        return;
    const QVector<int> ids = selectedIds();
    // The trailing lambda ignores the callback's two ints.
    if (!ids.isEmpty() && !engineList()->copy(ids, target, false, true, [](int, int) {}))
        LOG_ERROR(0, "copying %d mails to folder %d failed", ids.size(), target);
}

void MailListCommands::exportMails()
{
    if (selectedIds().isEmpty())
        return;
    // An empty string means the dialog was cancelled.
    const QString directory = BaseFileDialog::getExistingDirectory(
        m_view, MailListView::tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    if (directory.isEmpty())
        return;
    const QVector<int> ids = selectedIds();
    const int written = engineList()->exportTo(ids, directory);
    // exportTo returns the count it wrote; five selected and three written logs "exported 3 of 5".
    if (written < ids.size())
        LOG_ERROR(0, "exported %d of %d mails", written, ids.size());
}

bool MailListCommands::handleDeleteKey(int key)
{
    // Any other key returns false so the caller can handle it.
    if (key != Qt::Key_Delete)
        return false;
    // Disabled in the deleted folder and archives; QAction::trigger() alone would still run it.
    if (Action(ACTION_DELETE)->isEnabled())
        Action(ACTION_DELETE)->trigger();
    // True even when the action is disabled, so a Delete press is consumed and never falls through
    // to other handling.
    return true;
}

void MailListCommands::openWriter(int mailId, int mode)
{
    // A null writer means nothing is shown.
    if (MailWriterWindow* writer = MailWriterWindow::openWin(mailId, mode)) {
        writer->showWin();
        writer->activateWindow();
    }
}

void MailListCommands::createRule()
{
    const QVector<int> ids = selectedIds();
    // -1 is passed when nothing is selected.
    RuleCreation::createFromMail(ids.isEmpty() ? -1 : ids.first());
}

void MailListCommands::editAgain(int mailId)
{
    // In the drafts folder the mail opens as the draft itself; in every other folder it opens in
    // edit-again mode.
    openWriter(mailId, currentFolderType() == MF_DRAFTS ? WriterOpenDraft : WriterEditAgain);
}

QMenu* MailListCommands::contextMenu(const QModelIndex& pressed)
{
    // Has no parent, so ownership passes to the caller. Shared actions added below stay owned
    // elsewhere; only the actions created from text belong to the menu.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("mailListMenu"));
    const int type = currentFolderType();
    int n = 0;
    bool anyUnread = false;
    bool anyUnstarred = false;
    // n receives the count of selected mails; the two flags tell whether any of them is unread or
    // unstarred.
    MailListModel::instance()->selectionInfo(m_view->selectedMailIDs(), &n, nullptr, nullptr, &anyUnread, &anyUnstarred);
    // Mail rows are children of group rows; a top-level index is a group header.
    const bool mailRow = pressed.isValid() && pressed.parent().isValid();
    // Example: a right press on a group header with one mail selected returns the empty menu; with
    // two selected, the full bulk menu is built.
    if (!mailRow && n <= 1)
        return menu;
    if (n == 1) {
        // The one selected mail: a right press selects the pressed row first.
        const int id = selectedIds().value(0, pressed.data(MailListModel::IdRole).toInt());
        // Each entry is created on the menu and dies with it; the lambdas below capture the id by
        // value.
        auto add = [menu](const char* text, const char* icon, const char* name) {
            QAction* a = menu->addAction(menuText(text));
            if (icon)
                a->setIcon(QIcon(QString::fromLatin1(icon)));
            a->setObjectName(QString::fromLatin1(name));
            return a;
        };
        connect(add(QT_TRANSLATE_NOOP("MailListView", "reply"), ":/rs/mainframe/dropdown list_icon_reply.png", "menuReply"), &QAction::triggered, this,
                [id] { openWriter(id, WriterReply); });
        connect(add(QT_TRANSLATE_NOOP("MailListView", "reply all"), ":/rs/mainframe/dropdown list_icon_reply-all.png", "menuReplyAll"), &QAction::triggered,
                this, [id] { openWriter(id, WriterReplyAll); });
        connect(add(QT_TRANSLATE_NOOP("MailListView", "forward"), ":/rs/mainframe/dropdown list_icon_forward.png", "menuForward"), &QAction::triggered,
                this, [id] { openWriter(id, WriterForward); });
        connect(add(QT_TRANSLATE_NOOP("MailListView", "edit again"), nullptr, "menuEditAgain"), &QAction::triggered, this, [this, id] { editAgain(id); });
        // Filter rules are kept for POP3 accounts.
        const int account = Singleton<IMail>::instance()->toAccountID(id);
        // Accounts with an id of 0 or below, and IMAP accounts, get no rule entry.
        if (account > 0 && !AccountMgr::Instance()->IsImap(account))
            menu->addAction(Action(ACTION_CREATE_RULE));
        menu->addSeparator();
    }
    // Archives offer only copy, export and complete delete; read, star, move, spam and delete are
    // left out.
    if (type != MF_ARCHIVE) {
        QAction* read = Action(ACTION_MARK_READ);
        read->setText(menuText(anyUnread ? QT_TRANSLATE_NOOP("MailListView", "Mark Readed") : QT_TRANSLATE_NOOP("MailListView", "Mark UnReaded")));
        read->setIcon(QIcon(anyUnread ? QStringLiteral(":/rs/mail_account/mail_account_read_pre.png")
                                      : QStringLiteral(":/rs/mail_account/mail_account_unread_pre.png")));
        // Read back by markReaded when the action is triggered.
        read->setData(anyUnread);
        menu->addAction(read);
        QAction* star = Action(ACTION_MARK_STAR);
        star->setText(menuText(anyUnstarred ? QT_TRANSLATE_NOOP("MailListView", "Mark Star") : QT_TRANSLATE_NOOP("MailListView", "Cancel Star")));
        star->setIcon(QIcon(anyUnstarred ? QStringLiteral(":/rs/mail_account/mail_account_star_pre.png")
                                         : QStringLiteral(":/rs/mail_account/mail_account_star_normal.png")));
        star->setData(anyUnstarred);
        menu->addAction(star);
        QMenu* moveTo = menu->addMenu(menuText(QT_TRANSLATE_NOOP("MailListView", "move to")));
        moveTo->setObjectName(QStringLiteral("menuMoveTo"));
        moveTo->addAction(Action(ACTION_MOVE_TO_FOLDER));
        moveTo->addAction(Action(ACTION_COPY_TO_FOLDER));
        menu->addSeparator();
        menu->addAction(Action(ACTION_SPAM));
    } else {
        menu->addAction(Action(ACTION_COPY_TO_FOLDER));
    }
    menu->addAction(Action(ACTION_EXPORT_MAIL));
    if (type != MF_ARCHIVE)
        menu->addAction(Action(ACTION_DELETE));
    menu->addAction(Action(ACTION_COMPLETELY_DELETE));
    return menu;
}

void MailListCommands::slotPopupMenu(const QModelIndex& index)
{
    // Left presses also arrive here; only a right press opens a menu.
    if (!(m_view->lastPressButtons() & Qt::RightButton))
        return;
    // A right press on an unselected row makes that row the selection, so the menu acts on it; on
    // a selected row the whole selection stays.
    if (!m_view->isMailSelected(index))
        m_view->selectIndex(index);
    QMenu* menu = contextMenu(index);
    // exec blocks until the menu closes, and triggered handlers run inside it, before deleteLater.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}
