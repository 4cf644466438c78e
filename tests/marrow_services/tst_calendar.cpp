// The local calendar: groups per account, events that survive a restart, reminders, refusals of bad
// events, and server synchronisation that answers "not supported" instead of pretending.
#include "../marrow/MarrowTestEnv.h"

#include "marrow/ICalendar.h"
#include "tessel/Singleton.h"

#include <QtTest>

using namespace MarrowTest;

namespace {
// One hour in milliseconds (3,600,000). All event times are milliseconds since the epoch, as t0
// below is.
const qint64 kHour = 3600 * 1000;

// remind defaults to -1. The reminders test adds an event with that value and expects it to be
// left out of the next reminder time.
CalendarEvent makeEvent(int calendar, const QString& title, qint64 start, qint64 end, qint64 remind = -1)
{
    CalendarEvent e;
    e.calendar = calendar;
    e.title = title;
    e.start = start;
    e.end = end;
    e.remind = remind;
    return e;
}
}

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void groupsPerAccount()
    {
        Env env;
        QVERIFY(env.started);
        const int a = env.addAccount(QStringLiteral("cal@example.com"));
        const int b = env.addAccount(QStringLiteral("two@example.com"));
        ICalendar* cal = Singleton<ICalendar>::instance();
        int id = -1;
        // An account has no calendar group until one is made; the lookup fails and leaves id at
        // -1.
        QVERIFY(!cal->getCalendarIDByAccountID(a, id));
        QCOMPARE(id, -1);
        const int g = cal->newCalendarGroup(0, QStringLiteral("cal@example.com"), a);
        QVERIFY(g > 0);
        QVERIFY(cal->getCalendarIDByAccountID(a, id));
        QCOMPARE(id, g);
        QCOMPARE(cal->newCalendarGroup(0, QStringLiteral("x"), 987654), -1);   // no such account
        // A name of only spaces is refused, as is an unknown account id on the line above.
        QCOMPARE(cal->newCalendarGroup(0, QStringLiteral("  "), a), -1);
        // server synchronisation is not available and says so; the local groups are made anyway
        QVERIFY(!cal->syncAllAccount());
        // Account b has a group after syncAllAccount, even though that call returned false.
        QVERIFY(cal->getCalendarIDByAccountID(b, id));
        QVERIFY(id != g);
        QVERIFY(!cal->syncGroup(g));
        QVERIFY(!cal->login(a));
        // Two groups in total: one for each account.
        QCOMPARE(cal->calendarGroups().size(), 2);
    }

    void eventsRoundTrip()
    {
        Env env;
        QVERIFY(env.started);
        const int a = env.addAccount(QStringLiteral("cal@example.com"));
        ICalendar* cal = Singleton<ICalendar>::instance();
        const int g = cal->newCalendarGroup(0, QStringLiteral("Mine"), a);
        // Fixed start time: 1 May 2030, 09:00 UTC.
        const qint64 t0 = QDateTime(QDate(2030, 5, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
        CalendarEvent e = makeEvent(g, QStringLiteral("Dentist"), t0, t0 + kHour, t0 - kHour);
        e.location = QStringLiteral("Main St. 1");
        e.notes = QStringLiteral("bring card");
        const int id = cal->addEvent(e);
        QVERIFY(id > 0);
        const int late = cal->addEvent(makeEvent(g, QStringLiteral("Late"), t0 + 5 * kHour, t0 + 6 * kHour));
        const int early = cal->addEvent(makeEvent(g, QStringLiteral("Early"), t0 - 5 * kHour, t0 - 4 * kHour));
        QVERIFY(late > 0 && early > 0);

        env.restart();
        QVERIFY(env.started);
        // The singleton is fetched again after each restart instead of reusing the earlier
        // pointer.
        cal = Singleton<ICalendar>::instance();
        const CalendarEvent back = cal->event(id);
        QCOMPARE(back.title, QStringLiteral("Dentist"));
        QCOMPARE(back.location, QStringLiteral("Main St. 1"));
        QCOMPARE(back.notes, QStringLiteral("bring card"));
        QCOMPARE(back.start, t0);
        QCOMPARE(back.end, t0 + kHour);
        QCOMPARE(back.remind, t0 - kHour);
        // by start, and only those overlapping the range
        QVector<CalendarEvent> day = cal->events(g, t0 - 6 * kHour, t0 + 7 * kHour);
        // Range t0-6h to t0+7h holds Early (t0-5h to t0-4h), Dentist (t0 to t0+1h) and Late (t0+5h
        // to t0+6h). They come back ordered by start.
        QCOMPARE(day.size(), 3);
        QCOMPARE(day[0].id, early);
        QCOMPARE(day[1].id, id);
        QCOMPARE(day[2].id, late);
        QCOMPARE(cal->events(g, t0 + kHour, t0 + 2 * kHour).size(), 0);   // ends exactly where the range starts
        // Calendar -1 searches all groups. The window t0+30min to t0+31min overlaps only the
        // Dentist event.
        QCOMPARE(cal->events(-1, t0 + 30 * 60 * 1000, t0 + 31 * 60 * 1000).size(), 1);

        CalendarEvent moved = back;
        moved.start = t0 + 10 * kHour;
        moved.end = t0 + 11 * kHour;
        QVERIFY(cal->modifyEvent(moved));
        // Moved to t0+10h to t0+11h, the event falls outside the range, leaving two.
        QCOMPARE(cal->events(g, t0 - 6 * kHour, t0 + 7 * kHour).size(), 2);
        QVERIFY(cal->deleteEvent(late));
        // A second delete of the same id returns false.
        QVERIFY(!cal->deleteEvent(late));
        env.restart();
        cal = Singleton<ICalendar>::instance();
        QCOMPARE(cal->event(id).start, t0 + 10 * kHour);
        // A deleted or unknown event comes back with id -1.
        QCOMPARE(cal->event(late).id, -1);
    }

    void badEventsRefused_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("knownCalendar");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fine") << "A" << qint64(1000) << qint64(2000) << true << true;
        // A zero-length event is accepted; only an end before the start is refused.
        QTest::newRow("no length") << "A" << qint64(1000) << qint64(1000) << true << true;
        QTest::newRow("ends before start") << "A" << qint64(2000) << qint64(1000) << true << false;
        QTest::newRow("blank title") << "   " << qint64(1000) << qint64(2000) << true << false;
        // The calendar is g+100, an id with no group behind it.
        QTest::newRow("unknown calendar") << "A" << qint64(1000) << qint64(2000) << false << false;
    }
    void badEventsRefused()
    {
        QFETCH(QString, title);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(bool, knownCalendar);
        QFETCH(bool, accepted);
        Env env;
        const int a = env.addAccount(QStringLiteral("cal@example.com"));
        ICalendar* cal = Singleton<ICalendar>::instance();
        const int g = cal->newCalendarGroup(0, QStringLiteral("Mine"), a);
        QString error;
        const int id = cal->addEvent(makeEvent(knownCalendar ? g : g + 100, title, start, end), &error);
        QCOMPARE(id > 0, accepted);
        // An error text is filled exactly when the event is refused.
        QCOMPARE(error.isEmpty(), accepted);
    }

    void reminders()
    {
        Env env;
        const int a = env.addAccount(QStringLiteral("cal@example.com"));
        ICalendar* cal = Singleton<ICalendar>::instance();
        const int g = cal->newCalendarGroup(0, QStringLiteral("Mine"), a);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // With no events, there is no next reminder: -1.
        QCOMPARE(cal->refreshReMindTime(), qint64(-1));
        cal->addEvent(makeEvent(g, QStringLiteral("past"), now - 3 * kHour, now - 2 * kHour, now - 4 * kHour));
        cal->addEvent(makeEvent(g, QStringLiteral("later"), now + 5 * kHour, now + 6 * kHour, now + 4 * kHour));
        const int soon = cal->addEvent(makeEvent(g, QStringLiteral("soon"), now + 2 * kHour, now + 3 * kHour, now + kHour));
        cal->addEvent(makeEvent(g, QStringLiteral("no reminder"), now + kHour / 2, now + kHour));
        // Candidate reminders: past at now-4h is excluded; soon at now+1h, later at now+4h, and no
        // reminder has -1. The earliest after now is now+1h.
        QCOMPARE(cal->refreshReMindTime(), now + kHour);
        const QVector<CalendarEvent> due = cal->dueReminders(now, now + 4 * kHour);
        // soon (now+1h) and later (now+4h) fall in the window, so the upper bound counts as
        // inside. soon comes first.
        QCOMPARE(due.size(), 2);
        QCOMPARE(due[0].id, soon);
        QVERIFY(cal->deleteEvent(soon));
        // With soon deleted, the next reminder is later's, at now+4h.
        QCOMPARE(cal->nextRemindTime(), now + 4 * kHour);
    }

    void deletedAccountTakesItsCalendar()
    {
        Env env;
        const int a = env.addAccount(QStringLiteral("gone@example.com"));
        ICalendar* cal = Singleton<ICalendar>::instance();
        const int g = cal->newCalendarGroup(0, QStringLiteral("Mine"), a);
        QVERIFY(cal->addEvent(makeEvent(g, QStringLiteral("x"), 1000, 2000)) > 0);
        // Deleting the account returns 0 and takes its group with it, both at once and after a
        // restart. The event from 1000 to 2000 also no longer appears.
        QCOMPARE(AccountMgr::Instance()->Delete(a), 0);
        int id = -1;
        QVERIFY(!cal->getCalendarIDByAccountID(a, id));
        env.restart();
        cal = Singleton<ICalendar>::instance();
        QVERIFY(!cal->getCalendarIDByAccountID(a, id));
        QCOMPARE(cal->events(-1, 0, 10000).size(), 0);
    }

    void withoutEngine()
    {
        // No Env is constructed here, and every call is expected to refuse: a false return or -1.
        ICalendar* cal = Singleton<ICalendar>::instance();
        int id = -1;
        QVERIFY(!cal->getCalendarIDByAccountID(1, id));
        QCOMPARE(cal->newCalendarGroup(0, QStringLiteral("x"), 1), -1);
        QCOMPARE(cal->addEvent(makeEvent(1, QStringLiteral("x"), 1, 2)), -1);
        QVERIFY(!cal->syncAllAccount());
    }
};

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
