#include "MyProxyStyle.h"

#include "gantry/UiHelpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

MyProxyStyle::~MyProxyStyle() = default;

void MyProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element == QStyle::PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void MyProxyStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Every widget passes here once it is polished, so no field with a hint is left out, whichever window
    // made it: the common style sheet's text colour alone would draw the hint like a typed value.
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        SetHintColour(widget);
}
