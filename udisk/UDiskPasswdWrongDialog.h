#pragma once
// Tells that an account's password is wrong, with a link to the mail service's password-reset page.
#include "gantry/Dialog.h"

class QLabel;
class QPushButton;

class UDiskPasswdWrongDialog : public Dialog {
    Q_OBJECT
public:
    explicit UDiskPasswdWrongDialog(QWidget* parent = nullptr);
    ~UDiskPasswdWrongDialog() override;

    void setAccount(const QString& address);
    QLabel* messageLabel() const { return m_pPasswdWrongLab; }
    QPushButton* linkButton() const { return m_pForgetPswd; }

public slots:
    void slotForgetPasswd();

private:
    QLabel* m_pPasswdWrongLab;
    QLabel* m_pTipsLab;
    QPushButton* m_pForgetPswd;
};
