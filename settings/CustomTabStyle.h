#pragma once
// Draws the labels of a west-side tab bar horizontally, each tab the size its style sheet gives it;
// the settings dialogs use it for their section and account tabs.
#include <QProxyStyle>

class CustomTabStyle : public QProxyStyle {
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
    int m_textIndent;
};
