#include "CustomTabStyle.h"

#include <QPainter>
#include <QStyleOptionTab>

CustomTabStyle::CustomTabStyle(const QSize& tabSize, int textIndent)
    : QProxyStyle(nullptr)
    , m_tabSize(tabSize)
    , m_textIndent(textIndent)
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
    if (element == CE_TabBarTabLabel && tab) {
        if (tab->text.isEmpty())
            return;
        painter->save();
        const QRect area = tab->rect.adjusted(m_textIndent, 0, -4, 0);
        const int align = (m_textIndent > 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
        painter->setPen(tab->palette.color(QPalette::WindowText));
        const QString text = painter->fontMetrics().elidedText(tab->text, Qt::ElideMiddle, area.width());
        painter->drawText(area, align, text);
        painter->restore();
        return;
    }
    if (element == CE_TabBarTabShape && tab) {
        // The selected tab white, the others the bar's colour; no frame.
        painter->fillRect(tab->rect, (tab->state & State_Selected) ? QColor(Qt::white) : QColor(0xec, 0xed, 0xee));
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
