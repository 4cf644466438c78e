#pragma once
// Mails the reports that earlier crashes left behind, on a thread of its own, and removes each one
// that was delivered. Without a configured mailbox nothing is sent and the reports stay.
#include "ReportMailbox.h"

#include <QString>
#include <atomic>
#include <thread>

class CrashReportSender {
public:
    CrashReportSender(const QString& reportRoot, const ReportMailbox& box);
    ~CrashReportSender();   // stops a running transfer and waits for the thread
    CrashReportSender(const CrashReportSender&) = delete;
    CrashReportSender& operator=(const CrashReportSender&) = delete;

    void start();
    void wait();
    int sentCount() const { return m_sent.load(); }

    // The work itself, on the calling thread: the number of reports delivered and removed.
    static int sendPending(const QString& reportRoot, const ReportMailbox& box, const std::atomic<bool>* abort);

private:
    QString m_root;
    ReportMailbox m_box;
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};
