#pragma once
// The password of an encrypted mail: letters and digits only, shown or hidden with the eye button;
// Ok stays off while the field is empty.
#include "gantry/Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class InputEncrptyPwdDlg : public Dialog {
    Q_OBJECT
public:
    explicit InputEncrptyPwdDlg(QWidget* parent = nullptr);

    QString password() const;
    QLineEdit* passwordEdit() const { return m_inputPwdLineEdit; }
    QPushButton* visibleButton() const { return m_visableBtn; }

private:
    QLabel* m_promptLabel = nullptr;
    QLineEdit* m_inputPwdLineEdit = nullptr;
    QPushButton* m_visableBtn = nullptr;
};
