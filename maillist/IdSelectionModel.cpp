/*
 * Keeps a mail list's selection as a set of engine mail ids plus an anchor id, apart from the
 * view's own selection model, and applies the mouse and keyboard rules to it. Clicks reach it
 * through onClicked and applyClick, and key presses through the event filter. Each change emits
 * sigSelectionChanged and repaints the viewport, where painting asks isSelected. List order comes
 * from positionOf, which turns an id into a (group index, row) pair that before() compares and
 * appendRange walks. Keyboard moves go through moveTo, whose signal is held back by a single-shot
 * timer.
 */
#include "IdSelectionModel.h"

#include "MailListModel.h"
#include "MailListRules.h"
#include "MailListView.h"
#include "gantry/TreeView.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>
#include <algorithm>

namespace {
IMailList* engineList()
{
    return Singleton<IMailList>::instance();
}

// Orders positions by group first, then by row within the group; e.g. (0,9) comes before (1,0).
bool before(const IdSelectionModel::Position& a, const IdSelectionModel::Position& b)
{
    return a.group < b.group || (a.group == b.group && a.row < b.row);
}

quintptr threadId()
{
    return reinterpret_cast<quintptr>(QThread::currentThreadId());
}
}

IdSelectionModel::IdSelectionModel(QObject* view, int folderId)
    : QObject(nullptr)
    , m_view(view)
    , m_folderId(folderId)
{
    // Each moveTo restarts this 500 ms single-shot timer, so a run of arrow-key moves emits
    // sigSelectionChanged once, after the keys rest.
    m_timer.setInterval(500);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdSelectionModel::sigSelectionChanged);
    if (m_view) {
        m_view->installEventFilter(this);
        // String-based connect: the view only needs some clicked(QModelIndex) signal, whatever its
        // class.
        connect(m_view, SIGNAL(clicked(QModelIndex)), this, SLOT(onClicked(QModelIndex)));
        // Only a TreeView offers sigItemDeleted; other views never drive onItemDeleted through
        // this connection.
        if (auto* tree = qobject_cast<TreeView*>(m_view))
            connect(tree, &TreeView::sigItemDeleted, this, &IdSelectionModel::onItemDeleted);
    }
}

IdSelectionModel::~IdSelectionModel()
{
    if (auto* tree = qobject_cast<TreeView*>(m_view)) {
        disconnect(tree, &TreeView::sigItemDeleted, this, &IdSelectionModel::onItemDeleted);
        tree->removeEventFilter(this);
    }
}

// True only while the engine's current folder is the one this model was built for; the mouse and
// key rules do nothing otherwise.
bool IdSelectionModel::isShownFolder() const
{
    IMailList* list = engineList();
    return list && list->currentMailFolder() == m_folderId;
}

bool IdSelectionModel::isSelected(const QModelIndex& index) const
{
    // Rows without an IdRole value count as unselected.
    const QVariant id = index.data(MailListModel::IdRole);
    return id.isValid() && m_selected.contains(id.toInt());
}

// Returns an invalid (-1,-1) position without an engine or for id -1. A group id maps to row 0 of
// its own group, so a shift-click on a group header starts or ends at that group's first row.
IdSelectionModel::Position IdSelectionModel::positionOf(int id)
{
    Position p;
    IMailList* list = engineList();
    if (!list || id == -1)
        return p;
    if (list->isGroupID(id)) {
        p.group = list->groupIndex(id);
        p.row = 0;
    } else {
        p.group = list->groupIndex(list->group(id));
        p.row = list->index(id);
    }
    return p;
}

void IdSelectionModel::appendRange(Position start, Position end, QVector<int>* out)
{
    IMailList* list = engineList();
    if (!list || !out || !start.isValid() || !end.isValid())
        return;
    // The endpoints may come in either order; the swap makes start the earlier one.
    if (before(end, start))
        std::swap(start, end);
    end.row += 1;   // the end becomes exclusive
    // Same group: rows start.row up to end.row, cut at the group's mail count. Example: (1,2) to
    // (1,5) appends rows 2 to 5 of group 1.
    if (start.group == end.group) {
        const int g = list->groupAt(start.group);
        const int count = list->mailNumber(g);
        for (int row = start.row; row < end.row && row < count; ++row)
            out->append(list->mailAt(g, row));
        return;
    }
    // Across groups: the tail of the first group, every mail of the groups between, then the head
    // of the last. Example: (0,3) to (2,1) takes group 0 from row 3, all of group 1, and rows 0
    // and 1 of group 2.
    const int first = list->groupAt(start.group);
    for (int row = start.row, n = list->mailNumber(first); row < n; ++row)
        out->append(list->mailAt(first, row));
    for (int gi = start.group + 1; gi < end.group; ++gi) {
        const int g = list->groupAt(gi);
        for (int row = 0, n = list->mailNumber(g); row < n; ++row)
            out->append(list->mailAt(g, row));
    }
    const int last = list->groupAt(end.group);
    for (int row = 0, n = list->mailNumber(last); row < end.row && row < n; ++row)
        out->append(list->mailAt(last, row));
}

