/*
 * Paints each account row from the account model's roles. It draws a 13-pixel check image, filled
 * when CheckedRole is true, then the account name and its mail count in a 400-pixel box 33 pixels
 * in. Rows are 25 pixels high.
 */
#include "UDiskSelectListDelegate.h"

#include "UDiskAccountListModel.h"

#include <QPainter>
#include <QPixmap>

namespace {
const QString kCheckNormal = QStringLiteral(":/image/check_normal.png");
const QString kCheckClick = QStringLiteral(":/image/check_click.png");
}

UDiskSelectListDelegate::UDiskSelectListDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

UDiskSelectListDelegate::~UDiskSelectListDelegate() = default;

void UDiskSelectListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const QRect r = option.rect;
    const bool checked = index.data(UDiskAccountListModel::CheckedRole).toBool();
    // save/restore keeps this row's pen from reaching the next row.
    painter->save();
    painter->drawPixmap(QRect(r.left() + 10, r.top() + 10, 13, 13), QPixmap(checked ? kCheckClick : kCheckNormal));
    const int mails = index.data(UDiskAccountListModel::MailCountRole).toInt();
    // The count is passed to tr as well, so translations can pick the plural form for it.
    const QString text = index.data(UDiskAccountListModel::NameRole).toString() + tr("       (%1feng)", nullptr, mails).arg(mails);
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(QRect(r.left() + 33, r.top() + 6, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QSize UDiskSelectListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 25);
}
