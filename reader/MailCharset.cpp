/*
 * Turns whatever charset name a mail carries into a Qt codec. The name is trimmed, unquoted, cut
 * at the first semicolon and lowercased, then looked up in an alias table and finally asked of Qt.
 * A name that is empty or still unknown falls back on the bytes: UTF-8 when the sample is empty or
 * valid UTF-8, otherwise Windows-1252.
 */
#include "MailCharset.h"

#include <QTextCodec>

namespace MailCharset {

namespace {

// Names seen in real mail that Qt's codec table does not carry, mapped to the codec meant.
QByteArray alias(const QByteArray& name)
{
    // Keys are lower case because cleanName lowers the name before the lookup; a name not listed
    // returns empty and is then tried on Qt as it is.
    static const struct { const char* from; const char* to; } table[] = {
        {"utf8", "UTF-8"},
        {"utf-8-sig", "UTF-8"},
        {"x-unicode-2-0-utf-8", "UTF-8"},
        {"unicode-1-1-utf-8", "UTF-8"},
        {"cp936", "GBK"},
        {"x-gbk", "GBK"},
        {"gb_2312-80", "GB18030"},
        {"gb2312", "GB18030"},     // senders label GBK and GB18030 text as GB2312; the superset reads all
        {"euc-cn", "GB18030"},
        {"x-euc-cn", "GB18030"},
        {"ks_c_5601-1987", "cp949"},
        {"ks_c_5601", "cp949"},
        {"x-sjis", "Shift_JIS"},
        {"sjis", "Shift_JIS"},
        {"x-mac-roman", "macintosh"},
        {"ascii", "ISO-8859-1"},
        {"us-ascii", "ISO-8859-1"},
        {"ansi_x3.4-1968", "ISO-8859-1"},
        {"latin1", "ISO-8859-1"},
        {"iso-8859-8-i", "ISO-8859-8"},
        {"big5-hkscs", "Big5-HKSCS"},
        {"x-big5", "Big5"},
        {"cp1252", "windows-1252"},
    };
    for (const auto& entry : table)
        if (name == entry.from)
            return entry.to;
    return QByteArray();
}

QByteArray cleanName(const QString& charset)
{
    QString name = charset.trimmed();
    // Header values sometimes keep their quotes or a trailing parameter.
    name.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    // Example: "\"UTF-8\"; format=flowed" loses its quotes, is cut here to "UTF-8", and leaves as
    // "utf-8".
    name = name.section(QLatin1Char(';'), 0, 0).trimmed();
    return name.toLower().toLatin1();
}

} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a multi-byte sequence cut off at the end of the bytes, which
    // invalidChars alone does not count.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

QTextCodec* codecFor(const QString& charset, const QByteArray& sample)
{
    const QByteArray name = cleanName(charset);
    if (!name.isEmpty()) {
        const QByteArray mapped = alias(name);
        // A name Qt does not know gives a null codec here and drops through to the byte test
        // below.
        if (QTextCodec* codec = QTextCodec::codecForName(mapped.isEmpty() ? name : mapped))
            return codec;
    }
    // An empty sample has nothing to test and is taken as UTF-8.
    if (sample.isEmpty() || isValidUtf8(sample))
        return QTextCodec::codecForName("UTF-8");
    return QTextCodec::codecForName("windows-1252");
}

QString decode(const QByteArray& bytes, const QString& charset)
{
    return codecFor(charset, bytes)->toUnicode(bytes);
}

} // namespace MailCharset
