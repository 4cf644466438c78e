#pragma once
// The small "update mail" notice that offers to start the updater now or later; the main window
// places it in its lower right corner.
#include "gantry/Dialog.h"

class QLabel;
class QPushButton;

class UpdateCapacity : public Dialog {
    Q_OBJECT
public:
    UpdateCapacity(const QString& version, QWidget* parent = nullptr);

    // Starts the separate updater program with "-style"; false (and a log line) when it is missing
    // or did not start.
    static bool startUpdater();
    // Whether the updater program is installed beside the client.
    static bool updaterInstalled();
    // Where the notice sits inside a window of that size: 310 px from the right, 260 px from the bottom.
    static QPoint placeIn(const QSize& windowSize);

public slots:
    void slotUpdateNow();

private:
    QLabel* m_pUpdateLab;
    QLabel* m_pVersionLab;
    QLabel* m_pLineLab;
    QPushButton* m_pNowBtn;
    QPushButton* m_pLaterBtn;
};
