/*
 * Shows the mail folder tree over the shared MailFolderModel singleton and makes the current
 * folder drive the engine. Each selection change sets the mail list's current folder and then
 * enables or disables the shared actions from FolderActions. It also remembers a fallback folder
 * that slotItemDeleted selects if the current folder goes away. Right-clicks build a menu from
 * FolderActions::menuEntries. The action slots run a dialog, call IMailFolder, IMailList or
 * FolderImport, and report failures in a critical message box. Mails dragged from the mail list
 * are moved to the drop target once FolderDrop allows it. m_restoreBlocked and m_resetting control
 * when the saved start folder is restored.
 */
#include "MailFolder.h"

#include "ArchiveFolderSelModel.h"
#include "FileDialog.h"
#include "FolderDrop.h"
#include "FolderImport.h"
#include "FolderTypes.h"
#include "MailFolderDelegate.h"
#include "MailFolderModel.h"
#include "TFileFolderDialog.h"
#include "gantry/Action.h"
#include "gantry/BaseFileDialog.h"
#include "gantry/FocusRing.h"
#include "gantry/Messagebox.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QThread>
#include <functional>

using namespace FolderTypes;

namespace {
IMailList* mailList()
{
    return Singleton<IMailList>::instance();
}

// Gives -1 when the index carries no IdRole value, as an invalid index does; callers pass that on
// to the engine.
int idOf(const QModelIndex& index)
{
    const QVariant v = index.data(IdRole);
    return v.isValid() ? v.toInt() : -1;
}

// The spam action's text is indented by these five spaces in applyStates.
const QString kSpace5 = QStringLiteral("     ");

}

MailFolder::MailFolder(QWidget* /*parent: the pane's layout adopts the tree*/)
    : TreeView(2, 3, false)
{
    auto* delegate = new MailFolderDelegate(this);
    setItemDelegate(delegate);
    // The tree uses the singleton model, the same one that MailFolderModel's static helpers below
    // work on.
    setModel(Singleton<MailFolderModel>::instance());
    // The tree accepts drops but never starts a drag of its own.
    setDragDropMode(QAbstractItemView::DropOnly);
    setMouseTracking(true);
    setSelectableCheck(true);
    // One column of folders: the view's numbered column header has nothing to say.
    setHeaderHidden(true);
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/mailfolder.qss")));
    // Reached with the keys, the tree shows that its arrows are the ones that act.
    FocusRing::attach(this);

    // First receiver: the engine has switched before the main window and the list react.
    connect(this, &TreeView::sigSelectionChanged, this, &MailFolder::slotSelectionChanged);

    // Each shared action is fetched by its id through Action() and wired to its slot here.
    connect(Action(ACTION_NEW_FOLDER, tr("New folder")), &QAction::triggered, this, &MailFolder::slotNewFolder);
    connect(Action(ACTION_RENAME_FOLDER, tr("Rename")), &QAction::triggered, this, &MailFolder::slotRenameFolder);
    connect(Action(ACTION_DELETE_FOLDER, tr("Delete")), &QAction::triggered, this, &MailFolder::slotDeleteFolder);
    connect(Action(ACTION_DELETE_ARCHIVE, tr("DeleteMailArchive")), &QAction::triggered, this,
            &MailFolder::slotDeleteArchive);
    connect(Action(ACTION_ARCHIVE_IMPORT, tr("Archive Folder Import")), &QAction::triggered, this,
            &MailFolder::slotArchiveImport);
    connect(Action(ACTION_ARCHIVE_EXPORT, tr("Archive Folder Export")), &QAction::triggered, this,
            &MailFolder::slotArchiveExport);
    connect(Action(ACTION_ARCHIVE_SUB_IMPORT, tr("Archive Folder Import")), &QAction::triggered, this,
            &MailFolder::slotArchiveSubImport);
    connect(Action(ACTION_ARCHIVE_SUB_EXPORT, tr("Archive Folder Export")), &QAction::triggered, this,
            &MailFolder::slotArchiveSubExport);
    connect(Action(ACTION_MARK_ALL_READ, tr("Mark all readed")), &QAction::triggered, this,
            &MailFolder::slotMarkAllRead);
    connect(Action(ACTION_IMPORT_MAIL, tr("Import mail")), &QAction::triggered, this, &MailFolder::slotImportMail);
    // This action gets no text here; createMenu sets it for each folder type.
    connect(Action(ACTION_CLEAR_FOLDER), &QAction::triggered, this, &MailFolder::slotClearFolder);

    // pressed fires for every mouse button; slotPopupMenu goes on only for the right one.
    connect(this, &QAbstractItemView::pressed, this, &MailFolder::slotPopupMenu);
    connect(this, &TreeView::sigItemDeleted, this, &MailFolder::slotItemDeleted);

    // Every node starts expanded except the label node.
    expandAll();
    collapseLabelNode();
}

