#pragma once
// A tab strip in the program's look: tabs keep their text width, no base line, hand cursor.
#include <QTabBar>

class TabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);
};
