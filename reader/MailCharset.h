#pragma once
// Decoding mail text whatever charset name the mail carries. A name Qt does not know (misspelt,
// vendor-specific, empty, hostile) never yields a null codec: known aliases are mapped, and otherwise
// the bytes decide (valid UTF-8 is read as UTF-8, anything else as Windows-1252, which maps every byte).
#include <QByteArray>
#include <QString>

class QTextCodec;

namespace MailCharset {

// The codec for a charset name; `sample` (the text to decode) helps only when the name is unknown.
// Never null.
QTextCodec* codecFor(const QString& charset, const QByteArray& sample = QByteArray());
// The text of `bytes` in `charset`, through codecFor.
QString decode(const QByteArray& bytes, const QString& charset);
// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(const QByteArray& bytes);

} // namespace MailCharset
