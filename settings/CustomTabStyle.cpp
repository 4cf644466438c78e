#include "CustomTabStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOptionTab>

CustomTabStyle::CustomTabStyle(const QSize& tabSize, int textIndent)
    : ProxyStyle(textIndent)
    , m_tabSize(tabSize)
{
}

QSize CustomTabStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    if (type == CT_TabBarTab)
        return m_tabSize;
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CustomTabStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (element == CE_TabBarTabShape && tab) {
        // The selected tab white, the others the bar's colour; no frame.
        painter->fillRect(tab->rect, (tab->state & State_Selected) ? QColor(Qt::white) : QColor(0xec, 0xed, 0xee));
        // The bar holds the keyboard focus (reached with Tab: a click does not focus it): a ring in the
        // selection blue around the current tab, where the arrow keys act.
        if (tab->state & State_HasFocus) {
            painter->save();
            painter->setPen(QPen(QColor(0x2e, 0x94, 0xd1), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(tab->rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
        return;
    }
    ProxyStyle::drawControl(element, option, painter, widget);
}
