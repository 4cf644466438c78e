#include "KeyboardFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>

namespace KeyboardFocus {

const char kProperty[] = "keyboardFocus";

namespace {

// The keys with which Qt itself moves the focus (QWidget's Tab handling, a button group's arrows).
bool movesFocus(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A key is delivered to the end before the next input event comes: a focus change in
            // between happens while this key is handled.
            m_movingKey = movesFocus(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            m_movingKey = false;
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void focusIn(QWidget* widget, Qt::FocusReason reason)
    {
        bool mark;
        switch (reason) {
        case Qt::MouseFocusReason:
            mark = false;
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            // Also how Qt passes the focus on from a field that was hidden or disabled: the person's
            // move only while a key that moves the focus is handled.
            mark = m_movingKey;
            break;
        case Qt::ActiveWindowFocusReason:   // the focus comes back as it was
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            return;
        default:   // a mnemonic, or the program's own choice
            mark = true;
            break;
        }
        if (widget->property(kProperty).toBool() == mark)
            return;
        widget->setProperty(kProperty, mark);
        // Style sheet rules on dynamic properties are matched when a widget is polished: the buttons'
        // rings come from the style sheets (panes draw theirs with FocusRing).
        if (!qobject_cast<QAbstractButton*>(widget))
            return;
        QStyle* style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
        widget->update();
    }

    bool m_movingKey = false;
};

} // namespace

void watch()
{
    static QPointer<Watcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
}

bool shown(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->property(kProperty).toBool();
}

} // namespace KeyboardFocus
