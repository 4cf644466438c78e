#pragma once
// The advanced search grid: a list widget that reports every resize so its items can be re-sized.
#include <QListWidget>

class ListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr);

signals:
    void sigResize(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
