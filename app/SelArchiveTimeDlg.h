#pragma once
// The "File Mail" dialog: how old mail must be to go into the account's archive folders, and whether
// the archived mail is also deleted from the server.
#include "gantry/Dialog.h"

#include <QDateTime>

class ComboBox;
class QCheckBox;
class QLabel;

class SelArchiveTimeDlg : public Dialog {
    Q_OBJECT
public:
    explicit SelArchiveTimeDlg(QWidget* parent = nullptr);
    ~SelArchiveTimeDlg() override;

    // The cut-off of the current choice in seconds since 1970 (64 bits, so valid past 2038) and the
    // delete flag. cutoff is left as the caller set it for an unknown choice.
    void getResult(bool& deleteFromServer, qint64& cutoff) const;
    // The cut-off as a time, counted back from now; invalid for an unknown choice.
    QDateTime cutOffTime(const QDateTime& now = QDateTime::currentDateTime()) const;
    // Whether the delete-from-server choice and its tip show (only an IMAP server's copies can be named).
    void offerServerDeletion(bool offered);
    ComboBox* timeRangeCombox() const { return m_timeRangeCombox; }
    QCheckBox* deleteFromServerBox() const { return m_bDelMailFromServer; }

private:
    void fitToNote();

    QLabel* m_timeRangeLabel;
    ComboBox* m_timeRangeCombox;
    QCheckBox* m_bDelMailFromServer;
    QLabel* m_tipsLabel;
};
