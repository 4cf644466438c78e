#include "TextUtil.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVector>

namespace {

// Splits "Name <addr>" into its two halves; returns false when there are no angle brackets.
bool splitAngle(const QString& in, QString& name, QString& addr)
{
    const int lt = in.lastIndexOf('<');
    const int gt = in.lastIndexOf('>');
    if (lt < 0 || gt < lt)
        return false;
    name = in.left(lt).trimmed();
    addr = in.mid(lt + 1, gt - lt - 1).trimmed();
    if (name.size() >= 2 && ((name.startsWith('"') && name.endsWith('"')) || (name.startsWith('\'') && name.endsWith('\''))))
        name = name.mid(1, name.size() - 2).trimmed();
    return true;
}



} // namespace

QString DecodeHtmlEntities(const QString& in)
{
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    QString out;
    out.reserve(in.size());
    int last = 0;
    auto it = entity.globalMatch(in);
    while (it.hasNext()) {
        const auto m = it.next();
        out += in.midRef(last, m.capturedStart() - last);
        const QString e = m.captured(1);
        QString rep;
        if (e.startsWith('#')) {
            bool ok = false;
            const uint code = (e.size() > 1 && (e[1] == 'x' || e[1] == 'X')) ? e.mid(2).toUInt(&ok, 16) : e.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                rep = QString::fromUcs4(&code, 1);
        } else {
            static const struct { const char* name; ushort ch; } names[] = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
                {"copy", 0xA9}, {"reg", 0xAE}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
                {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"middot", 0xB7},
            };
            for (const auto& n : names)
                if (e == QLatin1String(n.name)) {
                    rep = QChar(n.ch);
                    break;
                }
        }
        out += rep.isEmpty() ? m.captured(0) : rep;
        last = m.capturedEnd();
    }
    out += in.midRef(last);
    return out;
}

QString EMailAddress(const QString& address)
{
    QString name, addr;
    if (splitAngle(address, name, addr))
        return addr;
    return address.trimmed();
}

QString EMailShowName(const QString& address)
{
    QString name, addr;
    if (!splitAngle(address, name, addr))
        addr = address.trimmed();
    if (!name.isEmpty())
        return name;
    const int at = addr.indexOf('@');
    const bool looksLikeAddress = !addr.contains('<') && !addr.contains(' ');
    return at > 0 && looksLikeAddress ? addr.left(at) : addr;
}

