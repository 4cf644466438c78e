#include "OpeningFocus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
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

bool holdsHiddenText(const QWidget* widget)
{
    auto* line = qobject_cast<const QLineEdit*>(widget);
    return line && line->echoMode() != QLineEdit::Normal && !line->text().isEmpty();
}

namespace {

bool canTakeFocus(const QWidget* widget, const QWidget* container)
{
    return widget->isEnabled() && widget->isVisibleTo(container) && (widget->focusPolicy() & Qt::TabFocus);
}

// The first widget inside the container, in its window's tab chain, that can have the focus and passes
// the test.
template <typename Test>
QWidget* firstInChain(QWidget* container, Test test)
{
    if (!container)
        return nullptr;
    // The chain runs through the whole window and back: a part's children need not follow it at once.
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        // isAncestorOf stops at window borders: a pop-up or dialog of the window is not inside it.
        if (!container->isAncestorOf(w) || !canTakeFocus(w, container))
            continue;
        if (test(w))
            return w;
    }
    return nullptr;
}

}

QWidget* firstField(QWidget* container)
{
    return firstInChain(container, [](const QWidget* w) { return takesTypedText(w) && !holdsHiddenText(w); });
}

QWidget* firstList(QWidget* container)
{
    return firstInChain(container, [](const QWidget* w) {
        // Only one that shows a row chosen: taking the focus makes a view choose its first row, which a
        // window that opens with nothing chosen (a manager's Edit and Delete off) does not want.
        auto* view = qobject_cast<const QAbstractItemView*>(w);
        return view && view->currentIndex().isValid();
    });
}

QWidget* choose(QWidget* window, const QPushButton* defaultButton)
{
    if (!window)
        return nullptr;
    QWidget* current = window->focusWidget();
    const bool currentUsable = current && current != window && current->isEnabled() && current->isVisibleTo(window)
                               && !holdsHiddenText(current);
    if (currentUsable && (!qobject_cast<QAbstractButton*>(current) || current == defaultButton))
        return current;
    if (QWidget* field = firstField(window))
        return field;
    if (QWidget* list = firstList(window))
        return list;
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
