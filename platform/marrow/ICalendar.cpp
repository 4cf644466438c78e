/*
 * Keeps a memory copy of the calendar groups and events held in the store. ensureLoaded loads that
 * copy on first use and reloads it whenever MarrowCore::get() returns a different engine than the
 * one it came from. Methods that touch the data lock m_mutex, and ensureLoaded relies on that
 * lock. Edits write the store first through core->written and change memory only after the write
 * succeeded. m_events stays ordered by start (ties by id), and recomputeRemind caches the earliest
 * reminder still ahead in m_nextRemind after every change. The server calls only log and return
 * false, though syncAllAccount still creates a local group for each account lacking one.
 */
#include "ICalendar.h"

#include "MarrowCore.h"
#include "tessel/Log.h"

#include <QDateTime>
#include <QMutexLocker>
#include <algorithm>

namespace {
// Writes only when the caller gave somewhere to put the text, so every error path may be handed a
// null pointer.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Strict order by start, with the id breaking ties so that events starting together keep one fixed
// order after each sort.
bool byStart(const CalendarEvent& a, const CalendarEvent& b)
{
    return a.start != b.start ? a.start < b.start : a.id < b.id;
}
}

bool ICalendar::ensureLoaded()
{
    // Caller holds m_mutex.
    MarrowCore* core = MarrowCore::get();
    // With no engine the memory is emptied and m_loadedFrom reset, so whichever engine appears
    // next triggers a full load.
    if (!core) {
        m_loadedFrom = nullptr;
        m_groups.clear();
        m_events.clear();
        return false;
    }
    // The pointer identifies the engine instance the memory came from; any other instance reloads
    // both lists.
    if (m_loadedFrom == core)
        return true;
    m_groups = core->store().loadCalendarGroups();
    m_events = core->store().loadCalendarEvents();
    m_loadedFrom = core;
    // The cached reminder must describe the events just loaded, not the previous ones.
    recomputeRemind();
    return true;
}

bool ICalendar::login(int accountId)
{
    LOG_INFO(1, "calendar: login for account %d not done: no calendar server is supported", accountId);
    return false;
}

bool ICalendar::syncAllAccount()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // Each account without a group gets one, type 0, named by its address; the new id is ignored
    // and the method returns false regardless.
    for (const MailAccount& a : core->accounts()) {
        int id = -1;
        if (!getCalendarIDByAccountID(a.id, id))
            newCalendarGroup(0, a.address, a.id);
    }
    LOG_INFO(1, "calendar: synchronisation not done: no calendar server is supported; local calendars only");
    return false;
}

bool ICalendar::syncGroup(int calendarId)
{
    LOG_INFO(1, "calendar: calendar %d not synchronised: no calendar server is supported", calendarId);
    return false;
}

// Picks the earliest reminder strictly after now; a negative remind means none. Example: now 1000
// and reminders -1, 900, 1500, 1200 give 1200, because 900 has already passed.
void ICalendar::recomputeRemind()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 next = -1;
    for (const CalendarEvent& e : qAsConst(m_events))
        if (e.remind >= 0 && e.remind > now && (next < 0 || e.remind < next))
            next = e.remind;
    m_nextRemind = next;
}

qint64 ICalendar::refreshReMindTime()
{
    QMutexLocker lock(&m_mutex);
    ensureLoaded();
    // Recomputes even without changes because the clock moves on: a reminder that passed since the
    // last computation stops being next.
    recomputeRemind();
    return m_nextRemind;
}

qint64 ICalendar::nextRemindTime() const
{
    QMutexLocker lock(&m_mutex);
    // The value cached by the last recompute, with no reload and no new look at the clock.
    return m_nextRemind;
}

QVector<CalendarEvent> ICalendar::dueReminders(qint64 after, qint64 upTo) const
{
    QMutexLocker lock(&m_mutex);
    QVector<CalendarEvent> out;
    // Works on the events already in memory. The window is half-open: after=1000, upTo=2000 takes
    // a reminder at 2000 but not one at 1000, so back-to-back windows never report a reminder
    // twice.
    for (const CalendarEvent& e : m_events)
        if (e.remind >= 0 && e.remind > after && e.remind <= upTo)
            out.append(e);
    std::sort(out.begin(), out.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        return a.remind != b.remind ? a.remind < b.remind : a.id < b.id;
    });
    return out;
}

void ICalendar::clear()
{
    QMutexLocker lock(&m_mutex);
    // A null m_loadedFrom makes the next loading call read everything from the store again.
    m_loadedFrom = nullptr;
    m_groups.clear();
    m_events.clear();
    m_nextRemind = -1;
}

int ICalendar::newCalendarGroup(int type, const QString& name, int accountId)
{
    MarrowCore* core = MarrowCore::get();
    QMutexLocker lock(&m_mutex);
    // ensureLoaded fails only when there is no engine, so core is non-null past this check.
    if (!ensureLoaded())
        return -1;
    if (name.trimmed().isEmpty() || core->account(accountId).id < 0) {
        LOG_ERROR(1, "calendar: no calendar made for account %d: %s", accountId,
                  name.trimmed().isEmpty() ? "no name" : "no such account");
        return -1;
    }
    CalendarGroup g;
    g.account = accountId;
    g.type = type;
    g.name = name.trimmed();
    // The store returns the new id; a negative one means the write failed, and memory stays
    // unchanged.
    g.id = core->written([&](const StoreWrite& w) { return core->store().insertCalendarGroup(w, g); }, -1);
    if (g.id < 0) {
        LOG_ERROR(1, "calendar: storing a calendar failed: %s", qPrintable(core->store().lastError()));
        return -1;
    }
    m_groups.append(g);
    return g.id;
}

