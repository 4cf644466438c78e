#pragma once
// The one pop-up grid of the sixteen label colours; the label dialog shows it under its colour button
// and reads the picked colour after sigSelectColor(). It stays until a pick (a click, or the arrow keys
// and Enter or Space), Escape or a click outside it: a pop-up, it takes the keys while it shows and gives
// them back to the window it was opened from. Losing the activation is no reason to go: a shown pop-up
// counts as active, and a window manager settling the focus after the click that opened it (openbox
// does) would take the palette away at once and leave no window active.
#include "gantry/QssWidget.h"

#include <QColor>
#include <QStringList>

class QKeyEvent;
class QPushButton;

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
    // Puts the keys on that colour (the first one when it is none of the sixteen), once the palette
    // shows: the arrows move from there, Enter or Space picks.
    void focusColor(const QColor& colour);

signals:
    void sigSelectColor();

public slots:
    void slotButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CustomLabelColor(QWidget* parent = nullptr);
    // The button of the colour at that index of colors(), or null.
    QPushButton* colourButton(int index) const;
    // An arrow key moves among the colours, Enter picks the one with the focus; false for other keys.
    bool moveOrPick(QKeyEvent* key);

    QStringList m_colorList;
    QColor m_selectedColor;
};
