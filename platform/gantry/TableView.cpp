/*
 * A QTableView that re-reads its whole model. Bus events on the chosen channel post a queued
 * requestReset to the view, which starts a 30 ms single-shot timer; when the timer fires,
 * resetModel runs.
 */
#include "TableView.h"

#include "HeaderView.h"
#include "tessel/Notify.h"

#include <QItemSelectionModel>
#include <QTimer>

TableView::TableView(int resetChannel, QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new HeaderView(this));
    m_resetTimer = new QTimer(this);
    m_resetTimer->setSingleShot(true);
    connect(m_resetTimer, &QTimer::timeout, this, &TableView::resetModel);
    if (resetChannel >= 0 && resetChannel < NOTIFY_TYPE_COUNT) {
        AddNotify(static_cast<NotifyType>(resetChannel), &TableView::notifyCallback, this);
        m_subscribed = true;
    }
}

TableView::~TableView()
{
    if (m_subscribed)
        DeleteNotify(&TableView::notifyCallback, this);
}

void TableView::notifyCallback(int, void*, void* context)
{
    if (context)
        QMetaObject::invokeMethod(static_cast<TableView*>(context), "requestReset", Qt::QueuedConnection);
}

void TableView::requestReset()
{
    // A running timer is not restarted: a burst of events within 30 ms produces one reset, 30 ms
    // after the first event.
    if (!m_resetTimer->isActive())
        m_resetTimer->start(30);
}

void TableView::resetModel()
{
    if (!model())
        return;
    if (selectionModel())
        selectionModel()->reset();
    horizontalHeader()->reset();
    verticalHeader()->reset();
    reset();
    viewport()->update();
    emit sigSelectionChanged();
}

void TableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    emit sigSelectionChanged();
}
