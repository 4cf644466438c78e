#pragma once
// Helpers shared by the MIME layer's sources; not part of the layer's interface.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace marrow::mime {

// Lower-case charset name without quotes or an RFC 2231 language suffix.
QByteArray normalizedCharset(const QString& charset);
bool isValidUtf8(const QByteArray& bytes);
// Bytes without a usable label: UTF-8 when valid, else Windows-1252 (Latin-1).
QString decodeUnlabelled(const QByteArray& bytes);
// decodeText() telling apart an unknown charset (*known false: guessed) and bytes invalid in a known one.
QString decodeTextChecked(const QByteArray& bytes, const QString& charset, bool* known, bool* clean);
// Header text with RFC 2047 words, each decoded on its own. Unencoded 8-bit text uses rawCharsetHint when it
// is not UTF-8.
QString decodeHeaderTextWithHint(const QByteArray& raw, const QString& rawCharsetHint);
// One-line header text: control characters become blanks, ends trimmed.
QString cleanHeaderText(QString text);

// The top header block of a raw message, split without vmime (which accepts anything as a header).
struct RawHeaders {
    QList<QPair<QByteArray, QByteArray>> fields;   // name as written, unfolded value
    int headerStart = 0;                            // first byte of the first field
    int bodyOffset = -1;                            // first byte after the blank line; -1 when none
    bool looksLikeMail = false;                     // starts with at least one well-formed header field

    QByteArray value(const char* name) const;       // first field of that name, empty when absent
    bool has(const char* name) const;
};
RawHeaders splitHeaders(const QByteArray& raw);
// The header block of the section [start, end) of raw (a body part).
RawHeaders splitHeaders(const QByteArray& raw, int start, int end);
// A parameter of a structured header value ("charset" of a Content-Type), unquoted; empty when absent.
QByteArray headerParameter(const QByteArray& value, const QByteArray& name);

// "Name <addr>" or "addr" for each address of an address-list header value (groups flattened).
QStringList decodeAddressList(const QByteArray& value, const QString& rawCharsetHint);

struct ParsedMail;
// Subject, addresses, ids, date, receipt request and priority from the top header block.
void fillHeaderFields(ParsedMail& mail, const QByteArray& raw, const RawHeaders& h);
// The charset to try for raw 8-bit header text and names: the top Content-Type's, else the first
// non-UTF-8 charset named in the body's part headers; empty when none.
QString rawCharsetHint(const QByteArray& raw, const RawHeaders& h);
// parseHeadersOnly() over an already split header block.
ParsedMail headersFrom(const QByteArray& raw, const RawHeaders& h);

} // namespace marrow::mime
