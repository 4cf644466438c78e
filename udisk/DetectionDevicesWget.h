#pragma once
// The wizard's first page: the removable drives with their free and total space, the first one chosen;
// "next step" only while the chosen drive has room, a new search when none is present. A drive pulled
// out while the page is open leaves the list at once.
#include "gantry/Dialog.h"

class QLabel;
class QListView;
class QPushButton;
#include <QModelIndex>
class UDiskDriverDelegate;
class UDiskSelectListModel;
class UdiskToolBar;

class DetectionDevicesWget : public Dialog {
    Q_OBJECT
public:
    DetectionDevicesWget(bool copyOnly, QWidget* parent = nullptr);
    ~DetectionDevicesWget() override;

    char selectedDrive() const;
    UDiskSelectListModel* model() const { return m_model; }
    QListView* listView() const { return m_pListView; }
    UdiskToolBar* header() const { return m_pTitleBar; }
    QPushButton* nextButton() const { return m_nextBtn; }
    QPushButton* redetectButton() const { return m_reDetectBtn; }
    QLabel* wrongTip() const { return m_pWrongTipLab; }

    static void notifyCallback(int event, void* data, void* context);

signals:
    void sigDriveRemoved();

public slots:
    void slotReDetection();
    void slotPreStep();
    void slotNextStep();
    void slotCloseEvent();
    void slotClicked(QModelIndex index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshDriveView();
    void updateNextState();

    bool m_copyOnly;
    UDiskSelectListModel* m_model;
    UDiskDriverDelegate* m_delegate;
    UdiskToolBar* m_pTitleBar;
    QListView* m_pListView;
    QWidget* m_pTopWget;
    QWidget* m_pMiddleWget;
    QLabel* m_pWrongTipLab;
    QPushButton* m_reDetectBtn;
    QPushButton* m_lastBtn;
    QPushButton* m_nextBtn;
};
