#pragma once
// Turns a crash report into a mail (text plus attachments) and sends it over SMTP with libcurl.
// The connection must be encrypted (STARTTLS or TLS): the mailbox password never travels in clear.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>

class CrashReport;
struct ReportMailbox;

namespace CrashMailer {
// The whole RFC 5322 message; date and boundary are parameters so that tests get a fixed text.
QByteArray buildMessage(const CrashReport& report, const ReportMailbox& box, const QDateTime& date,
                        const QByteArray& boundary);
// A header value: unchanged when plain printable ASCII, else RFC 2047 encoded words; CR and LF dropped.
QByteArray encodeHeaderText(const QString& text);
// Sends the report; false with the reason in error. abort (may be null) stops a running transfer.
bool send(const CrashReport& report, const ReportMailbox& box, QString* error,
          const std::atomic<bool>* abort = nullptr);
}
