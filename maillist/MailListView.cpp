/*
 * Shows the engine's mail list through the shared model, keeping one MailListViewState per folder
 * id in m_states, made on first use by currentState and deleted with the view. resetModel compares
 * a signature of the engine's rows with the last one: an unchanged list is only repainted,
 * otherwise the model is reattached, the folder's state restored, columns fitted and a pinned
 * scroll target brought back into view. keepScrollTarget pins that target and stays locked until
 * the reset ends. Each folder's IdSelectionModel reports to slotSelectionChanged, which enables
 * the shared actions; presses and moves select the pressed mail and start drags of the ids.
 */
#include "MailListView.h"

#include "IdSelectionModel.h"
#include "MailListCommands.h"
#include "MailListDelegate.h"
#include "MailListDelegateLR.h"
#include "MailListHeaderView.h"
#include "MailListModel.h"
#include "MailListRules.h"
#include "MailListViewState.h"
#include "gantry/Action.h"
#include "gantry/FocusRing.h"
#include "gantry/TreeViewDelegate.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>

namespace {
IMailList* engineList()
{
    return Singleton<IMailList>::instance();
}

// One width per column index 0 to 6; new folder states start with them, and saveViewState falls
// back to them for a hidden column with no saved width.
const int kDefaultWidths[] = {230, 230, 300, 170, 60, 130, 0};
}

