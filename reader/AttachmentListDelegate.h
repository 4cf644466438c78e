#pragma once
// Paints one attachment item: a rounded-off box with the file icon, the name (search keys
// highlighted) and the size in grey; blue when selected, light blue under the mouse.
#include "gantry/ItemDelegate.h"

class AttachmentListDelegate : public ItemDelegate
{
    Q_OBJECT
public:
    explicit AttachmentListDelegate(QObject* parent = nullptr);
    ~AttachmentListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
