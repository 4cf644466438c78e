/*
 * Builds a password prompt on Dialog: a tip, an optional server reason, the account, and a
 * password field whose Ok button stays off while the field is empty. Each setter stores its value
 * and then refreshes the texts, so the setters may be called in any order before exec().
 */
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
    m_reasonLabel = new QLabel(middleWidget());
    m_reasonLabel->setObjectName(QStringLiteral("m_reasonLabel"));
    // Plain text, so any markup in a server's reply is shown as it is, not rendered.
    m_reasonLabel->setTextFormat(Qt::PlainText);
    m_reasonLabel->setWordWrap(true);
    m_reasonLabel->setStyleSheet(QStringLiteral("color:#666666;"));
    m_reasonLabel->hide();
    m_accountLabel = new QLabel(middleWidget());
    m_accountLabel->setObjectName(QStringLiteral("m_accountLabel"));
    m_accountLabel->setTextFormat(Qt::PlainText);
    m_passwordEdit = new QLineEdit(middleWidget());
    m_passwordEdit->setObjectName(QStringLiteral("m_passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // Input method off, so keystrokes reach the password field directly.
    m_passwordEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* form = new QFormLayout;
    form->addRow(tr("Account:"), m_accountLabel);
    form->addRow(tr("Password:"), m_passwordEdit);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(24, 16, 24, 12);
    layout->setSpacing(12);
    layout->addWidget(m_tipLabel);
    layout->addWidget(m_reasonLabel);
    layout->addLayout(form);

    QPushButton* ok = button(QMessageBox::Ok);
    ok->setEnabled(false);
    // Ok follows the field: a password that is typed and then erased disables it again.
    connect(m_passwordEdit, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
    setMinimumWidth(380);
    // Fills the tip and the account before any setter has run.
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

void ReloginDialog::setReason(const QString& reason)
{
    // One line of at most a few hundred characters: a server's answer can be anything.
    const int kMaxReason = 300;
    // simplified() folds line breaks and runs of spaces into single spaces. A 400-character reply
    // keeps its first 300 characters plus an ellipsis; an empty reply hides the label.
    QString text = reason.simplified();
    if (text.size() > kMaxReason)
        text = text.left(kMaxReason) + QChar(0x2026);
    m_reasonLabel->setText(text);
    m_reasonLabel->setVisible(!text.isEmpty());
}

void ReloginDialog::setPasswordMissing(bool missing)
{
    m_passwordMissing = missing;
    updateTexts();
}

QString ReloginDialog::reason() const
{
    // Returns the shortened one-line text, not the reason as it was passed in.
    return m_reasonLabel->text();
}

QString ReloginDialog::password() const
{
    return m_passwordEdit->text();
}

void ReloginDialog::updateTexts()
{
    // A member account, when set, is shown in place of the mailbox's own account.
    const QString who = m_memberAccount.isEmpty() ? m_account : m_memberAccount;
    m_accountLabel->setText(who);
    m_tipLabel->setText(m_passwordMissing ? tr("No password is kept for this account. Enter its password to go on.")
                                          : tr("The server refused the password. Enter the password again to go on."));
}
