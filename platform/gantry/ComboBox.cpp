/*
 * A combo box with a QListView pop-up that ignores the wheel, leaving it to the parent, unless it
 * holds the focus.
 */
#include "ComboBox.h"

#include <QListView>
#include <QWheelEvent>

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setView(new QListView(this));
    setFocusPolicy(Qt::StrongFocus);
}

void ComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
