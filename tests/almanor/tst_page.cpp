// The calendar page over the real engine: the month view shows the stored events, a day lists its
// events, and events are added, changed and deleted through the event dialog; they survive a restart
// of the engine.
#include "CalendarPage.h"
#include "EventDialog.h"
#include "MonthView.h"
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"

#include "gantry/Dialog.h"
#include "gantry/PageNavigation.h"
#include "marrow/ICalendar.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QPushButton>
#include <QtTest>

namespace {

// The engine's calendar service, used directly so the tests can store and read events without
// going through the page and compare them with what the page shows.
ICalendar* calendar()
{
    return Singleton<ICalendar>::instance();
}

// Local-time instant in milliseconds since the epoch, the unit of CalendarEvent start, end and
// remind; at(m_day, 9) is 09:00 on the test day.
qint64 at(const QDate& d, int h, int m = 0)
{
    return QDateTime(d, QTime(h, m), Qt::LocalTime).toMSecsSinceEpoch();
}

// Object name Dialog gives its OK button; tests look this name up inside a modal to click it.
QString ok()
{
    return Dialog::buttonObjectName(QMessageBox::Ok);
}

// Rec. 601 luma of a colour, 0..255.
int luma(QRgb c)
{
    // The weights add up to 1000, so white gives 255 and black 0; pure red gives 299 * 255 / 1000
    // = 76 after integer division.
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

} // namespace

// The slots run in declaration order against one page and one engine, and each builds on what
// earlier ones stored: Dentist comes from showsStoredEvents, Team lunch from addThroughDialog, so
// reordering or skipping a slot changes the expected counts.
class TestPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noAccountNoEvent();
    void showsStoredEvents();
    void addThroughDialog();
    void rejectsEndBeforeStart();
    void editAndDelete();
    void survivesRestart();
    void newEventReadable_data();
    void newEventReadable();
    void doubleClickInGrid();

private:
    std::unique_ptr<MarrowTest::Env> m_env;
    CalendarPage* m_page = nullptr;
    // Answers every modal the page opens; a test sets answer before the call that opens the modal
    // and resets it to nullptr afterwards, so later modals are only recorded and closed.
    ModalCloser* m_closer = nullptr;
    QDate m_day;
};

void TestPage::initTestCase()
{
    // Every later step needs a running engine, so the test stops here if it did not start.
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    // Created before the page, so it is already polling when any page call opens a modal.
    m_closer = new ModalCloser;
    m_page = new CalendarPage(nullptr);
    m_page->resize(1000, 700);
    m_page->show();
    m_page->initAfterShown();
    QCOMPARE(m_page->pageNavigation()->currentPage(), PageNavigation::CalendarPage);
    // A day in the middle of the current month, so it lies in the shown weeks.
    m_day = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 15);
}

void TestPage::cleanupTestCase()
{
    // The page goes first, before the engine it uses is torn down.
    delete m_page;
    DeleteAllNotify();
    m_env.reset();
}

void TestPage::noAccountNoEvent()
{
    // Before any account exists there is no calendar for new events, and the page reports -1.
    QCOMPARE(CalendarPage::calendarForNewEvents(), -1);
    // Emptied so the count below covers only the box slotNewEvent opens.
    m_closer->seen.clear();
    m_page->slotNewEvent();   // tells that an account is needed
    QCOMPARE(m_closer->seen.size(), 1);
    QVERIFY2(m_closer->seen.first().contains(QStringLiteral("account")), qPrintable(m_closer->seen.first()));
    QVERIFY(m_env->addAccount(QStringLiteral("me@example.com")) > 0);
    QVERIFY(CalendarPage::calendarForNewEvents() > 0);
    // The calendar chosen for new events is the same on repeated calls.
    QCOMPARE(CalendarPage::calendarForNewEvents(), CalendarPage::calendarForNewEvents());
}

