#pragma once
// The agreement page of the portable install: tick that the agreement was read, open it in the browser,
// go on or cancel.
#include <QDialog>

class QCheckBox;
class QPushButton;
class UdishTitleBar;

class UDiskInstallWget : public QDialog {
    Q_OBJECT
public:
    explicit UDiskInstallWget(QWidget* parent = nullptr);
    ~UDiskInstallWget() override;

    QCheckBox* checkBox() const { return m_pCheckBox; }
    QPushButton* nextButton() const { return m_nextBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }
    QPushButton* agreementButton() const { return m_pUserDealBtn; }

public slots:
    void slotCancel();
    void slotEnterUserDeal();
    void slotChecked(int iStatus);
    void slotNextStep();

private:
    UdishTitleBar* m_pTitleBar;
    QPushButton* m_pUserDealBtn;
    QPushButton* m_cancelBtn;
    QPushButton* m_nextBtn;
    QCheckBox* m_pCheckBox;
};
