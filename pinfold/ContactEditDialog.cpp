/*
 * Builds the contact form on the shared Dialog frame, with OK as the default button. The caller
 * runs it and reads the trimmed fields. When the store refuses an entry, the caller calls
 * showProblem and runs the dialog again.
 */
#include "ContactEditDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

ContactEditDialog::ContactEditDialog(const QString& title, const QString& name, const QString& email, QWidget* parent)
    : Dialog(title, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_nameEdit(new QLineEdit(name))
    , m_emailEdit(new QLineEdit(email))
{
    setObjectName(QStringLiteral("ContactEditDialog"));
    m_nameEdit->setObjectName(QStringLiteral("m_nameEdit"));
    m_emailEdit->setObjectName(QStringLiteral("m_emailEdit"));
    // Both fields stop accepting input at 256 characters.
    m_nameEdit->setMaxLength(256);
    m_emailEdit->setMaxLength(256);
    auto* form = new QFormLayout(middleWidget());
    form->setContentsMargins(20, 16, 20, 8);
    form->addRow(tr("Name:"), m_nameEdit);
    form->addRow(tr("Email:"), m_emailEdit);
    setMinimumWidth(380);
    m_nameEdit->setFocus();
}

QString ContactEditDialog::name() const
{
    return m_nameEdit->text().trimmed();
}

QString ContactEditDialog::email() const
{
    return m_emailEdit->text().trimmed();
}

void ContactEditDialog::showProblem(const QString& text)
{
    // The reason goes into the dialog's bottom label, and focus moves to the address field so it
    // can be corrected.
    setBtmLabText(text);
    m_emailEdit->setFocus();
}
