#pragma once
// The calendar page of the main window: a month view of the local calendar's events, the chosen
// day's events in a list, and adding, changing and deleting events.
#include "gantry/QssWidget.h"
#include "marrow/ServiceRecords.h"

#include <QDate>

class MonthView;
class PageNavigation;
class QLabel;
class QListWidget;
class QPushButton;
class TitleBar;

class CalendarPage : public QssWidget {
    Q_OBJECT
public:
    // titleBar: the main window's title bar, under which the page sits.
    CalendarPage(TitleBar* titleBar, QWidget* parent = nullptr);

    // After the main window is shown: the current month with its events.
    void initAfterShown();
    PageNavigation* pageNavigation() const { return m_pageNavigation; }

    void showMonth(const QDate& anyDay);
    void selectDay(const QDate& day);
    QDate selectedDay() const;
    // Re-reads the shown weeks' events from the engine.
    void reload();
    // The events listed for the chosen day, by start.
    QVector<CalendarEvent> dayEvents() const { return m_dayEvents; }
    int selectedEventId() const;
    void selectEvent(int eventId);
    // The calendar new events go into: the current account's first calendar, made when it has none;
    // -1 without an account.
    static int calendarForNewEvents();

public slots:
    void slotNewEvent();
    void slotEditEvent();
    void slotDeleteEvent();

private:
    void fillDayList();
    // Asks for the event in a dialog until it is stored or the user gives up; true when stored.
    bool runEventDialog(const QString& title, CalendarEvent event);

    TitleBar* m_titleBar;
    PageNavigation* m_pageNavigation;
    MonthView* m_monthView;
    QLabel* m_monthLabel;
    QPushButton* m_prevBtn;
    QPushButton* m_nextBtn;
    QPushButton* m_todayBtn;
    QPushButton* m_newBtn;
    QPushButton* m_editBtn;
    QPushButton* m_deleteBtn;
    QLabel* m_dayLabel;
    QListWidget* m_dayList;
    QVector<CalendarEvent> m_dayEvents;
};