void TestPage::showsStoredEvents()
{
    CalendarEvent e;
    // Stored in the calendar the page itself uses for new events, so the page lists it.
    e.calendar = CalendarPage::calendarForNewEvents();
    e.title = QStringLiteral("Dentist");
    e.start = at(m_day, 9);
    e.end = at(m_day, 10);
    QString error;
    // addEvent returns the new id, positive on success; otherwise error carries the reason into
    // the failure message.
    QVERIFY2(calendar()->addEvent(e, &error) > 0, qPrintable(error));
    // The event was stored behind the page's back, so the page must reload before it can show it.
    m_page->reload();
    m_page->selectDay(m_day);
    QCOMPARE(m_page->dayEvents().size(), 1);
    QCOMPARE(m_page->dayEvents().first().title, QStringLiteral("Dentist"));
    QCOMPARE(m_page->findChild<MonthView*>()->events().size(), 1);
    // The 09:00 to 10:00 event does not reach the next day, so that day lists nothing.
    m_page->selectDay(m_day.addDays(1));
    QVERIFY(m_page->dayEvents().isEmpty());
}

void TestPage::addThroughDialog()
{
    m_page->selectDay(m_day);
    // Fills the dialog's fields by object name and clicks OK itself; the dialog is then no longer
    // visible, so the closer does not close it again.
    m_closer->answer = [this](QWidget* modal) {
        modal->findChild<QLineEdit*>(QStringLiteral("m_titleEdit"))->setText(QStringLiteral("Team lunch"));
        modal->findChild<QLineEdit*>(QStringLiteral("m_locationEdit"))->setText(QStringLiteral("Canteen"));
        modal->findChild<QDateTimeEdit*>(QStringLiteral("m_startEdit"))->setDateTime(QDateTime(m_day, QTime(12, 0)));
        modal->findChild<QDateTimeEdit*>(QStringLiteral("m_endEdit"))->setDateTime(QDateTime(m_day, QTime(13, 0)));
        modal->findChild<QPushButton*>(ok())->click();
    };
    m_page->slotNewEvent();
    m_closer->answer = nullptr;
    // Dentist and Team lunch; the test expects lunch at 12:00 last, after the 09:00 Dentist.
    QCOMPARE(m_page->dayEvents().size(), 2);
    const CalendarEvent lunch = m_page->dayEvents().last();
    QCOMPARE(lunch.title, QStringLiteral("Team lunch"));
    QCOMPARE(lunch.location, QStringLiteral("Canteen"));
    QCOMPARE(lunch.start, at(m_day, 12));
    QCOMPARE(lunch.end, at(m_day, 13));
    // No reminder was chosen in the dialog, so remind keeps -1, the value for none.
    QCOMPARE(lunch.remind, qint64(-1));
}

void TestPage::rejectsEndBeforeStart()
{
    // Counts the polls that find the dialog: round 1 enters a backwards range and clicks OK, round
    // 2 reads the message the dialog shows while still open, after which the closer closes it.
    int round = 0;
    QString problem;
    m_closer->answer = [&](QWidget* modal) {
        ++round;
        if (round == 1) {
            modal->findChild<QLineEdit*>(QStringLiteral("m_titleEdit"))->setText(QStringLiteral("Backwards"));
            modal->findChild<QDateTimeEdit*>(QStringLiteral("m_startEdit"))->setDateTime(QDateTime(m_day, QTime(15, 0)));
            modal->findChild<QDateTimeEdit*>(QStringLiteral("m_endEdit"))->setDateTime(QDateTime(m_day, QTime(14, 0)));
            modal->findChild<QPushButton*>(ok())->click();
        } else if (round == 2) {
            problem = modal->findChild<QLabel*>(QStringLiteral("m_bottomLabel"))->text();
        }
    };
    m_page->slotNewEvent();
    m_closer->answer = nullptr;
    // A second round proves the dialog stayed open after OK instead of accepting the entry.
    QCOMPARE(round, 2);
    QCOMPARE(problem, QStringLiteral("The event ends before it starts."));
    // Still Dentist and Team lunch: the refused event was not stored.
    QCOMPARE(m_page->dayEvents().size(), 2);
}

