/*
 * Paints each drive row from the drive model's roles. It draws a 13-pixel radio image, filled for
 * the row whose SelectedRole is true, then the name and the two capacity texts in the area
 * textRect gives. shownText squeezes that text so the capacities stay readable and the name is cut
 * first. Rows are 25 pixels high.
 */
#include "UDiskDriverDelegate.h"

#include "UDiskSelectListModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace {
const QString kRadioNormal = QStringLiteral(":/image/radio_normal.png");
const QString kRadioClick = QStringLiteral(":/image/radio_click.png");
}

UDiskDriverDelegate::UDiskDriverDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

UDiskDriverDelegate::~UDiskDriverDelegate() = default;

void UDiskDriverDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const QRect r = option.rect;
    const bool selected = index.data(UDiskSelectListModel::SelectedRole).toBool();
    // Saved and restored around the drawing so the pen set for this row does not carry into the
    // next row or the view.
    painter->save();
    painter->drawPixmap(QRect(r.left() + 10, r.top() + 10, 13, 13), QPixmap(selected ? kRadioClick : kRadioNormal));
    const QRect textArea = textRect(r);
    const QString text = shownText(painter->fontMetrics(), index.data(UDiskSelectListModel::NameRole).toString(),
                                   index.data(UDiskSelectListModel::FreeRole).toString(),
                                   index.data(UDiskSelectListModel::TotalRole).toString(), textArea.width());
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QRect UDiskDriverDelegate::textRect(const QRect& item)
{
    // From beside the radio mark to the row's right edge (a few pixels kept free).
    return QRect(item.left() + 33, item.top() + 6, qMax(0, item.width() - 33 - 6), 20);
}

// Example: room 200, name 80 px, capacities 150 px. The whole 230 does not fit, so the name gets
// 50 px and is cut with an ellipsis, as long as one letter and the ellipsis fit in them. At room
// 155 only 5 px are left, and the capacities alone are cut to 155.
QString UDiskDriverDelegate::shownText(const QFontMetrics& metrics, const QString& name, const QString& free,
                                       const QString& total, int room)
{
    const QString capacity = free + total;
    if (metrics.horizontalAdvance(name + capacity) <= room)
        return name + capacity;
    const int nameRoom = room - metrics.horizontalAdvance(capacity);
    if (nameRoom >= metrics.horizontalAdvance(name.left(1) + QStringLiteral("\u2026")))
        return metrics.elidedText(name, Qt::ElideRight, nameRoom) + capacity;
    // Not even a letter of the name fits: the capacities are what the choice depends on.
    return metrics.elidedText(capacity.trimmed(), Qt::ElideRight, room);
}

QSize UDiskDriverDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 25);
}
