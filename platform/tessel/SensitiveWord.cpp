/*
 * Keeps one process-wide, mutex-guarded word list and finds those words in plain text or HTML,
 * ignoring case. setWords cleans the list and stores it. Each check copies the list through
 * words(), so matching runs without holding the lock. occurrences collects every hit of every word
 * and merges overlapping runs. maskText and maskHtml replace each merged run with "**"; maskHtml
 * first maps each visible character back to the markup it came from.
 */
#include "SensitiveWord.h"

#include <QHash>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <algorithm>

SensitiveWord* SensitiveWord::Instance()
{
    static SensitiveWord instance;
    return &instance;
}

QStringList SensitiveWord::parseWordList(const QString& setting)
{
    // Splits on line breaks, ASCII commas and semicolons, and their full-width forms, skipping
    // empty pieces; for example "a,,b\n" gives "a" and "b". Pieces are not trimmed here; setWords
    // does that.
    return setting.split(QRegularExpression(QStringLiteral("[\\n\\r,;\\x{FF0C}\\x{FF1B}]")), Qt::SkipEmptyParts);
}

void SensitiveWord::setWords(const QStringList& words)
{
    QStringList kept;
    for (const QString& w : words) {
        const QString t = w.trimmed();
        // Trimming happens before the duplicate test, so " Foo" and "foo" count as one word, and
        // the first spelling is kept.
        if (!t.isEmpty() && !kept.contains(t, Qt::CaseInsensitive))
            kept << t;
    }
    // The list is built outside the lock; only the assignment is guarded.
    QMutexLocker lock(&m_mutex);
    m_words = kept;
}

QStringList SensitiveWord::words() const
{
    QMutexLocker lock(&m_mutex);
    return m_words;
}

bool SensitiveWord::CheckSensitiveWords(const QString& text, QStringList& found) const
{
    // This is a copy, so a concurrent setWords cannot change the list during the loop.
    const QStringList list = words();
    bool any = false;
    for (const QString& w : list) {
        if (text.contains(w, Qt::CaseInsensitive)) {
            any = true;
            // found may already hold words from earlier calls; this case-sensitive test stops a
            // word from being appended twice.
            if (!found.contains(w))
                found << w;
        }
    }
    return any;
}

namespace {

// Joins sorted, possibly overlapping runs.
QVector<QPair<int, int>> joined(QVector<QPair<int, int>> runs)
{
    std::sort(runs.begin(), runs.end());
    QVector<QPair<int, int>> out;
    for (const auto& r : runs) {
        // Touching runs merge too: (0,3) and (3,2) meet at 3 and become (0,5).
        if (!out.isEmpty() && r.first <= out.last().first + out.last().second) {
            const int end = qMax(out.last().first + out.last().second, r.first + r.second);
            out.last().second = end - out.last().first;
        } else {
            out << r;
        }
    }
    return out;
}

QChar entityChar(const QString& name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "#x41" is read as hex and "#65" as decimal. A number that fails to parse, zero, or a
        // code point past 0xFFFF yields the replacement character.
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                     : name.mid(1).toUInt(&ok, 10);
        // Characters past the basic plane stand in as one replacement character: they are never
        // part of a word of the list's letters anyway.
        return ok && code > 0 && code < 0x10000 ? QChar(ushort(code)) : QChar(QChar::ReplacementCharacter);
    }
    static const QHash<QString, QChar> named{
        {QStringLiteral("amp"), QLatin1Char('&')}, {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},  {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QLatin1Char(' ')}};
    // Unknown names also yield the replacement character, so every entity still counts as exactly
    // one visible character.
    return named.value(name.toLower(), QChar(QChar::ReplacementCharacter));
}

} // namespace

QVector<QPair<int, int>> SensitiveWord::occurrences(const QString& text) const
{
    QVector<QPair<int, int>> runs;
    for (const QString& w : words()) {
        // The search resumes one past each hit, so overlapping hits of one word are found: "aa" in
        // "aaa" gives (0,2) and (1,2), which merge into (0,3).
        for (int at = text.indexOf(w, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(w, at + 1, Qt::CaseInsensitive))
            runs << qMakePair(at, int(w.size()));
    }
    return joined(runs);
}

QString SensitiveWord::maskText(const QString& text) const
{
    QString out = text;
    const auto runs = occurrences(text);
    // Replacing from the last run keeps earlier offsets valid, because "**" changes the text
    // length.
    for (int i = runs.size() - 1; i >= 0; --i)
        out.replace(runs.at(i).first, runs.at(i).second, QStringLiteral("**"));
    return out;
}

QString SensitiveWord::maskHtml(const QString& html) const
{
    // The visible characters, each with the span of the HTML it comes from.
    QString seen;
    QVector<QPair<int, int>> spans;
    const int n = html.size();
    int i = 0;
    while (i < n) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            if (html.midRef(i, 4) == QLatin1String("<!--")) {
                const int end = html.indexOf(QLatin1String("-->"), i + 4);
                // An unclosed comment hides the rest of the document from matching.
                i = end < 0 ? n : end + 3;
                continue;
            }
            const int end = html.indexOf(QLatin1Char('>'), i + 1);
            // A "<" with no later ">" ends the scan, so the text after it is never searched.
            if (end < 0)
                break;
            // The tag name is the text before the first blank or slash, lower-cased: "script
            // type=x" gives "script", and "/p" gives an empty name.
            const QString tag = html.mid(i + 1, end - i - 1).trimmed().section(QRegularExpression(QStringLiteral("[\\s/]")), 0, 0).toLower();
            i = end + 1;
            if (tag == QLatin1String("script") || tag == QLatin1String("style") || tag == QLatin1String("title")) {
                const int close = html.indexOf(QLatin1String("</") + tag, i, Qt::CaseInsensitive);
                // Jumps to the "<" of the closing tag, which the next pass then skips as an
                // ordinary tag. Without a closing tag, the rest of the document is hidden.
                i = close < 0 ? n : close;
            }
            continue;
        }
        if (c == QLatin1Char('&')) {
            static const QRegularExpression entity(QStringLiteral("^&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]{1,31});"));
            // Matches only on a slice long enough for the longest entity the pattern accepts.
            const QRegularExpressionMatch m = entity.match(html.midRef(i, 42));
            if (m.hasMatch()) {
                seen += entityChar(m.captured(1));
                // spans stays parallel to seen: the character at index k of seen came from
                // spans[k] of the HTML.
                spans << qMakePair(i, int(m.capturedLength()));
                i += m.capturedLength();
                continue;
            }
        }
        seen += c;
        spans << qMakePair(i, 1);
        ++i;
    }
    const auto runs = occurrences(seen);
    QString out = html;
    // From the end, so earlier spans keep their places: the run's first character's span becomes
    // "**", the spans of its other characters go (the tags between them stay).
    for (int r = runs.size() - 1; r >= 0; --r) {
        const int first = runs.at(r).first;
        // Working from the run's last character back keeps earlier spans at their offsets while
        // later ones are rewritten.
        for (int k = first + runs.at(r).second - 1; k >= first; --k)
            out.replace(spans.at(k).first, spans.at(k).second, k == first ? QStringLiteral("**") : QString());
    }
    return out;
}
