/*
 * Implements the attachment manager's table model, delegate and view on top of the attachment
 * index singleton. The model stores no rows: row counts, ids and cells come from the index on each
 * call, and subject, sender and time are looked up through IMail by the attachment's mail id.
 * After the index changes, the view's resetModel saves the header layout, has the model reset
 * itself, then restores the layout. The delegate paints and formats each cell, and the view turns
 * selected rows into attachment ids for its context menu and the shared actions.
 */
#include "AttachmentTable.h"

#include "OpenWith.h"
#include "gantry/Action.h"
#include "gantry/FileHelpers.h"
#include "gantry/HeaderView.h"
#include "gantry/TextHelpers.h"
#include "marrow/IAttachmentManage.h"
#include "marrow/IMail.h"
#include "tessel/SafeText.h"
#include "tessel/Singleton.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <algorithm>

namespace {
// Qt date pattern: four-digit year, month and day joined by slashes, the full weekday name in
// parentheses, then hours and minutes.
const char* const kTimeFormat = "yyyy/MM/dd(dddd)hh:mm";
// Starting pixel widths. setModel applies all five; adjustColumns reapplies the three fixed ones
// and replaces the Name width with half of the free space.
const int kNameWidth = 200, kSubjectWidth = 300, kSenderWidth = 230, kTimeWidth = 170, kSizeWidth = 60;
// The three fixed columns and 40 px more.
const int kFixedWidth = kSizeWidth + kTimeWidth + kSenderWidth + 40;

// Shorthand for the index singleton, used by the model; the delegate and view call instance()
// directly.
IAttachmentManage* attachmentIndex()
{
    return IAttachmentManage::instance();
}
} // namespace

// ---- model -------------------------------------------------------------------------------------

AttachmentTableModel::AttachmentTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

AttachmentTableModel::~AttachmentTableModel() = default;

int AttachmentTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows. The count is whatever the index holds at the
    // moment of the call, so views see a new count only after reload resets the model.
    return parent.isValid() ? 0 : attachmentIndex()->count();
}

int AttachmentTableModel::columnCount(const QModelIndex& parent) const
{
    // Five columns at the root and none under any item.
    return parent.isValid() ? 0 : 5;
}

QVariant AttachmentTableModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid())
        return QVariant();
    // Subject, sender and time need the mail singleton; without it every role of every cell gets
    // an empty string.
    IMail* mail = Singleton<IMail>::instance();
    if (!mail)
        return QString();
    // Maps the row to an id through the index's current result order, so the id behind a row
    // changes whenever a search or sort reorders the index.
    const int id = attachmentIndex()->at(idx.row());
    // IdRole is answered before any column check, so it works on any cell of the row.
    if (role == IdRole)
        return id;
    // Only the Name cell gets an icon, which FileIcon picks from the attachment's file name.
    if (role == Qt::DecorationRole && idx.column() == IAttachmentManage::ColumnName)
        return FileIcon(attachmentIndex()->name(id));
    if (role != Qt::DisplayRole)
        return QVariant();
    // Subject, sender and time belong to the mail that carries the attachment, so they are read
    // from IMail by its mail id; name and size come from the index itself.
    const int mailId = attachmentIndex()->mailID(id);
    switch (idx.column()) {
    case IAttachmentManage::ColumnName: return SafeFileName(attachmentIndex()->name(id));
    case IAttachmentManage::ColumnSubject: return mail->Subject(mailId);
    case IAttachmentManage::ColumnSender: return mail->Sender(mailId);
    case IAttachmentManage::ColumnTime: return mail->Time(mailId);
    // Size stays a raw number here; the delegate formats it when painting.
    case IAttachmentManage::ColumnSize: return attachmentIndex()->size(id);
    default: return QVariant();
    }
}

QVariant AttachmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case IAttachmentManage::ColumnName: return tr("Attachment Name");
        case IAttachmentManage::ColumnSubject: return tr("Subject of Mail");
        case IAttachmentManage::ColumnSender: return tr("Sender");
        case IAttachmentManage::ColumnTime: return tr("Time");
        case IAttachmentManage::ColumnSize: return tr("Size");
        default: return QVariant();
        }
    }
    // Only the index's sorting column shows an arrow in its header: a true sortingOrder picks the
    // down icon, false the up icon.
    if (role == Qt::DecorationRole && section == attachmentIndex()->sortingColumn())
        return QPixmap(attachmentIndex()->sortingOrder() ? QStringLiteral(":/image/icon_sort_down.png")
                                               : QStringLiteral(":/image/icon_sort_up.png"));
    return QVariant();
}

