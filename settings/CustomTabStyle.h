#pragma once
// The tabs of a west-side tab bar of the settings dialogs: each tab the size given, the selected one
// white on the bar's grey, the labels drawn upright by the base style.
#include "gantry/ProxyStyle.h"

class CustomTabStyle : public ProxyStyle {
    Q_OBJECT
public:
    // tabSize: the size of one tab; textIndent: the label's left margin (0 centres it).
    explicit CustomTabStyle(const QSize& tabSize, int textIndent = 0);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    QSize m_tabSize;
};