// Walks the tree depth-first and collapses the first node whose type is LabelNode, then stops. A
// label node's own children are not searched.
void MailFolder::collapseLabelNode()
{
    QAbstractItemModel* m = model();
    IMailFolder* mf = IMailFolder::Instance();
    std::function<bool(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m->rowCount(parent); ++row) {
            const QModelIndex index = m->index(row, 0, parent);
            if (mf->GetType(idOf(index)) == LabelNode) {
                collapse(index);
                return true;
            }
            if (walk(index))
                return true;
        }
        return false;
    };
    walk(QModelIndex());
}

// Lifts the block so the start folder can be chosen now that the window is up.
void MailFolder::initAfterShown()
{
    m_restoreBlocked = false;
    selectStartFolder();
}

// m_resetting keeps the selection changes caused by the reset from replacing m_fallbackFolder.
void MailFolder::resetModel()
{
    m_resetting = true;
    TreeView::resetModel();
    selectStartFolder();
    m_resetting = false;
}

// Prefers the saved folder if it still has a valid index. Otherwise it takes the first child of
// the first top-level node that is not a usual folder. With top nodes [usual, account A], that is
// account A's first folder. The result is an invalid index if that node has no children or there
// is no such node.
QModelIndex MailFolder::startFolderIndex(std::optional<int> saved)
{
    if (const std::optional<int> id = saved) {
        const QModelIndex index = MailFolderModel::folderIndex(*id);
        if (index.isValid())
            return index;
    }
    MailFolderModel* m = Singleton<MailFolderModel>::instance();
    IMailFolder* mf = IMailFolder::Instance();
    for (int row = 0; row < m->rowCount(); ++row) {
        const QModelIndex top = m->index(row, 0);
        if (!mf->isInUsualFolder(idOf(top)))
            return m->index(0, 0, top);
    }
    return QModelIndex();
}

// Chooses the start folder at most once until initAfterShown clears the block. It returns without
// blocking when there is neither a valid saved folder nor an account, so a later resetModel tries
// again.
void MailFolder::selectStartFolder()
{
    if (m_restoreBlocked)
        return;
    MailFolderModel* m = Singleton<MailFolderModel>::instance();
    IMailFolder* mf = IMailFolder::Instance();
    bool anyAccount = false;
    for (int row = 0; row < m->rowCount() && !anyAccount; ++row)
        anyAccount = !mf->isInUsualFolder(idOf(m->index(row, 0)));
    const std::optional<int> saved = SettingsReaders::currentFolder();
    QModelIndex savedIndex;
    if (saved)
        savedIndex = MailFolderModel::folderIndex(*saved);
    if (!savedIndex.isValid() && !anyAccount)
        return;   // nothing to select yet; a later reset may find an account
    setCurrentIndex(startFolderIndex(saved));
    m_restoreBlocked = true;
}

// Picks the folder to select if this one disappears: the next sibling, or the previous one if this
// is the last. With three siblings, row 2 falls back to row 1 and row 0 to row 1. An only child
// falls back to its parent, and an only top-level node to -1.
int MailFolder::fallbackFor(const QModelIndex& selected)
{
    if (!selected.isValid())
        return -1;
    const QAbstractItemModel* m = selected.model();
    const QModelIndex parent = selected.parent();
    const int n = m->rowCount(parent);
    if (n > 1) {
        const int row = selected.row() == n - 1 ? selected.row() - 1 : selected.row() + 1;
        return idOf(m->index(row, 0, parent));
    }
    if (n == 1)
        return parent.isValid() ? idOf(parent) : -1;
    return -1;
}