void AttachmentTableModel::reload()
{
    // An empty reset pair is enough because the model holds nothing: views drop their rows and
    // query rowCount and data again.
    beginResetModel();
    endResetModel();
    // All five sections are reported as changed so the header reads the arrow decoration again
    // after the sort column or order changed.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// ---- delegate ----------------------------------------------------------------------------------

AttachmentTableDelegate::AttachmentTableDelegate(QObject* parent)
    : ItemDelegate(parent)
{
}

AttachmentTableDelegate::~AttachmentTableDelegate() = default;

void AttachmentTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& idx) const
{
    // The painter state is saved here and restored at the end, so pen and clip changes do not leak
    // into the next cell.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    QRect rect = option.rect;
    // Every cell except Size has its fill widened by one pixel to the right; the grid is still
    // drawn on the unwidened option.rect.
    if (idx.column() != IAttachmentManage::ColumnSize)
        rect.setWidth(rect.width() + 1);
    painter->fillRect(rect, selected ? QColor(QStringLiteral("#589ddb")) : QColor(Qt::white));
    painter->setBackground(Qt::NoBrush);
    drawGrid(painter, option.rect);
    painter->setPen(selected ? QColor(QStringLiteral("#ffffff")) : QColor(QStringLiteral("#333333")));
    // Always reads DisplayRole, then formats by column: Name and Subject keep only the first line
    // of the trimmed text, times are shown in local time with kTimeFormat and the locale's weekday
    // names, and sizes go through GetHumanSize.
    const QVariant value = idx.data(Qt::DisplayRole);
    QString text;
    switch (idx.column()) {
    case IAttachmentManage::ColumnName:
    case IAttachmentManage::ColumnSubject: text = FirstLineText(value.toString().trimmed()); break;
    case IAttachmentManage::ColumnTime: text = QLocale().toString(value.toDateTime().toLocalTime(), QString::fromLatin1(kTimeFormat)); break;
    case IAttachmentManage::ColumnSize: text = GetHumanSize(qint64(value.toULongLong()), 1); break;
    default: text = value.toString(); break;
    }
    // Name cells are inset 8 px before the icon and 10 px more before the text. Other columns get
    // a plain 6 px inset.
    if (idx.column() == IAttachmentManage::ColumnName) {
        rect.setLeft(rect.left() + 8);
        drawDecoration(painter, rect, idx);
        rect.setLeft(rect.left() + 10);
        // The key is read from the index at paint time, so the next repaint after a search marks
        // the new key. A blank key passes an empty list and nothing is marked.
        const QString key = IAttachmentManage::instance()->currentSearchKey().trimmed();
        drawALineTextWithKeys(painter, rect, text, key.isEmpty() ? QStringList() : QStringList(key));
    } else {
        rect.setLeft(rect.left() + 6);
        drawALineText(painter, rect, text);
    }
    painter->restore();
}

QSize AttachmentTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Rows are 24 px high, the same as the vertical header's default section size; -1 leaves the
    // width to the header.
    return QSize(-1, 24);
}

// ---- view --------------------------------------------------------------------------------------

AttachmentTableView::AttachmentTableView(QWidget* parent)
    : TableView(-1, parent)
{
    setObjectName(QStringLiteral("attachmentTableView"));
    setShowGrid(false);
    setGridStyle(Qt::NoPen);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate and the header view are created with the table as parent.
    setItemDelegate(new AttachmentTableDelegate(this));
    setHorizontalHeader(new HeaderView(this));
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    // A double-click triggers the shared open action instead of opening anything itself, so
    // whichever handler serves that action decides what is opened from the current selection.
    connect(this, &QAbstractItemView::doubleClicked, this, [] { Action(ACTION_OPEN_ATTACHMENT)->trigger(); });
}

AttachmentTableView::~AttachmentTableView() = default;

// Widths and resize modes are set after the base setModel because the header only has sections
// once a model is attached. Name stays user-resizable, Subject stretches into the rest, and
// Sender, Time and Size are fixed; adjustColumns then fits Name to the current width.
void AttachmentTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    QHeaderView* header = horizontalHeader();
    header->resizeSection(IAttachmentManage::ColumnName, kNameWidth);
    header->resizeSection(IAttachmentManage::ColumnSender, kSenderWidth);
    header->resizeSection(IAttachmentManage::ColumnSubject, kSubjectWidth);
    header->resizeSection(IAttachmentManage::ColumnTime, kTimeWidth);
    header->resizeSection(IAttachmentManage::ColumnSize, kSizeWidth);
    header->setSectionResizeMode(IAttachmentManage::ColumnName, QHeaderView::Interactive);
    header->setSectionResizeMode(IAttachmentManage::ColumnSubject, QHeaderView::Stretch);
    header->setSectionResizeMode(IAttachmentManage::ColumnTime, QHeaderView::Fixed);
    header->setSectionResizeMode(IAttachmentManage::ColumnSize, QHeaderView::Fixed);
    header->setSectionResizeMode(IAttachmentManage::ColumnSender, QHeaderView::Fixed);
    adjustColumns();
}

