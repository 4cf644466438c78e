/*
 * Shows a model that does not signal its changes by rebuilding the view. A bus callback queues
 * requestReset on the GUI thread, a single-shot timer merges bursts into one runScheduledReset,
 * and that calls the virtual resetModel and then compares row ids before and after to report rows
 * that vanished. resetModel detaches and re-attaches the model while m_silent mutes the
 * current-row signals, then restores the current row, expansion, header and scroll by id.
 * TreeSelectionModel and selectionCommand together keep rows marked unselectable from becoming
 * current or selected. The mouse handlers toggle a row's arrow and report clicks on registered row
 * buttons.
 */
#include "TreeView.h"

#include "TreeViewDelegate.h"
#include "UiHelpers.h"
#include "tessel/Notify.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

// Together with the qRegisterMetaType calls in the constructor, this lets sigItemDeleted's vector
// and TreeViewButton pointers travel through queued connections.
Q_DECLARE_METATYPE(std::vector<int>)

// Announces a change of the current row before it happens and refuses rows that fail the
// selectable check, whichever path (mouse, keys, code) changes it.
class TreeSelectionModel : public QItemSelectionModel {
public:
    TreeSelectionModel(QAbstractItemModel* model, TreeView* view)
        : QItemSelectionModel(model, view)
        , m_view(view)
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        // A valid but unselectable index is refused without any signal, and the current row stays
        // as it was. An invalid index, which clears the current row, always passes.
        if (index.isValid() && !m_view->isIndexSelectable(index))
            return;
        // Sent only when the row really changes, and never while resetModel restores its own
        // current row.
        if (index != currentIndex() && !m_view->m_silent)
            emit m_view->sigSelectionChangeSoon();
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    TreeView* m_view;
};

namespace {
constexpr int kIdRole = 256;
constexpr int kSelectableRole = 280;

// Reads the id from column 0 of the row, whatever column the index is in. With no id data, ok is
// false and 0 is returned, so callers must check ok.
int idOf(const QModelIndex& index, bool* ok = nullptr)
{
    const QVariant v = index.sibling(index.row(), 0).data(kIdRole);
    if (ok)
        *ok = v.isValid();
    return v.toInt();
}
} // namespace

TreeView::TreeView(int resetChannel, int secondChannel, bool autoExpand, QWidget* parent)
    : QTreeView(parent)
    , m_autoExpand(autoExpand)
{
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<TreeViewButton*>("TreeViewButton*");
    setItemDelegate(new TreeViewDelegate(this));
    // Needed for the delegate's hover background, which relies on State_MouseOver.
    setMouseTracking(true);
    setIndentation(16);
    // No root decoration, and drawBranches below is empty: the delegate draws the arrows inside
    // the first visible column.
    setRootIsDecorated(false);
    m_resetTimer = new QTimer(this);
    m_resetTimer->setSingleShot(true);
    connect(m_resetTimer, &QTimer::timeout, this, &TreeView::runScheduledReset);
    for (int channel : {resetChannel, secondChannel}) {
        // Channels outside the bus's range are skipped. m_subscribed records whether the
        // destructor must unsubscribe.
        if (channel >= 0 && channel < NOTIFY_TYPE_COUNT) {
            AddNotify(static_cast<NotifyType>(channel), &TreeView::notifyCallback, this);
            m_subscribed = true;
        }
    }
}

TreeView::~TreeView()
{
    if (m_subscribed)
        DeleteNotify(&TreeView::notifyCallback, this);
}

void TreeView::notifyCallback(int, void*, void* context)
{
    // Any thread: only queue the request; the view works on the GUI thread.
    if (context)
        QMetaObject::invokeMethod(static_cast<TreeView*>(context), "requestReset", Qt::QueuedConnection);
}

void TreeView::requestReset()
{
    // Only the first request starts the timer, and later ones change nothing until it fires. Ten
    // events within 20 ms give one reset 30 ms after the first, or 200 ms in performance mode.
    if (!m_resetTimer->isActive())
        m_resetTimer->start(m_performance ? 200 : 30);
}

void TreeView::resetNow()
{
    // Stops a pending timer so the reset does not run a second time.
    m_resetTimer->stop();
    runScheduledReset();
}

