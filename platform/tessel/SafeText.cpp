#include "SafeText.h"

#include <QRegularExpression>

namespace {

constexpr int kMaxNameBytes = 200;

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
}

bool isLineBreakLike(char16_t u)
{
    return u == 0x09 || u == 0x0A || u == 0x0D || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A zero-width joiner between two pictographs builds one emoji (a family, a profession): not misleading.
bool isEmojiJoiner(const QString& text, int i)
{
    if (text.at(i).unicode() != 0x200D || i == 0 || i + 1 >= text.size())
        return false;
    const char16_t before = text.at(i - 1).unicode();
    const char16_t after = text.at(i + 1).unicode();
    const bool emojiBefore = QChar::isLowSurrogate(before) || before == 0xFE0F || (before >= 0x2600 && before <= 0x27BF);
    const bool emojiAfter = QChar::isHighSurrogate(after) || (after >= 0x2600 && after <= 0x27BF);
    return emojiBefore && emojiAfter;
}

// Bytes of text[from, from + count) in UTF-8 (a lone surrogate counts as the replacement character).
int utf8Length(const QString& text, int from, int count)
{
    int bytes = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < from + count && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

// A format character by its code point: Unicode's own category, and the blocks made of them spelt out
// (tag characters, shorthand and hieroglyph format controls, musical beam and slur controls), so that
// characters newer than the character tables are caught as well.
bool isFormatCodePoint(uint code)
{
    if (code <= 0xFFFF && IsInvisibleFormatChar(char16_t(code)))
        return true;
    if ((code >= 0xE0000 && code <= 0xE007F) || (code >= 0x13430 && code <= 0x1343F)
        || (code >= 0x1BCA0 && code <= 0x1BCA3) || (code >= 0x1D173 && code <= 0x1D17A))
        return true;
    return QChar::category(code) == QChar::Other_Format;
}

} // namespace

bool IsInvisibleFormatChar(char16_t u)
{
    return u == 0x00AD || u == 0x061C || u == 0x180E || (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2060 && u <= 0x206F) || u == 0xFEFF || (u >= 0xFFF9 && u <= 0xFFFB);
}

QString SafeDisplayText(const QString& text)
{
    int i = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (isControl(u) || u == 0x2028 || u == 0x2029 || (IsInvisibleFormatChar(u) && !isEmojiJoiner(text, i)))
            break;
    }
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (isLineBreakLike(u))
            out += QLatin1Char(' ');
        else if (isControl(u) || (IsInvisibleFormatChar(u) && !isEmojiJoiner(text, i)))
            continue;
        else
            out += text.at(i);
    }
    return out;
}

QString SafeFileName(const QString& name, const QString& fallback)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // Whole code points: the format characters above the basic plane (tag characters and the like)
        // are surrogate pairs, and each half alone looks harmless.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            const uint code = QChar::surrogateToUcs4(u, name.at(i + 1).unicode());
            if (!isFormatCodePoint(code))
                out += name.midRef(i, 2);
            ++i;
            continue;
        }
        // Every format character goes from a name, not only the listed invisible ones.
        if (isControl(u) || u == 0x2028 || u == 0x2029 || isFormatCodePoint(u))
            continue;
        if (u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<' || u == '>' || u == '|')
            out += QLatin1Char('_');
        else
            out += name.at(i);
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    // No hidden files, and no names that end in a dot or blank (some file systems drop those, turning
    // "a.exe." into "a.exe").
    int start = 0;
    while (start < out.size() && (out.at(start) == QLatin1Char('.') || out.at(start).isSpace()))
        ++start;
    int end = out.size();
    while (end > start && (out.at(end - 1) == QLatin1Char('.') || out.at(end - 1).isSpace()))
        --end;
    out = out.mid(start, end - start);
    if (out.isEmpty())
        return fallback;
    // Device names that some systems refuse or treat specially, with or without a suffix.
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(out).hasMatch())
        out.prepend(QLatin1Char('_'));
    if (utf8Length(out, 0, out.size()) > kMaxNameBytes) {
        const int dot = out.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot > 0 && out.size() - dot <= 16 ? out.mid(dot) : QString();
        const int budget = kMaxNameBytes - utf8Length(suffix, 0, suffix.size());
        // Whole characters of the stem while they fit (counted once: a long name must not cost its square).
        const int stemLength = out.size() - suffix.size();
        int cut = 0;
        int bytes = 0;
        while (cut < stemLength) {
            const int step = QChar::isHighSurrogate(out.at(cut).unicode()) && cut + 1 < stemLength
                    && QChar::isLowSurrogate(out.at(cut + 1).unicode()) ? 2 : 1;
            const int size = utf8Length(out, cut, step);
            if (bytes + size > budget)
                break;
            bytes += size;
            cut += step;
        }
        while (cut > 0 && (out.at(cut - 1) == QLatin1Char('.') || out.at(cut - 1).isSpace()))
            --cut;
        out = out.left(cut) + suffix;
        if (out.isEmpty())
            return fallback;
    }
    return out;
}
