/*
 * Paints the rows of the program's tree views. paint draws the background, then the expand arrow
 * in the first visible column, then the decoration and one line of text in the space left over.
 * drawBranch shifts the option rect past the arrow so that the steps after it start to its right.
 * sizeHint widens each cell by the arrow's width and keeps a minimum row height. TreeView's arrow
 * hit test uses the same first column and width.
 */
#include "TreeViewDelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

TreeViewDelegate::TreeViewDelegate(QObject* parent)
    : ItemDelegate(parent)
{
}

int TreeViewDelegate::firstShowColumn(const QWidget* view)
{
    const auto* tree = qobject_cast<const QTreeView*>(view);
    if (!tree || !tree->header())
        return 0;
    const QHeaderView* header = tree->header();
    // Walks columns in their on-screen order and returns the logical index of the first one not
    // hidden. If visual 0 is logical 2 and hidden, and visual 1 is logical 0, the result is 0.
    // With no view or every column hidden, it is 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

int TreeViewDelegate::firstShowColumn(const QStyleOptionViewItem& option)
{
    return firstShowColumn(option.widget);
}

void TreeViewDelegate::drawBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // A selected row keeps its selected colour even when the mouse is over it.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor(0xd4, 0xe8, 0xf8));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, QColor(0xec, 0xf4, 0xfb));
}

void TreeViewDelegate::drawBranch(QPainter* painter, QStyleOptionViewItem& option, const QModelIndex& index,
                                  bool alignLeaves) const
{
    if (!index.isValid() || index.column() != firstShowColumn(option))
        return;
    const QAbstractItemModel* model = index.model();
    const bool hasChildren = model && model->hasChildren(index.sibling(index.row(), 0));
    if (!hasChildren) {
        // Leaves only get an indent equal to the arrow's width when asked. paint asks for none, so
        // leaf text starts at the cell's left edge.
        if (alignLeaves)
            option.rect.setLeft(option.rect.left() + kBranchWidth);
        return;
    }
    const auto* tree = qobject_cast<const QTreeView*>(option.widget);
    // Expanded rows get an arrow pointing down and collapsed rows one pointing right, centred in a
    // slot kBranchWidth wide.
    const bool open = tree && tree->isExpanded(index.sibling(index.row(), 0));
    const QRect slot(option.rect.left(), option.rect.top(), kBranchWidth, option.rect.height());
    const QPointF c = QRectF(slot).center();
    QPainterPath arrow;
    if (open) {
        arrow.moveTo(c.x() - 4, c.y() - 2);
        arrow.lineTo(c.x() + 4, c.y() - 2);
        arrow.lineTo(c.x(), c.y() + 3);
    } else {
        arrow.moveTo(c.x() - 2, c.y() - 4);
        arrow.lineTo(c.x() + 3, c.y());
        arrow.lineTo(c.x() - 2, c.y() + 4);
    }
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x7a, 0x86, 0x94));
    painter->drawPath(arrow);
    painter->restore();
    // The rect is passed by reference, so the caller's later drawing begins right after the arrow
    // slot.
    option.rect.setLeft(option.rect.left() + kBranchWidth);
}

void TreeViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = setOptions(index, option);
    painter->save();
    drawBackground(painter, opt, index);
    drawBranch(painter, opt, index, false);
    // Keeps 2 pixels free at each side, and 4 more between the decoration and the text when the
    // index has decoration data.
    QRect rect = opt.rect.adjusted(2, 0, -2, 0);
    drawDecoration(painter, rect, index);
    if (!index.data(Qt::DecorationRole).isNull())
        rect.setLeft(rect.left() + 4);
    painter->setFont(opt.font);
    // The selection background is light, so selected rows keep the normal text colour.
    painter->setPen(opt.palette.color(QPalette::Text));
    drawALineText(painter, rect, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TreeViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize base = ItemDelegate::sizeHint(option, index);
    // Adds the arrow slot, which the base hint does not count, and raises the height to at least
    // kRowHeight.
    return QSize(base.width() + kBranchWidth, qMax(base.height(), kRowHeight));
}
