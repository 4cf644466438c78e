#pragma once
// The wizard's last page: the download of the chosen mail (when one precedes the copy) and the copy of
// the program and the data onto the drive, as the engine reports them; skip the download, cancel,
// return to the start, finish, or close the client and start the copy on the drive. A finished full
// install binds the drive to the first chosen account.
#include "gantry/Dialog.h"
#include "marrow/UDiskMail.h"

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class UdiskToolBar;

class UDiskDloadCopyFile : public Dialog {
    Q_OBJECT
public:
    enum Phase { Downloading, Copying, Ended };

    UDiskDloadCopyFile(UDiskMail::UDISK_PARAMS params, qint64 downloadTotal, bool downloading, bool copyOnly,
                       QString loginAccount, QWidget* parent = nullptr);
    ~UDiskDloadCopyFile() override;

    static void notifyCallback(int event, void* data, void* context);

    Phase phase() const { return m_phase; }
    QProgressBar* progressBar() const { return m_pProgressBar; }
    QLabel* statusLabel() const { return m_pCopyLab; }
    QLabel* percentLabel() const { return m_pPackgeLab; }
    QPushButton* cancelButton() const { return m_pCancleBtn; }
    QPushButton* openButton() const { return m_pOpenCloseBtn; }
    QPushButton* returnButton() const { return m_pReturnBtn; }
    QPushButton* jumpButton() const { return m_pJumpBtn; }
    UdiskToolBar* header() const { return m_pTitleBar; }

signals:
    void sigNotify(UDiskMail::UDISK_INSTALL_PARAMS param);
    void sigInstallFailed(bool bExitFlag);
    void sigBakupOrDeleteFailed(int nType);
    void sigDownNotify(sUdiskDownLoadSpeed sSpeed);
    void sigDownLoadFinished(int iValue);
    void sigJumpDown(int iValue);
    void sigUdiskRemove();

public slots:
    void slotNotify(UDiskMail::UDISK_INSTALL_PARAMS param);
    void slotInstallFailed(bool bExitFlag);
    void slotBakupOrDeleteFailed(int nType);
    void slotClickedEvent();
    void slotDownNotify(sUdiskDownLoadSpeed sSpeed);
    void slotDownLoadFinished(int iValue);
    void slotCloseEvent();
    void slotjump();
    void slotReturn();
    void slotJumpDown(int iValue);
    void slotUdiskRemove();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showCopyPhase();
    void setStepStyle(QLabel* icon, const char* style);
    void setFailedLook(const QString& text);
    void bindDrive();
    void replayOutcome();

    UDiskMail::UDISK_PARAMS m_params;
    quint64 m_downloadTotal;
    quint64 m_downloaded = 0;
    bool m_downloading;
    bool m_copyOnly;
    Phase m_phase = Copying;
    bool m_finished = false;
    QString m_loginAccount;

    UdiskToolBar* m_pTitleBar;
    QMovie* m_movie;
    QLabel* m_pGifLab;
    QLabel* m_pCopyLab;
    QPushButton* m_pJumpBtn;
    QLabel* m_pPackgeLab;
    QProgressBar* m_pProgressBar;
    QLabel* m_pDownTextLab;
    QLabel* m_pCyTextLab;
    QLabel* m_downIcon;
    QLabel* m_copyIcon;
    QLabel* m_pTipsLabel;
    QPushButton* m_pOpenCloseBtn;
    QPushButton* m_pReturnBtn;
    QPushButton* m_pCancleBtn;
};
