#pragma once
// The month grid of the calendar page: each day cell shows its number and the titles of its events.
#include "marrow/ServiceRecords.h"

#include <QCalendarWidget>
#include <QVector>

class QAbstractItemView;

class MonthView : public QCalendarWidget {
    Q_OBJECT
public:
    explicit MonthView(QWidget* parent = nullptr);
    // The events of the shown weeks; the cells repaint.
    void setEvents(const QVector<CalendarEvent>& events);
    const QVector<CalendarEvent>& events() const { return m_events; }
    // The grid of day cells (the calendar's own view), whose viewport takes the clicks.
    QAbstractItemView* grid() const { return m_grid; }
    // The id of the event whose title bar the day's cell (`cell`, in the grid viewport's coordinates) shows at
    // `point`; -1 for the cell's free space.
    int eventAt(const QDate& day, const QRect& cell, const QPoint& point) const;

signals:
    // A double-click on an event's title bar.
    void eventActivated(int eventId);
    // A double-click on a day's free space, or Enter on the chosen day.
    void dayActivated(const QDate& day);

protected:
    void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVector<CalendarEvent> m_events;
    QAbstractItemView* m_grid = nullptr;
    int m_clickedEvent = -1;       // the event under a double-click while the calendar handles it
    bool m_delivering = false;
};
