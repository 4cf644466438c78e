// Charset conversion, RFC 2047 header text, file names and plain text as HTML.
#include "MimeMessage.h"
#include "MimeInternal.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextCodec>
#include <QVector>

#include <vmime/charset.hpp>
#include <vmime/charsetConverterOptions.hpp>

namespace marrow::mime {

namespace {

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Charsets whose ASCII range is not plain ASCII (escape sequences or wide units).
bool isAsciiCompatible(const QByteArray& cs)
{
    return !(cs.startsWith("utf-16") || cs.startsWith("utf-32") || cs.startsWith("ucs") || cs == "utf-7"
             || cs.startsWith("unicode-1-1-utf-7") || cs.startsWith("iso-2022") || cs.startsWith("hz"));
}

} // namespace

QByteArray normalizedCharset(const QString& charset)
{
    QByteArray cs = charset.trimmed().toLatin1().toLower();
    while (!cs.isEmpty() && (cs.startsWith('"') || cs.startsWith('\'')))
        cs.remove(0, 1);
    while (!cs.isEmpty() && (cs.endsWith('"') || cs.endsWith('\'')))
        cs.chop(1);
    // RFC 2231 language suffix ("utf-8*en") never names a charset.
    const int star = cs.indexOf('*');
    if (star >= 0)
        cs.truncate(star);
    return cs.trimmed();
}

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned int cp = 0;
        if (c >= 0xC2 && c <= 0xDF) { len = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 3; cp = c & 0x07; }
        else return false;
        if (i + len >= n)
            return false;
        for (int k = 1; k <= len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len + 1;
    }
    return true;
}

// Guesses for bytes that came without a usable charset: UTF-8 when they are valid UTF-8, else Latin-1
// (as Windows-1252, which every Latin-1 labelled mail really uses).
QString decodeUnlabelled(const QByteArray& bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.constData(), bytes.size());
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes.constData(), bytes.size());
    if (QTextCodec* cp1252 = QTextCodec::codecForName("windows-1252"))
        return cp1252->toUnicode(bytes);
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QString decodeTextChecked(const QByteArray& bytes, const QString& charset, bool* known, bool* clean)
{
    bool dummyKnown = true, dummyClean = true;
    known = known ? known : &dummyKnown;
    clean = clean ? clean : &dummyClean;
    *known = true;
    *clean = true;
    QByteArray cs = normalizedCharset(charset);
    if (bytes.isEmpty())
        return QString();
    if (cs.isEmpty() || cs == "us-ascii" || cs == "ascii" || cs == "ansi_x3.4-1968" || cs == "default"
        || cs == "unknown-8bit" || cs == "x-unknown-8bit")
        return decodeUnlabelled(bytes);
    if (cs == "utf8")
        cs = "utf-8";
    if (cs == "utf-8") {
        *clean = isValidUtf8(bytes);
        return QString::fromUtf8(bytes.constData(), bytes.size()); // invalid sequences become U+FFFD
    }
    if (isAsciiCompatible(cs) && isAscii(bytes))
        return QString::fromLatin1(bytes.constData(), bytes.size());
    // Mail labelled with the smaller Chinese and Latin sets routinely uses their supersets.
    if (cs == "gb2312" || cs == "gbk" || cs == "x-gbk" || cs == "cp936" || cs == "euc-cn" || cs == "x-euc-cn"
        || cs == "gb_2312-80" || cs == "chinese" || cs == "csgb2312" || cs == "windows-936")
        cs = "gb18030";
    else if (cs == "iso-8859-1" || cs == "latin1" || cs == "iso_8859-1" || cs == "l1" || cs == "iso8859-1")
        cs = "windows-1252";
    else if (cs == "big5" || cs == "x-big5" || cs == "cn-big5")
        cs = "big5";
    QString text;
    bool converted = false;
    try {
        vmime::charsetConverterOptions opts;
        opts.silentlyReplaceInvalidSequences = true;
        opts.invalidSequence = "\xEF\xBF\xBD";
        std::string out;
        vmime::charset::convert(std::string(bytes.constData(), size_t(bytes.size())), out,
                                vmime::charset(cs.toStdString()), vmime::charset("utf-8"), opts);
        text = QString::fromUtf8(out.data(), int(out.size()));
        converted = true;
    } catch (const std::exception&) {
    } catch (...) {
    }
    if (!converted) {
        // vmime (ICU) does not know the charset: Qt may, else guess.
        if (QTextCodec* codec = QTextCodec::codecForName(cs)) {
            text = codec->toUnicode(bytes);
        } else {
            *known = false;
            *clean = false;
            return decodeUnlabelled(bytes);
        }
    }
    // Some converters mark bytes they cannot map with SUB (U+001A) rather than the replacement character.
    if (!bytes.contains('\x1a'))
        text.replace(QChar(0x1A), QChar(QChar::ReplacementCharacter));
    if (text.contains(QChar(QChar::ReplacementCharacter)) && !bytes.contains("\xEF\xBF\xBD"))
        *clean = false;
    return text;
}

