#pragma once
// Checks of one header field of a built or sent message as written on the wire: its folded lines and its
// RFC 2047 encoded words, decoded here by hand rather than by the parser under test.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

namespace HeaderWords {

// The lines of one field of the top header block, folded as written; empty when the field is missing.
inline QList<QByteArray> fieldLines(const QByteArray& raw, const QByteArray& name)
{
    QList<QByteArray> out;
    bool inField = false;
    for (QByteArray line : raw.left(raw.indexOf("\r\n\r\n")).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.startsWith(' ') && !line.startsWith('\t'))
            inField = line.toLower().startsWith(name.toLower() + ':');
        if (inField)
            out << line;
    }
    return out;
}

// The bytes one encoded word stands for.
inline QByteArray encodedWordBytes(const QByteArray& encoding, const QByteArray& text)
{
    if (encoding.toUpper() == "B")
        return QByteArray::fromBase64(text);
    QByteArray q = text;
    q.replace('_', ' ');
    return QByteArray::fromPercentEncoding(q, '=');
}

inline bool isWholeUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// What is wrong with a field as written: missing, a line over 78 characters, an encoded word over 75
// (RFC 2047), or an encoded word whose bytes are not whole UTF-8 characters on their own. Empty when
// nothing is.
inline QStringList faults(const QByteArray& raw, const QByteArray& name)
{
    const QList<QByteArray> lines = fieldLines(raw, name);
    if (lines.isEmpty())
        return {QStringLiteral("no %1 field").arg(QString::fromLatin1(name))};
    QStringList out;
    for (const QByteArray& line : lines) {
        if (line.size() > 78)
            out << QStringLiteral("line of %1: %2").arg(line.size()).arg(QString::fromLatin1(line));
    }
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    auto it = word.globalMatch(QString::fromLatin1(lines.join(QByteArray())));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() > 75)
            out << QStringLiteral("word of %1: %2").arg(m.capturedLength()).arg(m.captured());
        if (!isWholeUtf8(encodedWordBytes(m.captured(2).toLatin1(), m.captured(3).toLatin1())))
            out << QStringLiteral("word cut inside a character: %1").arg(m.captured());
    }
    return out;
}

}
