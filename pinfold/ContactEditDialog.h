#pragma once
// The small dialog that enters a new contact or changes one: name and address.
#include "gantry/Dialog.h"

class QLineEdit;

class ContactEditDialog : public Dialog {
    Q_OBJECT
public:
    ContactEditDialog(const QString& title, const QString& name, const QString& email, QWidget* parent = nullptr);

    QString name() const;
    QString email() const;
    // Shows why the entry was not stored; the dialog stays open for a correction.
    void showProblem(const QString& text);

private:
    QLineEdit* m_nameEdit;
    QLineEdit* m_emailEdit;
};
