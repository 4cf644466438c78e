#pragma once
// A header whose sections are painted by its HeaderDelegate (one is created for it; a subclass
// may set its own with setItemDelegate).
#include <QHeaderView>

class HeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit HeaderView(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_hoverSection = -1;
};
