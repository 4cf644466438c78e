#pragma once
// A pop-up grid for choosing the size of a table to insert: the cells under the mouse light up
// and a click reports rows and columns.
#include "QssWidget.h"

class CustomTable : public QssWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 10;
    static constexpr int kCell = 18;
    static constexpr int kMargin = 8;
    static constexpr int kCaption = 24;

    explicit CustomTable(QWidget* parent = nullptr);

    // Rows and columns (1-based) of the cell at a position, or (0, 0) outside the grid.
    static QPair<int, int> cellAt(const QPoint& pos);
    QPair<int, int> highlighted() const { return m_current; }

signals:
    void sigCreateTable(int rows, int columns);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPair<int, int> m_current{0, 0};
};
