#pragma once
// The month grid of the calendar page: each day cell shows its number and the titles of its events.
#include "marrow/ServiceRecords.h"

#include <QCalendarWidget>
#include <QVector>

class MonthView : public QCalendarWidget {
    Q_OBJECT
public:
    explicit MonthView(QWidget* parent = nullptr);
    // The events of the shown weeks; the cells repaint.
    void setEvents(const QVector<CalendarEvent>& events);
    const QVector<CalendarEvent>& events() const { return m_events; }

protected:
    void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;

private:
    QVector<CalendarEvent> m_events;
};
