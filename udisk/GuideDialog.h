#pragma once
// The guide page of the portable install: a full-size picture and "next step".
#include <QDialog>

class QPushButton;
class UdishTitleBar;

class GuideDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuideDialog(QWidget* parent = nullptr);
    ~GuideDialog() override;
    QPushButton* nextButton() const { return m_pNextStepBtn; }

private:
    UdishTitleBar* m_titleBar;
    QPushButton* m_pNextStepBtn;
};
