#pragma once
// Paints a drive row: a radio mark for the chosen drive, then its name, free and total space.
#include <QPoint>
#include <QStyledItemDelegate>

class QFontMetrics;

class UDiskDriverDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit UDiskDriverDelegate(QObject* parent = nullptr);
    ~UDiskDriverDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setPressPoint(int x, int y) { m_pressPoint = QPoint(x, y); }
    QPoint pressPoint() const { return m_pressPoint; }
    // The row's text in `room` pixels: the capacities stay whole, the drive's name gives way first.
    static QString shownText(const QFontMetrics& metrics, const QString& name, const QString& free,
                             const QString& total, int room);
    // Where the row's text stands in an item rectangle.
    static QRect textRect(const QRect& item);

signals:
    void sigDriverChecked(QModelIndex index);

private:
    QPoint m_pressPoint;
};
