#include "CidReferences.h"


namespace marrow::mime {

namespace {

// Characters that may come right before a URL's scheme in a word: "acid:" or "x-cid:" is another scheme.
bool continuesWord(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')
        || c == QLatin1Char('_');
}

// Where an id written in HTML ends: white space, quotes, markup, the brackets of url(...), and the
// characters a Content-ID cannot hold unencoded.
bool endsId(QChar c)
{
    if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
    switch (c.unicode()) {
    case '"': case '\'': case '<': case '>': case '(': case ')': case '\\': case ';': case ',':
        return true;
    default:
        return false;
    }
}

// An entity that stands for a quote (the quotes of url(&quot;cid:...&quot;) in a style attribute).
int quoteEntityAt(const QString& html, int at)
{
    static const char* const quotes[] = {"&quot;", "&#34;", "&#x22;", "&apos;", "&#39;", "&#x27;"};
    for (const char* q : quotes) {
        const QLatin1String entity(q);
        if (html.midRef(at, entity.size()).compare(entity, Qt::CaseInsensitive) == 0)
            return entity.size();
    }
    return 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %HH escapes undone (the bytes read as UTF-8); a "%" that starts no escape stays as written.
QString percentDecoded(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '%' && i + 2 < in.size() && hexValue(in.at(i + 1)) >= 0 && hexValue(in.at(i + 2)) >= 0) {
            out += char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2)));
            i += 2;
        } else {
            out += in.at(i);
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

QVector<CidReference> cidReferences(const QString& html)
{
    static const QLatin1String scheme("cid:");
    const QLatin1String amp("&amp;");
    QVector<CidReference> out;
    int from = 0;
    while (true) {
        const int at = html.indexOf(scheme, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        int end = at + scheme.size();
        from = end;
        if (at > 0 && continuesWord(html.at(at - 1)))
            continue;
        QString written;   // the id as the URL writes it, entities undone
        // Some write the id with its angle brackets: "cid:<logo@example.com>".
        const bool bracketed = end < html.size() && html.at(end) == QLatin1Char('<');
        if (bracketed) {
            written += QLatin1Char('<');
            ++end;
        }
        while (end < html.size()) {
            const QChar c = html.at(end);
            if (bracketed && c == QLatin1Char('>')) {
                written += c;
                ++end;
                break;
            }
            if (endsId(c))
                break;
            if (c == QLatin1Char('&')) {
                if (quoteEntityAt(html, end) > 0)
                    break;
                if (html.midRef(end, amp.size()).compare(amp, Qt::CaseInsensitive) == 0) {
                    written += QLatin1Char('&');
                    end += amp.size();
                    continue;
                }
            }
            written += c;
            ++end;
        }
        from = end;
        QString id = percentDecoded(written).trimmed();
        if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
            id = id.mid(1, id.size() - 2).trimmed();
        if (id.isEmpty())
            continue;
        CidReference ref;
        ref.start = at;
        ref.length = end - at;
        ref.id = id;
        out << ref;
    }
    return out;
}

int partOfReference(const QString& referenceId, const QStringList& contentIds)
{
    if (referenceId.isEmpty())
        return -1;
    const int exact = contentIds.indexOf(referenceId);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < contentIds.size(); ++i)
        if (!contentIds.at(i).isEmpty() && contentIds.at(i).compare(referenceId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool isPictureType(const QString& contentType)
{
    return contentType.trimmed().startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
}

QList<bool> inlineParts(const QString& html, const QStringList& contentIds, const QStringList& contentTypes)
{
    QList<bool> out;
    for (int i = 0; i < contentIds.size(); ++i)
        out << false;
    for (const CidReference& ref : cidReferences(html)) {
        const int part = partOfReference(ref.id, contentIds);
        if (part >= 0 && isPictureType(contentTypes.value(part)))
            out[part] = true;
    }
    return out;
}

} // namespace marrow::mime
