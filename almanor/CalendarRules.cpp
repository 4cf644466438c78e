/*
 * Holds the calendar page's rules as window-free functions. They turn local days, months and
 * six-week grids into millisecond ranges, pick and order the events that touch a day, map reminder
 * choices to times and back, check entered events, and lay out event bars in a grid cell.
 * cellEvents is used for both painting and hit testing, so a click always lands on the bar that
 * was drawn there.
 */
#include "CalendarRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace CalendarRules {

static QString tr(const char* text)
{
    // Uses the "CalendarPage" context, so these strings share the page's translations.
    return QCoreApplication::translate("CalendarPage", text);
}

static qint64 startOf(const QDate& day)
{
    // Each boundary is its own local midnight, so a day across a daylight-saving change is 23 or
    // 25 hours long rather than a fixed 24.
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

QPair<qint64, qint64> dayRange(const QDate& day)
{
    return {startOf(day), startOf(day.addDays(1))};
}

QPair<qint64, qint64> monthRange(const QDate& anyDayOfMonth)
{
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    return {startOf(first), startOf(first.addMonths(1))};
}

QPair<qint64, qint64> monthGridRange(const QDate& anyDayOfMonth, Qt::DayOfWeek firstDayOfWeek)
{
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    // Counts the days back to the week's first day. If the 1st is a Wednesday (3) and weeks start
    // on Monday (1), then (3 - 1 + 7) % 7 = 2, and the grid starts two days earlier. The +7 keeps
    // the result non-negative.
    const int back = (first.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    const QDate gridStart = first.addDays(-back);
    return {startOf(gridStart), startOf(gridStart.addDays(42))};
}

QVector<CalendarEvent> eventsOnDay(const QVector<CalendarEvent>& events, const QDate& day)
{
    const QPair<qint64, qint64> range = dayRange(day);
    QVector<CalendarEvent> out;
    for (const CalendarEvent& e : events) {
        // An end at or before the start is treated as a point in time and belongs only to the day
        // holding its start.
        const bool instant = e.end <= e.start;
        const bool overlaps = instant ? (e.start >= range.first && e.start < range.second)
                                      : (e.start < range.second && e.end > range.first);
        if (overlaps)
            out << e;
    }
    // All-day events come first, then the rest by start; the stable sort keeps the input order
    // among equal starts.
    std::stable_sort(out.begin(), out.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        if (a.allDay != b.allDay)
            return a.allDay;
        return a.start < b.start;
    });
    return out;
}

QList<int> reminderChoices()
{
    return {-1, 0, 5, 15, 30, 60, 1440};
}

qint64 remindTime(qint64 start, int minutesBefore)
{
    // For 15 minutes, 15 × 60,000 = 900,000 ms before the start.
    return minutesBefore < 0 ? -1 : start - qint64(minutesBefore) * 60000;
}

int reminderChoiceOf(qint64 start, qint64 remind)
{
    if (remind < 0)
        return -1;
    // Only an exact match counts, so a reminder set elsewhere to, say, 10 minutes gives -1.
    for (int choice : reminderChoices())
        if (choice >= 0 && remindTime(start, choice) == remind)
            return choice;
    return -1;
}

QString eventProblem(const QString& title, qint64 start, qint64 end)
{
    if (title.trimmed().isEmpty())
        return tr("Please enter a title.");
    // An end equal to the start is allowed, giving an instant event.
    if (end < start)
        return tr("The event ends before it starts.");
    return QString();
}

QString timeText(const CalendarEvent& event, const QDate& shownDay)
{
    if (event.allDay)
        return tr("All day");
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(event.start, Qt::LocalTime);
    // An end before the start is raised to the start, so the end text is never earlier than the
    // start text.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(std::max(event.end, event.start), Qt::LocalTime);
    const QLocale locale;
    auto text = [&](const QDateTime& t) {
        return t.date() == shownDay ? t.toString(QStringLiteral("HH:mm"))
                                    : locale.toString(t.date(), QLocale::ShortFormat) + t.toString(QStringLiteral(" HH:mm"));
    };
    if (event.end <= event.start)
        return text(start);
    return text(start) + QStringLiteral(" - ") + text(end);
}

CellEvents cellEvents(const QRect& cell, int fontHeight, int count)
{
    CellEvents out;
    const int line = fontHeight + 2;
    // In a cell from y 0 to 79 with fontHeight 12, lines are 14 px and bars start at 18. For 5
    // events, bars go at 18, 32, 46 and 60. The fifth would end at 88, past 77, so "+N more" is
    // placed at y 65, over the fourth bar.
    int y = cell.top() + fontHeight + 6;
    for (int i = 0; i < count; ++i) {
        if (y + line > cell.bottom() - 2) {
            out.more = QRect(cell.left() + 6, cell.bottom() - line, cell.width() - 12, line);
            break;
        }
        out.bars.append(QRect(cell.left() + 4, y, cell.width() - 8, line - 1));
        y += line;
    }
    return out;
}

int eventIndexAt(const QRect& cell, int fontHeight, int count, const QPoint& point)
{
    const CellEvents layout = cellEvents(cell, fontHeight, count);
    // The "+N more" line is drawn over whatever lies beneath it.
    if (layout.more.contains(point))
        return -1;
    for (int i = 0; i < layout.bars.size(); ++i)
        if (layout.bars.at(i).contains(point))
            return i;
    return -1;
}

} // namespace CalendarRules
