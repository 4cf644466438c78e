/*
 * Builds the calendar page: a fixed-width left column with the New Event button, the chosen day's
 * heading, its event list and the page navigation, and on the right a toolbar above the month
 * grid. Display always flows showMonth → reload → fillDayList. showMonth moves the grid without
 * its signals. reload fetches the events of the whole six-week grid from the calendar singleton
 * into the MonthView. fillDayList filters the selected day's events out of that copy and rebuilds
 * the list. Each list row carries its event id in Qt::UserRole, with -1 for no event, and the
 * edit, new and delete actions all end by redisplaying through showMonth or reload.
 */
#include "CalendarPage.h"

#include "CalendarRules.h"
#include "EventDialog.h"
#include "MonthView.h"

#include "gantry/UiHelpers.h"
#include "gantry/Messagebox.h"
#include "gantry/PageNavigation.h"
#include "marrow/AccountMgr.h"
#include "marrow/ICalendar.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every engine call on this page goes through this shared ICalendar instance.
ICalendar* calendar()
{
    return Singleton<ICalendar>::instance();
}

// The selectors depend on the object names set in the constructor, so renaming a widget's object
// name loses its styling here.
const char* const kSheet = R"(
#calendarLeft { background: #f2f4f7; border-right: 1px solid #dcdfe4; }
#calendarTools { background: #f7f8fa; border-bottom: 1px solid #dcdfe4; }
#calendarTools QPushButton, #calendarLeft QPushButton { padding: 5px 12px; border: 1px solid transparent; border-radius: 3px; background: transparent; }
#calendarTools QPushButton:hover, #calendarLeft QPushButton:hover { border-color: #c5cbd3; background: #ffffff; }
#calendarTools QPushButton:disabled { color: #a0a6ad; }
#calendarLeft QPushButton#m_newBtn { background: #2f7bd0; border-color: #2f7bd0; color: white; }
#calendarLeft QPushButton#m_newBtn:hover { background: #2a6fbd; border-color: #2a6fbd; color: white; }
#calendarLeft QPushButton#m_newBtn:pressed { background: #245fa3; border-color: #245fa3; color: white; }
#m_monthLabel { font-size: 16px; color: #1f2d3d; padding: 0 10px; }
#m_dayLabel { font-size: 13px; color: #1f2d3d; padding: 10px 12px 4px 12px; }
#m_dayList { border: none; background: transparent; }
#m_dayList::item { padding: 4px 10px; }
#m_dayList::item:selected { background: #d9e6f5; color: #1f2d3d; }
)";

} // namespace