// Nothing is appended when either id is -1, and out is not cleared first.
void IdSelectionModel::range(int fromId, int toId, QVector<int>* out) const
{
    if (fromId != -1 && toId != -1) {
        const Position a = positionOf(fromId);
        const Position b = positionOf(toId);
        LOG_INFO(0, "%llu IdSelectionModel::range %d Trace rowBegin:%d,%d rowEnd:%d,%d", (unsigned long long)threadId(),
                 __LINE__, a.group, a.row, b.group, b.row);
        appendRange(a, b, out);
    }
}

bool IdSelectionModel::eventFilter(QObject* watched, QEvent* event)
{
    // Handles only key presses on the watched view while its folder is shown; everything else goes
    // to the default filter.
    if (watched != m_view || event->type() != QEvent::KeyPress || !isShownFolder())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_A) {
        selectAll();
        return true;
    }
    if (key->key() == Qt::Key_Up) {
        selectPrevious();
        return true;
    }
    if (key->key() == Qt::Key_Down) {
        selectNext();
        return true;
    }
    // Other keys are not consumed, so the view still handles them.
    return false;
}

void IdSelectionModel::selectAll()
{
    IMailList* list = engineList();
    if (!list)
        return;
    // Adds to the existing set instead of replacing it; only mailAt rows are walked, so no group
    // id is inserted, and the anchor is left unchanged.
    for (int gi = 0, groups = list->groupNumber(); gi < groups; ++gi) {
        const int g = list->groupAt(gi);
        for (int row = 0, n = list->mailNumber(g); row < n; ++row)
            m_selected.insert(list->mailAt(g, row));
    }
    emit sigSelectionChanged();
    repaintView();
}

int IdSelectionModel::selectNext()
{
    IMailList* list = engineList();
    if (!list || m_anchor == -1)
        return -1;
    // The anchor is first pushed forward to the last selected mail in list order, so Down after a
    // shift-range continues below the range. Example: a selection at (0,2) and (1,4) with the
    // anchor at (0,2) moves the anchor to (1,4).
    Position anchor = positionOf(m_anchor);
    for (int id : qAsConst(m_selected)) {
        if (list->isGroupID(id))
            continue;
        const Position p = positionOf(id);
        if (p.isValid() && before(anchor, p)) {
            anchor = p;
            m_anchor = id;
        }
    }
    int result = -1;
    // The next mail is the following row or, when the group is exhausted, the first mail of the
    // next non-empty group; empty groups are skipped.
    if (anchor.group >= 0) {
        const int g = list->groupAt(anchor.group);
        if (anchor.row + 1 < list->mailNumber(g)) {
            result = list->mailAt(g, anchor.row + 1);
        } else {
            for (int gi = anchor.group + 1, groups = list->groupNumber(); gi < groups && result == -1; ++gi) {
                const int next = list->groupAt(gi);
                if (list->mailNumber(next) > 0)
                    result = list->mailAt(next, 0);
            }
        }
    }
    // moveTo ignores -1, so at the end of the list the selection stays as it was.
    moveTo(result);
    return result;
}

int IdSelectionModel::selectPrevious()
{
    IMailList* list = engineList();
    if (!list || m_anchor == -1)
        return -1;
    // Mirrors selectNext: the anchor is pulled back to the first selected mail, and an invalid
    // anchor position is replaced by any valid one.
    Position anchor = positionOf(m_anchor);
    for (int id : qAsConst(m_selected)) {
        if (list->isGroupID(id))
            continue;
        const Position p = positionOf(id);
        if (p.isValid() && (!anchor.isValid() || before(p, anchor))) {
            anchor = p;
            m_anchor = id;
        }
    }
    int result = -1;
    if (anchor.group >= 0) {
        // The previous mail is the row above, or the last mail of the nearest earlier non-empty
        // group.
        if (anchor.row > 0) {
            result = list->mailAt(list->groupAt(anchor.group), anchor.row - 1);
        } else {
            for (int gi = anchor.group - 1; gi >= 0 && result == -1; --gi) {
                const int prev = list->groupAt(gi);
                const int n = list->mailNumber(prev);
                if (n > 0)
                    result = list->mailAt(prev, n - 1);
            }
        }
    }
    moveTo(result);
    return result;
}

