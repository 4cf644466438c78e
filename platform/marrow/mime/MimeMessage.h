#pragma once
// The mail engine's MIME layer: reads raw RFC 5322 messages into display-ready values and builds outgoing
// messages and read receipts. Mail content is hostile input: nothing here throws, and no file name taken
// from a message can write outside the folder it is meant for.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace marrow::mime {

struct AttachmentInfo {
    int index = -1;            // position among the message's attachments, 0-based, stable for one raw message
    QString name;              // decoded (RFC 2047/2231) and sanitised file name, never empty ("attachment-N")
    QString contentType;       // "image/png"
    QString contentId;         // without angle brackets; empty when none
    qint64 size = 0;           // decoded size in bytes
    bool isInline = false;     // referenced by cid: from the HTML body
};

struct ParsedMail {
    bool ok = false;           // false: not a mail at all (empty file, binary junk); the other fields stay empty
    QString error;             // reason when parsing had to fall back or failed
    QString subject;           // decoded; callers choose their own text for a missing subject
    QString from;              // "Name <addr>" or "addr"
    QStringList to, cc, bcc, replyTo;   // each "Name <addr>" or "addr"
    QString messageId, inReplyTo, references;
    QDateTime date;            // UTC; invalid when missing/unreadable
    QString htmlBody;          // the HTML to show: text/html part, else the plain text escaped and wrapped
    QString textBody;          // plain text: text/plain part, else Html2Text of the HTML
    QString charset;           // charset of the shown body part ("utf-8", "gbk", ...)
    QList<AttachmentInfo> attachments;
    bool readReceiptRequested = false;  // Disposition-Notification-To present
    QString dispositionNotificationTo;
    int priority = 3;          // X-Priority 1..5
    qint64 size = 0;           // raw size in bytes
};

ParsedMail parse(const QByteArray& raw);
// Headers only (no body, no attachments): the fast path for listing.
ParsedMail parseHeadersOnly(const QByteArray& raw);
// Decoded bytes of attachment `index` (as numbered by parse()), empty on failure.
QByteArray attachmentData(const QByteArray& raw, int index);
// Decoded bytes of the part whose Content-ID is `cid` (with or without "cid:" and angle brackets).
QByteArray partByContentId(const QByteArray& raw, const QString& cid, QString* contentType);
// Writes attachment `index` into dir under its sanitised name (a free name "name (2).ext" when taken);
// returns the full path, empty on failure. Never writes outside dir and never replaces an existing file.
QString extractAttachment(const QByteArray& raw, int index, const QString& dir);

// One reading of a message's parts, for taking several attachments and inline parts out of it: the
// functions above read the whole message again on every call. Indexes are those of parse().
class MessageParts {
public:
    explicit MessageParts(const QByteArray& raw);
    ~MessageParts();
    MessageParts(const MessageParts&) = delete;
    MessageParts& operator=(const MessageParts&) = delete;
    int count() const;                                          // attachments found
    QByteArray data(int index) const;                           // as attachmentData()
    QString extract(int index, const QString& dir) const;       // as extractAttachment()
    QByteArray byContentId(const QString& cid, QString* contentType) const;   // as partByContentId()

private:
    struct Private;
    std::unique_ptr<Private> d;
};
// RFC 2047 words, several in a row, any charset; raw 8-bit text is read as UTF-8 when valid, else Latin-1.
QString decodeHeaderText(const QByteArray& rfc2047Text);
// Bytes in `charset` as text; unknown charsets and invalid bytes fall back (UTF-8 with replacement
// characters, else Latin-1) and set *ok to false.
QString decodeText(const QByteArray& bytes, const QString& charset, bool* ok = nullptr);
// Plain text as the HTML shown for it: escaped, line breaks and runs of spaces kept.
QString plainTextToHtml(const QString& text);

struct OutgoingAttachment { QString path; QString name; };
struct OutgoingMail {
    QString from;                         // "Name <addr>"
    QStringList to, cc, bcc;
    QString subject;
    QString html;                         // body; a text/plain alternative is made from it
    QList<OutgoingAttachment> attachments;
    // Files and folders the body's local pictures may be read from (see LocalPictures.h): each picture
    // the body names there goes as a related part shown by cid:; other local references are left out.
    QStringList pictureSources;
    bool requestReadReceipt = false;
    QDateTime date;                       // now when invalid
    QString messageId;                    // generated when empty
    QString inReplyTo, references;
};
// Builds the RFC 5322 message (Bcc is not written into the headers). Empty + error text on failure
// (e.g. an attachment file that cannot be read). *picturesLeftOut: the pictures of pictureSources that the
// body names but that could not be read (the message goes without them).
QByteArray build(const OutgoingMail& mail, QString* error = nullptr, QStringList* picturesLeftOut = nullptr);
// A read receipt (MDN, multipart/report) for `original` from `from`.
QByteArray buildReadReceipt(const QByteArray& original, const QString& from, QString* error = nullptr);

} // namespace marrow::mime
