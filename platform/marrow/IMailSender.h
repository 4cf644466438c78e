#pragma once
// Outgoing mail, store side: composer records, drafts, the outbox queue and size estimates.
// Sending itself is the transport's, run on the engine's worker thread when one is installed.
#include "MailParsing.h"
#include "MarrowTypes.h"
#include "PicturesToldOnce.h"

#include <QHash>
#include <QMutex>
#include <QString>

class IMailSender {
public:
    // A new composer record (for a reply or forward of source when given); the id of the record.
    int New(int sourceMailId, bool isReply, bool isForward);
    // Stores the draft in the account's drafts folder; info.mailId becomes the stored draft's id. False
    // when refused, with why (a clause the composer shows) when its account is gone or the store refused it.
    // Pictures of the body that could not be read are told as a warning; with told (the composer's own),
    // only when told says so (once, and again when more go missing), not at every save of the same mail.
    bool saveDraft(MAIL_INFO& info, QString* why = nullptr, PicturesToldOnce* told = nullptr);
    // Accepts the mail for sending: it is stored and queued in the outbox. False when refused (why: as
    // saveDraft's).
    bool send(MAIL_INFO& info, QString* why = nullptr);
    int preCalcMailSize(MAIL_INFO& info);
    bool deleteAllAttachment(int mailId);
    bool deleteAttachment(int mailId, const QString& name);
    // Sends a queued mail again, or one the server refused for good (kept in the outbox, no longer queued);
    // a mass-to-single mail only to the recipients it has not reached yet. False when the mail is not in
    // the outbox (it has gone out to everybody).
    bool continueSend(int accountId, int mailId, bool resend);
    // A mail that came in: whether its read-receipt prompt stands. Our own mail not sent yet: whether the
    // message asks its recipients for a read receipt (its Disposition-Notification-To).
    bool setRequestReadReceipt(int mailId, bool on);
    bool setGroupSingleSend(int mailId, bool on);
    // Sends a read receipt (RFC 8098 MDN) for a mail that asked for one, on the worker thread, from the
    // account that received it, to the single address of its Disposition-Notification-To. Returns the id
    // the work list reports for it (the mail's id); -1 when refused (no request, already answered, junk,
    // our own mail, no single valid address, no transport). Success sets isHadReadReceipt; a failure ends
    // the work with status 2 and raises EV_OPT_RESULT_WARNING with the reason.
    int sendReadReceipt(int accountId, int mailId);
    // Hands every queued mail of the outbox to the transport again (at start-up); a mail the server refused
    // for good waits for the person (continueSend). Returns the number of mails of the outbox.
    int resumeOutbox();
    // Why the last attempt to send a queued mail failed; empty when it did not fail.
    QString sendError(int mailId) const;
    // Queued mail of the outbox, oldest first.
    QVector<int> outbox() const;

private:
    QByteArray buildRaw(const MAIL_INFO& info, QString* error, QStringList* picturesLeftOut = nullptr) const;
    // In-Reply-To and References for the record being built: from the mail it answers, or from the
    // stored draft it replaces.
    MailParsing::Threading threadingFor(int recordId) const;
    int accountFor(const MAIL_INFO& info) const;
    void sendQueued(int mailId);

    mutable QMutex m_mutex;
    QHash<int, QPair<int, int>> m_sources;   // record id -> (source mail, 1 reply / 2 forward)
};