FolderActions::Context MailFolder::contextFor(int id)
{
    IMailFolder* mf = IMailFolder::Instance();
    FolderActions::Context c;
    // The type comes from the mail list's current folder while the other fields use id, so callers
    // set the current folder first.
    c.type = mf->GetType(mailList()->currentMailFolder());
    c.imap = AccountMgr::Instance()->currentAccountIsImap();
    c.common = mf->isInUsualFolder(id);
    c.mailNumber = mf->mailNumber(id);
    c.canNewChild = mf->canNewChildFolder(id);
    // The engine keeps no feedback permission for accounts: feedback stays off.
    c.feedbackAllowed = false;
    return c;
}

void MailFolder::applyStates(const FolderActions::States& s)
{
    // The enabled map is keyed by action id.
    for (auto it = s.enabled.cbegin(); it != s.enabled.cend(); ++it)
        Action(static_cast<ActionType_e>(it.key()))->setEnabled(it.value());
    Action(ACTION_FILE_MAIL)->setVisible(s.fileMailVisible);
    if (s.spamTextSet)
        Action(ACTION_SPAM)->setText(kSpace5 + (s.spamIsNonSpam ? tr("Non Spam") : tr("Spam")));
}

void MailFolder::slotSelectionChanged()
{
    const QModelIndex index = currentIndex();
    emit sigResetScrollTarget();

    // Every resettable action is turned off and File Mail hidden first, so nothing from the
    // previous folder stays enabled. An invalid index leaves them all off.
    for (int id : FolderActions::resetActions())
        Action(static_cast<ActionType_e>(id))->setEnabled(false);
    Action(ACTION_FILE_MAIL)->setVisible(false);

    if (!index.isValid()) {
        mailList()->setCurrentMailFolder(-1);
        return;
    }
    const int id = idOf(index);
    if (!m_resetting)
        m_fallbackFolder = fallbackFor(index);
    // Set before contextFor, which reads the current folder's type back from the mail list.
    mailList()->setCurrentMailFolder(id);

    const FolderActions::Context context = contextFor(id);
    if (!context.common)
        emit sigNimboPhone(QString());
    applyStates(FolderActions::statesFor(context));
}

// Acts only when the current folder itself no longer exists. It then selects the fallback recorded
// when that folder was chosen, and leaves the selection alone if the fallback has no valid index.
void MailFolder::slotItemDeleted(std::vector<int>)
{
    if (mailList()->currentMailFolderExists())
        return;
    const QModelIndex fallback = MailFolderModel::folderIndex(m_fallbackFolder);
    if (fallback.isValid())
        setCurrentIndex(fallback);
}

// Returns a new menu the caller deletes, or null for an invalid index.
QMenu* MailFolder::createMenu(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    IMailFolder* mf = IMailFolder::Instance();
    const int id = idOf(index);
    const int t = mf->GetType(id);
    const bool common = mf->isInUsualFolder(id);
    const int parentType = index.parent().isValid() ? mf->GetType(idOf(index.parent())) : -1;

    auto* menu = new QMenu();
    for (const FolderActions::MenuEntry& e : FolderActions::menuEntries(t, common, parentType)) {
        switch (e.kind) {
        case FolderActions::MenuEntry::Separator:
            menu->addSeparator();
            break;
        case FolderActions::MenuEntry::ReceiveMail:
            // Receive mail and account setting are added only when something is connected to their
            // signals.
            if (isSignalConnected(QMetaMethod::fromSignal(&MailFolder::sigReceiveMail)))
                connect(menu->addAction(tr("receive mail")), &QAction::triggered, this, &MailFolder::sigReceiveMail);
            break;
        case FolderActions::MenuEntry::AccountSetting:
            // Offered only where a window answers it.
            if (isSignalConnected(QMetaMethod::fromSignal(&MailFolder::sigAccountSetting)))
                connect(menu->addAction(tr("account setting")), &QAction::triggered, this, &MailFolder::sigAccountSetting);
            break;
        case FolderActions::MenuEntry::SharedAction: {
            // These are the shared action objects, so the text and enabled state set here remain
            // after the menu closes.
            QAction* action = Action(static_cast<ActionType_e>(e.action));
            if (e.action == ACTION_FILE_MAIL)
                action->setText(tr("File Mail"));
            if (e.action == ACTION_NEW_FOLDER)
                action->setEnabled(mf->canNewChildFolder(id));
            if (e.action == ACTION_CLEAR_FOLDER) {
                action->setEnabled(mf->mailNumber(id) != 0);
                action->setText(tr(FolderActions::clearFolderText(t)));
            }
            menu->addAction(action);
            break;
        }
        }
    }
    return menu;
}

