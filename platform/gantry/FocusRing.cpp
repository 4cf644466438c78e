/*
 * Keeps at most one hidden child widget per pane, found again by its object name, which paints a
 * two-pixel blue frame over the pane's edge. Its event filter watches the pane and its holders. On
 * each focus change it asks KeyboardFocus::shown whether any of them has a focus that came from
 * the keyboard, then either covers and raises over the pane or hides. attach creates the ring;
 * shown reads its visibility.
 */
#include "FocusRing.h"

#include "KeyboardFocus.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPen>
#include <QPointer>
#include <QWidget>

namespace FocusRing {

namespace {

const char kRingName[] = "focusRing";

class Ring : public QWidget {
public:
    Ring(QWidget* pane, const QList<QWidget*>& holders)
        : QWidget(pane)
        , m_pane(pane)
    {
        // ringOf finds the ring again by this object name.
        setObjectName(QLatin1String(kRingName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The pane comes first. Null holders and a repeat of the pane are dropped.
        m_holders << pane;
        for (QWidget* holder : holders)
            if (holder && holder != pane)
                m_holders << holder;
        for (const QPointer<QWidget>& holder : m_holders)
            holder->installEventFilter(this);
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            follow();
            break;
        case QEvent::Resize:
        case QEvent::ChildAdded:   // a later child of the pane would lie over the ring
            // A resize or a new child matters only while the ring is shown; follow() refits or
            // hides it.
            if (watched == m_pane && isVisible())
                follow();
            break;
        default:
            break;
        }
        // Returns false so the watched widgets still receive every event.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor(0x2e, 0x94, 0xd1), 2));
        painter.setBrush(Qt::NoBrush);
        // The rectangle is inset by one pixel so the 2-pixel pen stays inside the ring.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    void follow()
    {
        // The focus is set before FocusIn comes, the property by the watcher as FocusIn is delivered.
        bool on = false;
        // The ring shows if any one holder has such a focus.
        for (const QPointer<QWidget>& holder : m_holders)
            on = on || KeyboardFocus::shown(holder);
        if (on) {
            setGeometry(m_pane->rect());
            // Raising keeps the ring above children added to the pane after it.
            raise();
        }
        setVisible(on);
    }

    QWidget* m_pane;
    QList<QPointer<QWidget>> m_holders;
};

QWidget* ringOf(const QWidget* widget)
{
    // Only direct children are searched, so the ring of a nested pane is not taken for this
    // widget's ring.
    return widget ? widget->findChild<QWidget*>(QLatin1String(kRingName), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void attach(QWidget* widget, const QList<QWidget*>& holders)
{
    if (!widget || ringOf(widget))
        return;
    new Ring(widget, holders);
}

bool shown(const QWidget* widget)
{
    const QWidget* ring = ringOf(widget);
    return ring && ring->isVisible();
}

}
