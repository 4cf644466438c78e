#pragma once
// The one pop-up grid of the sixteen label colours; the label dialog shows it under its colour button
// and reads the picked colour after sigSelectColor().
#include "gantry/QssWidget.h"

#include <QColor>
#include <QStringList>

class CustomLabelColor : public QssWidget {
    Q_OBJECT
public:
    // The one palette, created on first use on the GUI thread and kept for the life of the process.
    static CustomLabelColor* instance();
    ~CustomLabelColor() override;

    // The colour of the button clicked last; invalid until the first click.
    QColor color() const { return m_selectedColor; }
    // The sixteen colours in grid order (row = index / 4, column = index % 4).
    static QStringList colors();
    // The colour a new label starts with.
    static QString defaultColor();

signals:
    void sigSelectColor();

public slots:
    void slotButtonClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CustomLabelColor(QWidget* parent = nullptr);

    QStringList m_colorList;
    QColor m_selectedColor;
};