void MailFolder::slotPopupMenu(QModelIndex index)
{
    // Only right-button presses on a real item open a menu.
    if (!(QApplication::mouseButtons() & Qt::RightButton) || !index.isValid())
        return;
    const int t = IMailFolder::Instance()->GetType(idOf(index));
    // Folders of a non-selectable type get a menu without becoming current.
    if (isSelectableType(t))
        setCurrentIndex(index);
    QMenu* menu = createMenu(index);
    if (menu) {
        menu->exec(QCursor::pos());
        delete menu;
    }
    // The menu may have enabled New folder for the clicked folder; this puts it back to what the
    // current folder allows.
    Action(ACTION_NEW_FOLDER)->setEnabled(IMailFolder::Instance()->canNewChildFolder(mailList()->currentMailFolder()));
}

void MailFolder::report(const QString& title, const QString& text)
{
    Messagebox::critical(title, text, QMessageBox::Ok);
}

// Reopens the dialog after an empty name. Cancel ends the loop, and a negative result from Add is
// reported.
void MailFolder::slotNewFolder()
{
    const QModelIndex current = currentIndex();
    for (;;) {
        FileDialog dialog(FileDialog::NewFolder, current, MailFolderModel::firstLevelIndex(idOf(current)), nullptr);
        if (dialog.exec() != QMessageBox::Ok)
            return;
        if (dialog.folderName().isEmpty()) {
            Messagebox::information(tr("tip"), tr("Please enter the name of the new folder."), QMessageBox::Ok);
            continue;
        }
        const int parent = dialog.selectedFolderID();
        if (IMailFolder::Instance()->Add(parent, dialog.folderName(), User, QString(), 1) < 0)
            report(tr("New folder"),
                   tr("The folder \"%1\" could not be created there. A folder of that name may exist already.")
                       .arg(dialog.folderName()));
        return;
    }
}

void MailFolder::slotRenameFolder()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Same loop as slotNewFolder; Rename returning false is reported.
    for (;;) {
        FileDialog dialog(FileDialog::RenameFolder, current, QModelIndex(), nullptr);
        if (dialog.exec() != QMessageBox::Ok)
            return;
        if (dialog.folderName().isEmpty()) {
            Messagebox::information(tr("tip"), tr("Please enter the name of the folder."), QMessageBox::Ok);
            continue;
        }
        if (!IMailFolder::Instance()->Rename(idOf(current), dialog.folderName(), QString(), 1))
            report(tr("Rename"),
                   tr("The folder could not be renamed to \"%1\". A folder of that name may exist already.")
                       .arg(dialog.folderName()));
        return;
    }
}

void MailFolder::slotDeleteFolder()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // A folder with subfolders is refused before the mail count is checked, and a folder holding
    // mails is refused next.
    if (model()->rowCount(current) > 0) {
        Messagebox::critical(tr("Delete"), tr("Could not delete the folder that included sub folders."), QMessageBox::Ok);
        return;
    }
    if (IMailFolder::Instance()->mailNumber(idOf(current)) != 0) {
        Messagebox::critical(tr("Delete"), tr("Please delete the folder in the mail first, then delete this folder."),
                             QMessageBox::Ok);
        return;
    }
    if (!MailFolderModel::deleteFolder(current))
        report(tr("Delete"), tr("The folder could not be deleted."));
}

