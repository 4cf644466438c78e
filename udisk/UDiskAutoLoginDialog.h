#pragma once
// A portable copy bound to an account: shows that account and logs in with it in one click, or releases
// this computer (forgets its half of the binding). The login is offered only while the binding is valid.
#include "gantry/Dialog.h"

class QLabel;
class QPushButton;

class UDiskAutoLoginDialog : public Dialog {
    Q_OBJECT
public:
    explicit UDiskAutoLoginDialog(QWidget* parent = nullptr);
    ~UDiskAutoLoginDialog() override;

    QLabel* tipsLabel() const { return m_pTipsLab; }
    QPushButton* loginButton() const { return m_pLoginBtn; }
    QPushButton* releaseButton() const { return m_pReleaseBtn; }

public slots:
    void slot_login();
    void slot_release();

private:
    bool bindingValid() const;

    QLabel* m_pLogoLab;
    QLabel* m_pTipsLab;
    QPushButton* m_pLoginBtn;
    QPushButton* m_pReleaseBtn;
};
