#pragma once
// The local calendar: one calendar group per account (more on demand) holding events with a title,
// start and end, and an optional reminder time, kept in the store. Synchronisation with a calendar
// server is not available in this engine: those calls say so in their result and in the log.
#include "ServiceRecords.h"

#include <QMutex>
#include <QVector>

class ICalendar {
public:
    // Server login for the account's calendar. Always false: no calendar server is supported.
    bool login(int accountId);
    // Makes sure every account has its calendar group; false because there is no server to synchronise
    // with (the local groups are made all the same).
    bool syncAllAccount();
    // Synchronises one calendar group with the server: false, not supported (also for unknown ids).
    bool syncGroup(int calendarId);
    // Recomputes the next reminder from the stored events; returns its time (ms since the epoch, UTC)
    // or -1 when no reminder is ahead.
    qint64 refreshReMindTime();
    qint64 nextRemindTime() const;
    // Events whose reminder time lies in (after, upTo], oldest reminder first.
    QVector<CalendarEvent> dueReminders(qint64 after, qint64 upTo) const;
    // Forgets what is held in memory; the store keeps everything.
    void clear();

    // A new calendar group for the account: its id, or -1 (unknown account, empty name).
    int newCalendarGroup(int type, const QString& name, int accountId);
    // The first calendar group of the account; false when it has none (calendarId is left unchanged).
    bool getCalendarIDByAccountID(int accountId, int& calendarId);
    QVector<CalendarGroup> calendarGroups();

    // Events (the page's calls). addEvent returns the new id or -1: unknown calendar, empty title,
    // an end before the start.
    int addEvent(const CalendarEvent& event, QString* error = nullptr);
    bool modifyEvent(const CalendarEvent& event, QString* error = nullptr);
    bool deleteEvent(int eventId);
    CalendarEvent event(int eventId);
    // Events of the calendar (-1: every calendar) that overlap [from, to), by start.
    QVector<CalendarEvent> events(int calendarId, qint64 from, qint64 to);

private:
    bool ensureLoaded();
    static bool checkEvent(const CalendarEvent& e, const QVector<CalendarGroup>& groups, QString* error);
    void recomputeRemind();

    mutable QMutex m_mutex;
    const void* m_loadedFrom = nullptr;
    QVector<CalendarGroup> m_groups;
    QVector<CalendarEvent> m_events;
    qint64 m_nextRemind = -1;
};