namespace {

// Stand-ins for the start and end of a quote while the tags are taken apart; the mail's own copies
// of these control characters are removed first.
const QChar kQuoteStart(0x0E);
const QChar kQuoteEnd(0x0F);

// A mail link whose text is a name keeps its address after the name: "Name <addr>".
QString withMailtoAddresses(const QString& html)
{
    static const QRegularExpression link(
        QStringLiteral("<a\\b[^>]*?\\bhref\\s*=\\s*([\"'])\\s*mailto:([^\"'?]*)[^\"']*\\1[^>]*>(.*?)</a\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // A link without its closing tag would have the search run on to the end of the text for each such
    // link: the search stops at the last closing tag, after which no link can end.
    static const QRegularExpression closingTag(QStringLiteral("</a\\s*>"), QRegularExpression::CaseInsensitiveOption);
    int searchEnd = 0;
    for (auto closings = closingTag.globalMatch(html); closings.hasNext();)
        searchEnd = closings.next().capturedEnd();
    QString out;
    int last = 0;
    auto it = link.globalMatch(html.left(searchEnd));
    while (it.hasNext()) {
        const auto m = it.next();
        out += html.midRef(last, m.capturedEnd() - last);
        last = m.capturedEnd();
        const QString address = QUrl::fromPercentEncoding(DecodeHtmlEntities(m.captured(2)).toUtf8()).trimmed();
        QString shown = m.captured(3);
        shown.remove(tags);
        shown = DecodeHtmlEntities(shown).trimmed();
        if (!address.isEmpty() && !shown.isEmpty() && !shown.contains(address, Qt::CaseInsensitive))
            out += QStringLiteral(" &lt;") + address.toHtmlEscaped() + QStringLiteral("&gt;");
    }
    out += html.midRef(last);
    return out;
}

// Lines inside quotes get one ">" per level (">> nested", a blank quoted line is ">"); a quote
// starts and ends on a line of its own, and runs of blank lines become one.
QString quotedLines(const QString& text)
{
    QStringList out;
    int depth = 0;
    int lineDepth = 0;
    QString line;
    bool lastBlank = true;   // no blank lines at the start
    int lastDepth = 0;
    auto endLine = [&]() {
        const bool blank = line.trimmed().isEmpty();
        if (!(blank && lastBlank && lastDepth == lineDepth)) {
            const QString marks(lineDepth, QLatin1Char('>'));
            if (lineDepth == 0)
                out << line;
            else
                out << (blank ? marks : marks + QLatin1Char(' ') + line);
        }
        lastBlank = blank;
        lastDepth = lineDepth;
        line.clear();
        lineDepth = depth;
    };
    for (const QChar c : text) {
        if (c == kQuoteStart || c == kQuoteEnd) {
            if (!line.trimmed().isEmpty())
                endLine();
            depth = c == kQuoteStart ? depth + 1 : qMax(0, depth - 1);
            line.clear();
            lineDepth = depth;
        } else if (c == QLatin1Char('\n')) {
            endLine();
        } else {
            line += c;
        }
    }
    if (!line.trimmed().isEmpty())
        endLine();
    return out.join(QLatin1Char('\n'));
}

} // namespace

namespace {

bool isAsciiBlank(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

bool isAsciiWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Whether the lower-case tag name stands at text[i], in any case, and is not the start of a longer word.
bool tagNameAt(const QString& text, int i, const QString& name)
{
    if (i + name.size() > text.size())
        return false;
    for (int k = 0; k < name.size(); ++k) {
        ushort u = text.at(i + k).unicode();
        if (u >= 'A' && u <= 'Z')
            u = ushort(u + ('a' - 'A'));
        if (u != name.at(k).unicode())
            return false;
    }
    return i + name.size() == text.size() || !isAsciiWordChar(text.at(i + name.size()));
}

int skipBlanks(const QString& text, int i)
{
    while (i < text.size() && isAsciiBlank(text.at(i)))
        ++i;
    return i;
}

} // namespace

QString RemoveTagBlocks(const QString& html, const QStringList& names, bool blanksInTags)
{
    // Where the closing tag of each name was last found: searches only move forward, so each stretch of
    // the text is searched once per name (a failed search also answers every later one).
    struct Found {
        int from = -1;   // the search started here
        int at = -1;     // "<" of the closing tag, -1 when none from `from` on
        int end = -1;    // just after its ">"
    };
    QVector<Found> closing(names.size());
    const auto closingTag = [&](int n, int from) -> const Found& {
        Found& f = closing[n];
        if (f.from >= 0 && f.from <= from && (f.at < 0 || f.at >= from))
            return f;
        f = Found();
        f.from = from;
        const QString& name = names.at(n);
        for (int p = html.indexOf(QLatin1Char('<'), from); p >= 0; p = html.indexOf(QLatin1Char('<'), p + 1)) {
            int k = p + 1;
            if (blanksInTags)
                k = skipBlanks(html, k);
            if (k >= html.size() || html.at(k) != QLatin1Char('/'))
                continue;
            k = blanksInTags ? skipBlanks(html, k + 1) : k + 1;
            if (!tagNameAt(html, k, name))
                continue;
            k = skipBlanks(html, k + name.size());
            if (k < html.size() && html.at(k) == QLatin1Char('>')) {
                f.at = p;
                f.end = k + 1;
                break;
            }
        }
        return f;
    };

    QString out;
    int copied = 0;
    int nextGt = -1;   // the first ">" at or after the last place asked for (openings must be closed by one)
    for (int i = html.indexOf(QLatin1Char('<')); i >= 0; i = html.indexOf(QLatin1Char('<'), i + 1)) {
        const int k = blanksInTags ? skipBlanks(html, i + 1) : i + 1;
        int n = 0;
        while (n < names.size() && !tagNameAt(html, k, names.at(n)))
            ++n;
        if (n == names.size())
            continue;
        int searchFrom = k + names.at(n).size();
        if (!blanksInTags) {
            if (nextGt < searchFrom)
                nextGt = html.indexOf(QLatin1Char('>'), searchFrom);
            if (nextGt < 0)
                break;   // no ">" from here on: no later opening tag is closed either
            searchFrom = nextGt + 1;
        }
        const Found& f = closingTag(n, searchFrom);
        if (f.at < 0)
            continue;
        out += html.midRef(copied, i - copied);
        copied = f.end;
        i = f.end - 1;
    }
    if (copied == 0)
        return html;
    out += html.midRef(copied);
    return out;
}

QString Html2Text(const QString& html)
{
    if (html.isEmpty())
        return QString();
    QString s = html;
    s.remove(kQuoteStart);
    s.remove(kQuoteEnd);
    s = RemoveTagBlocks(s, {QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("head"), QStringLiteral("title")},
                        false);
    static const QRegularExpression comments(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    s.remove(comments);
    s = withMailtoAddresses(s);
    static const QRegularExpression quoteStart(QStringLiteral("<blockquote\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoteEnd(QStringLiteral("</blockquote\\s*>"), QRegularExpression::CaseInsensitiveOption);
    s.replace(quoteStart, QString(kQuoteStart));
    s.replace(quoteEnd, QString(kQuoteEnd));
    static const QRegularExpression breaks(QStringLiteral("<(br|/p|/div|/li|/tr|/h[1-6])\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    s.replace(breaks, QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    s.remove(tags);
    QString text = DecodeHtmlEntities(s);
    text.replace(QChar(0x00A0), ' ');
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return quotedLines(text).trimmed();
}

namespace CTrans {

QString StdString2QString(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), int(text.size()));
}

std::string QString2StdString(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

std::string ITOS(long long value, int width, int, char fill, int maxLength)
{
    std::string s = std::to_string(value);
    if (width > 0 && int(s.size()) < width)
        s.insert(0, size_t(width - int(s.size())), fill);
    if (maxLength > 0 && int(s.size()) > maxLength)
        s.resize(size_t(maxLength));
    return s;
}

long long STOI(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    unsigned long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + unsigned(text[i] - '0');
    return neg ? -static_cast<long long>(v) : static_cast<long long>(v);
}

} // namespace CTrans
