#pragma once
// A style over the application's style that draws item texts upright: a label the style turns with a
// vertical tab bar (west or east tabs) is drawn horizontally, left-aligned after a margin (0 centres
// it) and shortened with "..." when it does not fit. Texts not turned are drawn as the style would.
#include <QProxyStyle>

class ProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ProxyStyle(int textIndent = 10);
    ~ProxyStyle() override;

    // A tab of a vertical bar is as wide as its upright label needs and as tall as a line of it.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    // Notes the tab's box on the widget for the label drawn next (the base style turns the painter).
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    int m_textIndent;
    // The box of the vertical tab whose label is being drawn, in the painter's untransformed space.
    mutable QRect m_tabBox;
};