QString decodeText(const QByteArray& bytes, const QString& charset, bool* ok)
{
    bool known = true, clean = true;
    const QString text = decodeTextChecked(bytes, charset, &known, &clean);
    if (ok)
        *ok = known && clean;
    return text;
}

namespace {

struct HeaderPiece {
    QByteArray charset;   // lower case; empty for plain text (an invalid encoded word is plain text too)
    QByteArray bytes;     // decoded bytes of an encoded word, or the text as written
};

bool isBase64Char(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

// The bytes of an encoded word's text: "B" is base64, "Q" is quoted-printable with "_" for a blank.
// False when the text is not valid in its encoding (a character outside base64, padding inside the
// text, a lone sextet, an "=" in Q text not followed by two hex digits): such a word is not decoded.
bool decodeWordText(const QByteArray& text, char encoding, QByteArray* out)
{
    out->clear();
    if (encoding == 'b' || encoding == 'B') {
        int end = text.size();
        while (end > 0 && text.at(end - 1) == '=')
            --end;
        const int padding = text.size() - end;
        for (int i = 0; i < end; ++i)
            if (!isBase64Char(text.at(i)))
                return false;
        // Missing padding is forgiven (mailers drop it); too much, or a quantum of one sextet, is not base64.
        if (padding > 2 || end % 4 == 1 || (padding > 0 && (end + padding) % 4 != 0))
            return false;
        *out = QByteArray::fromBase64(text.left(end));
        return true;
    }
    out->reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '_') {
            *out += ' ';
        } else if (c == '=') {
            if (i + 2 >= text.size() || !isxdigit(static_cast<unsigned char>(text.at(i + 1)))
                || !isxdigit(static_cast<unsigned char>(text.at(i + 2))))
                return false;
            *out += char(QByteArray::fromHex(text.mid(i + 1, 2)).at(0));
            i += 2;
        } else {
            *out += c;
        }
    }
    return true;
}

// Whether text in this charset can be read at all (the answer is kept per thread).
bool charsetKnown(const QByteArray& charset)
{
    thread_local QHash<QByteArray, bool> known;
    const auto it = known.constFind(charset);
    if (it != known.cend())
        return *it;
    bool isKnown = true;
    bool clean = true;
    // A byte above ASCII takes the converter's path, where an unknown name shows.
    decodeTextChecked(QByteArray("\xE4", 1), QString::fromLatin1(charset), &isKnown, &clean);
    if (known.size() > 256)
        known.clear();
    known.insert(charset, isKnown);
    return isKnown;
}

struct EncodedWord {
    int start = 0;        // span in the header text, "=?" to "?="
    int end = 0;
    QByteArray charset;
    char encoding = 'Q';
    QByteArray text;
};

// Splits unfolded header text into RFC 2047 encoded words ("=?charset?B|Q?text?=") and the text between
// them. Blanks between two encoded words are dropped, blanks between an encoded word and other text kept
// (RFC 2047, 6.2). A word that cannot be decoded (bad base64 or Q text, an unknown charset) stays as it
// was written and counts as ordinary text; an empty word gives nothing.
QVector<HeaderPiece> splitEncodedWords(const QByteArray& raw)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([bBqQ])\\?([^?\\s]*)\\?="));
    const QString text = QString::fromLatin1(raw);
    QVector<EncodedWord> words;
    QRegularExpressionMatchIterator it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        EncodedWord w;
        w.start = m.capturedStart(0);
        w.end = m.capturedEnd(0);
        w.charset = normalizedCharset(m.captured(1));
        if (w.charset.isEmpty())
            w.charset = "us-ascii";
        w.encoding = char(m.captured(2).at(0).toUpper().toLatin1());
        w.text = m.captured(3).toLatin1();
        // Unpadded base64 that stops inside a quantum was cut by the sender in the middle of its text: it
        // goes on in the next word of the same charset.
        if (!words.isEmpty()) {
            EncodedWord& prev = words.last();
            const bool cut = prev.encoding == 'B' && !prev.text.contains('=') && prev.text.size() % 4 != 0;
            if (cut && w.encoding == 'B' && w.charset == prev.charset && raw.mid(prev.end, w.start - prev.end).trimmed().isEmpty()) {
                prev.text += w.text;
                prev.end = w.end;
                continue;
            }
        }
        words.append(w);
    }

    QVector<HeaderPiece> pieces;
    int last = 0;
    bool previousEncoded = false;
    for (const EncodedWord& w : qAsConst(words)) {
        QByteArray bytes;
        const bool valid = decodeWordText(w.text, w.encoding, &bytes) && charsetKnown(w.charset);
        const QByteArray between = raw.mid(last, w.start - last);
        if (!between.isEmpty() && !(valid && previousEncoded && between.trimmed().isEmpty()))
            pieces.append({QByteArray(), between});
        if (valid)
            pieces.append({w.charset, bytes});
        else
            pieces.append({QByteArray(), raw.mid(w.start, w.end - w.start)});
        previousEncoded = valid;
        last = w.end;
    }
    if (last < raw.size())
        pieces.append({QByteArray(), raw.mid(last)});
    return pieces;
}

