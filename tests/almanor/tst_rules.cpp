// The calendar page's decisions: day and month ranges, events of a day, reminders, entry checks.
#include "CalendarRules.h"

#include <QDateTime>
#include <QtTest>

namespace {

// Local-time instant in milliseconds, the same unit the rules use for event times.
qint64 at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toMSecsSinceEpoch();
}

CalendarEvent makeEvent(int id, qint64 start, qint64 end, bool allDay = false)
{
    CalendarEvent e;
    e.id = id;
    // The title carries the id, so a failing comparison shows which event it is.
    e.title = QStringLiteral("e%1").arg(id);
    e.start = start;
    e.end = end;
    e.allDay = allDay;
    return e;
}

} // namespace

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void ranges();
    void monthGrid();
    void eventsOnDay_data();
    void eventsOnDay();
    void allDayFirst();
    void reminders_data();
    void reminders();
    void eventProblem_data();
    void eventProblem();
    void eventIndexAt_data();
    void eventIndexAt();
};

void TestRules::ranges()
{
    // Ranges run from the first midnight to the next one; a December month range ends on the 1st
    // of January of the following year.
    QCOMPARE(CalendarRules::dayRange(QDate(2026, 3, 5)), qMakePair(at(2026, 3, 5), at(2026, 3, 6)));
    QCOMPARE(CalendarRules::monthRange(QDate(2026, 2, 17)), qMakePair(at(2026, 2, 1), at(2026, 3, 1)));
    QCOMPARE(CalendarRules::monthRange(QDate(2026, 12, 31)), qMakePair(at(2026, 12, 1), at(2027, 1, 1)));
}

void TestRules::monthGrid()
{
    // December 2026 starts on a Tuesday: a Monday grid starts on 30 November and spans six weeks.
    const QPair<qint64, qint64> grid = CalendarRules::monthGridRange(QDate(2026, 12, 14), Qt::Monday);
    QCOMPARE(grid.first, at(2026, 11, 30));
    // The end is exclusive: 30 November plus 42 days is 11 January.
    QCOMPARE(grid.second, at(2027, 1, 11));
    // A month that starts on the week's first day starts the grid on its first.
    QCOMPARE(CalendarRules::monthGridRange(QDate(2026, 6, 20), Qt::Monday).first, at(2026, 6, 1));
    QCOMPARE(CalendarRules::monthGridRange(QDate(2026, 11, 20), Qt::Sunday).first, at(2026, 11, 1));
}

void TestRules::eventsOnDay_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("on5th");
    QTest::addColumn<bool>("on6th");
    QTest::newRow("inside the 5th") << at(2026, 3, 5, 9) << at(2026, 3, 5, 10) << true << false;
    // An event belongs to each day whose midnight-to-midnight span it overlaps; one ending exactly
    // at midnight does not reach the next day.
    QTest::newRow("over midnight") << at(2026, 3, 5, 22) << at(2026, 3, 6, 1) << true << true;
    QTest::newRow("ends at midnight") << at(2026, 3, 5, 22) << at(2026, 3, 6) << true << false;
    QTest::newRow("whole 5th") << at(2026, 3, 5) << at(2026, 3, 6) << true << false;
    // An event of no duration at midnight belongs to the day it starts on, not to the one before.
    QTest::newRow("no duration at midnight") << at(2026, 3, 6) << at(2026, 3, 6) << false << true;
    QTest::newRow("days before") << at(2026, 3, 1, 9) << at(2026, 3, 2, 9) << false << false;
    QTest::newRow("spans both") << at(2026, 3, 4) << at(2026, 3, 8) << true << true;
}

void TestRules::eventsOnDay()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, on5th);
    QFETCH(bool, on6th);
    const QVector<CalendarEvent> events{makeEvent(1, start, end)};
    QCOMPARE(CalendarRules::eventsOnDay(events, QDate(2026, 3, 5)).size(), on5th ? 1 : 0);
    QCOMPARE(CalendarRules::eventsOnDay(events, QDate(2026, 3, 6)).size(), on6th ? 1 : 0);
}

