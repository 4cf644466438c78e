/*
 * Adapts the MIME layer's types to the engine's. parse copies a parsed message, with its headers,
 * bodies and attachment list, into a Parsed. build fills an OutgoingMail from the composer's
 * record and the threading fields. Parts keeps one MessageParts so that several attachments come
 * out of one reading.
 */
#include "MailParsing.h"

#include <QRegularExpression>

#include "net/HeaderEdit.h"

#include "mime/MimeMessage.h"

namespace MailParsing {

Parsed unreadable(const QString& reason)
{
    Parsed p;
    // ok is true although nothing was read: the record is kept with every field empty and error
    // holding the reason. An empty reason is replaced by a default text.
    p.ok = true;
    p.error = reason.isEmpty() ? QStringLiteral("The message could not be read; its source is kept.") : reason;
    return p;
}

Parsed parse(const QByteArray& raw)
{
    Parsed p;
    marrow::mime::ParsedMail m;
    // The MIME layer keeps its exceptions inside; this is the engine's own last guard.
    try {
        m = marrow::mime::parse(raw);
    } catch (...) {
        p.error = QStringLiteral("the message could not be read");
        return p;
    }
    p.ok = m.ok;
    p.error = m.error;
    // On failure only ok and error carry anything.
    if (!m.ok)
        return p;
    p.subject = m.subject;
    p.from = m.from;
    p.to = m.to;
    p.cc = m.cc;
    p.bcc = m.bcc;
    p.messageId = m.messageId;
    p.date = m.date;
    p.html = m.htmlBody;
    p.text = m.textBody;
    p.charset = m.charset;
    // A request counts only when a receipt could go to one valid address (never to a list or a group).
    p.readReceiptRequested = m.readReceiptRequested && !marrow::net::readReceiptAddress(raw).isEmpty();
    for (const auto& a : m.attachments) {
        AttachmentRecord r;
        r.index = a.index;
        r.name = a.name;
        r.contentType = a.contentType;
        r.contentId = a.contentId;
        r.size = a.size;
        r.isInline = a.isInline;
        p.attachments.append(r);
    }
    return p;
}

// Parses the whole message on every call; Parts reads it once for many indices.
QByteArray attachmentData(const QByteArray& raw, int index) { return marrow::mime::attachmentData(raw, index); }

Parts::Parts(const QByteArray& raw) : d(new marrow::mime::MessageParts(raw)) {}
// Defined here, where MessageParts is a complete type, because std::unique_ptr needs that to
// delete it.
Parts::~Parts() = default;
QByteArray Parts::data(int index) const { return d->data(index); }
QString Parts::extract(int index, const QString& dir) const { return d->extract(index, dir); }

QByteArray build(const MAIL_INFO& info, const QString& from, QString* error, const Threading& threading,
                 QStringList* picturesLeftOut)
{
    marrow::mime::OutgoingMail m;
    m.inReplyTo = threading.inReplyTo;
    m.references = threading.references;
    m.from = from;
    m.to = info.to;
    m.cc = info.cc;
    m.bcc = info.bcc;
    m.subject = info.subject;
    m.html = info.body;
    m.pictureSources = info.pictureSources;
    for (const auto& a : info.attachments)
        m.attachments.append({a.first, a.second});
    m.requestReadReceipt = info.readReceipt;
    m.date = info.time;
    return marrow::mime::build(m, error, picturesLeftOut);
}

QByteArray buildReadReceipt(const QByteArray& original, const QString& from, QString* error)
{
    return marrow::mime::buildReadReceipt(original, from, error);
}

}
