/*
 * A push button that paints a colour chip over its normal look. setColor repaints and signals only
 * on a real change, and an invalid colour draws no chip.
 */
#include "CustomButton.h"

#include <QPainter>

CustomButton::CustomButton(QWidget* parent)
    : QPushButton(parent)
{
}

CustomButton::CustomButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void CustomButton::setColor(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
    emit sigColorChanged(colour);
}

void CustomButton::setRect(const QRect& rect)
{
    m_rect = rect;
    update();
}

QRect CustomButton::chipRect() const
{
    if (!m_rect.isNull())
        return m_rect;
    // The default chip is 14 by 14 at x 4, centred vertically: a 30-pixel-high button puts it at y
    // 8.
    return QRect(4, (height() - 14) / 2, 14, 14);
}

void CustomButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!m_colour.isValid())
        return;
    QPainter painter(this);
    const QRect chip = chipRect();
    painter.fillRect(chip, m_colour);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawRect(chip.adjusted(0, 0, -1, -1));
}
