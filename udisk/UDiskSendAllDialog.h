#pragma once
// Asks whether the mail that failed to send while the client was offline goes out now, with a box that
// stops the question (setting "NoRemind").
#include "gantry/Dialog.h"

class QCheckBox;
class QLabel;

class UDiskSendAllDialog : public Dialog {
    Q_OBJECT
public:
    UDiskSendAllDialog(int failedCount, QWidget* parent = nullptr);
    ~UDiskSendAllDialog() override;

    QCheckBox* checkBox() const { return m_pCheckBox; }
    QLabel* tipLabel() const { return m_pTipLab; }
    // Whether "NoRemind" says to send without asking (a non-zero number).
    static bool noRemind();
    // The network is back: sends the failed mail, asking first unless told not to. The mails queued.
    static int offerToSend(QWidget* parent = nullptr);

public slots:
    void slotNotRemind();

private:
    QLabel* m_pTipLab;
    QCheckBox* m_pCheckBox;
    int m_failedCount;
};