void TestRules::allDayFirst()
{
    // Given out of order: the whole-day event last, the timed ones late before early.
    const QVector<CalendarEvent> events{makeEvent(1, at(2026, 3, 5, 14), at(2026, 3, 5, 15)),
                                        makeEvent(2, at(2026, 3, 5, 8), at(2026, 3, 5, 9)),
                                        makeEvent(3, at(2026, 3, 5), at(2026, 3, 6), true)};
    const QVector<CalendarEvent> day = CalendarRules::eventsOnDay(events, QDate(2026, 3, 5));
    QCOMPARE(day.size(), 3);
    QCOMPARE(day[0].id, 3);
    QCOMPARE(day[1].id, 2);
    // Whole-day events come first, then timed ones by start time.
    QCOMPARE(day[2].id, 1);
    QCOMPARE(CalendarRules::timeText(day[0], QDate(2026, 3, 5)), QStringLiteral("All day"));
    QCOMPARE(CalendarRules::timeText(day[1], QDate(2026, 3, 5)), QStringLiteral("08:00 - 09:00"));
}

void TestRules::reminders_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<qint64>("remind");
    const qint64 start = at(2026, 3, 5, 9);
    // The choice is in minutes before the start, -1 for none; remind = start - choice * 60000, so
    // 15 minutes gives start - 900,000.
    QTest::newRow("none") << -1 << qint64(-1);
    QTest::newRow("at the start") << 0 << start;
    QTest::newRow("15 minutes") << 15 << start - 15 * 60000;
    QTest::newRow("a day") << 1440 << start - qint64(1440) * 60000;
}

void TestRules::reminders()
{
    QFETCH(int, choice);
    QFETCH(qint64, remind);
    const qint64 start = at(2026, 3, 5, 9);
    QCOMPARE(CalendarRules::remindTime(start, choice), remind);
    // reminderChoiceOf must turn the stored time back into the choice that produced it.
    QCOMPARE(CalendarRules::reminderChoiceOf(start, remind), choice);
    QVERIFY(CalendarRules::reminderChoices().contains(choice));
    // A reminder time no choice gives reads as none.
    QCOMPARE(CalendarRules::reminderChoiceOf(start, start - 7 * 60000), -1);
}

void TestRules::eventProblem_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("ok");
    QTest::newRow("fine") << "Dentist" << qint64(1000) << qint64(2000) << true;
    // start equal to end is accepted; only an end before the start is refused.
    QTest::newRow("no duration") << "Call" << qint64(1000) << qint64(1000) << true;
    // A title of only spaces counts as empty.
    QTest::newRow("empty title") << "  " << qint64(1000) << qint64(2000) << false;
    QTest::newRow("ends before start") << "Dentist" << qint64(2000) << qint64(1000) << false;
}

void TestRules::eventProblem()
{
    QFETCH(QString, title);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, ok);
    // An empty problem text means the entry is accepted.
    QCOMPARE(CalendarRules::eventProblem(title, start, end).isEmpty(), ok);
}

// A cell of 100 x 100 at the origin and a font 10 px high: the day's number above y 16, then bars 11 px high
// every 12 px (16..26, 28..38, ... 76..86); with seven events the sixth bar is the last that fits and the
// line "+1 more" takes y 87..98.
void TestRules::eventIndexAt_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("index");
    QTest::newRow("the day's number") << 2 << QPoint(8, 5) << -1;
    QTest::newRow("the first event's bar") << 2 << QPoint(50, 20) << 0;
    QTest::newRow("the second event's bar") << 2 << QPoint(50, 30) << 1;
    // y 27 falls in the gap between the first bar (16..26) and the second (28..38).
    QTest::newRow("between two bars") << 2 << QPoint(50, 27) << -1;
    // With two events the bars end at y 38, so y 45 is free space.
    QTest::newRow("below the last bar") << 2 << QPoint(50, 45) << -1;
    // x 2 lies left of where the bars are hit, though y 20 is within the first bar's rows.
    QTest::newRow("beside a bar") << 2 << QPoint(2, 20) << -1;
    QTest::newRow("a day without events") << 0 << QPoint(50, 20) << -1;
    // y 80 lies in the sixth bar, 76..86, which is index 5.
    QTest::newRow("the last bar that fits") << 7 << QPoint(50, 80) << 5;
    QTest::newRow("the +1 more line") << 7 << QPoint(50, 92) << -1;
}

void TestRules::eventIndexAt()
{
    QFETCH(int, count);
    QFETCH(QPoint, point);
    QFETCH(int, index);
    // The cell is 100 x 100 at the origin with a font 10 px high, as laid out above.
    QCOMPARE(CalendarRules::eventIndexAt(QRect(0, 0, 100, 100), 10, count, point), index);
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
