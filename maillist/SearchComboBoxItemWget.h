#pragma once
// The date condition of the advanced search: a label and a combo box of time ranges.
#include "AdvancedSearchLogic.h"

#include <QWidget>

class ComboBox;
class QLabel;

class SearchComboBoxItemWget : public QWidget {
    Q_OBJECT
public:
    SearchComboBoxItemWget(int type, QWidget* parent = nullptr);
    int type() const { return m_type; }
    bool isSet() const;
    QPair<QString, SearchScope_e> key() const;
    QString displayText() const;
    AdvancedSearch::Field field() const;
    ComboBox* comboBox() const { return m_combo; }

signals:
    void sig_indexChange();

public slots:
    void slot_indexChange(QString text);

private:
    int m_type;
    QLabel* m_label;
    ComboBox* m_combo;
};