// Replaces the selection with one mail and scrolls it into view. The change signal is left to the
// debounce timer instead of being emitted at once.
void IdSelectionModel::moveTo(int id)
{
    IMailList* list = engineList();
    if (id == -1 || !list || list->isGroupID(id))
        return;
    m_selected.clear();
    m_selected.insert(id);
    m_anchor = id;
    if (auto* view = qobject_cast<QAbstractItemView*>(m_view)) {
        const QModelIndex index = MailListModel::instance()->indexOfID(id, 0);
        if (index.isValid())
            view->scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    repaintView();
    m_timer.start();
}

// Tries the mail below first, then the one above; with neither, the selection is cleared, which
// emits.
void IdSelectionModel::selectNeighbour()
{
    if (selectNext() != -1)
        return;
    if (selectPrevious() != -1)
        return;
    clear();
}

// A sole selected mail hands the selection to a neighbour, one of several is just dropped, and -1
// also moves to a neighbour. An unselected id changes nothing.
void IdSelectionModel::stepOff(int mailId)
{
    if (m_selected.contains(mailId)) {
        if (m_selected.size() == 1)
            selectNeighbour();
        else
            removeIDs({mailId});
    } else if (mailId == -1) {
        selectNeighbour();
    }
}

// Single selection from code: ignores group rows and indexes without an id, and emits at once
// without the timer.
void IdSelectionModel::selectIndex(const QModelIndex& index)
{
    IMailList* list = engineList();
    const QVariant v = index.data(MailListModel::IdRole);
    const int id = v.isValid() ? v.toInt() : -1;
    if (id == -1 || !list || list->isGroupID(id))
        return;
    m_selected.clear();
    m_selected.insert(id);
    m_anchor = id;
    emit sigSelectionChanged();
    repaintView();
}

void IdSelectionModel::clear()
{
    m_selected.clear();
    m_anchor = -1;
    emit sigSelectionChanged();
    repaintView();
}

// Emits and repaints only if at least one of the ids was in the set.
void IdSelectionModel::removeIDs(const std::vector<int>& ids)
{
    bool any = false;
    for (int id : ids)
        any |= m_selected.remove(id);
    if (any) {
        emit sigSelectionChanged();
        repaintView();
    }
}

// With several ids this is whichever id the set yields first, not necessarily the anchor.
QModelIndex IdSelectionModel::currentIndex() const
{
    if (m_selected.isEmpty())
        return QModelIndex();
    return MailListModel::instance()->indexOfID(*m_selected.constBegin(), 0);
}

void IdSelectionModel::onClicked(const QModelIndex& index)
{
    // The list view knows where and with which keys the click was pressed; the cursor may have moved
    // since, and events that do not come from the pointer do not move it at all.
    if (auto* list = qobject_cast<MailListView*>(m_view)) {
        applyClick(index, list->lastPressPos().x(), list->lastPressModifiers());
        return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(m_view);
    const QPoint pos = view ? view->mapFromGlobal(QCursor::pos()) : QPoint();
    applyClick(index, pos.x(), QGuiApplication::keyboardModifiers());
}

void IdSelectionModel::applyClick(const QModelIndex& index, int x, Qt::KeyboardModifiers modifiers)
{
    // The read and star buttons of a row lie in the first 40 pixels; the view handles those.
    if (x < MailListRules::kRowButtonsWidth || !isShownFolder())
        return;
    IMailList* list = engineList();
    const QVariant v = index.data(MailListModel::IdRole);
    const int id = v.isValid() ? v.toInt() : -1;
    // Group rows and rows without an id are not mails. Ctrl leaves the set alone for them, and a
    // plain click on them only clears it.
    const bool isMail = id != -1 && !list->isGroupID(id);
    // Ctrl toggles the clicked mail and makes it the anchor.
    if (modifiers & Qt::ControlModifier) {
        if (isMail) {
            if (!m_selected.remove(id))
                m_selected.insert(id);
            m_anchor = id;
        }
    } else if ((modifiers & Qt::ShiftModifier) && m_anchor != -1) {
        QVector<int> ids;
        appendRange(positionOf(m_anchor), positionOf(id), &ids);
        for (int mail : qAsConst(ids))
            m_selected.insert(mail);
    } else {
        m_selected.clear();
        if (isMail) {
            m_selected.insert(id);
            m_anchor = id;
        }
    }
    // Every click that passes the checks above emits, even when nothing changed, e.g. a Ctrl-click
    // on a group row.
    emit sigSelectionChanged();
    repaintView();
}

// Acts only on a single selection whose id the folder store no longer knows. In the shown folder
// clear() signals and repaints; otherwise the set is emptied quietly.
void IdSelectionModel::onItemDeleted(std::vector<int>)
{
    if (m_selected.size() != 1)
        return;
    IMailFolder* folders = IMailFolder::Instance();
    if (!folders || folders->exists(*m_selected.constBegin(), -1))
        return;
    if (isShownFolder()) {
        clear();
    } else {
        m_selected.clear();
    }
}

// Painting reads isSelected, so the viewport is redrawn after each change to the set.
void IdSelectionModel::repaintView()
{
    if (auto* view = qobject_cast<QAbstractItemView*>(m_view))
        view->viewport()->update();
}
