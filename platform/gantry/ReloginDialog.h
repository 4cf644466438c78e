#pragma once
// Asks again for an account's password after the server refused it. exec() gives QMessageBox::Ok
// with a non-empty password, otherwise Cancel (or 0 when closed).
#include "Dialog.h"

class QLabel;
class QLineEdit;

class ReloginDialog : public Dialog {
    Q_OBJECT
public:
    explicit ReloginDialog(QWidget* parent = nullptr);

    void setAccount(const QString& address);
    QString account() const { return m_account; }
    // The member account of a public mailbox whose password is asked for instead.
    void setMemberAccount(const QString& address);
    QString memberAccount() const { return m_memberAccount; }
    // The server's own words on why it refused the password, shown as plain text under the tip.
    void setReason(const QString& reason);
    QString reason() const;
    // The account keeps no password yet (a portable copy): asked for before any login, not after a refusal.
    void setPasswordMissing(bool missing);
    QString password() const;

private:
    void updateTexts();

    QString m_account;
    QString m_memberAccount;
    bool m_passwordMissing = false;
    QLabel* m_tipLabel;
    QLabel* m_reasonLabel;
    QLabel* m_accountLabel;
    QLineEdit* m_passwordEdit;
};