bool ICalendar::getCalendarIDByAccountID(int accountId, int& calendarId)
{
    MarrowCore* core = MarrowCore::get();
    QMutexLocker lock(&m_mutex);
    if (!ensureLoaded() || core->account(accountId).id < 0)
        return false;
    // The first group in loaded order wins when an account has several.
    for (const CalendarGroup& g : qAsConst(m_groups))
        if (g.account == accountId) {
            calendarId = g.id;
            return true;
        }
    return false;
}

QVector<CalendarGroup> ICalendar::calendarGroups()
{
    QMutexLocker lock(&m_mutex);
    ensureLoaded();
    // An account deleted since loading took its calendars with it in the store.
    MarrowCore* core = MarrowCore::get();
    QVector<CalendarGroup> out;
    // Groups whose account the engine no longer knows are left out of the result but stay in
    // memory.
    for (const CalendarGroup& g : qAsConst(m_groups))
        if (core && core->account(g.account).id >= 0)
            out.append(g);
    return out;
}

// Checks title, then times, then calendar, and reports the first failure. An end equal to the
// start passes, giving an event of no length.
bool ICalendar::checkEvent(const CalendarEvent& e, const QVector<CalendarGroup>& groups, QString* error)
{
    if (e.title.trimmed().isEmpty()) {
        setError(error, QStringLiteral("An event needs a title."));
        return false;
    }
    if (e.end < e.start) {
        setError(error, QStringLiteral("An event cannot end before it starts."));
        return false;
    }
    for (const CalendarGroup& g : groups)
        if (g.id == e.calendar)
            return true;
    setError(error, QStringLiteral("No such calendar."));
    return false;
}

int ICalendar::addEvent(const CalendarEvent& event, QString* error)
{
    MarrowCore* core = MarrowCore::get();
    QMutexLocker lock(&m_mutex);
    if (!ensureLoaded()) {
        setError(error, QStringLiteral("The mail engine is not running."));
        return -1;
    }
    if (!checkEvent(event, m_groups, error))
        return -1;
    CalendarEvent e = event;
    e.title = e.title.trimmed();
    // Store first; memory gets the event only with the id the store handed out.
    e.id = core->written([&](const StoreWrite& w) { return core->store().insertCalendarEvent(w, e); }, -1);
    if (e.id < 0) {
        setError(error, QStringLiteral("The event could not be stored: %1").arg(core->store().lastError()));
        return -1;
    }
    m_events.append(e);
    // Re-sorting keeps events() returning its results by start.
    std::sort(m_events.begin(), m_events.end(), byStart);
    recomputeRemind();
    return e.id;
}

bool ICalendar::modifyEvent(const CalendarEvent& event, QString* error)
{
    MarrowCore* core = MarrowCore::get();
    QMutexLocker lock(&m_mutex);
    if (!ensureLoaded()) {
        setError(error, QStringLiteral("The mail engine is not running."));
        return false;
    }
    // The event must already be in memory; its calendar may change as long as the new one exists.
    auto it = std::find_if(m_events.begin(), m_events.end(), [&](const CalendarEvent& e) { return e.id == event.id; });
    if (it == m_events.end()) {
        setError(error, QStringLiteral("No such event."));
        return false;
    }
    if (!checkEvent(event, m_groups, error))
        return false;
    CalendarEvent e = event;
    e.title = e.title.trimmed();
    if (!core->written([&](const StoreWrite& w) { return core->store().updateCalendarEvent(w, e); })) {
        setError(error, QStringLiteral("The event could not be stored: %1").arg(core->store().lastError()));
        return false;
    }
    *it = e;
    std::sort(m_events.begin(), m_events.end(), byStart);
    recomputeRemind();
    return true;
}

bool ICalendar::deleteEvent(int eventId)
{
    MarrowCore* core = MarrowCore::get();
    QMutexLocker lock(&m_mutex);
    // The store's answer alone decides the result; an id absent from memory still returns true if
    // the store accepts the delete.
    if (!ensureLoaded()
        || !core->written([&](const StoreWrite& w) { return core->store().deleteCalendarEvent(w, eventId); }))
        return false;
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                  [eventId](const CalendarEvent& e) { return e.id == eventId; }),
                   m_events.end());
    recomputeRemind();
    return true;
}

CalendarEvent ICalendar::event(int eventId)
{
    QMutexLocker lock(&m_mutex);
    ensureLoaded();
    for (const CalendarEvent& e : qAsConst(m_events))
        if (e.id == eventId)
            return e;
    // An unknown id yields a default-constructed event.
    return CalendarEvent();
}

QVector<CalendarEvent> ICalendar::events(int calendarId, qint64 from, qint64 to)
{
    QMutexLocker lock(&m_mutex);
    QVector<CalendarEvent> out;
    if (!ensureLoaded())
        return out;
    for (const CalendarEvent& e : qAsConst(m_events)) {
        // Any negative calendarId selects every calendar.
        if (calendarId >= 0 && e.calendar != calendarId)
            continue;
        // An event of no length still shows on its day.
        const bool overlaps = e.start < to && (e.end > from || (e.end == e.start && e.start >= from));
        if (overlaps)
            out.append(e);
    }
    return out;
}
