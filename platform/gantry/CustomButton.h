#pragma once
// A push button that shows a colour chip (text or label colour pickers).
#include <QColor>
#include <QPushButton>
#include <QRect>

class CustomButton : public QPushButton {
    Q_OBJECT
public:
    explicit CustomButton(QWidget* parent = nullptr);
    explicit CustomButton(const QString& text, QWidget* parent = nullptr);

    void setColor(const QColor& colour);
    QColor getColor() const { return m_colour; }
    // Where the chip is drawn, in button coordinates; a null rectangle: 14 x 14 at the left, centred.
    void setRect(const QRect& rect);
    QRect chipRect() const;

signals:
    void sigColorChanged(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    QRect m_rect;
};
