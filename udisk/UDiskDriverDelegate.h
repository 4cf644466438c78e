#pragma once
// Paints a drive row: a radio mark for the chosen drive, then its name, free and total space.
#include <QPoint>
#include <QStyledItemDelegate>

class UDiskDriverDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit UDiskDriverDelegate(QObject* parent = nullptr);
    ~UDiskDriverDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setPressPoint(int x, int y) { m_pressPoint = QPoint(x, y); }
    QPoint pressPoint() const { return m_pressPoint; }

signals:
    void sigDriverChecked(QModelIndex index);

private:
    QPoint m_pressPoint;
};
