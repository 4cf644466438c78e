#include "CustomTabStyle.h"

#include <QPainter>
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
        return;
    }
    ProxyStyle::drawControl(element, option, painter, widget);
}
