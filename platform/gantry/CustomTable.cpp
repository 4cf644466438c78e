/*
 * A pop-up grid of 8 rows by 10 columns of 18-pixel cells that lights the block from the top-left
 * cell to the one under the mouse and names its size below. A left click on a cell hides it and
 * emits rows and columns. A mouse move repaints only when the cell under the mouse changes.
 */
#include "CustomTable.h"

#include <QMouseEvent>
#include <QPainter>

CustomTable::CustomTable(QWidget* parent)
    : QssWidget(parent)
{
    setObjectName(QStringLiteral("CustomTable"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // 8 + 8 + 10 * 18 = 196 wide and 8 + 8 + 8 * 18 + 24 = 184 high.
    setFixedSize(kMargin * 2 + kColumns * kCell, kMargin * 2 + kRows * kCell + kCaption);
}

QPair<int, int> CustomTable::cellAt(const QPoint& pos)
{
    const int x = pos.x() - kMargin;
    const int y = pos.y() - kMargin;
    if (x < 0 || y < 0 || x >= kColumns * kCell || y >= kRows * kCell)
        return {0, 0};
    // A point at (45, 30) gives x 37 and y 22, so column 37 / 18 + 1 = 3 and row 22 / 18 + 1 = 2.
    return {y / kCell + 1, x / kCell + 1};
}

void CustomTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xc8, 0xcd, 0xd4));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QRect cell(kMargin + c * kCell + 1, kMargin + r * kCell + 1, kCell - 2, kCell - 2);
            // Compares zero-based r and c with the 1-based highlight, so (2, 3) lights a 2 by 3
            // block and (0, 0) lights none.
            const bool lit = r < m_current.first && c < m_current.second;
            painter.fillRect(cell, lit ? QColor(0xd4, 0xe8, 0xf8) : Qt::white);
            painter.setPen(lit ? QColor(0x2e, 0x94, 0xd1) : QColor(0xcc, 0xcc, 0xcc));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
    painter.setPen(QColor(0x33, 0x33, 0x33));
    const QRect caption(kMargin, kMargin + kRows * kCell, kColumns * kCell, kCaption);
    const QString text = m_current.first > 0 ? tr("%1 x %2 Table").arg(m_current.first).arg(m_current.second) : tr("Insert Table");
    painter.drawText(caption, Qt::AlignCenter, text);
}

void CustomTable::mouseMoveEvent(QMouseEvent* event)
{
    const auto cell = cellAt(event->pos());
    if (cell != m_current) {
        m_current = cell;
        update();
    }
    QssWidget::mouseMoveEvent(event);
}

void CustomTable::mouseReleaseEvent(QMouseEvent* event)
{
    const auto cell = cellAt(event->pos());
    // A release outside the grid, or with another button, goes to the base class and the pop-up
    // stays open.
    if (event->button() == Qt::LeftButton && cell.first > 0) {
        hide();
        emit sigCreateTable(cell.first, cell.second);
        return;
    }
    QssWidget::mouseReleaseEvent(event);
}
