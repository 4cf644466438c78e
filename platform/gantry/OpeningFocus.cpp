#include "OpeningFocus.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace OpeningFocus {

bool takesTypedText(const QWidget* widget)
{
    if (!widget)
        return false;
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        // A combo box's own line is left out: typed keys there pick or change the box's entry.
        return !line->isReadOnly() && !qobject_cast<const QComboBox*>(line->parentWidget());
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    return false;
}

namespace {

bool canTakeFocus(const QWidget* widget, const QWidget* window)
{
    return widget->isEnabled() && widget->isVisibleTo(window) && (widget->focusPolicy() & Qt::TabFocus);
}

}

QWidget* firstField(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() != window || !canTakeFocus(w, window))
            continue;
        if (takesTypedText(w))
            return w;
    }
    return nullptr;
}

QWidget* choose(QWidget* window, const QPushButton* defaultButton)
{
    if (!window)
        return nullptr;
    QWidget* current = window->focusWidget();
    const bool currentUsable = current && current != window && current->isEnabled() && current->isVisibleTo(window);
    if (currentUsable && (!qobject_cast<QAbstractButton*>(current) || current == defaultButton))
        return current;
    if (QWidget* field = firstField(window))
        return field;
    if (defaultButton && defaultButton->isEnabled() && defaultButton->isVisibleTo(window))
        return const_cast<QPushButton*>(defaultButton);
    return window;
}

void apply(QWidget* window, const QPushButton* defaultButton)
{
    QWidget* target = choose(window, defaultButton);
    if (target && target != window->focusWidget())
        target->setFocus(Qt::ActiveWindowFocusReason);
}

}
