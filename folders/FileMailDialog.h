#pragma once
// "File Mail": the outline of filing an account's older mail to this computer: a summary line, folder
// rows with check boxes, a time range (or custom dates) and "delete mail sync from server". It shows
// sample rows only and stores nothing; nothing opens it yet.
#include "gantry/Dialog.h"

#include <QStringList>

class ComboBox;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;
class QssWidget;

struct FileMailSample {
    QString folderName;
    QString mailCount;
    QString size;
    QString id;
};

class FileMailDialog : public Dialog {
    Q_OBJECT
public:
    enum TimeRange { ThreeMonths = 0, SixMonths = 1, OneYear = 2, TwoYears = 3, Custom = 4 };

    explicit FileMailDialog(QWidget* parent = nullptr);
    ~FileMailDialog() override;

    QButtonGroup* folderGroup() const { return m_folderGroup; }
    ComboBox* timeComboBox() const { return m_timeComboBox; }
    QDateEdit* startDate() const { return startDateLineEdit; }
    QDateEdit* endDate() const { return endDateLineEdit; }
    QLabel* toLabel() const { return m_toLabel; }
    // The ids of the rows checked when "file mail" was pressed last.
    QStringList checkedIds() const { return m_checkedIds; }

public slots:
    void slotSaveFileMail();
    void slotComboBoxActivated(int index);

private:
    QTextEdit* m_detailLabel = nullptr;
    QssWidget* m_selectWidget = nullptr;
    ComboBox* m_timeComboBox = nullptr;
    QDateEdit* startDateLineEdit = nullptr;
    QLabel* m_toLabel = nullptr;
    QDateEdit* endDateLineEdit = nullptr;
    QCheckBox* m_deleteFromServerBox = nullptr;
    QVBoxLayout* m_selectLayout = nullptr;
    QButtonGroup* m_folderGroup = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QStringList m_checkedIds;
};