// Words one joining may take: far more than the longest subject a mailer cuts between bytes needs.
constexpr int kMaxJoinedWords = 64;

// Whether the replacement characters in text (if any) all come at or after its first `end` characters
// less the few that one cut character becomes: damage that more bytes after it can still mend.
bool damageOnlyAtEnd(const QString& text, int end)
{
    const int firstBad = text.indexOf(QChar(QChar::ReplacementCharacter));
    return firstBad < 0 || firstBad >= end - 3;
}

QString decodePieces(const QVector<HeaderPiece>& pieces, const QString& rawCharsetHint)
{
    QString result;
    int joinedUpTo = -1;   // last word a failed joining went through
    for (int i = 0; i < pieces.size(); ++i) {
        const HeaderPiece& p = pieces.at(i);
        if (p.charset.isEmpty()) {
            // Unencoded header text: 8-bit bytes here are raw, mostly UTF-8 or the body's charset.
            if (!isAscii(p.bytes) && !isValidUtf8(p.bytes) && !rawCharsetHint.isEmpty())
                result += decodeText(p.bytes, rawCharsetHint);
            else
                result += decodeUnlabelled(p.bytes);
            continue;
        }
        // Each encoded word is decoded on its own, so that a broken one keeps its damage to itself. Only a
        // word that ends inside a character takes the next words of its charset that go on with
        // non-ASCII bytes, while that makes the text whole (mailers that cut words between bytes).
        //
        // Hostile text must not make that costly: the joining stops as soon as the damage lies before the
        // end of what is joined (no later word can mend it), and after kMaxJoinedWords words. The words a
        // failed joining went through start inside a character, so they do not try joining again.
        const QString charset = QString::fromLatin1(p.charset);
        bool clean = true;
        QString decoded = decodeText(p.bytes, charset, &clean);
        if (!clean && i > joinedUpTo && damageOnlyAtEnd(decoded, decoded.size())) {
            QByteArray joined = p.bytes;
            QString joinedText = decoded;
            int last = i;
            while (!clean && last + 1 < pieces.size() && last - i < kMaxJoinedWords
                   && pieces.at(last + 1).charset == p.charset && !pieces.at(last + 1).bytes.isEmpty()
                   && (pieces.at(last + 1).bytes.at(0) & 0x80)) {
                joined += pieces.at(++last).bytes;
                const int before = joinedText.size();
                joinedText = decodeText(joined, charset, &clean);
                if (!clean && !damageOnlyAtEnd(joinedText, before))
                    break;
            }
            if (clean) {
                decoded = joinedText;
                i = last;
            } else {
                joinedUpTo = last;
            }
        }
        result += decoded;
    }
    return result;
}

} // namespace

QString decodeHeaderTextWithHint(const QByteArray& raw, const QString& rawCharsetHint)
{
    if (raw.isEmpty())
        return QString();
    QByteArray unfolded = raw;
    unfolded.replace("\r\n", "").replace('\n', "");
    if (!unfolded.contains("=?") && isAscii(unfolded))
        return cleanHeaderText(QString::fromLatin1(unfolded.constData(), unfolded.size()));
    return cleanHeaderText(decodePieces(splitEncodedWords(unfolded), rawCharsetHint));
}

QString decodeHeaderText(const QByteArray& rfc2047Text)
{
    return decodeHeaderTextWithHint(rfc2047Text, QString());
}

