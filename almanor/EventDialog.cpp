/*
 * Edits one CalendarEvent in a dialog. m_event keeps the given event, including its id and
 * calendar, while the widgets hold title, place, times, all-day flag, reminder and notes. event()
 * lays the widgets' values over that copy and returns the result. CalendarPage shows the dialog in
 * a loop and reports rejected input through showProblem. Moving the start carries the end along by
 * the event's length.
 */
#include "EventDialog.h"

#include "CalendarRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

EventDialog::EventDialog(const QString& title, const CalendarEvent& event, QWidget* parent)
    : Dialog(title, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_event(event)
    , m_titleEdit(new QLineEdit(event.title))
    , m_locationEdit(new QLineEdit(event.location))
    , m_allDayBox(new QCheckBox(tr("All day")))
    , m_startEdit(new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(event.start, Qt::LocalTime)))
    , m_endEdit(new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(event.end, Qt::LocalTime)))
    , m_remindBox(new QComboBox)
    , m_notesEdit(new QPlainTextEdit(event.notes))
{
    setObjectName(QStringLiteral("EventDialog"));
    m_titleEdit->setObjectName(QStringLiteral("m_titleEdit"));
    m_locationEdit->setObjectName(QStringLiteral("m_locationEdit"));
    m_allDayBox->setObjectName(QStringLiteral("m_allDayBox"));
    m_startEdit->setObjectName(QStringLiteral("m_startEdit"));
    m_endEdit->setObjectName(QStringLiteral("m_endEdit"));
    m_remindBox->setObjectName(QStringLiteral("m_remindBox"));
    m_notesEdit->setObjectName(QStringLiteral("m_notesEdit"));
    m_titleEdit->setMaxLength(500);
    m_locationEdit->setMaxLength(500);
    // Both edits get a calendar popup and minute precision; onAllDayToggled later swaps the format
    // to date-only.
    for (QDateTimeEdit* e : {m_startEdit, m_endEdit}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    for (int minutes : CalendarRules::reminderChoices()) {
        QString text;
        if (minutes < 0)
            text = tr("No reminder");
        else if (minutes == 0)
            text = tr("At the start");
        else if (minutes < 60)
            text = tr("%1 minutes before", nullptr, minutes).arg(minutes);
        else if (minutes < 1440)
            text = tr("%1 hour(s) before", nullptr, minutes / 60).arg(minutes / 60);
        else
            text = tr("%1 day(s) before", nullptr, minutes / 1440).arg(minutes / 1440);
        // Each item stores its minutes as data, which event() later turns back into a reminder
        // time.
        m_remindBox->addItem(text, minutes);
    }
    m_remindBox->setCurrentIndex(
        qMax(0, m_remindBox->findData(CalendarRules::reminderChoiceOf(event.start, event.remind))));
    m_notesEdit->setFixedHeight(80);

    auto* form = new QFormLayout(middleWidget());
    form->setContentsMargins(20, 16, 20, 8);
    form->addRow(tr("Title:"), m_titleEdit);
    form->addRow(tr("Place:"), m_locationEdit);
    form->addRow(QString(), m_allDayBox);
    form->addRow(tr("Start:"), m_startEdit);
    form->addRow(tr("End:"), m_endEdit);
    form->addRow(tr("Reminder:"), m_remindBox);
    form->addRow(tr("Notes:"), m_notesEdit);
    setMinimumWidth(420);

    connect(m_allDayBox, &QCheckBox::toggled, this, &EventDialog::onAllDayToggled);
    // Moving the start moves the end along, so the length stays.
    connect(m_startEdit, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& start) {
        // The length comes from m_event, never negative. m_event is then moved too, so later start
        // changes keep that length. For a 10:00–11:00 event moved to 14:00, the end becomes 15:00.
        const qint64 length = qMax<qint64>(0, m_event.end - m_event.start);
        m_endEdit->setDateTime(start.addMSecs(length));
        m_event.start = start.toMSecsSinceEpoch();
        m_event.end = m_event.start + length;
    });
    m_allDayBox->setChecked(event.allDay);
    // toggled only fires when the state changes, so the display format is set directly for an
    // event that is not all-day.
    onAllDayToggled(event.allDay);
}

void EventDialog::onAllDayToggled(bool allDay)
{
    const QString format = allDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm");
    m_startEdit->setDisplayFormat(format);
    m_endEdit->setDisplayFormat(format);
}

CalendarEvent EventDialog::event() const
{
    // Starts from m_event so that id, calendar and any fields without a widget pass through
    // unchanged.
    CalendarEvent e = m_event;
    e.title = m_titleEdit->text().trimmed();
    e.location = m_locationEdit->text().trimmed();
    e.notes = m_notesEdit->toPlainText();
    e.allDay = m_allDayBox->isChecked();
    if (e.allDay) {
        // A whole-day event covers its days from midnight to midnight.
        const QDate first = m_startEdit->date();
        // An end date before the start date is raised to it. The event then covers at least its
        // first day, from local midnight to the next midnight.
        const QDate last = qMax(first, m_endEdit->date());
        e.start = CalendarRules::dayRange(first).first;
        e.end = CalendarRules::dayRange(last).second;
    } else {
        e.start = m_startEdit->dateTime().toMSecsSinceEpoch();
        e.end = m_endEdit->dateTime().toMSecsSinceEpoch();
    }
    // The "No reminder" choice (-1) gives -1, and any other choice counts back from the final
    // start.
    e.remind = CalendarRules::remindTime(e.start, m_remindBox->currentData().toInt());
    return e;
}

void EventDialog::showProblem(const QString& text)
{
    // The text appears in the dialog's bottom label, where the next exec in the caller's loop
    // shows it.
    setBtmLabText(text);
}
