#pragma once
// Creates an account of the mail service from an 11-digit phone number (the portable copy's first login).
#include "gantry/Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class LoginDialog : public Dialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);
    ~LoginDialog() override;

    QLineEdit* phoneEdit() const { return m_phoneEdit; }
    QLabel* tipLabel() const { return m_tipLab; }
    QPushButton* loginButton() const { return m_pLoginBtn; }

public slots:
    void slot_login();

private:
    QLineEdit* m_phoneEdit;
    QLabel* m_tipLab;
    QPushButton* m_pLoginBtn;
};
