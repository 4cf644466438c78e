#pragma once
// Sends finished RFC 5322 messages over SMTP (AUTH, STARTTLS or implicit TLS). The envelope is given
// apart from the message, so Bcc recipients receive it without appearing in the headers.
#include "net/ServerConfig.h"
#include "net/TransportError.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace marrow::net {

// The bare address for an SMTP envelope from "Name <a@b.example>" or "a@b.example"; empty when it is not
// a usable address (no "@", spaces, control characters, angle brackets or quotes left over).
QString envelopeAddress(const QString& text);

// Line ends made CRLF and a final CRLF added, as SMTP requires; other bytes stay as they are.
QByteArray normalizeLineEnds(const QByteArray& raw);

struct PersonalCopy {
    QString recipient;   // the one envelope recipient of this copy
    QByteArray raw;      // the message addressed to that recipient
};

struct RecipientOutcome {
    QString recipient;
    TransportError error;   // ok(): the server accepted this copy
};

class SmtpSender {
public:
    explicit SmtpSender(const ServerConfig& config);
    ~SmtpSender();
    SmtpSender(const SmtpSender&) = delete;
    SmtpSender& operator=(const SmtpSender&) = delete;

    // One message to every recipient (To, Cc and Bcc together). All or nothing: an error means the
    // server did not take the message.
    TransportError send(const QByteArray& raw, const QString& envelopeFrom, const QStringList& recipients);

    // Mass-to-single: one copy per recipient, over one connection while it holds.
    // The outcome lists every copy in order, so the caller records who was served.
    QList<RecipientOutcome> sendEach(const QList<PersonalCopy>& copies, const QString& envelopeFrom);
    // The same with each copy made only when its turn comes (copyFor; an empty copy counts as a bad
    // recipient), and afterEach told of every outcome at once, before the next copy goes out.
    QList<RecipientOutcome> sendEach(const QStringList& recipients,
                                     const std::function<QByteArray(const QString&)>& copyFor,
                                     const QString& envelopeFrom,
                                     const std::function<void(const RecipientOutcome&)>& afterEach = nullptr);

    void disconnect();
    void requestStop();

private:
    TransportError ensureConnected();
    TransportError sendOne(const QByteArray& raw, const QString& from, const QStringList& recipients);

    struct Private;
    std::unique_ptr<Private> d;
};

}