MailListView::MailListView(QWidget* parent)
    : TreeView(3, 1, true, parent)
{
    auto* header = new MailListHeaderView();
    setHeader(header);
    header->setSectionsClickable(true);
    setModel(MailListModel::instance());
    // DropOnly leaves the base view's own drag start off; drags start in mouseMoveEvent instead.
    setDragDropMode(QAbstractItemView::DropOnly);
    expandAll();
    setPerformance(true);
    // Qt's selection is off: each folder's IdSelectionModel keeps the selection by mail id.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Reached with the keys, the list shows that its arrows are the ones that act.
    FocusRing::attach(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mail rows start at the view's left edge: their read and star icons are the first 40 pixels,
    // under the header's icons, where clicks toggle flags instead of selecting.
    setIndentation(0);

    header->setMinimumSectionSize(40);
    header->resizeSection(0, 230);
    header->resizeSection(1, 230);
    header->resizeSection(2, 300);
    header->resizeSection(3, 170);
    header->resizeSection(4, 60);
    header->resizeSection(6, 60);

    m_buttons[0].id = 0;
    m_buttons[0].kind = 1;
    m_buttons[0].text = MailListDelegate::tr("Top Mail");
    m_buttons[0].rect = QRect().adjusted(70, 10, 130, 10);
    // QRect() spans 0 to -1, so adjusted(0, 0, 20, 10) covers x 0–19 and the next button x 20–39:
    // together the 40 pixels of kRowButtonsWidth, read then star.
    m_buttons[1].id = 1;
    m_buttons[1].kind = 2;
    m_buttons[1].rect = QRect().adjusted(0, 0, 20, 10);
    m_buttons[2].id = 2;
    m_buttons[2].kind = 2;
    m_buttons[2].rect = QRect().adjusted(20, 0, 40, 10);
    // The buttons are members, so the pointers handed over stay valid as long as the view.
    for (TreeViewButton& b : m_buttons)
        addButton(&b);

    // m_attached is still false, so this is a full reset that reads the engine's folder and
    // creates its state; m_layoutMode is still 2, which applyColumns ignores.
    resetModel();

    m_commands = new MailListCommands(this);
    connect(this, &QAbstractItemView::doubleClicked, this, &MailListView::doubleClick);
    connect(Action(ACTION_OPEN_NEW_WINDOW), &QAction::triggered, this, &MailListView::newWindowOpen);
    // The action's data carries a mail id for the current folder's selection model; without data
    // nothing happens.
    connect(Action(ACTION_SELECT_MAIL), &QAction::triggered, this, [this] {
        const QVariant data = Action(ACTION_SELECT_MAIL)->data();
        if (data.isValid())
            if (IdSelectionModel* s = mailListState()->selectionModel())
                s->stepOff(data.toInt());
    });
    connect(this, &TreeView::sigItemDeleted, this, &MailListView::onItemsDeleted);
    // Before the model sorts, a selected mail (a visible one first) is pinned and the target
    // locked, so the reset after the sort centres it.
    connect(MailListModel::instance(), &MailListModel::sigBeAboutToSort, this, [this] { keepScrollTarget(false, -1); });
    connect(this, &TreeView::sigButtonClicked, this, &MailListView::onButtonClicked);

    // The column layout (0) when ACTION_READER_LAYOUT is enabled, else the two-line layout (1);
    // only from here does a column set apply.
    setLayoutMode(Action(ACTION_READER_LAYOUT)->isEnabled() ? 0 : 1);
}

MailListView::~MailListView()
{
    qDeleteAll(m_states);
    m_states.clear();
}

// The state for m_folder is made on first use with the default widths; its selection signal is
// connected only then, so each state reaches slotSelectionChanged once.
TreeViewState* MailListView::currentState()
{
    auto it = m_states.find(m_folder);
    if (it == m_states.end()) {
        auto* state = new MailListViewState(this, m_folder);
        for (int w : kDefaultWidths)
            state->columnWidths << w;
        it = m_states.insert(m_folder, state);
        connect(state->selectionModel(), &IdSelectionModel::sigSelectionChanged, this,
                &MailListView::slotSelectionChanged);
    }
    return it.value();
}

MailListViewState* MailListView::mailListState()
{
    return static_cast<MailListViewState*>(currentState());
}

QSet<int> MailListView::selectedMailIDs() const
{
    // Const and creating no state: a folder not yet visited reads as no selection.
    MailListViewState* state = m_states.value(m_folder);
    return state ? state->selectedIDs() : QSet<int>();
}

bool MailListView::isMailSelected(const QModelIndex& index) const
{
    MailListViewState* state = m_states.value(m_folder);
    return state && state->selectionModel() && state->selectionModel()->isSelected(index);
}

void MailListView::selectIndex(const QModelIndex& index)
{
    if (IdSelectionModel* s = mailListState()->selectionModel())
        s->selectIndex(index);
}

QModelIndex MailListView::currentMailIndex()
{
    IdSelectionModel* s = mailListState()->selectionModel();
    return s ? s->currentIndex() : QModelIndex();
}

void MailListView::initAfterShown()
{
    m_shown = true;
    selectFirstMail();
}

// Acts once per folder state and only after initAfterShown. Selects the first mail of the first
// group that has any; with groups of 0 and 3 mails, row 0 of the second group.
void MailListView::selectFirstMail()
{
    MailListViewState* state = mailListState();
    QAbstractItemModel* m = model();
    if (!m_shown || state->firstMailSelected || !m)
        return;
    for (int row = 0, rows = m->rowCount(); row < rows; ++row) {
        const QModelIndex group = m->index(row, 0);
        if (m->rowCount(group) > 0) {
            selectIndex(m->index(0, 0, group));
            state->firstMailSelected = true;
            return;
        }
    }
}

// The first call wins: later calls return early until resetModel unlocks at its end. keepTop keeps
// the top visible mail at the top; otherwise the given mail, or with -1 a selected mail, is
// centred. Example: selection {5, 9} with 7, 8, 9 visible pins 9; with none visible, whichever id
// the set yields first.
void MailListView::keepScrollTarget(bool keepTop, int mailID)
{
    if (m_scrollTargetLocked)
        return;
    if (keepTop) {
        QVector<int> visible;
        const int top = visibleMails(&visible);
        if (top != -1) {
            m_scrollTarget = top;
            m_scrollHint = QAbstractItemView::PositionAtTop;
        }
    } else {
        if (mailID == -1) {
            const QSet<int> selected = selectedMailIDs();
            if (!selected.isEmpty()) {
                QVector<int> visible;
                visibleMails(&visible);
                int target = -1;
                for (int id : qAsConst(visible))
                    if (selected.contains(id)) {
                        target = id;
                        break;
                    }
                m_scrollTarget = target != -1 ? target : *selected.constBegin();
            }
        } else {
            m_scrollTarget = mailID;
        }
        m_scrollHint = QAbstractItemView::PositionAtCenter;
    }
    m_scrollTargetLocked = true;
}

// Locks with no target, so the next reset's keepTop call returns early and the folder's saved top
// mail is scrolled to instead.
void MailListView::resetScrollTarget()
{
    m_scrollTarget = -1;
    m_scrollHint = QAbstractItemView::PositionAtTop;
    m_scrollTargetLocked = true;
}

// Folder, sort column, order and search mode lead, so a change to any of them counts as a new list
// even when the rows match.
QVector<int> MailListView::listSignature() const
{
    QVector<int> rows;
    IMailList* list = engineList();
    if (!list)
        return rows;
    rows.reserve(list->totalMailNumber() + list->groupNumber() + 1);
    rows << list->currentMailFolder() << list->sortingColumn() << int(list->sortingOrder())
         << int(list->isInSerachMode());
    for (int gi = 0, groups = list->groupNumber(); gi < groups; ++gi) {
        const int g = list->groupAt(gi);
        rows << g;
        for (int row = 0, n = list->mailNumber(g); row < n; ++row)
            rows << list->mailAt(g, row);
    }
    return rows;
}

void MailListView::resetModel()
{
    IMailList* list = engineList();
    // A change that keeps every row where it was (flags, labels, a re-read of the same list) needs
    // only a repaint: the model reads the engine live, and a full re-read of a large folder costs.
    QVector<int> signature = listSignature();
    // m_attached is false until the first full reset, so the first call always reads fully. On the
    // repaint path the pinned target is dropped and unlocked so it cannot act on a later reset.
    if (m_attached && model() && list && m_folder == list->currentMailFolder() && signature == m_signature) {
        ++m_repaintOnly;
        m_scrollTarget = -1;
        m_scrollTargetLocked = false;
        viewport()->update();
        header()->viewport()->update();
        return;
    }
    ++m_fullResets;
    m_signature.swap(signature);

    // Keeps the top visible mail unless a caller pinned a target first.
    keepScrollTarget(true, -1);
    // onItemsDeleted compares this with m_folder to know whether this reset changed the folder.
    m_folderBeforeReset = m_folder;
    m_folder = list ? list->currentMailFolder() : -1;
    QAbstractItemModel* m = model() ? model() : MailListModel::instance();
    // Detaching first makes the view take the model again as new, so every row is re-read although
    // the model object is the same.
    setModel(nullptr);
    setModel(m);
    m_attached = true;
    applyColumns(m_layoutMode);
    QHeaderView* h = header();
    // Time and size are fixed (fitColumns sets them), subject and the two-line cell take the rest,
    // sender and recipients stay user-resizable.
    h->setSectionResizeMode(3, QHeaderView::Fixed);
    h->setSectionResizeMode(4, QHeaderView::Fixed);
    h->setSectionResizeMode(2, QHeaderView::Stretch);
    h->setSectionResizeMode(6, QHeaderView::Stretch);
    h->setSectionResizeMode(0, QHeaderView::Interactive);
    h->setSectionResizeMode(1, QHeaderView::Interactive);
    MailListViewState* state = mailListState();
    // The saved state is restored before fitting, so fitColumns clamps the restored widths to the
    // current view width.
    recoveryState(state);
    fitColumns(m_layoutMode);

    IdSelectionModel* selection = state->selectionModel();
    const bool hasRows = m->rowCount() > 0;
    // With rows, the restored selection is announced again so the shared actions match it; with
    // none, the selection is cleared.
    if (selection) {
        if (hasRows)
            emit selection->sigSelectionChanged();
        else
            selection->clear();
    }
    selectFirstMail();

    auto* listModel = qobject_cast<MailListModel*>(m);
    // A pinned target wins and is then spent; without one, the folder's top mail saved on leaving
    // goes back to the top.
    if (listModel && m_scrollTarget != -1) {
        const QModelIndex target = listModel->indexOfID(m_scrollTarget, 2);
        if (target.isValid())
            scrollTo(target, static_cast<QAbstractItemView::ScrollHint>(m_scrollHint));
        m_scrollTarget = -1;
    } else if (listModel && state->topMailID != -1) {
        const QModelIndex top = listModel->indexOfID(state->topMailID, 2);
        if (top.isValid())
            scrollTo(top, QAbstractItemView::PositionAtTop);
    }
    m_scrollTargetLocked = false;
}

void MailListView::setLayoutMode(int mode)
{
    // Only 0 and 1 are layouts; each delegate is made on first use and kept for later switches.
    if (mode != 0 && mode != 1)
        return;
    m_layoutMode = mode;
    if (QAbstractItemDelegate* d = delegateFor(mode))
        setItemDelegate(d);
    applyColumns(mode);
}

QAbstractItemDelegate* MailListView::delegateFor(int mode)
{
    if (mode == 1) {
        if (!m_twoLineDelegate)
            m_twoLineDelegate = new MailListDelegateLR(this);
        return m_twoLineDelegate;
    }
    if (mode == 0) {
        if (!m_columnDelegate)
            m_columnDelegate = new MailListDelegate(this);
        return m_columnDelegate;
    }
    return nullptr;
}

// Column layout: uniform row heights, columns shown by folder settings, column 6 hidden; two-line
// layout: only column 6.
void MailListView::applyColumns(int mode)
{
    IMailFolder* folders = IMailFolder::Instance();
    if (mode == 0) {
        setUniformRowHeights(true);
        for (int c = 0; c < MailListModel::ColumnCount; ++c)
            setColumnHidden(c, false);
        setColumnHidden(1, !(folders && folders->isShowRecipientColumn()));
        setColumnHidden(0, !(folders && folders->isShowSenderColumn()));
        setColumnHidden(5, !(folders && folders->isShowFolderColumn()));
        setColumnHidden(6, true);
        fitColumns(0);
    } else if (mode == 1) {
        setUniformRowHeights(false);
        for (int c = 0; c < MailListModel::ColumnCount; ++c)
            setColumnHidden(c, true);
        setColumnHidden(6, false);
    }
}

// Example: view 1000, sender shown, no folder column: limit 604 keeps a 230 sender column; at view
// 500 the limit is 127 and it shrinks to 127. A 100-pixel column fits to 230, which qMin cuts to
// 127.
void MailListView::fitColumns(int mode)
{
    QHeaderView* h = header();
    if (!h || mode == 1)
        return;
    IMailFolder* folders = IMailFolder::Instance();
    const bool folderColumn = folders && folders->isShowFolderColumn();
    const int w = MailListRules::readableSectionLimit(width(), folderColumn);
    h->setMaximumSectionSize(w);
    // The first text column is the sender when shown, else the recipients.
    const int first = folders && folders->isShowSenderColumn() ? 0 : 1;
    // The subject keeps room of its own also when the folder column is shown (search results, labels).
    const int limit = MailListRules::firstColumnLimit(width(), folderColumn);
    const int fitted = qMin(MailListRules::fittedFirstColumnWidth(h->sectionSize(first), limit), limit);
    if (fitted != h->sectionSize(first))
        h->resizeSection(first, fitted);
    h->resizeSection(3, MailListRules::fittedTimeColumnWidth(width(), folderColumn, fitted,
                                                              MailListRules::timeColumnWidth(font())));
    h->resizeSection(4, 60);
}

void MailListView::resizeEvent(QResizeEvent* event)
{
    TreeView::resizeEvent(event);
    fitColumns(m_layoutMode);
}

// Returns the id at the viewport's top edge, -1 when there is none. The bottom is the row at the
// bottom edge, or when the rows end above it the last mail of the last group (the group id itself
// if it is empty); the selection model lists the ids between into out.
int MailListView::visibleMails(QVector<int>* out)
{
    IMailList* list = engineList();
    QAbstractItemModel* m = model();
    if (!list || !m || list->groupNumber() == 0)
        return -1;
    const QRect area = viewport()->rect();
    const QModelIndex topIndex = indexAt(area.topLeft());
    if (!topIndex.isValid())
        return -1;
    const int top = topIndex.data(MailListModel::IdRole).toInt();
    int bottom = -1;
    const QModelIndex bottomIndex = indexAt(area.bottomLeft());
    if (bottomIndex.isValid()) {
        bottom = bottomIndex.data(MailListModel::IdRole).toInt();
    } else {
        const int lastGroup = list->groupAt(list->groupNumber() - 1);
        const int n = list->mailNumber(lastGroup);
        bottom = n > 0 ? list->mailAt(lastGroup, n - 1) : lastGroup;
    }
    if (out)
        if (IdSelectionModel* s = mailListState()->selectionModel())
            s->range(top, bottom, out);
    return top;
}

// True also when the rows end above the viewport's bottom edge or the last group has no mails;
// otherwise only when the bottom row is the last group's last mail.
bool MailListView::isAtEnd() const
{
    IMailList* list = engineList();
    const QModelIndex bottomIndex = indexAt(viewport()->rect().bottomLeft());
    if (!bottomIndex.isValid() || !list || list->groupNumber() == 0)
        return true;
    const int lastGroup = list->groupAt(list->groupNumber() - 1);
    const int n = list->mailNumber(lastGroup);
    if (n <= 0)
        return true;
    return bottomIndex.data(MailListModel::IdRole).toInt() == list->mailAt(lastGroup, n - 1);
}

void MailListView::saveViewState()
{
    MailListViewState* state = mailListState();
    // saveState overwrites columnWidths, so the earlier widths are copied first.
    const QVector<int> before = state->columnWidths;
    saveState(state);
    // Hidden columns report no width; keep what they had so they come back at their size.
    for (int c = 0; c < state->columnWidths.size(); ++c)
        if (header()->isSectionHidden(c))
            state->columnWidths[c] = c < before.size() ? before.at(c) : kDefaultWidths[qMin(c, 6)];
}

// The top mail saved here is what resetModel scrolls back to when the folder returns without a
// pinned target.
void MailListView::saveLeavingFolder()
{
    saveViewState();
    QVector<int> visible;
    const int top = visibleMails(&visible);
    if (top != -1)
        mailListState()->topMailID = top;
}

void MailListView::connectFolderTree(TreeView* folderTree)
{
    if (folderTree)
        connect(folderTree, &TreeView::sigSelectionChangeSoon, this, &MailListView::saveLeavingFolder,
                Qt::UniqueConnection);
}

// Saves the view state, counts the selected mails through the model, and sets every action that
// selectionActionStates lists.
void MailListView::slotSelectionChanged()
{
    IMailList* list = engineList();
    IMailFolder* folders = IMailFolder::Instance();
    const int folder = list ? list->currentMailFolder() : -1;
    const int type = folders ? folders->GetType(folder) : -1;
    saveViewState();
    int n = 0;
    MailListModel::instance()->selectionInfo(selectedMailIDs(), &n);
    const bool usual = folders && folders->isInUsualFolder(folder);
    const QMap<int, bool> states = MailListRules::selectionActionStates(type, n, usual);
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        Action(static_cast<ActionType_e>(it.key()))->setEnabled(it.value());
    if (n >= 1)
        Action(ACTION_SPAM)->setText(QStringLiteral("     ") + tr(MailListRules::spamActionText(type)));
    emit sigMailSelectionChanged();
}

// Group rows and id -1 do nothing; a mail triggers the open action, which reaches newWindowOpen
// through the constructor's connection.
void MailListView::doubleClick(QModelIndex index)
{
    IMailList* list = engineList();
    const QVariant v = index.data(MailListModel::IdRole);
    if (!v.isValid() || !list)
        return;
    const int id = v.toInt();
    if (id != -1 && !list->isGroupID(id))
        Action(ACTION_OPEN_NEW_WINDOW)->trigger();
}

void MailListView::newWindowOpen()
{
    const QModelIndex index = currentMailIndex();
    // A mail row has a group as parent; a top-level group row is not opened.
    if (!index.isValid() || !index.parent().isValid())
        return;
    const int id = index.data(MailListModel::IdRole).toInt();
    IMail* mail = Singleton<IMail>::instance();
    emit sigOpenMail(id, mail && mail->isDraft(id));
}

void MailListView::onStarClicked(int mailID)
{
    IMail* mail = Singleton<IMail>::instance();
    if (!mail)
        return;
    // A selected mail is pinned before its flag changes, so if the change resets the list it stays
    // centred.
    if (selectedMailIDs().contains(mailID))
        keepScrollTarget(false, mailID);
    mail->SetStar(mailID, !mail->isStar(mailID));
}

void MailListView::onReadedClicked(int mailID)
{
    IMail* mail = Singleton<IMail>::instance();
    if (!mail)
        return;
    // As with the star, a selected mail is pinned before the flag changes.
    if (selectedMailIDs().contains(mailID))
        keepScrollTarget(false, mailID);
    mail->SetReaded(mailID, !mail->isReaded(mailID));
}

void MailListView::onButtonClicked(const QModelIndex& index, TreeViewButton* button)
{
    IMailList* list = engineList();
    IMail* mail = Singleton<IMail>::instance();
    if (!button || !list || !mail)
        return;
    const int id = index.data(MailListModel::IdRole).toInt();
    if (button->id == 0) {
        // Only the "Top Mail" group carries the link, and only while it is shown.
        if (index.data(Qt::DisplayRole).toString() != button->text || !list->isStarGroupTooMany())
            return;
        // Button 0 switches the engine between showRecently and showAll.
        if (list->isShowRecently())
            list->showAll();
        else
            list->showRecently();
        return;
    }
    if (m_layoutMode == 0) {
        // Read toggles skip mails for which isEncryptedSend is true; star toggles do not.
        if (button->id == 1 && !mail->isEncryptedSend(id))
            onReadedClicked(id);
        else if (button->id == 2)
            onStarClicked(id);
    } else if (m_layoutMode == 1 && button->id == 1) {
        // Column 0 is hidden in this layout: the halves come from the shown cell of the row, and the
        // pointer is where the click was pressed (the button needs press and release on it).
        const QRect r = visualRect(index.sibling(index.row(), TreeViewDelegate::firstShowColumn(this)));
        if (MailListRules::isLowerHalf(m_pressPos.y(), r))
            onStarClicked(id);
        else if (!mail->isEncryptedSend(id))
            onReadedClicked(id);
    }
}

void MailListView::onItemsDeleted(std::vector<int> ids)
{
    // The base view reports every row that left the list, also when another folder is shown; a
    // folder keeps its selection while hidden, so other folders lose only mails gone from the store.
    const bool sameFolder = m_folder == m_folderBeforeReset;
    // If the last reset kept the folder, the shown folder drops every reported id; other folders
    // drop only ids exists no longer finds, asked only when another folder has a selection. After
    // a folder change every state, the shown one too, gets only goneForGood.
    bool othersSelect = false;
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
        if (!(sameFolder && it.key() == m_folder) && !it.value()->selectedIDs().isEmpty())
            othersSelect = true;
    IMailFolder* folders = IMailFolder::Instance();
    std::vector<int> goneForGood;
    if (othersSelect)
        for (int id : ids)
            if (!folders || !folders->exists(id, -1))
                goneForGood.push_back(id);
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        IdSelectionModel* selection = it.value()->selectionModel();
        if (selection)
            selection->removeIDs(sameFolder && it.key() == m_folder ? ids : goneForGood);
    }
}

