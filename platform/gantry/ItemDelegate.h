#pragma once
// Row painters shared by the program's delegates. The line painters take the rectangle by
// reference, draw at its left edge and move that edge past what they drew, so consecutive calls
// stand side by side.
#include <QItemDelegate>
#include <QStringList>

class ItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit ItemDelegate(QObject* parent = nullptr);

    // One line of text, elided to the rectangle, in the painter's pen and font.
    static void drawALineText(QPainter* painter, QRect& rect, const QString& text);
    // The same, with every occurrence of a key (case-insensitive) on a highlight background.
    static void drawALineTextWithKeys(QPainter* painter, QRect& rect, const QString& text, const QStringList& keys);
    // The pixmap at the rectangle's left edge, vertically centred, in a slot `width` pixels wide
    // (the pixmap's own width when width < 0); scaled down when it does not fit.
    static void drawPixmap(QPainter* painter, QRect& rect, const QPixmap& pixmap, int width = -1);
    // A solid colour chip of `size`, vertically centred at the left edge; the edge moves past the
    // chip and a 6-pixel gap.
    static void fillRect(QPainter* painter, QRect& rect, const QColor& colour, const QSize& size = QSize(10, 10));
    // The cell's grid line along its bottom.
    static void drawGrid(QPainter* painter, const QRect& rect);
    static void drawGrid(QPainter* painter, const QStyleOptionViewItem& option);
    // The index's decoration (icon or pixmap, 16 x 16) at the left edge; the edge moves past it.
    static void drawDecoration(QPainter* painter, QRect& rect, const QModelIndex& index);
    using QItemDelegate::drawDecoration;

    // Pieces of text split at the keys: (piece, isKey) in order. Empty keys are ignored.
    static QVector<QPair<QString, bool>> splitByKeys(const QString& text, const QStringList& keys);

    static constexpr int kChipGap = 6;
};
