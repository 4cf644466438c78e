#pragma once
// The one colour picker of the program: a pop-up grid of colours with a "More Colors..." choice.
// Several buttons share it; setBtnType tells which one opened it, and sigSelectColor reports that
// type with the colour the user picked (getColor).
#include "QssWidget.h"

#include <QColor>

class CustomColor : public QssWidget {
    Q_OBJECT
public:
    static CustomColor* getInstance();

    void setBtnType(int type) { m_type = type; }
    int btnType() const { return m_type; }
    // The last colour picked; invalid before the first pick.
    QColor getColor() const { return m_colour; }
    // Picks a colour as a click would (used by the grid's buttons).
    void pick(const QColor& colour);

    static QList<QColor> paletteColors();

signals:
    void sigSelectColor(int type);

private:
    CustomColor();

    int m_type = 0;
    QColor m_colour;
};
