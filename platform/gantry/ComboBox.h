#pragma once
// A combo box whose pop-up list follows the style sheets and which ignores the mouse wheel unless
// it has the focus (scrolling a settings page does not change its choices).
#include <QComboBox>

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