QString cleanHeaderText(QString text)
{
    // Header values are one line: folded line ends and stray control characters become spaces.
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text.trimmed();
}

// Web and mail addresses in escaped plain text become links; only http, https and mailto targets.
static QString linkified(const QString& escaped)
{
    static const QRegularExpression links(
        QStringLiteral("\\b(?:(https?://|www\\.)[^\\s<>\"]+|[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,})"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = links.globalMatch(escaped);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString target = m.captured(0);
        int length = target.size();
        // Sentence punctuation and an escaped entity at the end are not part of the address.
        while (length > 0) {
            const QChar c = target.at(length - 1);
            if (QStringLiteral(".,;:!?)]}'").contains(c)) {
                --length;
                continue;
            }
            if (target.left(length).endsWith(QLatin1String("&gt")) || target.left(length).endsWith(QLatin1String("&lt"))
                || target.left(length).endsWith(QLatin1String("&quot"))) {
                length = target.left(length).lastIndexOf(QLatin1Char('&'));
                continue;
            }
            break;
        }
        target.truncate(length);
        if (target.isEmpty() || target.endsWith(QLatin1String("://")))
            continue;
        QString href = target;
        if (!m.captured(1).isEmpty()) {
            if (href.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                href.prepend(QLatin1String("http://"));
        } else {
            href.prepend(QLatin1String("mailto:"));
        }
        out += escaped.mid(last, m.capturedStart(0) - last);
        out += QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + target + QStringLiteral("</a>");
        last = m.capturedStart(0) + target.size();
    }
    out += escaped.mid(last);
    return out;
}

// The quote depth of a line ("> > text" and ">>text" are both two) and the text after the marks.
static int quoteDepth(const QString& line, QString* rest)
{
    int depth = 0;
    int i = 0;
    while (i < line.size()) {
        if (line.at(i) == QLatin1Char('>')) {
            ++depth;
            ++i;
        } else if (line.at(i) == QLatin1Char(' ') && depth > 0 && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('>')) {
            ++i;   // "> >": the blank between two marks
        } else {
            break;
        }
    }
    if (depth > 0 && i < line.size() && line.at(i) == QLatin1Char(' '))
        ++i;
    *rest = line.mid(i);
    return depth;
}

QString plainTextToHtml(const QString& text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (normalized.endsWith(QLatin1Char('\n')))
        normalized.chop(1);
    const QStringList lines = normalized.split(QLatin1Char('\n'));

    // Runs of lines with the same quote depth become one block; the text keeps its own line breaks and
    // spaces (pre-wrap) and wraps at the window's edge. A blank line stays one blank line. The blocks
    // carry that in their own style too: a reply or forward quotes the body without the head's styles.
    static const QLatin1String kKeepLines("white-space:pre-wrap;word-wrap:break-word;");
    QString body;
    int blockDepth = -1;
    QStringList block;
    auto flush = [&]() {
        if (block.isEmpty())
            return;
        QString content = linkified(block.join(QLatin1Char('\n')).toHtmlEscaped());
        // A line break right before the end of a block shows nothing: a closing blank line needs one more.
        if (block.last().isEmpty())
            content += QLatin1Char('\n');
        if (blockDepth == 0) {
            body += QStringLiteral("<div class=\"text\" style=\"%1\">").arg(kKeepLines) + content + QStringLiteral("</div>");
        } else {
            QString open;
            QString close;
            for (int d = 0; d < blockDepth; ++d) {
                open += QStringLiteral("<blockquote class=\"quote\" style=\"%1\">").arg(kKeepLines);
                close += QStringLiteral("</blockquote>");
            }
            body += open + content + close;
        }
        block.clear();
    };
    for (const QString& line : lines) {
        QString rest;
        const int depth = quoteDepth(line, &rest);
        if (depth != blockDepth) {
            flush();
            blockDepth = depth;
        }
        block << rest;
    }
    flush();
    return QStringLiteral(
               "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
               "<style type=\"text/css\">"
               "body{font-family:sans-serif;font-size:10pt;line-height:1.4;margin:8px;color:#222222;}"
               "div.text,blockquote.quote{white-space:pre-wrap;word-wrap:break-word;}"
               "blockquote.quote{margin:0 0 0 2px;padding:0 0 0 8px;border-left:2px solid #8fa3bf;color:#4a5a70;}"
               "</style></head><body>")
        + body + QStringLiteral("</body></html>");
}

} // namespace marrow::mime
