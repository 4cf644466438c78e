/*
 * A QSplitter with a one-pixel handle; addWidget marks each added pane as not collapsible.
 */
#include "Splitter.h"

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
}

void Splitter::addWidget(QWidget* widget)
{
    QSplitter::addWidget(widget);
    setCollapsible(indexOf(widget), false);
}
