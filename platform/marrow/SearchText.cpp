#include "SearchText.h"

#include <QChar>
#include <QRegularExpression>
#include <QVector>

namespace SearchText {

namespace {

// The next code point of s from i on (i moves past it).
uint nextCodePoint(const QString& s, int& i)
{
    const QChar c = s.at(i++);
    if (c.isHighSurrogate() && i < s.size() && s.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, s.at(i++));
    return c.unicode();
}

void appendCodePoint(QString& out, uint ucs4)
{
    if (QChar::requiresSurrogates(ucs4)) {
        out += QChar(QChar::highSurrogate(ucs4));
        out += QChar(QChar::lowSurrogate(ucs4));
    } else {
        out += QChar(ushort(ucs4));
    }
}

bool isWordChar(uint ucs4)
{
    return QChar::isLetterOrNumber(ucs4) || QChar::isMark(ucs4);
}

// Tokens of one CJK run: the overlapping pairs; with lastAlone the last character once more on its own.
// A single character is its own token.
void pairsOf(const QVector<uint>& run, bool lastAlone, QStringList* tokens)
{
    if (run.size() == 1) {
        QString t;
        appendCodePoint(t, run.first());
        tokens->append(t);
        return;
    }
    for (int k = 0; k + 1 < run.size(); ++k) {
        QString t;
        appendCodePoint(t, run[k]);
        appendCodePoint(t, run[k + 1]);
        tokens->append(t);
    }
    if (lastAlone) {
        QString t;
        appendCodePoint(t, run.last());
        tokens->append(t);
    }
}

}

bool isCjk(uint c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2FFFF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)
        || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

QString indexForm(const QString& text)
{
    // Most mail has no CJK at all: it is stored as it is.
    bool any = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x1100 && (c.isSurrogate() || isCjk(c.unicode()))) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;
    QString out;
    out.reserve(text.size() * 3);
    QVector<uint> run;
    auto flush = [&]() {
        if (run.isEmpty())
            return;
        QStringList tokens;
        pairsOf(run, true, &tokens);
        out += QLatin1Char(' ') + tokens.join(QLatin1Char(' ')) + QLatin1Char(' ');
        run.clear();
    };
    int i = 0;
    while (i < text.size()) {
        const int at = i;
        const uint c = nextCodePoint(text, i);
        if (isCjk(c)) {
            run.append(c);
            continue;
        }
        flush();
        out += text.midRef(at, i - at);
    }
    flush();
    return out;
}

QString matchQuery(const QString& key, const QStringList& columns)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList terms;
    for (const QString& term : key.split(spaces, Qt::SkipEmptyParts)) {
        // The term's pieces in order: words and CJK runs.
        QVector<QVector<uint>> pieces;
        QVector<bool> cjk;
        bool open = false;   // the last piece still grows
        int i = 0;
        while (i < term.size()) {
            const uint c = nextCodePoint(term, i);
            const bool isCjkChar = isCjk(c);
            if (!isCjkChar && !isWordChar(c)) {
                open = false;
                continue;
            }
            if (!open || cjk.last() != isCjkChar) {
                pieces.append(QVector<uint>());
                cjk.append(isCjkChar);
                open = true;
            }
            pieces.last().append(c);
        }
        QStringList tokens;
        for (int p = 0; p < pieces.size(); ++p) {
            if (!cjk[p]) {
                QString word;
                for (uint c : qAsConst(pieces[p]))
                    appendCodePoint(word, c);
                tokens.append(word);
                continue;
            }
            // A CJK run followed by more of the term ends there in the text as well: its last character,
            // stored alone, comes before what follows.
            pairsOf(pieces[p], p + 1 < pieces.size() && pieces[p].size() > 1, &tokens);
        }
        if (tokens.isEmpty())
            continue;
        // Tokens hold letters, digits and marks only; a quote could not reach the query even so.
        QString phrase = tokens.join(QLatin1Char(' '));
        phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
        terms << QLatin1Char('"') + phrase + QStringLiteral("\"*");
    }
    if (terms.isEmpty())
        return QString();
    QString query = QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    if (!columns.isEmpty())
        query = QLatin1Char('{') + columns.join(QLatin1Char(' ')) + QStringLiteral("} : ") + query;
    return query;
}

}
