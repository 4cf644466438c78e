/*
 * Paints each attachment item as a filled box holding its icon, its name and its size in grey, and
 * sizes items by the width of the name and size together. The fill and pen change with selection
 * and hover. Search keys from KeysRole go to the base class's highlighting draw for both texts.
 */
#include "AttachmentListDelegate.h"

#include "AttachmentList.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace {
const char* const kSizeGap = "    ";
}

AttachmentListDelegate::AttachmentListDelegate(QObject* parent)
    : ItemDelegate(parent)
{
}

AttachmentListDelegate::~AttachmentListDelegate() = default;

void AttachmentListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    QRect rect = option.rect;
    // The box is 1 px short at top and bottom and 8 px short on the right, which leaves gaps
    // between neighbouring items.
    rect.setHeight(rect.height() - 2);
    rect.setTop(rect.top() + 1);
    rect.setWidth(rect.width() - 8);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QColor(QStringLiteral("#333333")));
    QColor background(QStringLiteral("#f2f3f7"));
    if (selected) {
        background = QColor(QStringLiteral("#2e94d1"));
        // A selected item draws all its text in white, the size included, because the grey pen
        // below is set only when the item is not selected.
        painter->setPen(Qt::white);
    } else if (hovered) {
        background = QColor(QStringLiteral("#ebf5fd"));
    }
    painter->fillRect(rect, background);
    if (hovered && !selected) {
        const QPen pen = painter->pen();
        painter->setPen(QColor(QStringLiteral("#9fcded")));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->setPen(pen);
    }
    rect.setLeft(rect.left() + 8);
    drawDecoration(painter, rect, index);
    rect.setLeft(rect.left() + 10);
    const QStringList keys = index.data(AttachmentList::KeysRole).toStringList();
    const QString name = index.data(Qt::DisplayRole).toString();
    if (keys.isEmpty())
        drawALineText(painter, rect, name);
    else
        drawALineTextWithKeys(painter, rect, name, keys);
    // The size follows the name while there is room for it.
    if (rect.width() > 0) {
        if (!selected)
            painter->setPen(QColor(QStringLiteral("#999999")));
        const QString size = QString::fromLatin1(kSizeGap) + index.data(AttachmentList::SizeTextRole).toString();
        // The size is drawn with the keys too, so a key that matches it is highlighted.
        if (keys.isEmpty())
            drawALineText(painter, rect, size);
        else
            drawALineTextWithKeys(painter, rect, size, keys);
    }
    painter->restore();
}

QSize AttachmentListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString() + QString::fromLatin1(kSizeGap)
                         + index.data(AttachmentList::SizeTextRole).toString();
    // For example, text 200 px wide gives 252; in a 250 px wide view the cap is 180, so the width
    // is 180. A view 100 px wide caps at 30, which is then raised to the 60 minimum. The cap
    // applies only when the parent is a widget.
    int width = QFontMetrics(option.font).horizontalAdvance(text) + 52;
    if (auto* view = qobject_cast<QWidget*>(parent()))
        width = qMin(width, view->width() - 70);
    // 26 px is the row height that the list's fold thresholds count on.
    return QSize(qMax(width, 60), 26);
}