void MailListView::keyPressEvent(QKeyEvent* event)
{
    // The base view handles the key first; the event is then accepted only if the delete handler
    // took it.
    TreeView::keyPressEvent(event);
    if (m_commands->handleDeleteKey(event->key()))
        event->accept();
}

void MailListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_pressModifiers = event->modifiers();
        // As in a file manager, a plain press on a mail outside the selection selects it at once, so a
        // drag that follows carries that mail (the read and star buttons act on release instead).
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            && event->pos().x() >= MailListRules::kRowButtonsWidth)
            selectPressedMail();
    }
    // m_pressButtons holds the buttons only while the base handler runs, then goes back to
    // NoButton.
    m_pressButtons = event->buttons() | event->button();
    TreeView::mousePressEvent(event);
    m_pressButtons = Qt::NoButton;
}

void MailListView::selectPressedMail()
{
    const QModelIndex index = indexAt(m_pressPos);
    const QVariant id = index.data(MailListModel::IdRole);
    if (id.isValid() && !selectedMailIDs().contains(id.toInt()))
        selectIndex(index);   // group rows and empty space select nothing
}

QMimeData* MailListView::selectionMimeData() const
{
    // QSet has no order, so the ids reach the payload in no defined order. The caller owns the new
    // QMimeData; setMimeData on a QDrag hands it over.
    const QSet<int> selected = selectedMailIDs();
    QVector<int> ids;
    ids.reserve(selected.size());
    for (int id : selected)
        ids << id;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(MailListRules::kMailIdsMime), MailListRules::encodeMailIds(ids));
    return data;
}

void MailListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        TreeView::mouseMoveEvent(event);
        return;
    }
    // Below the drag distance nothing happens, the base handler included; e.g. 3 right and 2 down
    // is a length of 5.
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // The drag carries the row it starts on: a mail pressed with Ctrl or Shift, or on its buttons,
    // that is not selected becomes the selection first.
    selectPressedMail();
    auto* drag = new QDrag(this);
    drag->setMimeData(selectionMimeData());
    // exec blocks in its own event loop until the drop is done or cancelled.
    drag->exec(Qt::MoveAction);
}
