#pragma once
// A splitter with a one-pixel handle whose panes cannot be collapsed away.
#include <QSplitter>

class Splitter : public QSplitter {
    Q_OBJECT
public:
    explicit Splitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    void addWidget(QWidget* widget);
};
