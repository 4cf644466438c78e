/*
 * Runs sendPending once on a thread of its own and stores its result in an atomic counter. The
 * abort flag is shared with that thread, sendPending and the mailer: the destructor sets it and
 * then joins the thread.
 */
#include "CrashReportSender.h"

#include "CrashMailer.h"
#include "CrashReport.h"
#include "tessel/Log.h"

CrashReportSender::CrashReportSender(const QString& reportRoot, const ReportMailbox& box)
    : m_root(reportRoot), m_box(box)
{
}

CrashReportSender::~CrashReportSender()
{
    // The flag goes up before the join, so a transfer in progress stops early rather than holding
    // the destructor until it ends.
    m_abort = true;
    wait();
}

void CrashReportSender::start()
{
    // A joinable thread means a run has started and was not waited for yet; after wait() the
    // sender can start again.
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { m_sent = sendPending(m_root, m_box, &m_abort); });
}

void CrashReportSender::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

int CrashReportSender::sendPending(const QString& reportRoot, const ReportMailbox& box,
                                   const std::atomic<bool>* abort)
{
    const QList<CrashReport> reports = CrashReport::pending(reportRoot);
    if (reports.isEmpty())
        return 0;
    // The reports are counted in the log but kept on disk until a mailbox is configured.
    if (!box.isConfigured()) {
        LOG_INFO(0, "crash reports waiting in %s: %d (no report mailbox configured)",
                 qPrintable(reportRoot), static_cast<int>(reports.size()));
        return 0;
    }
    int sent = 0;
    for (const CrashReport& r : reports) {
        if (abort && abort->load())
            break;
        QString error;
        if (CrashMailer::send(r, box, &error, abort)) {
            ++sent;
            LOG_INFO(0, "crash report %s sent", qPrintable(r.folder()));
            // A report that was delivered but could not be removed is found by pending again and
            // mailed once more on the next run.
            if (!r.remove())
                LOG_ERROR(0, "cannot remove sent crash report %s", qPrintable(r.folder()));
        } else {
            LOG_ERROR(0, "cannot send crash report %s: %s", qPrintable(r.folder()), qPrintable(error));
            break;   // the server is unreachable or refuses us: try the rest next time
        }
    }
    return sent;
}
