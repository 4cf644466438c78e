#pragma once
// Paints an account row of the account page: its check mark, its address and its mail in the range.
#include <QPoint>
#include <QStyledItemDelegate>

class UDiskSelectListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit UDiskSelectListDelegate(QObject* parent = nullptr);
    ~UDiskSelectListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setPressPoint(int x, int y) { m_pressPoint = QPoint(x, y); }

signals:
    void sigAccountChecked(QModelIndex index);
    void sigSelectLogin(QModelIndex index);

private:
    QPoint m_pressPoint;
};
