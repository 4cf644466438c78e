#pragma once
// Paints a row of the label manager: the label's colour chip and its name, on blue when selected.
#include "gantry/ItemDelegate.h"

class LabelManageDelegate : public ItemDelegate {
    Q_OBJECT
public:
    static constexpr QRgb kSelectedBackground = 0xff7698b9;

    explicit LabelManageDelegate(QObject* parent = nullptr);
    ~LabelManageDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
