#pragma once
// Paints an entry of the attachment strip (icon, name, size in grey; sensitive words of the name
// marked) and edits its shown name in place.
#include <QItemDelegate>

class AttachmentEditDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit AttachmentEditDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