void TreeView::runScheduledReset()
{
    // The model has already changed when the engine's event arrives, so the rows that vanished are
    // those known after the previous reset and missing now.
    m_inReset = true;
    resetModel();
    m_inReset = false;
    std::vector<int> after;
    collectIds(QModelIndex(), after);
    const QSet<int> still(after.begin(), after.end());
    std::vector<int> gone;
    // With known {1,2,3} and after {1,3,4}, gone is {2}, and the known set becomes {1,3,4}. New
    // ids such as 4 are not reported.
    for (int id : m_knownIds)
        if (!still.contains(id))
            gone.push_back(id);
    m_knownIds = after;
    if (!gone.empty())
        emit sigItemDeleted(gone);
}

void TreeView::collectIds(const QModelIndex& parent, std::vector<int>& ids) const
{
    // Walks depth first through all rows, collapsed ones included, and skips rows without an id.
    const QAbstractItemModel* m = model();
    if (!m)
        return;
    const int rows = m->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m->index(row, 0, parent);
        bool ok = false;
        const int id = idOf(index, &ok);
        if (ok)
            ids.push_back(id);
        if (m->hasChildren(index))
            collectIds(index, ids);
    }
}

void TreeView::setModel(QAbstractItemModel* newModel)
{
    QTreeView::setModel(newModel);
    if (newModel) {
        QItemSelectionModel* old = selectionModel();
        // Replaces the selection model that the base setModel created, so every change of the
        // current row passes TreeSelectionModel's check. The old model is deleted only when the
        // view owns it.
        setSelectionModel(new TreeSelectionModel(newModel, this));
        if (old && old->parent() == this)
            old->deleteLater();
    }
    if (m_autoExpand && newModel)
        expandAll();
    // Outside a reset, the ids of a newly set model become the baseline for the next deletion
    // report.
    if (!m_inReset) {
        m_knownIds.clear();
        collectIds(QModelIndex(), m_knownIds);
    }
}

bool TreeView::isIndexSelectable(const QModelIndex& index) const
{
    if (!m_selectableCheck || !index.isValid())
        return true;
    const QVariant v = index.sibling(index.row(), 0).data(kSelectableRole);
    // A row without role 280 data counts as selectable.
    return !v.isValid() || v.toBool();
}

TreeViewState* TreeView::currentState()
{
    return &m_state;
}

QList<int> TreeView::toggledIds() const
{
    QList<int> ids;
    const QAbstractItemModel* m = model();
    if (!m)
        return ids;
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        const int rows = m->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m->index(row, 0, parent);
            if (!m->hasChildren(index))
                continue;
            // Only parent rows whose expansion differs from the default are recorded: expanded
            // ones when autoExpand is off, collapsed ones when it is on. Collapsed parents are
            // still walked into.
            if (isExpanded(index) != m_autoExpand) {
                bool ok = false;
                const int id = idOf(index, &ok);
                if (ok)
                    ids << id;
            }
            pending << index;
        }
    }
    return ids;
}

void TreeView::applyToggled(const QList<int>& ids)
{
    // Puts every row in its default state first, then flips only the listed ids. Ids that no
    // longer map to a row are ignored.
    if (m_autoExpand)
        expandAll();
    else
        collapseAll();
    for (int id : ids) {
        const QModelIndex index = ID2ModelIndex(model(), id);
        if (index.isValid())
            setExpanded(index, !m_autoExpand);
    }
}

void TreeView::saveState(TreeViewState* state)
{
    if (!state)
        return;
    state->scrollValue = verticalScrollBar()->value();
    state->toggledIds = toggledIds();
    state->columnWidths.clear();
    for (int i = 0; i < header()->count(); ++i)
        state->columnWidths << header()->sectionSize(i);
}

void TreeView::recoveryState(TreeViewState* state)
{
    if (!state)
        return;
    // Widths are applied only if the column count still matches. Stretch sections are skipped
    // because the header sizes them itself.
    if (state->columnWidths.size() == header()->count()) {
        for (int i = 0; i < state->columnWidths.size(); ++i)
            if (header()->sectionResizeMode(i) != QHeaderView::Stretch)
                header()->resizeSection(i, state->columnWidths.at(i));
    }
    applyToggled(state->toggledIds);
    // Set after expansion, so the scroll range already includes the rows that were expanded again.
    verticalScrollBar()->setValue(state->scrollValue);
}

