/*
 * Paints header sections for HeaderView. drawSection fills the background, using a darker grey
 * when the option carries State_MouseOver, then draws the bottom grid line, the split line and the
 * title. drawTitle reads the text and the decoration from the header's model. It lays them out
 * with ItemDelegate's helpers, which move the rectangle's left edge: the text stops short of a
 * slot kept for the decoration, and the decoration follows the text.
 */
#include "HeaderDelegate.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>

HeaderDelegate::HeaderDelegate(QObject* parent)
    : ItemDelegate(parent)
{
}

void HeaderDelegate::drawSection(QPainter* painter, const QStyleOptionViewItem& option, int logicalIndex) const
{
    painter->fillRect(option.rect, (option.state & QStyle::State_MouseOver) ? QColor(0xee, 0xf1, 0xf5) : QColor(0xf7, 0xf8, 0xfa));
    drawGrid(painter, option.rect);
    drawSplitLine(painter, option.rect);
    drawTitle(painter, option, logicalIndex);
}

void HeaderDelegate::drawSplitLine(QPainter* painter, const QRect& rect) const
{
    painter->save();
    painter->setPen(QColor(0xdd, 0xdd, 0xdd));
    const int x = rect.right();
    // The line is inset 6 pixels at the top and bottom, so it does not touch the neighbouring
    // borders.
    painter->drawLine(x, rect.top() + 6, x, rect.bottom() - 6);
    painter->restore();
}

void HeaderDelegate::drawTitle(QPainter* painter, const QStyleOptionViewItem& option, int logicalIndex) const
{
    const auto* header = qobject_cast<const QHeaderView*>(option.widget);
    const QAbstractItemModel* model = header ? header->model() : nullptr;
    // Without a header view or a model, only the background and the lines are painted.
    if (!model)
        return;
    const Qt::Orientation orientation = header->orientation();
    const QString title = model->headerData(logicalIndex, orientation, Qt::DisplayRole).toString();
    const QVariant decoration = model->headerData(logicalIndex, orientation, Qt::DecorationRole);
    QPixmap arrow;
    // The decoration may be a pixmap, an icon drawn at 12×12, or a string loaded as a pixmap path.
    // Any other type draws no decoration.
    if (decoration.userType() == QMetaType::QPixmap)
        arrow = decoration.value<QPixmap>();
    else if (decoration.userType() == QMetaType::QIcon)
        arrow = decoration.value<QIcon>().pixmap(12, 12);
    else if (decoration.userType() == QMetaType::QString)
        arrow = QPixmap(decoration.toString());

    painter->save();
    painter->setFont(option.font);
    painter->setPen(QColor(0x55, 0x5b, 0x66));
    QRect rect = option.rect.adjusted(6, 0, -4, 0);
    // The slot is measured in logical pixels plus a 4-pixel gap. For example, a 24-pixel pixmap at
    // ratio 2 reserves 12 + 4 = 16 pixels.
    const int arrowSlot = arrow.isNull() ? 0 : arrow.width() / qMax<qreal>(1.0, arrow.devicePixelRatio()) + 4;
    QRect textRect = rect;
    textRect.setRight(rect.right() - arrowSlot);
    // drawALineText moves textRect's left edge to where the drawn text ends.
    drawALineText(painter, textRect, title);
    if (!arrow.isNull()) {
        // The decoration starts 4 pixels after the text, so it follows a short title instead of
        // sitting at the section's right edge.
        rect.setLeft(textRect.left() + 4);
        drawPixmap(painter, rect, arrow);
    }
    painter->restore();
}
