#pragma once
// The application style: the platform's default style without focus frames.
#include <QProxyStyle>

class MyProxyStyle : public QProxyStyle {
public:
    MyProxyStyle() = default;
    ~MyProxyStyle() override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
