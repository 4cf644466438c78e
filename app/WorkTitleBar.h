#pragma once
// The status strip along the bottom of the mail page: mailbox capacity of the current account, the
// summary of the background works, the network state with a button that checks it again, and the
// button whose picture tells whether works run, failed or are done and which opens the work list.
#include "gantry/QssWidget.h"

class QLabel;
class QPushButton;
struct MsgSizeData;

class WorkTitleBar : public QssWidget {
    Q_OBJECT
public:
    // The network types of the engine's network event; any other value means "checking".
    enum NetworkType { NetLan = 0, NetWan = 1, NetError = 2, NetResetting = 3, NetChecking = 4 };

    explicit WorkTitleBar(QWidget* parent = nullptr);
    ~WorkTitleBar() override;
    // The whole work summary, and the part of it the strip shows (shortened at its end to fit).
    QString summaryText() const;
    QString shownSummaryText() const;
    QString capacityText() const;
    QString networkText() const;
    int collapseStatus() const { return m_collapseStatus; }
    QPushButton* networkButton() const { return m_networkPicBtn; }
    QPushButton* collapseButton() const { return m_collapseButton; }

    // The capacity line for a mailbox size: "Mailbox capacity: used / capacity", empty when either
    // count is unknown.
    static QString capacityText(const MsgSizeData& size);
    // The strip's work state from the works that carry the strip flag: working wins over fail, fail
    // over success.
    static int summaryStatus();
    static void notifyCallback(int event, void* data, void* context);

signals:
    void sigClicked();
    void sigResized();

public slots:
    void setCollapseButtonStatus(int status);
    void setNetworkType(int type);
    // Shows the mailbox capacity of the account with that address, when it is the current account.
    void updateMsgSize(QString address);
    void updateText();

protected slots:
    // Sets the work-state picture from the works (the name is the historical one).
    void updateNetworkType();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void slotClicked();

private:
    void onNetworkClicked();
    void showSummary();

    QLabel* m_msgSizeLabel;
    QLabel* m_textLabel;
    QPushButton* m_networkPicBtn;
    QLabel* m_networkStateLabel;
    QPushButton* m_collapseButton;
    int m_collapseStatus = 0;
    QString m_summary;
};
