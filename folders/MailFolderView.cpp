/*
 * Builds a folder picker tree over one of two shared models and keeps its rows filtered. The
 * constructor chooses either the archive delegate and model, with checks cleared and clicks
 * toggling a row, or the plain folder delegate and model. It then hides the common-folders row,
 * and setRootIndex records the root id and hides what may not be picked under it. resetModel
 * repeats that filtering after every re-read of the model. The id getters and the pick-flag
 * setters work only through a MailFolderDelegate: with any other delegate the getters give -1 and
 * the setters do nothing.
 */
#include "MailFolderView.h"

#include "ArchiveFolderSelDelegate.h"
#include "ArchiveFolderSelModel.h"
#include "FolderTypes.h"
#include "MailFolderDelegate.h"
#include "MailFolderModel.h"
#include "gantry/UiHelpers.h"
#include "marrow/IMailFolder.h"


using namespace FolderTypes;

MailFolderView::MailFolderView(const QModelIndex& root, bool flag, bool compact, bool archiveMode, bool showCheckBoxes)
    : TreeView(compact ? 2 : 27, 3, flag)
    , m_archiveMode(archiveMode)
    , m_showCheckBoxes(showCheckBoxes)
{
    if (m_archiveMode) {
        auto* delegate = new ArchiveFolderSelDelegate(this);
        delegate->setShowCheckBoxes(showCheckBoxes);
        delegate->setShowUnreadCount(false);
        setItemDelegate(delegate);
        ArchiveFolderSelModel* model = Singleton<ArchiveFolderSelModel>::instance();
        // The archive model is a shared singleton, so its checks are cleared to start each picker
        // with nothing ticked.
        model->clearChecked();
        setModel(model);
    } else {
        auto* delegate = new MailFolderDelegate(this);
        delegate->setShowUnreadCount(false);
        setItemDelegate(delegate);
        setModel(Singleton<MailFolderModel>::instance());
    }
    setHeaderHidden(true);
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/mailfolder.qss")));
    // This runs after setModel, since it reads the model's top-level rows.
    hideCommonFoldersRow();
    if (m_archiveMode) {
        connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            if (auto* model = qobject_cast<ArchiveFolderSelModel*>(this->model()))
                model->toggle(index);
        });
    }
    // This calls the override below, so the filtering runs here, and expandAll then opens every
    // level that is still visible.
    setRootIndex(root);
    expandAll();
}

void MailFolderView::hideCommonFoldersRow()
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    IMailFolder* mf = IMailFolder::Instance();
    // Only the first top-level row that the engine counts as in the usual folder is hidden, and
    // the loop stops there.
    for (int row = 0; row < m->rowCount(); ++row) {
        if (mf->isInUsualFolder(m->index(row, 0).data(IdRole).toInt())) {
            setRowHidden(row, QModelIndex(), true);
            return;
        }
    }
}

void MailFolderView::setRootIndex(const QModelIndex& root)
{
    QAbstractItemModel* m = model();
    // An invalid root leaves the tree unfiltered and m_rootId unchanged.
    if (!root.isValid() || !m)
        return;
    const int rootId = root.data(IdRole).toInt();
    m_rootId = rootId;
    QModelIndex parent;
    if (m_archiveMode) {
        // In archive mode the root becomes the view's root index, so only its children are shown.
        parent = ID2ModelIndex(m, rootId, QModelIndex());
        TreeView::setRootIndex(parent);
    } else {
        // The root's own row stays the only visible top-level row.
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->index(row, 0).data(IdRole).toInt() != rootId)
                setRowHidden(row, QModelIndex(), true);
        parent = ID2ModelIndex(m, rootId, QModelIndex());
        // When ID2ModelIndex finds nothing, the top-level rows are scanned for the id directly.
        if (!parent.isValid()) {
            for (int row = 0; row < m->rowCount(); ++row)
                if (m->index(row, 0).data(IdRole).toInt() == rootId)
                    parent = m->index(row, 0);
        }
    }
    if (!parent.isValid())
        return;
    IMailFolder* mf = IMailFolder::Instance();
    for (int row = 0; row < m->rowCount(parent); ++row) {
        const int t = mf->GetType(m->index(row, 0, parent).data(IdRole).toInt());
        // Archive mode keeps only Archive rows, while the other mode keeps mail folders and
        // Hidden20 rows. Only the root's direct children are tested.
        const bool hide = m_archiveMode ? t != Archive : !(isMailFolder(t) || t == Hidden20);
        if (hide)
            setRowHidden(row, parent, true);
    }
}

void MailFolderView::resetModel()
{
    TreeView::resetModel();
    hideCommonFoldersRow();
    // Re-reading the model forgets the hidden rows and the root: filter again, or the picker would
    // offer other accounts' folders after the next engine event.
    if (m_rootId != -1) {
        const QModelIndex root = ID2ModelIndex(model(), m_rootId, QModelIndex());
        if (root.isValid())
            setRootIndex(root);
    }
}

int MailFolderView::selectedFolderID() const
{
    auto* delegate = qobject_cast<MailFolderDelegate*>(itemDelegate());
    const QModelIndexList selected = selectedIndexes();
    if (!delegate || selected.isEmpty())
        return -1;
    const QModelIndex first = selected.first();
    // Only the first selected index counts, and a row that fails the pick test gives -1 even when
    // it is selected.
    if (!delegate->isSelectable(first))
        return -1;
    return first.data(IdRole).toInt();
}

int MailFolderView::currentFolderID() const
{
    auto* delegate = qobject_cast<MailFolderDelegate*>(itemDelegate());
    const QModelIndex current = currentIndex();
    if (!delegate || !current.isValid())
        return -1;
    // Column 0 holds the id, so a current index in another column is read through its column-0
    // sibling.
    const QModelIndex first = current.sibling(current.row(), 0);
    if (!delegate->isSelectable(first))
        return -1;
    return first.data(IdRole).toInt();
}

void MailFolderView::setTopLevelSelectable(bool on)
{
    if (auto* d = qobject_cast<MailFolderDelegate*>(itemDelegate()))
        d->setTopLevelSelectable(on);
}

void MailFolderView::setOtherFoldersSelectable(bool on)
{
    if (auto* d = qobject_cast<MailFolderDelegate*>(itemDelegate()))
        d->setOtherFoldersSelectable(on);
}

void MailFolderView::setDraftsSelectable(bool on)
{
    if (auto* d = qobject_cast<MailFolderDelegate*>(itemDelegate()))
        d->setDraftsSelectable(on);
}

void MailFolderView::setParentPickMode(bool on)
{
    if (auto* d = qobject_cast<MailFolderDelegate*>(itemDelegate()))
        d->setParentPickMode(on);
}
