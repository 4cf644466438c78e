#pragma once
// A drive list that ignores presses below its rows and hands each press point to the drive-row painter.
#include <QListView>

class UDiskListView : public QListView {
    Q_OBJECT
public:
    explicit UDiskListView(QWidget* parent = nullptr);
    ~UDiskListView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
