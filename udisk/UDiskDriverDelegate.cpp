#include "UDiskDriverDelegate.h"

#include "UDiskSelectListModel.h"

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
    painter->save();
    painter->drawPixmap(QRect(r.left() + 10, r.top() + 10, 13, 13), QPixmap(selected ? kRadioClick : kRadioNormal));
    const QString text = index.data(UDiskSelectListModel::NameRole).toString()
        + index.data(UDiskSelectListModel::FreeRole).toString() + index.data(UDiskSelectListModel::TotalRole).toString();
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(QRect(r.left() + 33, r.top() + 6, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QSize UDiskDriverDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 25);
}
