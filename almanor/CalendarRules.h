#pragma once
// Decisions of the calendar page that need no window: time ranges of months and days in local time,
// which events fall on a day, reminder times, and what an entered event must satisfy.
#include "marrow/ServiceRecords.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QVector>

namespace CalendarRules {

// [start, end) of the local day, and of the local month that holds the date, in ms since the epoch (UTC).
QPair<qint64, qint64> dayRange(const QDate& day);
QPair<qint64, qint64> monthRange(const QDate& anyDayOfMonth);
// The six weeks a month view shows for the month, starting on the week's first day.
QPair<qint64, qint64> monthGridRange(const QDate& anyDayOfMonth, Qt::DayOfWeek firstDayOfWeek);

// The events that overlap the local day, by start. An event that ends exactly at midnight does not
// reach into the next day; an event without duration counts on the day it starts.
QVector<CalendarEvent> eventsOnDay(const QVector<CalendarEvent>& events, const QDate& day);

// The reminder choices in minutes before the start; -1: no reminder.
QList<int> reminderChoices();
// The reminder time for a start and a choice; -1 for no reminder.
qint64 remindTime(qint64 start, int minutesBefore);
// The choice that gives this reminder time, -1 when none does (no reminder, or an odd time).
int reminderChoiceOf(qint64 start, qint64 remind);

// The reason an entered event cannot be stored, empty when it can.
QString eventProblem(const QString& title, qint64 start, qint64 end);

// "09:00 - 10:30", "All day", or with a date when the event ends on another day.
QString timeText(const CalendarEvent& event, const QDate& shownDay);

// Where the month grid draws a day's `count` events in its cell, given the height of the events' font: a bar
// for each event that fits, top-down below the day's number (the first bars.size() events of the day, by
// start), and the line "+N more" at the cell's foot when some do not fit (an empty rectangle when all do).
struct CellEvents {
    QVector<QRect> bars;
    QRect more;
};
CellEvents cellEvents(const QRect& cell, int fontHeight, int count);
// The index among the day's events of the one whose bar holds the point; -1 for the cell's free space, its
// number and the "+N more" line.
int eventIndexAt(const QRect& cell, int fontHeight, int count, const QPoint& point);

} // namespace CalendarRules
