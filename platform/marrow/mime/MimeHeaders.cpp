// The top header block of a message: splitting, addresses, dates and the listing fast path.
#include "MimeMessage.h"
#include "MimeInternal.h"
#include "MimeAddress.h"
#include "HeaderBlock.h"

#include <QRegularExpression>

#include <cstring>

#include <vmime/dateTime.hpp>

namespace marrow::mime {

namespace {

// True for printable ASCII other than the colon: 33..126 leaves out the space, DEL and every 8-bit
// byte.
bool isFieldNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126 && c != ':';
}

// Few control bytes (random binary has one in eight): text, whatever its charset.
bool looksLikeText(const char* data, int size)
{
    // Bytes below 0x20 count as control except CR, LF, tab, form feed and ESC; the space and 0x7f
    // fall in neither count.
    int control = 0;
    int printable = 0;
    for (int i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(data[i]);
        if (ch < 0x20 && ch != '\r' && ch != '\n' && ch != '\t' && ch != '\f' && ch != 0x1b)
            ++control;
        else if (ch > ' ')
            ++printable;
    }
    // At most one control byte in twenty, and at least one printable byte: 64 bytes with 3 control
    // bytes pass (60 <= 64), with 4 fail (80 > 64); an empty range is never text.
    return printable > 0 && control * 20 <= size;
}

// A Date value as UTC; invalid when it cannot be read. Numbers out of any real date's range (a year past
// 9999, a zone of more than a day, a run of digits longer than a number holds) make it unreadable.
QDateTime parseMailDate(const QByteArray& value)
{
    // Values over 1000 characters are refused before any regular expression or parser sees them.
    QString s = decodeUnlabelled(value).simplified();
    if (s.isEmpty() || s.size() > 1000)
        return QDateTime();
    // A trailing comment such as "(UTC)" is removed before either parser reads the value.
    static const QRegularExpression trailingComment(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    s.remove(trailingComment);
    // No part of a real date needs five digits in a row, so such a run means the value is out of
    // range.
    static const QRegularExpression longNumber(QStringLiteral("[0-9]{5,}"));
    if (s.contains(longNumber))
        return QDateTime();
    // Qt's RFC 2822 reader is tried first; vmime is only the fallback for forms it refuses, and
    // any exception vmime throws just leaves the date invalid.
    QDateTime d = QDateTime::fromString(s, Qt::RFC2822Date);
    if (!d.isValid()) {
        try {
            const vmime::datetime dt(s.toStdString());
            // The zone vmime reports is in minutes east of UTC, so "+0200" gives 120 and the
            // offset passed to QDateTime below is 120 * 60 = 7200 seconds.
            const int zone = dt.getZone();   // minutes east of UTC
            // vmime's fields are checked before building QDate and QTime, so an impossible year,
            // month or zone is dropped here.
            if (dt.getYear() > 1970 && dt.getYear() <= 9999 && dt.getMonth() >= 1 && dt.getMonth() <= 12
                && zone >= -24 * 60 && zone <= 24 * 60) {
                const QDate date(dt.getYear(), dt.getMonth(), dt.getDay());
                const QTime time(dt.getHour(), dt.getMinute(), dt.getSecond());
                if (date.isValid() && time.isValid())
                    d = QDateTime(date, time, Qt::OffsetFromUTC, zone * 60);
            }
        } catch (...) {
        }
    }
    // This check covers the result of both parsers, so dates from Qt's reader keep the same limits
    // on zone and year.
    if (!d.isValid() || qAbs(d.offsetFromUtc()) > 24 * 3600 || d.date().year() > 9999)
        return QDateTime();
    return d.toUTC();
}

int parsePriority(const RawHeaders& h)
{
    // Only the first character counts, so "2 (High)" gives 2; a value starting with anything
    // outside 1..5 falls through to the named forms.
    const QByteArray x = h.value("X-Priority").trimmed();
    if (!x.isEmpty() && x.at(0) >= '1' && x.at(0) <= '5')
        return x.at(0) - '0';
    // Importance is read first and Priority only when Importance is missing or blank; any word
    // other than these four gives the default 3.
    QByteArray importance = h.value("Importance").trimmed().toLower();
    if (importance.isEmpty())
        importance = h.value("Priority").trimmed().toLower();
    if (importance == "high" || importance == "urgent")
        return 1;
    if (importance == "low" || importance == "non-urgent")
        return 5;
    return 3;
}

QString oneLine(const QByteArray& value)
{
    return cleanHeaderText(decodeUnlabelled(value)).simplified();
}

} // namespace

QByteArray RawHeaders::value(const char* name) const
{
    // Names match case-insensitively and the first field wins; an absent field and an empty one
    // both give an empty value, which only has() tells apart.
    for (const auto& f : fields)
        if (qstricmp(f.first.constData(), name) == 0)
            return f.second;
    return QByteArray();
}

bool RawHeaders::has(const char* name) const
{
    for (const auto& f : fields)
        if (qstricmp(f.first.constData(), name) == 0)
            return true;
    return false;
}

RawHeaders splitHeaders(const QByteArray& raw)
{
    int start = 0;
    // A leading "From " line is skipped; when it has no newline, start is the end of raw and the
    // header range is empty.
    if (raw.startsWith("From ")) { // an mbox separator line before the headers
        const int eol = raw.indexOf('\n');
        start = eol < 0 ? raw.size() : eol + 1;
    }
    return splitHeaders(raw, start, raw.size());
}

HeaderBlock scanHeaderBlock(const QByteArray& raw, int start, int end)
{
    HeaderBlock h;
    const char* data = raw.constData();
    end = qBound(0, end, raw.size());
    int pos = qBound(0, start, end);
    // Each pass reads one line, ending on LF with an optional CR before it; a last line without LF
    // runs to end.
    while (pos < end) {
        const void* nl = memchr(data + pos, '\n', size_t(end - pos));
        const int eol = nl ? int(static_cast<const char*>(nl) - data) : -1;
        const int next = eol < 0 ? end : eol + 1;
        int lineEnd = eol < 0 ? end : eol;
        if (lineEnd > pos && data[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd == pos) { // the blank line
            // bodyOffset points past the blank line itself, CRLF or LF alike.
            h.bodyOffset = next;
            break;
        }
        const char first = data[pos];
        if (first == ' ' || first == '\t') {
            // A folded line before any field cannot belong to a header, so the scan stops with no
            // body offset.
            if (h.fields.isEmpty())
                break;
            // The continuation is appended without its line break but with its leading blank, and
            // the field's end moves past it.
            h.fields.last().value.append(data + pos, lineEnd - pos);
            h.fields.last().end = next;
            pos = next;
            continue;
        }
        const void* c = memchr(data + pos, ':', size_t(lineEnd - pos));
        const int colon = c ? int(static_cast<const char*>(c) - data) : -1;
        // With no colon, colon is -1, nameEnd stays -1 and the name is invalid; blanks before the
        // colon ("Subject :") are not part of the name.
        int nameEnd = colon;
        while (nameEnd > pos && (data[nameEnd - 1] == ' ' || data[nameEnd - 1] == '\t'))
            --nameEnd;
        // Names are capped at 200 bytes.
        bool validName = nameEnd > pos && nameEnd - pos <= 200;
        for (int i = pos; validName && i < nameEnd; ++i)
            validName = isFieldNameChar(data[i]);
        if (!validName) {
            // Headers that run into the body without a blank line: the body starts here.
            if (!h.fields.isEmpty())
                h.bodyOffset = pos;
            // With no field read yet, bodyOffset stays -1 and the caller decides from the bytes
            // alone whether this is mail.
            break;
        }
        HeaderField f;
        f.name = QByteArray(data + pos, nameEnd - pos);
        // The value keeps the blanks after the colon; splitHeaders trims them.
        f.value = QByteArray(data + colon + 1, lineEnd - colon - 1);
        f.start = pos;
        f.end = next;
        h.fields.append(f);
        pos = next;
    }
    // stop is where scanning ended: the end of range when the header block has no blank line.
    h.stop = pos;
    return h;
}

RawHeaders splitHeaders(const QByteArray& raw, int start, int end)
{
    RawHeaders h;
    const char* data = raw.constData();
    end = qBound(0, end, raw.size());
    start = qBound(0, start, end);
    const HeaderBlock block = scanHeaderBlock(raw, start, end);
    h.bodyOffset = block.bodyOffset;
    h.fields.reserve(block.fields.size());
    for (const HeaderField& f : block.fields)
        h.fields.append(qMakePair(f.name, f.value.trimmed()));
    h.headerStart = start;
    if (h.fields.isEmpty()) {
        // No header at all: text is a message with empty headers (a stray NUL is repaired when shown);
        // binary junk is not a message.
        h.looksLikeMail = looksLikeText(data + start, qMin(end - start, 64 * 1024));
        if (h.looksLikeMail && h.bodyOffset < 0)
            h.bodyOffset = start;
    } else {
        // A NUL or other control byte in a header is repaired (read as a blank), not a reason to refuse.
        const int headerEnd = h.bodyOffset < 0 ? block.stop : h.bodyOffset;
        h.looksLikeMail = looksLikeText(data + start, headerEnd - start);
    }
    return h;
}

QByteArray headerParameter(const QByteArray& value, const QByteArray& name)
{
    // value: "type/sub; a=b; c=\"d;e\""
    int pos = value.indexOf(';');
    while (pos >= 0 && pos < value.size()) {
        ++pos;
        while (pos < value.size() && (value.at(pos) == ' ' || value.at(pos) == '\t'))
            ++pos;
        const int eq = value.indexOf('=', pos);
        // A parameter without '=' ends the search, so later parameters are not read.
        if (eq < 0)
            break;
        const QByteArray key = value.mid(pos, eq - pos).trimmed();
        int i = eq + 1;
        while (i < value.size() && (value.at(i) == ' ' || value.at(i) == '\t'))
            ++i;
        QByteArray v;
        // A quoted value ends at the closing quote and a backslash keeps the next byte, so "d;e"
        // comes back whole and name="a\"b" gives a"b.
        if (i < value.size() && value.at(i) == '"') {
            ++i;
            while (i < value.size() && value.at(i) != '"') {
                if (value.at(i) == '\\' && i + 1 < value.size())
                    ++i;
                v += value.at(i++);
            }
            if (i < value.size())
                ++i;
        } else {
            while (i < value.size() && value.at(i) != ';')
                v += value.at(i++);
            v = v.trimmed();
        }
        if (qstricmp(key.constData(), name.constData()) == 0)
            return v;
        // The search resumes after the value, so a ';' inside quotes never starts a parameter.
        pos = value.indexOf(';', i);
    }
    return QByteArray();
}

QStringList decodeAddressList(const QByteArray& value, const QString& rawCharsetHint)
{
    QStringList out;
    for (const Mailbox& m : splitAddressList(value)) {
        const QString one = m.format(rawCharsetHint);
        // Entries that format to nothing are dropped.
        if (!one.isEmpty())
            out << one;
    }
    return out;
}

QString rawCharsetHint(const QByteArray& raw, const RawHeaders& h)
{
    // The top Content-Type's charset is used whatever it is, UTF-8 included.
    const QByteArray top = normalizedCharset(QString::fromLatin1(headerParameter(h.value("Content-Type"), "charset")));
    if (!top.isEmpty())
        return QString::fromLatin1(top);
    // A multipart message names its charset only in its parts; mailers that write raw 8-bit headers
    // and file names use that same charset for them.
    if (h.bodyOffset < 0)
        return QString();
    const int end = qMin(raw.size(), h.bodyOffset + 64 * 1024);
    // Only the first 64 KiB of the body are scanned; i + 8 < end leaves room for "charset=" plus
    // one byte.
    for (int i = h.bodyOffset; i + 8 < end; ++i) {
        if ((raw.at(i) | 0x20) != 'c' || qstrnicmp(raw.constData() + i, "charset", 7) != 0)
            continue;
        int k = i + 7;
        while (k < end && (raw.at(k) == ' ' || raw.at(k) == '\t'))
            ++k;
        if (k >= end || raw.at(k) != '=')
            continue;
        ++k;
        // Blanks and opening quotes after '=' are skipped, so charset="GB2312" and
        // charset='GB2312' read alike.
        while (k < end && (raw.at(k) == ' ' || raw.at(k) == '"' || raw.at(k) == '\''))
            ++k;
        int stop = k;
        while (stop < end && (isalnum(static_cast<unsigned char>(raw.at(stop))) || raw.at(stop) == '-'
                              || raw.at(stop) == '_' || raw.at(stop) == '.' || raw.at(stop) == ':'))
            ++stop;
        const QByteArray cs = normalizedCharset(QString::fromLatin1(raw.mid(k, stop - k)));
        // ASCII and UTF-8 names are passed over because they say nothing about non-UTF-8 bytes;
        // the scan goes on to the next match.
        if (!cs.isEmpty() && cs != "us-ascii" && cs != "utf-8" && cs != "utf8")
            return QString::fromLatin1(cs);
        i = stop;
    }
    return QString();
}

void fillHeaderFields(ParsedMail& mail, const QByteArray& raw, const RawHeaders& h)
{
    // The hint, and the body scan behind it, are computed only when some header value holds a byte
    // with the high bit set.
    bool eightBit = false;
    for (const auto& f : h.fields) {
        for (char c : f.second)
            if (c & 0x80) {
                eightBit = true;
                break;
            }
        if (eightBit)
            break;
    }
    const QString hint = eightBit ? rawCharsetHint(raw, h) : QString();
    mail.subject = decodeHeaderTextWithHint(h.value("Subject"), hint);
    const QStringList from = decodeAddressList(h.value("From"), hint);
    // Only the first From address is kept.
    mail.from = from.isEmpty() ? QString() : from.first();
    mail.to = decodeAddressList(h.value("To"), hint);
    mail.cc = decodeAddressList(h.value("Cc"), hint);
    mail.bcc = decodeAddressList(h.value("Bcc"), hint);
    mail.replyTo = decodeAddressList(h.value("Reply-To"), hint);
    mail.messageId = oneLine(h.value("Message-ID"));
    mail.inReplyTo = oneLine(h.value("In-Reply-To"));
    mail.references = oneLine(h.value("References"));
    mail.date = parseMailDate(h.value("Date"));
    if (h.has("Disposition-Notification-To")) {
        const QStringList to = decodeAddressList(h.value("Disposition-Notification-To"), hint);
        mail.dispositionNotificationTo = to.isEmpty() ? QString() : to.first();
        // A receipt counts as requested only when the header yields an address.
        mail.readReceiptRequested = !mail.dispositionNotificationTo.isEmpty();
    }
    mail.priority = parsePriority(h);
}

ParsedMail headersFrom(const QByteArray& raw, const RawHeaders& h)
{
    ParsedMail mail;
    // ok stays false and the message fields stay empty; the error tells an empty file from bytes
    // that are not mail.
    if (!h.looksLikeMail) {
        mail.error = raw.isEmpty() ? QStringLiteral("The file is empty.") : QStringLiteral("The data is not a mail message.");
        return mail;
    }
    mail.ok = true;
    mail.size = raw.size();
    // Text without headers is still ok, with this note in error.
    if (h.fields.isEmpty())
        mail.error = QStringLiteral("The message has no header lines; it is shown as plain text.");
    fillHeaderFields(mail, raw, h);
    return mail;
}

ParsedMail parseHeadersOnly(const QByteArray& raw)
{
    ParsedMail mail;
    // Any exception leaves mail as its default, ok false, with only the error text filled in.
    try {
        mail = headersFrom(raw, splitHeaders(raw));
    } catch (const std::exception& e) {
        mail.error = QStringLiteral("The headers could not be read: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        mail.error = QStringLiteral("The headers could not be read.");
    }
    return mail;
}

} // namespace marrow::mime
