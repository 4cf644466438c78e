/*
 * A header that hands section painting to a HeaderDelegate and tracks the section under the mouse.
 * Mouse moves update m_hoverSection and repaint, and leaving the header resets it to -1.
 * paintSection builds an item option that carries State_MouseOver only for that section.
 */
#include "HeaderView.h"

#include "HeaderDelegate.h"

#include <QMouseEvent>
#include <QPainter>

HeaderView::HeaderView(QWidget* parent, Qt::Orientation orientation)
    : QHeaderView(orientation, parent)
{
    setItemDelegate(new HeaderDelegate(this));
    // Mouse tracking is needed so that moves without a pressed button reach mouseMoveEvent.
    setMouseTracking(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void HeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    auto* delegate = qobject_cast<HeaderDelegate*>(itemDelegate());
    // Another kind of delegate, or an invalid rectangle, falls back to QHeaderView's own painting.
    if (!delegate || !rect.isValid()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = rect;
    option.widget = this;
    option.font = font();
    // initFrom sets the hover state for the whole widget, so it is cleared here and set again only
    // for the hovered section.
    option.state &= ~QStyle::State_MouseOver;
    if (logicalIndex == m_hoverSection)
        option.state |= QStyle::State_MouseOver;
    painter->save();
    delegate->drawSection(painter, option, logicalIndex);
    painter->restore();
}

void HeaderView::mouseMoveEvent(QMouseEvent* event)
{
    // logicalIndexAt returns -1 where there is no section.
    const int section = logicalIndexAt(event->pos());
    if (section != m_hoverSection) {
        m_hoverSection = section;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void HeaderView::leaveEvent(QEvent* event)
{
    m_hoverSection = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}
