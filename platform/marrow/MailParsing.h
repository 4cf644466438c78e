#pragma once
// The engine's door to the MIME layer: what the store needs from a raw message, and message building.
// Never throws; a message that cannot be read comes back with ok=false and a reason.
#include "MailRecord.h"
#include "MarrowTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace marrow::mime {
class MessageParts;
}

namespace MailParsing {

struct Parsed {
    bool ok = false;
    QString error;
    QString subject;
    QString from;
    QStringList to, cc, bcc;
    QString messageId;
    QDateTime date;
    QString html;
    QString text;
    QString charset;
    QList<AttachmentRecord> attachments;
    bool readReceiptRequested = false;
};

Parsed parse(const QByteArray& raw);
// What is stored for a message that cannot be read as mail: no headers, no body, the reason as error.
Parsed unreadable(const QString& reason);
// Decoded bytes of attachment `index` (as parse() numbers them); reads the whole message for it.
QByteArray attachmentData(const QByteArray& raw, int index);
// One reading of a message, for taking several of its attachments and inline parts out: a mail with
// hundreds of attachments is read once, not once per attachment.
class Parts {
public:
    explicit Parts(const QByteArray& raw);
    ~Parts();
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    QByteArray data(int index) const;
    // Writes attachment `index` into dir under its safe name (a free "name (2).ext" when taken); the
    // path, empty on failure. Never writes outside dir, never replaces a file.
    QString extract(int index, const QString& dir) const;

private:
    std::unique_ptr<marrow::mime::MessageParts> d;
};
// The threading fields of an answer: the Message-ID it answers and the References chain.
struct Threading {
    QString inReplyTo;
    QString references;
};
// Builds an RFC 5322 message from the composer's record; empty with the reason on failure.
// *picturesLeftOut: the pictures of info.pictureSources the body names that could not be read.
QByteArray build(const MAIL_INFO& info, const QString& from, QString* error, const Threading& threading = Threading(),
                 QStringList* picturesLeftOut = nullptr);
// A read receipt (MDN, multipart/report) for the raw original, sent by `from`; empty with the reason.
QByteArray buildReadReceipt(const QByteArray& original, const QString& from, QString* error);

}
