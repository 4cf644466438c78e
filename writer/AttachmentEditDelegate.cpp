/*
 * Paints an entry as its icon at the left, then the name cut with an ellipsis so the size still
 * fits, then the size in grey, on a blue ground when selected, a pale one under the mouse and
 * white otherwise. Every case-insensitive occurrence of the entry's sensitive words in the painted
 * name is laid on yellow first. sizeHint uses the same width formula as
 * AttachmentEdit::adjustHeight. The rename editor is a plain line edit whose data the base class
 * fills and writes back.
 */
#include "AttachmentEditDelegate.h"

#include "AttachmentEdit.h"

#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

AttachmentEditDelegate::AttachmentEditDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void AttachmentEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, QColor(0x2e, 0x94, 0xd1));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, QColor(0xe1, 0xee, 0xf5));
    else
        painter->fillRect(r, Qt::white);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    painter->drawPixmap(r.left(), r.top() + 2, icon.pixmap(16, 16));
    const QFontMetrics metrics = option.fontMetrics;
    const QString size = index.data(AttachmentEdit::SizeTextRole).toString();
    const int sizeWidth = metrics.horizontalAdvance(size);
    // The name starts 26 px in and the size 20 px after the name, and 10 px are left spare. A
    // 200-pixel rect with 40 pixels of size text leaves 104 pixels for the name.
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            r.width() - sizeWidth - 56);
    const int nameWidth = metrics.horizontalAdvance(name);
    const QStringList words = index.data(AttachmentEdit::SensitiveWordsRole).toStringList();
    const QRect nameRect(r.left() + 26, r.top() + 2, nameWidth + 3, r.height() - 2);
    if (!words.isEmpty()) {
        // The sensitive words of the name on a yellow ground.
        for (const QString& w : words) {
            // The words are searched in the shortened name, so a word cut off by the ellipsis is
            // not marked. The search resumes after each match, so matches never overlap.
            int at = name.indexOf(w, 0, Qt::CaseInsensitive);
            while (at >= 0) {
                const int x = nameRect.left() + metrics.horizontalAdvance(name.left(at));
                painter->fillRect(QRect(x, nameRect.top(), metrics.horizontalAdvance(name.mid(at, w.size())), metrics.height()),
                                  QColor(255, 255, 0));
                at = name.indexOf(w, at + w.size(), Qt::CaseInsensitive);
            }
        }
    }
    painter->setPen(QColor(51, 51, 51));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop, name);
    painter->setPen(QColor(153, 153, 153));
    // The size text follows the measured name, so a short name pulls it to the left.
    painter->drawText(QRect(r.left() + nameWidth + 46, r.top() + 2, sizeWidth, r.height() - 2), Qt::AlignLeft | Qt::AlignTop, size);
    painter->restore();
}

QSize AttachmentEditDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics = option.fontMetrics;
    int w = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString())
        + metrics.horizontalAdvance(index.data(AttachmentEdit::SizeTextRole).toString()) + 66;
    // The parent is the strip view, and capping at its width keeps one long name within a single
    // row.
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        w = qMin(w, widget->width());
    return QSize(w, 21);
}

QWidget* AttachmentEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    return new QLineEdit(parent);
}
