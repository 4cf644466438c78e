#include "ReloginDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReloginDialog::ReloginDialog(QWidget* parent)
    : Dialog(tr("Password error"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    setObjectName(QStringLiteral("ReloginDialog"));
    m_tipLabel = new QLabel(middleWidget());
    m_tipLabel->setObjectName(QStringLiteral("m_tipLabel"));
    m_tipLabel->setWordWrap(true);
    m_accountLabel = new QLabel(middleWidget());
    m_accountLabel->setObjectName(QStringLiteral("m_accountLabel"));
    m_accountLabel->setTextFormat(Qt::PlainText);
    m_passwordEdit = new QLineEdit(middleWidget());
    m_passwordEdit->setObjectName(QStringLiteral("m_passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* form = new QFormLayout;
    form->addRow(tr("Account:"), m_accountLabel);
    form->addRow(tr("Password:"), m_passwordEdit);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(24, 16, 24, 12);
    layout->setSpacing(12);
    layout->addWidget(m_tipLabel);
    layout->addLayout(form);

    QPushButton* ok = button(QMessageBox::Ok);
    ok->setEnabled(false);
    connect(m_passwordEdit, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
    setMinimumWidth(380);
    updateTexts();
    m_passwordEdit->setFocus();
}

void ReloginDialog::setAccount(const QString& address)
{
    m_account = address;
    updateTexts();
}

void ReloginDialog::setMemberAccount(const QString& address)
{
    m_memberAccount = address;
    updateTexts();
}

QString ReloginDialog::password() const
{
    return m_passwordEdit->text();
}

void ReloginDialog::updateTexts()
{
    const QString who = m_memberAccount.isEmpty() ? m_account : m_memberAccount;
    m_accountLabel->setText(who);
    m_tipLabel->setText(tr("The server refused the password. Enter the password again to go on."));
}
