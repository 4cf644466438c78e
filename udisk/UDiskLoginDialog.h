#pragma once
// Login of a portable copy with one of its accounts by typing the password; with "remember" ticked, a
// successful login binds the drive to that account. Only the answer for the account asked about counts.
#include "gantry/Dialog.h"
#include "marrow/MarrowTypes.h"

class ComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class UDiskLoginDialog : public Dialog {
    Q_OBJECT
public:
    UDiskLoginDialog(const QString& text, QWidget* parent = nullptr);
    ~UDiskLoginDialog() override;

    static void notifyCallback(int event, void* data, void* context);

    ComboBox* accountBox() const { return m_pAccNameLab; }
    QLineEdit* passwordEdit() const { return m_pPssWdEdit; }
    QLabel* tipLabel() const { return m_pTipLab; }
    QCheckBox* rememberBox() const { return m_rememberBox; }
    QPushButton* loginButton() const { return m_pLoginBtn; }
    QPushButton* forgetButton() const { return m_pForgetBtn; }
    // The account whose answer is awaited; -1 when none.
    int pendingAccount() const { return m_pendingAccount; }

signals:
    void sig_Notify(LoginFailData data);

public slots:
    void slot_login();
    void slot_forgetPasswd();
    void slot_Notify(LoginFailData data);
    void slotReleaseLogin();

private:
    QString m_text;
    ComboBox* m_pAccNameLab;
    QLineEdit* m_pPssWdEdit;
    QLabel* m_pTipLab;
    QCheckBox* m_rememberBox;
    QPushButton* m_pLoginBtn;
    QPushButton* m_pForgetBtn;
    int m_pendingAccount = -1;
};
