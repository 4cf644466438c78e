#pragma once
// "inline sync": the engine counts what a sync of the account's mail to the drive the program runs from
// would copy; the dialog shows it beside the drive's free space and lets the user start the sync.
#include "gantry/Dialog.h"
#include "marrow/UDiskMail.h"

class QLabel;
class QMovie;
class QPushButton;

class UDiskCapacityDialog : public Dialog {
    Q_OBJECT
public:
    UDiskCapacityDialog(int mailCount, QWidget* parent = nullptr);
    ~UDiskCapacityDialog() override;

    static void notifyCallback(int event, void* data, void* context);
    bool canSync() const { return m_canSync; }
    QLabel* freeLabel() const { return m_pFreeLab; }
    QLabel* totalLabel() const { return m_pTotalLab; }
    QLabel* failureLabel() const { return m_failureLab; }
    QPushButton* syncButton() const { return m_pSyncBtn; }
    QWidget* loadingPage() const { return m_pLoadingWget; }
    QWidget* capacityPage() const { return m_pCapacityWget; }

signals:
    void sigNotify(CHECK_CAPACITY pCpCy);
    void sigWrongTip();

public slots:
    void slotNotify(CHECK_CAPACITY pCpCy);
    void slotWrongTip();
    void slotUpdate();
    void slotSync();

private:
    QWidget* m_pLoadingWget;
    QWidget* m_pCapacityWget;
    QLabel* m_pGifLab;
    QLabel* m_pLoadTipLab;
    QPushButton* m_pSyncBtn;
    QLabel* m_pTipsLab;
    QLabel* m_pTotalLab;
    QLabel* m_pFreeLab;
    QLabel* m_failureLab;
    QMovie* m_movie;
    bool m_canSync = false;
};
