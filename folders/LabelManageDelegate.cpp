/*
 * Paints each label row of the manager's table. Only column 0 is drawn: a 13 by 13 chip filled
 * with the colour from LabelManageModel::LabelColorRole, set 8 pixels in from the cell's top-left,
 * then the name from 26 pixels in.
 */
#include "LabelManageDelegate.h"

#include "LabelManageModel.h"

#include <QPainter>

LabelManageDelegate::LabelManageDelegate(QObject* parent)
    : ItemDelegate(parent)
{
}

LabelManageDelegate::~LabelManageDelegate() = default;

void LabelManageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Other columns get no painting at all, not even a background.
    if (index.column() != 0)
        return;
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString colour = index.data(LabelManageModel::LabelColorRole).toString();
    // The brush set for the chip would otherwise stay on the painter, which the view goes on using
    // for other cells.
    painter->save();
    painter->fillRect(option.rect, (option.state & QStyle::State_Selected) ? QColor(kSelectedBackground) : QColor(Qt::white));
    painter->setBrush(QColor(colour));
    painter->drawRect(QRect(option.rect.topLeft() + QPoint(8, 8), QSize(13, 13)));
    QRect text = option.rect.adjusted(26, 0, 0, 0);
    drawALineText(painter, text, name);
    painter->restore();
}