void AttachmentTableView::adjustColumns()
{
    // kFixedWidth is 60 + 170 + 230 + 40 = 500. For a 1000 px view, w is 500, so Name gets 250 and
    // Subject stretches over what remains. A view 500 px wide or narrower leaves the columns
    // unchanged.
    const int w = width() - kFixedWidth;
    if (w <= 0)
        return;
    QHeaderView* header = horizontalHeader();
    // The cap never squeezes the fixed columns: a window that opens narrow first and is widened
    // afterwards keeps Sender, Time and Size at their widths.
    header->setMaximumSectionSize(qMax(w, kSenderWidth));
    // The fixed widths are applied on every call, before Name is set from w.
    header->resizeSection(IAttachmentManage::ColumnSender, kSenderWidth);
    header->resizeSection(IAttachmentManage::ColumnTime, kTimeWidth);
    header->resizeSection(IAttachmentManage::ColumnSize, kSizeWidth);
    header->resizeSection(IAttachmentManage::ColumnName, w / 2);
}

void AttachmentTableView::resizeEvent(QResizeEvent* event)
{
    // The base resize runs first so that width() already holds the new size when the columns are
    // recomputed.
    TableView::resizeEvent(event);
    adjustColumns();
}

void AttachmentTableView::resetModel()
{
    // The header layout is saved before the reset and restored after it, so the user's column
    // widths survive a reload.
    const QByteArray state = horizontalHeader()->saveState();
    // Only an AttachmentTableModel gets reloaded; with any other model only the base reset runs.
    if (auto* m = qobject_cast<AttachmentTableModel*>(model()))
        m->reload();
    TableView::resetModel();
    horizontalHeader()->restoreState(state);
}

void AttachmentTableView::selectedAttachmentIDs(QVector<int>& ids) const
{
    ids.clear();
    if (!selectionModel())
        return;
    // selectedIndexes gives one index per selected cell, so a set reduces them to rows: a fully
    // selected row of five cells yields one entry.
    QSet<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        rows.insert(i.row());
    QList<int> ordered = rows.values();
    // Sorted so the ids come in row order, whatever order the rows were selected in.
    std::sort(ordered.begin(), ordered.end());
    for (int r : qAsConst(ordered)) {
        const int id = IAttachmentManage::instance()->at(r);
        // Negative ids from the index are left out.
        if (id >= 0)
            ids.append(id);
    }
}

QVector<int> AttachmentTableView::selectedAttachmentIDs() const
{
    QVector<int> ids;
    selectedAttachmentIDs(ids);
    return ids;
}

int AttachmentTableView::currentAttachmentID() const
{
    // Builds the whole sorted selection and takes its first element, so the result is the topmost
    // selected row, not the focused one.
    const QVector<int> ids = selectedAttachmentIDs();
    return ids.isEmpty() ? -1 : ids.first();
}

void AttachmentTableView::initOpenWayMenu(int id, QMenu* menu)
{
    const QString name = IAttachmentManage::instance()->name(id);
    // Fills the Open With entries for the attachment's name; the attachment is reached through a
    // callback that asks the index to extract it to a path.
    OpenWith::fillOpenWithMenu(menu, name, [id] { return IAttachmentManage::instance()->extract(id); });
    // The leading spaces pad the entry's visible text.
    QAction* select = menu->addAction(QStringLiteral("      ") + tr("Select Default Program"));
    select->setObjectName(QStringLiteral("selectDefaultProgram"));
    QWidget* parent = this;
    // Captures the id and the parent widget by value. The attachment is extracted on click, and an
    // empty path opens nothing.
    connect(select, &QAction::triggered, this, [id, parent] {
        const QString path = IAttachmentManage::instance()->extract(id);
        if (!path.isEmpty())
            OpenWith::OpenFileBySelectDefault(path, parent);
    });
}

QMenu* AttachmentTableView::buildContextMenu()
{
    // Without a selection there is no menu, and contextMenuEvent then shows nothing.
    const QVector<int> ids = selectedAttachmentIDs();
    if (ids.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("attachmentTableMenu"));
    // Open and the Open Way submenu are offered only for a single attachment, as is Open Mail
    // below; Save and Forward are offered for any number.
    if (ids.size() == 1) {
        menu->addAction(Action(ACTION_OPEN_ATTACHMENT));
        QMenu* openWay = menu->addMenu(tr("Open Way"));
        openWay->setObjectName(QStringLiteral("openWayMenu"));
        initOpenWayMenu(ids.first(), openWay);
    }
    menu->addAction(Action(ACTION_SAVE_ATTACHMENT));
    menu->addAction(Action(ACTION_FORWARD_ATTACHMENT));
    if (ids.size() == 1) {
        menu->addSeparator();
        menu->addAction(Action(ACTION_OPEN_ATTACHMENT_MAIL));
    }
    return menu;
}

void AttachmentTableView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu();
    if (!menu)
        return;
    // exec blocks until the menu closes. deleteLater then removes the menu together with the Open
    // Way submenu and the actions created as its children.
    menu->exec(event->globalPos());
    menu->deleteLater();
}
