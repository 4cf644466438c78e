#pragma once
// Follows the engine downloading mail content: bytes done out of the total, a bar and the speed (the
// mean of the last three reports).
#include "gantry/Dialog.h"
#include "marrow/UDiskMail.h"

#include <QList>

class QLabel;
class QProgressBar;

class UDiskDownloadWget : public Dialog {
    Q_OBJECT
public:
    UDiskDownloadWget(qint64 totalBytes, QWidget* parent = nullptr);
    ~UDiskDownloadWget() override;

    static void notifyCallback(int event, void* data, void* context);
    void restartDownload(qint64 totalBytes);
    QProgressBar* progressBar() const { return m_pProgressBar; }
    QLabel* statusLabel() const { return m_pStatusLab; }
    quint64 doneBytes() const { return m_done; }

signals:
    void sigNotify(sUdiskDownLoadSpeed sSpeed);
    void sigDownLoadFinished();
    void sigCurData(qulonglong iData);

public slots:
    void slotNotify(sUdiskDownLoadSpeed sSpeed);
    void slotDownLoadFinished();
    void slotCurData(qulonglong iData);

private:
    void showStatus();

    QLabel* m_pPicLab;
    QLabel* m_pStatusLab;
    QLabel* m_pGressLab;
    QProgressBar* m_pProgressBar;
    quint64 m_total;
    quint64 m_done = 0;
    QList<int> m_samples;
};
