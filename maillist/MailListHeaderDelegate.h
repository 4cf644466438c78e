#pragma once
// Painter of the mail list header's sections: the three status icons before the first text column,
// split lines elsewhere, then the title with the engine's sort arrow.
#include "gantry/HeaderDelegate.h"

class MailListHeaderDelegate : public HeaderDelegate {
    Q_OBJECT
public:
    explicit MailListHeaderDelegate(QObject* parent = nullptr);
    ~MailListHeaderDelegate() override;

    void drawSection(QPainter* painter, const QStyleOptionViewItem& option, int logicalIndex) const override;
};