void TreeView::resetModel()
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    // Everything is captured before the model is detached, because the indexes and expansion are
    // lost when it detaches.
    bool hadCurrent = false;
    const int currentId = idOf(currentIndex(), &hadCurrent);
    const QList<int> toggled = toggledIds();
    const int scroll = verticalScrollBar()->value();
    const QByteArray headerState = header()->saveState();

    m_silent = true;
    // Detaching and re-attaching makes the view drop all cached rows and read the model anew.
    setModel(nullptr);
    setModel(m);
    header()->restoreState(headerState);
    applyToggled(toggled);
    // If the former current row no longer exists, the view is left without a current row.
    if (hadCurrent) {
        const QModelIndex again = ID2ModelIndex(m, currentId);
        if (again.isValid())
            selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Cleared before the scroll is restored. sigSelectionApplied was not muted, so it has already
    // been sent for the restored row.
    m_silent = false;
    verticalScrollBar()->setValue(scroll);
}

void TreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (!m_silent)
        emit sigSelectionChanged();
}

void TreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    emit sigSelectionApplied();
}

QItemSelectionModel::SelectionFlags TreeView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Clicks and keys on an unselectable row leave the selection as it is.
    if (index.isValid() && !isIndexSelectable(index))
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void TreeView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const
{
    // The row painter draws the arrow inside the cell; the indentation area stays plain.
}

void TreeView::addButton(TreeViewButton* button)
{
    // Null pointers and buttons already registered are ignored. The view does not own its buttons.
    if (button && !m_buttons.contains(button))
        m_buttons << button;
}

TreeViewButton* TreeView::buttonAt(const QPoint& pos, QModelIndex* indexOut) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return nullptr;
    const QModelIndex cell = index.sibling(index.row(), TreeViewDelegate::firstShowColumn(this));
    const QRect r = visualRect(cell);
    // x is measured from the left edge of the first visible column's cell, the space the button
    // rects are given in, and y is not checked. A cell starting at 40 and a click at 95 give 55,
    // which hits a button whose rect starts at 50 and is 16 wide.
    const int x = pos.x() - r.left();
    const bool topLevel = !index.parent().isValid();
    for (TreeViewButton* b : m_buttons) {
        // Kind 1 applies only to top-level rows and kind 2 only to child rows. Any other kind
        // applies to all rows, and the first match in registration order wins.
        if ((b->kind == 1 && !topLevel) || (b->kind == 2 && topLevel))
            continue;
        if (x >= b->rect.left() && x < b->rect.left() + b->rect.width()) {
            if (indexOut)
                *indexOut = index.sibling(index.row(), 0);
            return b;
        }
    }
    return nullptr;
}

bool TreeView::branchHit(const QPoint& pos, QModelIndex* indexOut) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    const QModelIndex first = index.sibling(index.row(), 0);
    if (!model()->hasChildren(first))
        return false;
    const QRect r = visualRect(index.sibling(index.row(), TreeViewDelegate::firstShowColumn(this)));
    // A hit is the first kBranchWidth pixels of the first visible column's cell, where the
    // delegate draws the arrow. indexOut must not be null.
    if (pos.x() < r.left() || pos.x() >= r.left() + TreeViewDelegate::kBranchWidth)
        return false;
    *indexOut = first;
    return true;
}

void TreeView::mousePressEvent(QMouseEvent* event)
{
    m_pressedButton = nullptr;
    m_pressedIndex = QPersistentModelIndex();
    if (event->button() == Qt::LeftButton) {
        QModelIndex branch;
        // An arrow click only toggles the row. The base handler is skipped, so the click does not
        // change the current row or the selection.
        if (branchHit(event->pos(), &branch)) {
            setExpanded(branch, !isExpanded(branch));
            event->accept();
            return;
        }
        QModelIndex index;
        m_pressedButton = buttonAt(event->pos(), &index);
        // Kept as a persistent index so it stays valid if the model changes between press and
        // release.
        m_pressedIndex = index;
    }
    QTreeView::mousePressEvent(event);
}

void TreeView::mouseReleaseEvent(QMouseEvent* event)
{
    TreeViewButton* pressed = m_pressedButton;
    const QModelIndex pressedIndex = m_pressedIndex;
    m_pressedButton = nullptr;
    // Cleared before the base handler runs, so nothing it triggers sees a stale press.
    m_pressedIndex = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
    if (pressed && event->button() == Qt::LeftButton) {
        QModelIndex index;
        // The click counts only if it is released over the same button on the same row where it
        // was pressed.
        if (buttonAt(event->pos(), &index) == pressed && index == pressedIndex)
            emit sigButtonClicked(index, pressed);
    }
}
