#pragma once
// One text condition of the advanced search (sender, recipients, subject, body text, attachment):
// a label and a line edit.
#include "AdvancedSearchLogic.h"

#include <QWidget>

class QLabel;
class QLineEdit;

class SearchEditItemWget : public QWidget {
    Q_OBJECT
public:
    SearchEditItemWget(int type, QWidget* parent = nullptr);
    int type() const { return m_type; }
    QString displayText() const;
    QPair<QString, SearchScope_e> key() const;
    AdvancedSearch::Field field() const;
    QString text() const;
    void setText(const QString& text);
    void clearText();
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    void sig_enterKey();
    void sig_textChanged(QString text);

public slots:
    void slot_textChanged(QString text);

private:
    int m_type;
    QLabel* m_label;
    QLineEdit* m_edit;
};
