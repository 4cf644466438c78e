#pragma once
// The wizard's second page (full install only): which accounts go onto the drive (the first checked one
// is the account the drive is bound to) and how far back their mail is taken; "next step" only while a
// checked account has mail in the range.
#include "gantry/Dialog.h"
#include "marrow/UDiskMail.h"

#include <vector>

class ComboBox;
class QLabel;
class QPushButton;
class UDiskUserSelectView;
class UdiskToolBar;

class UDiskSelectUserList : public Dialog {
    Q_OBJECT
public:
    UDiskSelectUserList(bool firstRun, QWidget* parent = nullptr);
    ~UDiskSelectUserList() override;

    int dateRangeDays() const;
    // The first checked account's address; empty when none is checked.
    QString loginAccountName() const;
    void selectedAccounts(int& loginAccountId, std::vector<UMIAL_EXPORT>& exports, std::vector<int>& accountIds,
                          bool download) const;

    UDiskUserSelectView* listView() const { return m_pListView; }
    ComboBox* rangeBox() const { return m_pBox; }
    QPushButton* nextButton() const { return m_nextBtn; }
    QPushButton* lastButton() const { return m_lastBtn; }
    QLabel* tipLabel() const { return m_pTipLab; }

public slots:
    void slotLastStep();
    void slotInstall();
    void slotInstallAble(bool bAble, bool bSelect);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    UdiskToolBar* m_pTitleBar;
    UDiskUserSelectView* m_pListView;
    QLabel* m_pTipLab;
    ComboBox* m_pBox;
    QPushButton* m_lastBtn;
    QPushButton* m_nextBtn;
};
