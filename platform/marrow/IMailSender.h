#pragma once
// Outgoing mail, store side: composer records, drafts, the outbox queue and size estimates.
// Sending itself is the transport's, run on the engine's worker thread when one is installed.
#include "MarrowTypes.h"

#include <QHash>
#include <QMutex>
#include <QString>

class IMailSender {
public:
    // A new composer record (for a reply or forward of source when given); the id of the record.
    int New(int sourceMailId, bool isReply, bool isForward);
    // Stores the draft in the account's drafts folder; info.mailId becomes the stored draft's id.
    bool saveDraft(MAIL_INFO& info);
    // Accepts the mail for sending: it is stored and queued in the outbox. False when refused.
    bool send(MAIL_INFO& info);
    int preCalcMailSize(MAIL_INFO& info);
    bool deleteAllAttachment(int mailId);
    bool deleteAttachment(int mailId, const QString& name);
    bool continueSend(int accountId, int mailId, bool resend);
    bool setRequestReadReceipt(int mailId, bool on);
    bool setGroupSingleSend(int mailId, bool on);
    // Sends a read receipt for the mail; the work id, -1 when it cannot be sent.
    int sendReadReceipt(int accountId, int mailId);
    // Hands every queued mail of the outbox to the transport again (at start-up). Returns their number.
    int resumeOutbox();
    // Why the last attempt to send a queued mail failed; empty when it did not fail.
    QString sendError(int mailId) const;
    // Queued mail of the outbox, oldest first.
    QVector<int> outbox() const;

private:
    QByteArray buildRaw(const MAIL_INFO& info, QString* error) const;
    int accountFor(const MAIL_INFO& info) const;
    void sendQueued(int mailId);

    mutable QMutex m_mutex;
    QHash<int, QPair<int, int>> m_sources;   // record id -> (source mail, 1 reply / 2 forward)
};
