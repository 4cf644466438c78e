#pragma once
// The application style: the platform's default style without focus frames, and every field's hint
// (placeholder text) drawn grey, whatever text colour a style sheet gives the field.
#include <QProxyStyle>

class MyProxyStyle : public QProxyStyle {
public:
    MyProxyStyle() = default;
    ~MyProxyStyle() override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
};
