/*
 * Painting helpers for item and header delegates. Most of them take the rectangle by reference and
 * move its left edge past what they drew, so a caller can chain text, highlighted text, pixmaps
 * and colour chips along one line from left to right. splitByKeys cuts text into plain pieces and
 * matching pieces for the highlighting variant.
 */
#include "ItemDelegate.h"

#include <QIcon>
#include <QPainter>

ItemDelegate::ItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void ItemDelegate::drawALineText(QPainter* painter, QRect& rect, const QString& text)
{
    // A rectangle with no width draws nothing and stays unchanged.
    if (rect.width() <= 0)
        return;
    const QFontMetrics metrics = painter->fontMetrics();
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    // The drawn width is the elided text's advance, capped at the rectangle's width.
    const int width = qMin(rect.width(), metrics.horizontalAdvance(shown));
    painter->drawText(QRect(rect.left(), rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    rect.setLeft(rect.left() + width);
}

QVector<QPair<QString, bool>> ItemDelegate::splitByKeys(const QString& text, const QStringList& keys)
{
    // At each position the earliest match wins, and among matches at the same place the longest
    // key wins. For example, "abcab" with keys "b" and "bc" gives "a", "bc" (match), "a", "b"
    // (match). Matching ignores case, but the pieces keep the text's case.
    QVector<QPair<QString, bool>> pieces;
    int pos = 0;
    while (pos < text.size()) {
        int best = -1;
        int bestLen = 0;
        for (const QString& key : keys) {
            // Empty keys are skipped: a zero-length match would not move pos forward.
            if (key.isEmpty())
                continue;
            const int at = text.indexOf(key, pos, Qt::CaseInsensitive);
            if (at >= 0 && (best < 0 || at < best || (at == best && key.size() > bestLen))) {
                best = at;
                bestLen = key.size();
            }
        }
        if (best < 0) {
            pieces.append({text.mid(pos), false});
            break;
        }
        if (best > pos)
            pieces.append({text.mid(pos, best - pos), false});
        pieces.append({text.mid(best, bestLen), true});
        pos = best + bestLen;
    }
    return pieces;
}

void ItemDelegate::drawALineTextWithKeys(QPainter* painter, QRect& rect, const QString& text, const QStringList& keys)
{
    if (rect.width() <= 0)
        return;
    const QFontMetrics metrics = painter->fontMetrics();
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    // Keys are searched in the elided text, so a key cut off by the ellipsis gets no highlight.
    const auto pieces = splitByKeys(shown, keys);
    const int end = rect.left() + qMin(rect.width(), metrics.horizontalAdvance(shown));
    for (const auto& piece : pieces) {
        if (rect.width() <= 0)
            break;
        if (piece.second) {
            const int w = qMin(rect.width(), metrics.horizontalAdvance(piece.first));
            // The highlight is the font height plus 2 pixels, capped at the row height and centred
            // vertically.
            const int h = qMin(rect.height(), metrics.height() + 2);
            painter->fillRect(QRect(rect.left(), rect.top() + (rect.height() - h) / 2, w, h), QColor(0xff, 0xe3, 0x7a));
        }
        drawALineText(painter, rect, piece.first);
    }
    // Pieces measured one by one may differ from the whole by a pixel; end where the text ends.
    rect.setLeft(end);
}

void ItemDelegate::drawPixmap(QPainter* painter, QRect& rect, const QPixmap& pixmap, int width)
{
    // A ratio that is not positive is treated as 1.
    const qreal ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    QSize size = pixmap.isNull() ? QSize(0, 0) : (QSizeF(pixmap.size()) / ratio).toSize();
    // A negative width makes the slot the pixmap's own logical width.
    const int slot = width < 0 ? size.width() : width;
    if (!pixmap.isNull() && slot > 0) {
        // The pixmap shrinks to fit the slot and the row and keeps its aspect ratio. For example,
        // 32×32 into a 16-pixel slot of a 20-pixel row is bounded to 16×20, then scaled to 16×16.
        size = size.boundedTo(QSize(slot, rect.height()));
        if (size != (QSizeF(pixmap.size()) / ratio).toSize())
            size = (QSizeF(pixmap.size()) / ratio).toSize().scaled(size, Qt::KeepAspectRatio);
        const QRect target(rect.left(), rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
        painter->drawPixmap(target, pixmap);
    }
    // The left edge moves by the whole slot even when the pixmap is null or was drawn smaller than
    // the slot.
    rect.setLeft(rect.left() + slot);
}

void ItemDelegate::fillRect(QPainter* painter, QRect& rect, const QColor& colour, const QSize& size)
{
    const int h = qMin(size.height(), rect.height());
    painter->fillRect(QRect(rect.left(), rect.top() + (rect.height() - h) / 2, size.width(), h), colour);
    // The chip keeps its given width, and kChipGap is added after it.
    rect.setLeft(rect.left() + size.width() + kChipGap);
}

void ItemDelegate::drawGrid(QPainter* painter, const QRect& rect)
{
    painter->save();
    painter->setPen(QColor(0xe5, 0xe5, 0xe5));
    // Only the bottom edge is drawn, as a row separator.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

void ItemDelegate::drawGrid(QPainter* painter, const QStyleOptionViewItem& option)
{
    drawGrid(painter, option.rect);
}

void ItemDelegate::drawDecoration(QPainter* painter, QRect& rect, const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DecorationRole);
    QPixmap pixmap;
    // The decoration counts as an icon only when it is stored as a QIcon, and it is then drawn at
    // 16×16. Anything else that converts to a pixmap is used as a pixmap.
    if (value.canConvert<QIcon>() && value.userType() == qMetaTypeId<QIcon>())
        pixmap = value.value<QIcon>().pixmap(16, 16);
    else if (value.canConvert<QPixmap>())
        pixmap = value.value<QPixmap>();
    if (pixmap.isNull())
        return;
    // The decoration always takes a 16-pixel slot.
    drawPixmap(painter, rect, pixmap, 16);
}