CalendarPage::CalendarPage(TitleBar* titleBar, QWidget* parent)
    : QssWidget(parent)
    , m_titleBar(titleBar)
    , m_pageNavigation(new PageNavigation)
    , m_monthView(new MonthView)
    , m_monthLabel(new QLabel)
    , m_prevBtn(MakeToolButton("m_prevBtn", QStringLiteral("<")))
    , m_nextBtn(MakeToolButton("m_nextBtn", QStringLiteral(">")))
    , m_todayBtn(MakeToolButton("m_todayBtn", tr("Today")))
    , m_newBtn(MakeToolButton("m_newBtn", tr("New Event")))
    , m_editBtn(MakeToolButton("m_editBtn", tr("Edit")))
    , m_deleteBtn(MakeToolButton("m_deleteBtn", tr("Delete")))
    , m_dayLabel(new QLabel)
    , m_dayList(new QListWidget)
{
    setObjectName(QStringLiteral("calendarPage"));
    setStyleSheet(QString::fromLatin1(kSheet));

    // The left column is 200 px wide and has no side margins; only the New Event row is indented
    // by 12 px.
    auto* left = new QssWidget;
    left->setObjectName(QStringLiteral("calendarLeft"));
    left->setFixedWidth(200);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 10, 0, 0);
    leftLayout->setSpacing(0);
    auto* newRow = new QHBoxLayout;
    newRow->setContentsMargins(12, 0, 12, 0);
    newRow->addWidget(m_newBtn);
    leftLayout->addLayout(newRow);
    m_dayLabel->setObjectName(QStringLiteral("m_dayLabel"));
    m_dayLabel->setWordWrap(true);
    leftLayout->addWidget(m_dayLabel);
    m_dayList->setObjectName(QStringLiteral("m_dayList"));
    m_dayList->setWordWrap(true);
    // Stretch factor 1 lets the list take all spare height, which keeps the page navigation at the
    // column's foot.
    leftLayout->addWidget(m_dayList, 1);
    m_pageNavigation->setCurrentPage(PageNavigation::CalendarPage);
    leftLayout->addWidget(m_pageNavigation);

    auto* tools = new QssWidget;
    tools->setObjectName(QStringLiteral("calendarTools"));
    auto* toolLayout = new QHBoxLayout(tools);
    toolLayout->setContentsMargins(10, 6, 10, 6);
    toolLayout->setSpacing(4);
    toolLayout->addWidget(m_todayBtn);
    toolLayout->addWidget(m_prevBtn);
    toolLayout->addWidget(m_nextBtn);
    m_monthLabel->setObjectName(QStringLiteral("m_monthLabel"));
    toolLayout->addWidget(m_monthLabel);
    toolLayout->addStretch();
    toolLayout->addWidget(m_editBtn);
    toolLayout->addWidget(m_deleteBtn);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(tools);
    rightLayout->addWidget(m_monthView, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left);
    layout->addWidget(right, 1);

    // Both arrows step from the selected day. QDate::addMonths clamps to the month's end, so the
    // 31st of a month goes to the 28th or 29th when the next month is February.
    connect(m_prevBtn, &QPushButton::clicked, this, [this] { showMonth(selectedDay().addMonths(-1)); });
    connect(m_nextBtn, &QPushButton::clicked, this, [this] { showMonth(selectedDay().addMonths(1)); });
    connect(m_todayBtn, &QPushButton::clicked, this, [this] { showMonth(QDate::currentDate()); });
    connect(m_newBtn, &QPushButton::clicked, this, &CalendarPage::slotNewEvent);
    connect(m_editBtn, &QPushButton::clicked, this, &CalendarPage::slotEditEvent);
    connect(m_deleteBtn, &QPushButton::clicked, this, &CalendarPage::slotDeleteEvent);
    // A click on a leading or trailing day of a neighbouring month turns the grid to that month; a
    // day inside the shown month only refreshes the list. showMonth blocks the view's signals, so
    // its own selection change does not come back here.
    connect(m_monthView, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate day = m_monthView->selectedDate();
        if (day.month() != m_monthView->monthShown() || day.year() != m_monthView->yearShown())
            showMonth(day);
        else
            fillDayList();
    });
    // A double-click on an event's title in the grid opens that event, one on a day's free space a new event.
    connect(m_monthView, &MonthView::eventActivated, this, [this](int eventId) {
        // slotEditEvent acts on the list's selection, so the event is made current first. When it
        // is not listed for the selected day, the selection is cleared and no dialog opens.
        selectEvent(eventId);
        if (selectedEventId() == eventId)
            slotEditEvent();
    });
    connect(m_monthView, &MonthView::dayActivated, this, [this] { slotNewEvent(); });
    connect(m_dayList, &QListWidget::itemActivated, this, [this] { slotEditEvent(); });
    // The "No events" placeholder and an empty selection both give -1, which keeps Edit and Delete
    // disabled.
    connect(m_dayList, &QListWidget::currentRowChanged, this, [this] {
        m_editBtn->setEnabled(selectedEventId() >= 0);
        m_deleteBtn->setEnabled(selectedEventId() >= 0);
    });
    showMonth(QDate::currentDate());
}

void CalendarPage::initAfterShown()
{
    // Redisplays today's month, so the events are read again and today becomes the selected day.
    showMonth(QDate::currentDate());
}

void CalendarPage::showMonth(const QDate& anyDay)
{
    // An invalid date, for example from a failed conversion, leaves the page as it is.
    if (!anyDay.isValid())
        return;
    {
        // Without the blocker, setSelectedDate would emit selectionChanged and the constructor's
        // handler would refill the list before reload has fetched the new month.
        const QSignalBlocker block(m_monthView);
        m_monthView->setCurrentPage(anyDay.year(), anyDay.month());
        m_monthView->setSelectedDate(anyDay);
    }
    m_monthLabel->setText(QLocale().standaloneMonthName(anyDay.month()) + QLatin1Char(' ') + QString::number(anyDay.year()));
    // The month label is already set from anyDay, and reload reads its range from the selection
    // just set.
    reload();
}

void CalendarPage::selectDay(const QDate& day)
{
    // This call is not signal-blocked, so the selectionChanged handler runs and either turns the
    // month or refills the day list.
    m_monthView->setSelectedDate(day);
}

QDate CalendarPage::selectedDay() const
{
    return m_monthView->selectedDate();
}

void CalendarPage::reload()
{
    // The range covers the 42 days the grid shows, not just the month, so the neighbouring months'
    // days in the grid get their events too.
    const QPair<qint64, qint64> range = CalendarRules::monthGridRange(selectedDay(), m_monthView->firstDayOfWeek());
    m_monthView->setEvents(calendar()->events(-1, range.first, range.second));
    fillDayList();
}

void CalendarPage::fillDayList()
{
    // clear() below drops the selection, so the selected id is saved here and restored by
    // selectEvent.
    const int keep = selectedEventId();
    const QDate day = selectedDay();
    m_dayLabel->setText(QLocale().toString(day, QLocale::LongFormat));
    // The day's events are filtered from the grid's copy, not queried again. This relies on reload
    // having fetched a range that holds the selected day.
    m_dayEvents = CalendarRules::eventsOnDay(m_monthView->events(), day);
    m_dayList->clear();
    for (const CalendarEvent& e : m_dayEvents) {
        QString text = CalendarRules::timeText(e, day) + QLatin1Char('\n') + e.title;
        if (!e.location.isEmpty())
            text += QStringLiteral("\n") + e.location;
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, e.id);
        m_dayList->addItem(item);
    }
    // The placeholder has no item flags, so it cannot be selected or activated, and its id is -1.
    if (m_dayEvents.isEmpty()) {
        auto* none = new QListWidgetItem(tr("No events"));
        none->setFlags(Qt::NoItemFlags);
        none->setData(Qt::UserRole, -1);
        m_dayList->addItem(none);
    }
    selectEvent(keep);
    m_editBtn->setEnabled(selectedEventId() >= 0);
    m_deleteBtn->setEnabled(selectedEventId() >= 0);
}