void MailFolder::slotDeleteArchive()
{
    // Cancel is the default button, so an accidental Enter does not delete the archive.
    if (Messagebox::question(tr("tip"), tr("archive mail will stop and all archive mails will be deleted, continue?"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    const FolderImport::Result r =
        FolderImport::deleteAllArchive(mailList()->currentMailAccountID(), mailList()->currentMailFolder());
    if (!r.ok)
        report(tr("tip"), QCoreApplication::translate("MailFolder", r.error.toUtf8().constData()));
}

// Callers treat an empty result as the person cancelling.
QString MailFolder::askDirectory()
{
    return BaseFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(),
                                                QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void MailFolder::slotArchiveImport()
{
    const QString directory = askDirectory();
    if (directory.isEmpty())
        return;
    IMailFolder* mf = IMailFolder::Instance();
    const int f = mailList()->currentMailFolder();
    int target = -1;
    // An already archived folder lets the person choose a target under its top-level node. Any
    // other folder gets an archive folder created for it, and -1 from either path stops the
    // import.
    if (mf->isArchived(f)) {
        const QModelIndex top = MailFolderModel::firstLevelIndex(f);
        FileDialog dialog(FileDialog::ArchiveImport, top, top, nullptr);
        if (dialog.exec() != QMessageBox::Ok)
            return;
        target = dialog.selectedFolderID();
    } else {
        target = mf->creatArchiveFolder(f);
    }
    if (target == -1)
        return;
    // An import result of -1 is reported as no .eml file imported from that directory.
    if (mf->importMfToArchive(mf->getArchiveMap(directory, target)) == -1)
        report(tr("Archive Folder Import"), tr("No mail (.eml files) could be imported from \"%1\".").arg(directory));
}

void MailFolder::slotArchiveExport()
{
    const QModelIndex top = MailFolderModel::firstLevelIndex(mailList()->currentMailFolder());
    FileDialog dialog(FileDialog::ArchiveExport, top, top, nullptr);
    if (dialog.exec() != QMessageBox::Ok)
        return;
    // The folders to export are the ones checked in the dialog's ArchiveFolderSelModel; none
    // checked ends the export silently.
    const QList<int> ids = Singleton<ArchiveFolderSelModel>::instance()->checkedFolderIDs();
    if (ids.isEmpty())
        return;
    const QString directory = askDirectory();
    if (directory.isEmpty())
        return;
    int expected = 0;
    // expected is the sum of the chosen folders' mail counts. For folders of 10, 5 and 0 mails it
    // is 15; if 12 are written, the report says 12 of 15.
    for (int id : ids)
        expected += IMailFolder::Instance()->mailNumber(id);
    const int written = mailList()->exportArchiveTo(ids, directory);
    if (written < expected)
        report(tr("Archive Folder Export"), tr("Only %1 of %2 mails could be exported to \"%3\".", nullptr, expected)
                                                .arg(written).arg(expected).arg(directory));
}

// Imports straight into the current folder, with no target dialog. A cancelled directory choice or
// no current folder ends it.
void MailFolder::slotArchiveSubImport()
{
    const QString directory = askDirectory();
    const int f = mailList()->currentMailFolder();
    if (directory.isEmpty() || f == -1)
        return;
    IMailFolder* mf = IMailFolder::Instance();
    if (mf->importMfToArchive(mf->getArchiveMap(directory, f)) == -1)
        report(tr("Archive Folder Import"), tr("No mail (.eml files) could be imported from \"%1\".").arg(directory));
}

void MailFolder::slotArchiveSubExport()
{
    const QList<int> ids{mailList()->currentMailFolder()};
    const QString directory = askDirectory();
    if (directory.isEmpty())
        return;
    // Only the current folder is exported, and its mail count is the expected total.
    const int expected = IMailFolder::Instance()->mailNumber(ids.first());
    const int written = mailList()->exportArchiveTo(ids, directory);
    if (written < expected)
        report(tr("Archive Folder Export"), tr("Only %1 of %2 mails could be exported to \"%3\".", nullptr, expected)
                                                .arg(written).arg(expected).arg(directory));
}

void MailFolder::slotMarkAllRead()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && !MailFolderModel::markReaded(current))
        report(tr("Mark all readed"), tr("The mails of this folder could not be marked as read."));
}

void MailFolder::slotClearFolder()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int t = IMailFolder::Instance()->GetType(idOf(current));
    bool ok = true;
    // Deleted, Junk and Sent are emptied for good; any other folder has its mails moved to the
    // deleted folder, each after its own confirmation.
    if (t == Deleted || t == Junk || t == Sent) {
        if (Messagebox::question(tr("tip"), tr("Are you sure you want to completely delete all the mails in this folder?"),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
            != QMessageBox::Ok)
            return;
        ok = MailFolderModel::completelyClearFolder(current);
    } else {
        const QString text = tr("Are you sure you want to delete all the mails in this folder?") + QLatin1Char('\n')
            + tr("Mails will be moved to deleted folder.");
        if (Messagebox::question(tr("tip"), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
            != QMessageBox::Ok)
            return;
        ok = MailFolderModel::clearFolder(current);
    }
    if (!ok)
        report(tr("tip"), tr("The mails of this folder could not be deleted."));
}

void MailFolder::slotImportMail()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    TFileFolderDialog dialog;
    dialog.showFFDialog(this, BaseFileDialog::getOpenFilePath(BaseFileDialog::OpenPath), tr("Import mail"));
    if (dialog.getItemCount() == 0)
        return;
    QStringList items;
    for (int i = 0; i < dialog.getItemCount(); ++i) {
        QString path;
        bool isFolder = false;
        // Only items the dialog can return are kept.
        if (dialog.getItemAt(i, path, isFolder))
            items << path;
    }
    QString folder = dialog.getFolder();
    // The chosen folder is saved with a trailing slash as the next open path.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    BaseFileDialog::saveFilePath(folder, BaseFileDialog::OpenPath);
    // getAllFileNames turns the chosen items into the file list; an empty choice imports an empty
    // list.
    const QStringList files = items.isEmpty() ? QStringList() : BaseFileDialog::getAllFileNames(items);
    const FolderImport::Result r = FolderImport::importMail(files, idOf(current));
    if (!r.ok)
        report(tr("Import mail"), QCoreApplication::translate("MailFolder", r.error.toUtf8().constData()));
    else
        emit sigWorkStarted(r.workId, tr("Import mail"));
}

// Key presses are accepted without reaching the base tree view's key handling, and being accepted
// they go no further to the parent widget.
void MailFolder::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void MailFolder::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

// Describes the drop target and the current folder, with their types and accounts, plus whether
// the mail list is searching, and leaves the decision to FolderDrop. A drop on empty space uses id
// -1.
bool MailFolder::dropAllowedAt(const QModelIndex& index) const
{
    IMailFolder* mf = IMailFolder::Instance();
    AccountMgr* accounts = AccountMgr::Instance();
    FolderDrop::Situation s;
    s.targetId = index.isValid() ? idOf(index) : -1;
    s.targetType = mf->GetType(s.targetId);
    s.targetAccount = accounts->toAccountID(s.targetId);
    s.currentId = mailList()->currentMailFolder();
    s.currentType = mf->GetType(s.currentId);
    s.currentAccount = accounts->toAccountID(s.currentId);
    s.searchMode = mailList()->isInSerachMode();
    return FolderDrop::dropAllowed(s);
}

bool MailFolder::dropMails(const QMimeData* data, const QModelIndex& target, const QObject* source)
{
    const QString format = QString::fromLatin1(FolderDrop::mimeType());
    // The data must carry the mail list's format, come from the mail list itself and land on an
    // allowed folder before any ids are decoded.
    if (!data || !data->hasFormat(format) || !FolderDrop::isOwnMailListSource(source) || !dropAllowedAt(target))
        return false;
    const QVector<int> ids = FolderDrop::decodeMailIds(data->data(format));
    if (ids.isEmpty())
        return false;
    // A failed move is reported with the target folder's shown name, and the drop is refused.
    if (!mailList()->move(ids, idOf(target))) {
        report(tr("Move Mail"), tr("The mails could not be moved to \"%1\".").arg(target.data(Qt::DisplayRole).toString()));
        return false;
    }
    return true;
}

void MailFolder::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format and source are checked on entry; whether the spot under the cursor is
    // allowed is decided in dragMoveEvent.
    if (event->mimeData()->hasFormat(QString::fromLatin1(FolderDrop::mimeType()))
        && FolderDrop::isOwnMailListSource(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MailFolder::dragMoveEvent(QDragMoveEvent* event)
{
    // Where FolderDrop allows the spot, only the mail list's own drags are accepted; anywhere else
    // QTreeView's handling decides.
    if (dropAllowedAt(indexAt(event->pos()))) {
        if (event->mimeData()->hasFormat(QString::fromLatin1(FolderDrop::mimeType()))
            && FolderDrop::isOwnMailListSource(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event);
}

void MailFolder::dropEvent(QDropEvent* event)
{
    const QModelIndex target = indexAt(event->pos());
    if (dropMails(event->mimeData(), target, event->source())) {
        // Reports a move to the drag's source, since the mails have left their old folder.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
