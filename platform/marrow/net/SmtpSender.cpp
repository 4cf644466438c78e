/*
 * Sends raw messages over SMTP through a VmimeService that is connected on the first send and
 * dropped after any failed transaction. sendOne checks and reduces the envelope addresses,
 * normalizes line ends and hands the bytes to vmime's transport; send simply forwards to it.
 * sendEach sends one copy per recipient in its own transaction, stops trying after an error that
 * would repeat for every recipient and reports an outcome for each recipient in order.
 */
#include "net/SmtpSender.h"

#include "net/OperationGuard.h"
#include "net/VmimeService.h"

#include <vmime/net/smtp/SMTPExceptions.hpp>
#include <vmime/vmime.hpp>

namespace marrow::net {

// Takes the text inside the last <...> if there is one, else the whole trimmed text, and gives
// empty when a < has no closing >, the address is over 254 characters, has nothing before or after
// its last @, or holds a space, control character or one of < > " , ; \. Example: "A <a@b>" gives
// "a@b"; "a@" gives empty.
QString envelopeAddress(const QString& text)
{
    QString s = text.trimmed();
    const int open = s.lastIndexOf(QLatin1Char('<'));
    if (open >= 0) {
        const int close = s.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            return QString();
        s = s.mid(open + 1, close - open - 1).trimmed();
    }
    if (s.isEmpty() || s.size() > 254)
        return QString();
    const int at = s.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == s.size() - 1)
        return QString();
    for (const QChar c : s) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\\')
            || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return QString();
    }
    return s;
}

QByteArray normalizeLineEnds(const QByteArray& raw)
{
    QByteArray out;
    out.reserve(raw.size() + raw.size() / 50 + 2);
    // Every lone CR, lone LF and CRLF becomes one CRLF; "a\nb" becomes "a\r\nb\r\n", since a final
    // CRLF is added when missing.
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < raw.size() && raw.at(i + 1) == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

struct SmtpSender::Private {
    explicit Private(const ServerConfig& config) : service(config, Protocol::Smtp) {}
    VmimeService service;
};

SmtpSender::SmtpSender(const ServerConfig& config) : d(new Private(config)) {}

SmtpSender::~SmtpSender()
{
    disconnect();
}

void SmtpSender::disconnect()
{
    d->service.disconnect();
}

void SmtpSender::requestStop()
{
    d->service.guard().requestStop();
}

TransportError SmtpSender::ensureConnected()
{
    if (d->service.isConnected())
        return TransportError::none();
    return d->service.connect();
}

// All addresses and the body are checked before connecting, so bad input costs no connection; a
// recipient listed twice, ignoring case, gets one RCPT.
TransportError SmtpSender::sendOne(const QByteArray& rawIn, const QString& from, const QStringList& recipients)
{
    const QString sender = envelopeAddress(from);
    if (sender.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("The sender address \"%1\" is not valid.")
                                                                      .arg(sanitizeServerText(from)));
    vmime::mailboxList to;
    QStringList seen;
    for (const QString& r : recipients) {
        const QString address = envelopeAddress(r);
        if (address.isEmpty())
            return TransportError::make(TransportErrorCode::BadInput,
                                        QStringLiteral("The recipient address \"%1\" is not valid.").arg(sanitizeServerText(r)));
        if (seen.contains(address, Qt::CaseInsensitive))
            continue;   // one copy per address, however often it is listed
        seen.append(address);
        to.appendMailbox(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(address.toStdString())));
    }
    // Reached only when recipients is empty: a duplicate is skipped only after its first copy was
    // kept.
    if (to.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("The message has no recipient."));
    if (rawIn.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("The message is empty."));

    TransportError e = ensureConnected();
    if (!e.ok())
        return e;
    // vmime ends the data with CRLF "." CRLF itself; the message's own final line end must not double it.
    QByteArray raw = normalizeLineEnds(rawIn);
    // The chop always removes a CRLF, since normalizeLineEnds ends every result with one.
    raw.chop(2);
    d->service.beginOperation();
    try {
        vmime::utility::inputStreamByteBufferAdapter in(reinterpret_cast<const vmime::byte_t*>(raw.constData()),
                                                        size_t(raw.size()));
        d->service.transport()->send(vmime::mailbox(vmime::emailAddress(sender.toStdString())), to, in,
                                     size_t(raw.size()));
    } catch (const vmime::net::smtp::SMTPCommandError& x) {
        e = d->service.errorFromCurrentException("smtp send");
        // A 5xx reply is the server's last word (RFC 5321 4.2.1): the same mail is refused again.
        if (e.code == TransportErrorCode::Rejected && x.statusCode() >= 500 && x.statusCode() < 600)
            e.code = TransportErrorCode::RejectedForGood;
        // The connection is dropped after a refused command too, so the next send reconnects.
        d->service.disconnect();
        return e;
    } catch (...) {
        e = d->service.errorFromCurrentException("smtp send");
        // The server's state after a failed transaction is unknown: start over next time.
        d->service.disconnect();
        return e;
    }
    return TransportError::none();
}

TransportError SmtpSender::send(const QByteArray& raw, const QString& envelopeFrom, const QStringList& recipients)
{
    return sendOne(raw, envelopeFrom, recipients);
}

QList<RecipientOutcome> SmtpSender::sendEach(const QList<PersonalCopy>& copies, const QString& envelopeFrom)
{
    QStringList recipients;
    for (const PersonalCopy& copy : copies)
        recipients.append(copy.recipient);
    int next = 0;
    // The callback ignores the recipient and returns the copies in order; sendEach asks once per
    // recipient in list order and stops asking after a fatal error, so next never passes the
    // list's end.
    return sendEach(recipients, [&copies, &next](const QString&) { return copies.at(next++).raw; }, envelopeFrom);
}

QList<RecipientOutcome> SmtpSender::sendEach(const QStringList& recipients,
                                             const std::function<QByteArray(const QString&)>& copyFor,
                                             const QString& envelopeFrom,
                                             const std::function<void(const RecipientOutcome&)>& afterEach)
{
    QList<RecipientOutcome> out;
    TransportError fatal;
    for (const QString& recipient : recipients) {
        // After a fatal error each remaining recipient gets that same error without being tried.
        RecipientOutcome outcome{recipient, fatal};
        if (fatal.ok()) {
            // A copy whose transaction broke is not sent again here: the server may have taken it already.
            // The next copy starts on a new connection; the caller retries the failed ones later.
            const QByteArray raw = copyFor(recipient);
            // An empty copy from copyFor marks the recipient as BadInput without any SMTP traffic.
            outcome.error = raw.isEmpty()
                ? TransportError::make(TransportErrorCode::BadInput,
                                       QStringLiteral("The recipient address \"%1\" is not valid.").arg(sanitizeServerText(recipient)))
                : sendOne(raw, envelopeFrom, {recipient});
            // Rejected, RejectedForGood, BadInput, a lost connection and a timeout stay per
            // recipient: the next copy is still tried, on a new connection if the old one was
            // dropped.
            switch (outcome.error.code) {
            case TransportErrorCode::WrongPassword:
            case TransportErrorCode::UnknownHost:
            case TransportErrorCode::ConnectionRefused:
            case TransportErrorCode::TlsFailure:
            case TransportErrorCode::UntrustedCertificate:
            case TransportErrorCode::Stopped:
                fatal = outcome.error;   // every further copy would fail the same way
                break;
            default:
                break;
            }
        }
        out.append(outcome);
        // afterEach sees each outcome as soon as it is known, in recipient order.
        if (afterEach)
            afterEach(outcome);
    }
    return out;
}

}
