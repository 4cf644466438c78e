/*
 * A list widget that emits sigResize with the new size after each resize.
 */
#include "ListWidget.h"

#include <QResizeEvent>

ListWidget::ListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

void ListWidget::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    emit sigResize(event->size());
}
