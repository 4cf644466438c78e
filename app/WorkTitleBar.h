#pragma once
// The status strip along the bottom of the mail page: mailbox capacity, the summary of the
// background works and a button that opens the work list.
#include "gantry/QssWidget.h"

class QLabel;
class QPushButton;
struct MsgSizeData;

class WorkTitleBar : public QssWidget {
    Q_OBJECT
public:
    explicit WorkTitleBar(QWidget* parent = nullptr);
    ~WorkTitleBar() override;
    QString summaryText() const;
    QString capacityText() const;

    // The capacity line for a mailbox size: "Mailbox capacity: used / capacity", empty when either
    // count is unknown.
    static QString capacityText(const MsgSizeData& size);
    // The bus callback: the engine announces an account's mailbox size (event 90, the address).
    static void notifyCallback(int event, void* data, void* context);

signals:
    void sigClicked();

public slots:
    // Shows the mailbox capacity of the account with that address, when it is the current account.
    void updateMsgSize(QString address);
    void updateText();

private:
    QLabel* m_msgSizeLabel;
    QLabel* m_textLabel;
    QPushButton* m_collapseButton;
};
