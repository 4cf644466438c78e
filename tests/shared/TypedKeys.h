#pragma once
// Keys as a person types them into a window that just opened: each key goes to whatever has the
// keyboard focus at that moment (or, with no focus widget, to the active window), so that a key that
// closed the window or moved the focus shows in where the next one lands.
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace TypedKeys {

// The widget a key typed now reaches.
inline QWidget* target()
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// Types the text (Latin-1) key by key; stops when no window is there to take the keys.
inline void type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* w = target();
        if (!w)
            return;
        QTest::keyClicks(w, QString(c));
    }
}

inline void press(Qt::Key key)
{
    if (QWidget* w = target())
        QTest::keyClick(w, key);
}

}