void TestPage::editAndDelete()
{
    m_page->selectDay(m_day);
    // Dentist at 09:00 is the day's first event.
    const int dentist = m_page->dayEvents().first().id;
    m_page->selectEvent(dentist);
    QCOMPARE(m_page->selectedEventId(), dentist);
    // Made a whole-day event with a reminder a day before.
    m_closer->answer = [](QWidget* modal) {
        modal->findChild<QCheckBox*>(QStringLiteral("m_allDayBox"))->setChecked(true);
        auto* remind = modal->findChild<QComboBox*>(QStringLiteral("m_remindBox"));
        // Selected by the entry's data, minutes before the start, rather than by its text; 1440
        // minutes is one day.
        remind->setCurrentIndex(remind->findData(1440));
        modal->findChild<QPushButton*>(ok())->click();
    };
    m_page->slotEditEvent();
    m_closer->answer = nullptr;
    const CalendarEvent changed = calendar()->event(dentist);
    QVERIFY(changed.allDay);
    // A whole-day event runs from local midnight of its day to the next midnight; the reminder is
    // 1440 * 60000 = 86,400,000 ms before that start.
    QCOMPARE(changed.start, at(m_day, 0));
    QCOMPARE(changed.end, at(m_day.addDays(1), 0));
    QCOMPARE(changed.remind, changed.start - qint64(1440) * 60000);
    QCOMPARE(m_page->dayEvents().first().id, dentist);   // whole-day events come first

    // Deleting asks; a closed question deletes nothing.
    m_page->selectEvent(dentist);
    // With no answer set, the question is just closed, so nothing is deleted and both events
    // remain.
    m_page->slotDeleteEvent();
    QCOMPARE(m_page->dayEvents().size(), 2);
    m_closer->answer = [](QWidget* modal) { modal->findChild<QPushButton*>(ok())->click(); };
    m_page->selectEvent(dentist);
    m_page->slotDeleteEvent();
    m_closer->answer = nullptr;
    QCOMPARE(m_page->dayEvents().size(), 1);
    // An id no longer stored reads back as an event with id -1.
    QCOMPARE(calendar()->event(dentist).id, -1);
}

void TestPage::survivesRestart()
{
    m_env->restart();
    QVERIFY(m_env->started);
    // The events shown after the reload must come from the restarted engine.
    calendar()->clear();
    m_page->reload();
    m_page->selectDay(m_day);
    QCOMPARE(m_page->dayEvents().size(), 1);
    // Only Team lunch is left: Dentist was deleted and Backwards was never stored.
    QCOMPARE(m_page->dayEvents().first().title, QStringLiteral("Team lunch"));
}

// "New Event" stands on the light left pane: its label differs clearly from what lies around it, also
// under the mouse. The button's most frequent colour is its background; the label is the pixel that
// differs most from it.
void TestPage::newEventReadable_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::newRow("at rest") << false;
    QTest::newRow("under the mouse") << true;
}

void TestPage::newEventReadable()
{
    QFETCH(bool, hovered);
    auto* button = m_page->findChild<QPushButton*>(QStringLiteral("m_newBtn"));
    QVERIFY(button && button->isVisible());
    if (hovered) {
        QTest::mouseMove(button);
        // The hover state arrives through events, so the check retries until the button reports
        // the mouse over it.
        QTRY_VERIFY(button->underMouse());
    }
    // Within the page: what lies behind a transparent button is the pane's.
    const QImage image =
        m_page->grab(QRect(button->mapTo(m_page, QPoint(0, 0)), button->size())).toImage().convertToFormat(QImage::Format_RGB32);
    // Moves the mouse to the page's far corner so the next data row starts with the button at
    // rest.
    QTest::mouseMove(m_page, QPoint(m_page->width() - 5, m_page->height() - 5));
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // Starts at a colour that may be absent, whose count then reads as 0, so any colour present
    // replaces it; on equal counts the smaller QRgb wins because the map iterates in key order.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // Largest luma distance between the background and any colour in the button.
    int widest = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        widest = qMax(widest, qAbs(luma(it.key()) - luma(background)));
    // Dark text on white differs by about 200; white on the pane's grey by about 10.
    QVERIFY2(widest >= 100, qPrintable(QStringLiteral("background %1, widest difference %2")
                                           .arg(QColor(background).name()).arg(widest)));
}

