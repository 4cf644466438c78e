#include "ProxyStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTransform>

ProxyStyle::ProxyStyle(int textIndent)
    : QProxyStyle(nullptr)
    , m_textIndent(textIndent)
{
}

ProxyStyle::~ProxyStyle() = default;

QSize ProxyStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (type != CT_TabBarTab || !tab)
        return base;
    switch (tab->shape) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast: {
        const int text = option->fontMetrics.horizontalAdvance(tab->text);
        return QSize(qMax(base.width(), text + qMax(m_textIndent, 4) + 8), qMax(option->fontMetrics.height() + 12, 24));
    }
    default:
        return base;
    }
}

void ProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (element != CE_TabBarTabLabel || !tab) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    m_tabBox = painter->worldTransform().mapRect(QRectF(tab->rect)).toAlignedRect();
    QProxyStyle::drawControl(element, option, painter, widget);
    m_tabBox = QRect();
}

void ProxyStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                              const QString& text, QPalette::ColorRole textRole) const
{
    const QTransform turned = painter->worldTransform();
    // Only a quarter turn (a vertical tab's label) is undone; any other text is drawn as it comes.
    if (text.isEmpty() || qFuzzyIsNull(turned.m12()) || !qFuzzyIsNull(turned.m11())) {
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
        return;
    }
    // The label goes flat into its tab's box (the text box the base style gives is laid out along
    // the turned tab); without a noted tab, into the turned text box as it lies on the widget.
    const QRect box = m_tabBox.isValid() ? m_tabBox : turned.mapRect(QRectF(rect)).toAlignedRect();
    painter->save();
    painter->resetTransform();
    const QRect area = box.adjusted(m_textIndent, 0, -4, 0);
    const QString shown = QFontMetrics(painter->font()).elidedText(text, Qt::ElideMiddle, area.width());
    const int align = (m_textIndent > 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    QProxyStyle::drawItemText(painter, area, align | (flags & Qt::TextShowMnemonic), pal, enabled, shown, textRole);
    painter->restore();
}
