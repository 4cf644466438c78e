/*
 * Presses outside every row are dropped before the view's own handling. A press on a row first
 * stores its point in the drive delegate, when that is the view's delegate.
 */
#include "UDiskListView.h"

#include "UDiskDriverDelegate.h"

#include <QMouseEvent>

UDiskListView::UDiskListView(QWidget* parent)
    : QListView(parent)
{
}

UDiskListView::~UDiskListView() = default;

void UDiskListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    if (auto* delegate = qobject_cast<UDiskDriverDelegate*>(itemDelegate()))
        delegate->setPressPoint(event->pos().x(), event->pos().y());
    QAbstractItemView::mousePressEvent(event);
}