// In the month grid, a double-click where an event's title bar is painted opens that event; one on the same
// day's free space opens a new event for the day. The bar is found where the cell's painted colour differs
// from its background, at the cell's right end (where a short title leaves the bar empty).
void TestPage::doubleClickInGrid()
{
    // The 20th, not m_day, so Team lunch on the 15th is not in this cell and the day holds only
    // Standup.
    const QDate day(m_day.year(), m_day.month(), 20);
    CalendarEvent e;
    e.calendar = CalendarPage::calendarForNewEvents();
    e.title = QStringLiteral("Standup");
    e.start = at(day, 9);
    e.end = at(day, 10);
    QString error;
    const int standup = calendar()->addEvent(e, &error);
    QVERIFY2(standup > 0, qPrintable(error));
    m_page->showMonth(day);
    // The test expects the 20th's events to be the day's events once showMonth is given that date.
    QCOMPARE(m_page->dayEvents().size(), 1);
    MonthView* month = m_page->findChild<MonthView*>();
    QAbstractItemView* grid = month->grid();
    QVERIFY(grid);
    QModelIndex cellIndex;
    // Finds the cell showing "20": a leading day of the previous month is at least the 23rd, and
    // within six weeks the next month's trailing days stay below the 15th, so only this month's
    // 20th matches.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QModelIndex index = grid->model()->index(row, column);
            if (index.data(Qt::DisplayRole).toString() == QLatin1String("20"))
                cellIndex = index;
        }
    QVERIFY(cellIndex.isValid());
    const QRect cell = grid->visualRect(cellIndex);
    const QImage image = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int x = cell.right() - 8;
    // Sampled 3 px above the cell's bottom, where the single event's bar does not reach.
    const QRgb background = image.pixel(x, cell.bottom() - 3);
    int barTop = -1;
    int barBottom = -1;
    // Scans one column inside the cell, keeping the first and last rows whose colour differs from
    // the background.
    for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
        if (image.pixel(x, y) != background) {
            if (barTop < 0)
                barTop = y;
            barBottom = y;
        }
    // Needs a bar at least 5 px tall (barBottom - barTop >= 4) before clicking into it.
    QVERIFY2(barTop > 0 && barBottom - barTop >= 4, qPrintable(QStringLiteral("bar %1..%2 in %3..%4")
                                                                  .arg(barTop).arg(barBottom).arg(cell.top()).arg(cell.bottom())));

    QString opened;
    // Only records the dialog's title and its title field without clicking anything, so the closer
    // then closes the dialog and nothing is stored.
    m_closer->answer = [&opened](QWidget* modal) {
        opened = modal->windowTitle() + QLatin1Char('|')
            + modal->findChild<QLineEdit*>(QStringLiteral("m_titleEdit"))->text();
    };
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, (barTop + barBottom) / 2));
    // The dialog is found by the closer's 20 ms timer, so the check waits until the answer has
    // run.
    QTRY_VERIFY(!opened.isEmpty());
    // The closer records a modal's texts just before calling answer, so the last entry belongs to
    // the dialog just opened.
    QVERIFY2(m_closer->seen.last().contains(QStringLiteral("Edit Event")), qPrintable(m_closer->seen.last()));
    QVERIFY2(opened.endsWith(QStringLiteral("|Standup")), qPrintable(opened));
    QCOMPARE(m_page->selectedEventId(), standup);

    opened.clear();
    // Same column, at the background sample point: free space of the same day.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, cell.bottom() - 3));
    QTRY_VERIFY(!opened.isEmpty());
    QVERIFY2(m_closer->seen.last().contains(QStringLiteral("New Event")), qPrintable(m_closer->seen.last()));
    // The new event's title field is empty, so the recorded text ends right after the separator.
    QVERIFY2(opened.endsWith(QLatin1Char('|')), qPrintable(opened));
    m_closer->answer = nullptr;
    // The closed dialog stored nothing, so the 20th still holds only Standup.
    QCOMPARE(m_page->dayEvents().size(), 1);
}

QTEST_MAIN(TestPage)
#include "tst_page.moc"
