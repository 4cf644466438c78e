#pragma once
// The dialog that enters a new calendar event or changes one: title, place, start and end (or the
// whole day), a reminder and notes.
#include "gantry/Dialog.h"
#include "marrow/ServiceRecords.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

class EventDialog : public Dialog {
    Q_OBJECT
public:
    EventDialog(const QString& title, const CalendarEvent& event, QWidget* parent = nullptr);

    // The entered event (id and calendar as given to the constructor).
    CalendarEvent event() const;
    void showProblem(const QString& text);

private:
    void onAllDayToggled(bool allDay);

    CalendarEvent m_event;
    QLineEdit* m_titleEdit;
    QLineEdit* m_locationEdit;
    QCheckBox* m_allDayBox;
    QDateTimeEdit* m_startEdit;
    QDateTimeEdit* m_endEdit;
    QComboBox* m_remindBox;
    QPlainTextEdit* m_notesEdit;
};