int CalendarPage::selectedEventId() const
{
    const QListWidgetItem* item = m_dayList->currentItem();
    // A current item that is not selected counts as no selection, giving -1.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void CalendarPage::selectEvent(int eventId)
{
    // Negative ids never match, so selectEvent(-1), or an id no longer listed, clears the current
    // row.
    for (int i = 0; i < m_dayList->count(); ++i)
        if (eventId >= 0 && m_dayList->item(i)->data(Qt::UserRole).toInt() == eventId) {
            m_dayList->setCurrentRow(i);
            return;
        }
    m_dayList->setCurrentRow(-1);
}

int CalendarPage::calendarForNewEvents()
{
    MailAccount account;
    // Without a current account there is nowhere to put an event, and callers treat -1 as "add an
    // account first".
    if (!AccountMgr::Instance()->currentAccount(account))
        return -1;
    int id = -1;
    if (calendar()->getCalendarIDByAccountID(account.id, id))
        return id;
    // The account has no calendar yet, so one named "Calendar" is made for it, and whatever
    // newCalendarGroup returns is passed on.
    return calendar()->newCalendarGroup(0, tr("Calendar"), account.id);
}

bool CalendarPage::runEventDialog(const QString& title, CalendarEvent event)
{
    EventDialog dialog(title, event);
    // The same dialog is shown again after each problem, so the user's entries stay in place. Only
    // Cancel, or a successful store, ends the loop.
    while (dialog.exec() == QMessageBox::Ok) {
        const CalendarEvent entered = dialog.event();
        QString problem = CalendarRules::eventProblem(entered.title, entered.start, entered.end);
        if (problem.isEmpty()) {
            QString error;
            // An id below 0 marks an event not yet stored, and addEvent signals success with a
            // non-negative new id.
            const bool stored = entered.id < 0 ? calendar()->addEvent(entered, &error) >= 0
                                               : calendar()->modifyEvent(entered, &error);
            if (stored) {
                const QDate day = QDateTime::fromMSecsSinceEpoch(entered.start, Qt::LocalTime).date();
                // Turns the page to the stored event's local start day, which reloads the events
                // and shows the event in the day list.
                showMonth(day);
                return true;
            }
            // The engine's own message is preferred; the generic text covers a failure that gave
            // no message.
            problem = error.isEmpty() ? tr("The event could not be stored.") : error;
        }
        dialog.showProblem(problem);
    }
    return false;
}

void CalendarPage::slotNewEvent()
{
    const int calendarId = calendarForNewEvents();
    if (calendarId < 0) {
        Messagebox::warning(tr("New Event"), tr("Events belong to an account's calendar: please add a mail account first."));
        return;
    }
    CalendarEvent e;
    e.calendar = calendarId;
    // The chosen day at the next full hour of now, one hour long.
    const QTime now = QTime::currentTime();
    // At 14:20 the start is 15:00. From 23:00 onwards the next full hour would fall on the
    // following day, so 09:00 on the selected day is used instead.
    const QTime start = now.hour() < 23 ? QTime(now.hour() + 1, 0) : QTime(9, 0);
    e.start = QDateTime(selectedDay(), start, Qt::LocalTime).toMSecsSinceEpoch();
    // 3,600,000 ms is one hour.
    e.end = e.start + 3600000;
    // -1 is the "no reminder" time, so the dialog's reminder box opens on "No reminder".
    e.remind = -1;
    runEventDialog(tr("New Event"), e);
}

void CalendarPage::slotEditEvent()
{
    const int id = selectedEventId();
    if (id < 0)
        return;
    // The event is read again from the engine rather than taken from the list. If it has vanished
    // (id < 0), reload removes the stale row instead of opening a dialog.
    const CalendarEvent e = calendar()->event(id);
    if (e.id < 0) {
        reload();
        return;
    }
    runEventDialog(tr("Edit Event"), e);
}

void CalendarPage::slotDeleteEvent()
{
    const int id = selectedEventId();
    if (id < 0)
        return;
    const CalendarEvent e = calendar()->event(id);
    if (Messagebox::question(tr("Delete Event"), tr("Delete the event \"%1\"?").arg(e.title),
                             QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // A failed delete is only logged. reload runs either way, so the list shows what the engine
    // really holds.
    if (!calendar()->deleteEvent(id))
        LOG_ERROR(0, "calendar event %d could not be deleted", id);
    reload();
}
