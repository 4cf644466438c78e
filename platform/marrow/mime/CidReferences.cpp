#include "CidReferences.h"

#include <QRegularExpression>

#include <algorithm>

namespace marrow::mime {

namespace {

bool isHtmlSpace(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\t': case '\n': case '\r': case '\f':
        return true;
    default:
        return false;
    }
}

// A URL loses leading and trailing C0 controls and spaces before it is read.
bool isUrlTrim(QChar c)
{
    return c.unicode() <= 0x20;
}

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiAlnum(QChar c)
{
    const ushort u = c.unicode();
    return isAsciiLetter(c) || (u >= '0' && u <= '9');
}

int hexValue(ushort c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool startsWithAt(const QString& text, int at, QLatin1String what)
{
    return text.midRef(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// %HH escapes undone (the bytes read as UTF-8); a "%" that starts no escape stays as written.
QString percentDecoded(const QStringRef& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text.toString();
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '%' && i + 2 < in.size() && hexValue(uchar(in.at(i + 1))) >= 0
            && hexValue(uchar(in.at(i + 2))) >= 0) {
            out += char(hexValue(uchar(in.at(i + 1))) * 16 + hexValue(uchar(in.at(i + 2))));
            i += 2;
        } else {
            out += in.at(i);
        }
    }
    return QString::fromUtf8(out);
}

// Text as a browser reads it out of the HTML (an attribute value with its character references undone,
// or a style sheet as it stands), with where each of its characters was written.
struct ReadText {
    QString text;
    QVector<int> at;   // at[i]: position in the HTML of text[i]; at[text.size()]: the end as written
};

// The named character references an id or a URL is likely to be written with: ASCII punctuation and the
// no-break space. Others stay as written, as in a browser that would not know them either.
struct NamedReference {
    const char* name;
    ushort value;
};
const NamedReference kNamedReferences[] = {
    {"amp", '&'},     {"lt", '<'},      {"gt", '>'},     {"quot", '"'},   {"apos", '\''},  {"nbsp", 0xa0},
    {"excl", '!'},    {"num", '#'},     {"dollar", '$'}, {"percnt", '%'}, {"lpar", '('},   {"rpar", ')'},
    {"ast", '*'},     {"plus", '+'},    {"comma", ','},  {"period", '.'}, {"sol", '/'},    {"colon", ':'},
    {"semi", ';'},    {"equals", '='},  {"quest", '?'},  {"commat", '@'}, {"lsqb", '['},   {"bsol", '\\'},
    {"rsqb", ']'},    {"Hat", '^'},     {"lowbar", '_'}, {"grave", '`'},  {"lcub", '{'},   {"verbar", '|'},
    {"rcub", '}'},    {"tilde", '~'},
};
// Written without their ";" by old mailers; a browser takes them so unless a letter, digit or "=" follows.
const char* const kLegacyNames[] = {"amp", "lt", "gt", "quot"};

// The character reference at `at` ("&" there): how many characters it takes and what it stands for
// (one or two UTF-16 units); 0 when it is none.
int characterReference(const QString& s, int at, int end, QString* value)
{
    int i = at + 1;
    if (i < end && s.at(i) == QLatin1Char('#')) {
        ++i;
        const bool hex = i < end && (s.at(i) == QLatin1Char('x') || s.at(i) == QLatin1Char('X'));
        if (hex)
            ++i;
        const int digits = i;
        uint code = 0;
        while (i < end) {
            const int d = hex ? hexValue(s.at(i).unicode())
                              : (s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9' ? s.at(i).unicode() - '0' : -1);
            if (d < 0)
                break;
            code = std::min<uint>(code * (hex ? 16 : 10) + uint(d), 0x110000);
            ++i;
        }
        if (i == digits)
            return 0;
        if (i < end && s.at(i) == QLatin1Char(';'))
            ++i;
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            code = 0xfffd;
        const char32_t c = code;
        *value = QString::fromUcs4(&c, 1);
        return i - at;
    }
    int nameEnd = i;
    while (nameEnd < end && nameEnd - i < 8 && isAsciiAlnum(s.at(nameEnd)))
        ++nameEnd;
    if (nameEnd == i)
        return 0;
    const QStringRef name = s.midRef(i, nameEnd - i);
    const NamedReference* known = nullptr;
    for (const NamedReference& r : kNamedReferences)
        if (name == QLatin1String(r.name))
            known = &r;
    if (!known)
        return 0;
    *value = QChar(known->value);
    if (nameEnd < end && s.at(nameEnd) == QLatin1Char(';'))
        return nameEnd + 1 - at;
    if (nameEnd < end && (isAsciiAlnum(s.at(nameEnd)) || s.at(nameEnd) == QLatin1Char('=')))
        return 0;
    for (const char* legacy : kLegacyNames)
        if (name == QLatin1String(legacy))
            return nameEnd - at;
    return 0;
}

ReadText attributeValue(const QString& html, int from, int to)
{
    ReadText out;
    out.text.reserve(to - from);
    out.at.reserve(to - from + 1);
    QString value;
    for (int i = from; i < to;) {
        const int taken = html.at(i) == QLatin1Char('&') ? characterReference(html, i, to, &value) : 0;
        if (taken > 0) {
            for (QChar c : qAsConst(value)) {
                out.text += c;
                out.at.append(i);
            }
            i += taken;
        } else {
            out.text += html.at(i);
            out.at.append(i);
            ++i;
        }
    }
    out.at.append(to);
    return out;
}

ReadText styleSheet(const QString& html, int from, int to)
{
    ReadText out;
    out.text = html.mid(from, to - from);
    out.at.resize(out.text.size() + 1);
    for (int i = 0; i <= out.text.size(); ++i)
        out.at[i] = from + i;
    return out;
}

// Where the scanner puts what it finds: the cid: references only, or every picture URL.
struct UrlSink {
    QVector<CidReference> refs;
    bool everyUrl = false;
    bool picture = true;   // whether the URLs read now load a picture shown today
};

// The URL text[from, to) after trimming: a reference when it is a cid: URL naming an id (or, for a sink
// that takes every URL, when it is not empty).
void addUrl(const ReadText& read, int from, int to, UrlSink& out)
{
    while (from < to && isUrlTrim(read.text.at(from)))
        ++from;
    while (to > from && isUrlTrim(read.text.at(to - 1)))
        --to;
    if (out.everyUrl) {
        if (to > from)
            out.refs << CidReference{read.at.at(from), read.at.at(to) - read.at.at(from), read.text.mid(from, to - from),
                                     out.picture};
        return;
    }
    static const QLatin1String scheme("cid:");
    if (to - from < scheme.size() || !startsWithAt(read.text, from, scheme))
        return;
    QString id = percentDecoded(read.text.midRef(from + scheme.size(), to - from - scheme.size())).trimmed();
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2).trimmed();
    if (id.isEmpty())
        return;
    CidReference ref;
    ref.start = read.at.at(from);
    ref.length = read.at.at(to) - ref.start;
    ref.id = id;
    out.refs << ref;
}

// Characters that make an unquoted url() invalid in CSS.
bool isCssNonPrintable(QChar c)
{
    const ushort u = c.unicode();
    return u <= 0x08 || u == 0x0b || (u >= 0x0e && u <= 0x1f) || u == 0x7f;
}

bool isCssNewline(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Whether s[at] starts a CSS escape: a backslash with something other than a line break after it.
bool startsCssEscape(const QString& s, int at)
{
    return at < s.size() && s.at(at) == QLatin1Char('\\') && !(at + 1 < s.size() && isCssNewline(s.at(at + 1)));
}

// The CSS escape at `at` (startsCssEscape there) appended to `value`, each character placed where the escape
// is written; returns where the escape ends.
int appendCssEscape(const ReadText& read, int at, ReadText& value)
{
    const QString& s = read.text;
    const int n = s.size();
    int i = at + 1;
    QString decoded;
    if (i >= n) {
        decoded = QChar(QChar::ReplacementCharacter);
    } else if (hexValue(s.at(i).unicode()) >= 0) {
        uint code = 0;
        const int digits = i;
        while (i < n && i - digits < 6 && hexValue(s.at(i).unicode()) >= 0)
            code = code * 16 + uint(hexValue(s.at(i++).unicode()));
        if (i < n && s.at(i) == QLatin1Char('\r') && i + 1 < n && s.at(i + 1) == QLatin1Char('\n'))
            i += 2;
        else if (i < n && isHtmlSpace(s.at(i)))
            ++i;
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            code = 0xfffd;
        const char32_t c = code;
        decoded = QString::fromUcs4(&c, 1);
    } else {
        decoded = s.at(i++);
    }
    for (QChar c : qAsConst(decoded)) {
        value.text += c;
        value.at.append(read.at.at(at));
    }
    return i;
}

void appendCssCharacter(const ReadText& read, int at, ReadText& value)
{
    value.text += read.text.at(at);
    value.at.append(read.at.at(at));
}

// The rest of an invalid url(...): up to its ")", escapes included; returns where it ends.
int afterBadUrl(const QString& s, int i)
{
    const int n = s.size();
    while (i < n && s.at(i) != QLatin1Char(')'))
        i = startsCssEscape(s, i) ? i + 2 : i + 1;
    return std::min(i + 1, n);
}

// The url(...) whose value starts at `i` (after "url(" and the white space that follows), read as a CSS
// tokenizer does: a string, or an unquoted URL that ends at white space or ")" and names nothing when it
// holds a quote, a "(", white space or a control character. Returns where it ends.
int cssUrl(const ReadText& read, int i, UrlSink& out)
{
    const QString& s = read.text;
    const int n = s.size();
    ReadText value;
    bool valid = true;
    if (i < n && (s.at(i) == QLatin1Char('"') || s.at(i) == QLatin1Char('\''))) {
        const QChar quote = s.at(i++);
        while (i < n && s.at(i) != quote) {
            if (isCssNewline(s.at(i))) {   // a string cannot span lines
                valid = false;
                break;
            }
            if (s.at(i) == QLatin1Char('\\')) {
                if (i + 1 >= n) {
                    ++i;
                } else if (isCssNewline(s.at(i + 1))) {   // a line continued
                    i += s.at(i + 1) == QLatin1Char('\r') && i + 2 < n && s.at(i + 2) == QLatin1Char('\n') ? 3 : 2;
                } else {
                    i = appendCssEscape(read, i, value);
                }
                continue;
            }
            appendCssCharacter(read, i++, value);
        }
        value.at.append(read.at.at(i));
        if (i < n && s.at(i) == quote)
            ++i;
        while (i < n && isHtmlSpace(s.at(i)))
            ++i;
        // Anything but ")" after the string makes the url() void.
        if (!valid || (i < n && s.at(i) != QLatin1Char(')')))
            return afterBadUrl(s, i);
        addUrl(value, 0, value.text.size(), out);
        return std::min(i + 1, n);
    }
    int end = i;   // where the URL's last character ends
    while (i < n && s.at(i) != QLatin1Char(')')) {
        const QChar c = s.at(i);
        if (isHtmlSpace(c)) {
            while (i < n && isHtmlSpace(s.at(i)))
                ++i;
            valid = i >= n || s.at(i) == QLatin1Char(')');
            break;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('(') || isCssNonPrintable(c)) {
            valid = false;
            break;
        }
        if (c == QLatin1Char('\\')) {
            if (!startsCssEscape(s, i)) {
                valid = false;
                break;
            }
            i = appendCssEscape(read, i, value);
        } else {
            appendCssCharacter(read, i++, value);
        }
        end = i;
    }
    if (!valid)
        return afterBadUrl(s, i);
    value.at.append(read.at.at(end));
    addUrl(value, 0, value.text.size(), out);
    return std::min(i + 1, n);
}

// url(...) of a style sheet or a style attribute; comments and strings elsewhere load nothing.
void cssUrls(const ReadText& read, UrlSink& out)
{
    const QString& s = read.text;
    const int n = s.size();
    static const QLatin1String url("url(");
    for (int i = 0; i < n;) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const int close = s.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            ++i;
            while (i < n && s.at(i) != c) {
                if (s.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            ++i;
        } else if ((c == QLatin1Char('u') || c == QLatin1Char('U')) && startsWithAt(s, i, url)
                   && (i == 0 || !(isAsciiAlnum(s.at(i - 1)) || s.at(i - 1) == QLatin1Char('-')
                                   || s.at(i - 1) == QLatin1Char('_')))) {
            i += url.size();
            while (i < n && isHtmlSpace(s.at(i)))
                ++i;
            i = cssUrl(read, i, out);
        } else {
            ++i;
        }
    }
}

// HTML's valid non-negative integer, above zero: ASCII digits, not all of them "0".
bool isPositiveInteger(const QStringRef& text)
{
    bool nonZero = false;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        nonZero = nonZero || c != QLatin1Char('0');
    }
    return nonZero;
}

// HTML's valid floating-point number: "-"? digits ("." digits)? or "-"? "." digits, then an optional exponent.
bool isValidFloat(const QStringRef& text)
{
    static const QRegularExpression number(QStringLiteral("^-?(?:[0-9]+(?:\\.[0-9]+)?|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?$"));
    return number.match(text.toString()).hasMatch();
}

// Whether a srcset candidate's descriptors are valid; a browser drops a candidate whose are not (a URL cut
// short by a blank leaves the rest of the name as a descriptor).
bool validDescriptors(const QStringList& descriptors)
{
    bool width = false, density = false, height = false;
    for (const QString& d : descriptors) {
        const QStringRef number = d.leftRef(d.size() - 1);
        const QChar kind = d.at(d.size() - 1);
        if (kind == QLatin1Char('w')) {
            if (width || density || !isPositiveInteger(number))
                return false;
            width = true;
        } else if (kind == QLatin1Char('x')) {
            if (width || density || height || !isValidFloat(number) || number.toDouble() < 0)
                return false;
            density = true;
        } else if (kind == QLatin1Char('h')) {
            if (height || density || !isPositiveInteger(number))
                return false;
            height = true;
        } else {
            return false;
        }
    }
    return !height || width;
}

// The descriptors after a srcset candidate's URL, from `i` up to the comma that ends the candidate (commas
// inside brackets do not); returns where the next candidate may start.
int srcsetDescriptors(const QString& s, int i, QStringList* descriptors)
{
    enum class State { Start, InParens, After } state = State::Start;
    const int n = s.size();
    QString current;
    auto flush = [&]() {
        if (!current.isEmpty())
            descriptors->append(current);
        current.clear();
    };
    for (; i < n; ++i) {
        const QChar c = s.at(i);
        switch (state) {
        case State::Start:
            if (isHtmlSpace(c)) {
                if (!current.isEmpty()) {
                    flush();
                    state = State::After;
                }
            } else if (c == QLatin1Char(',')) {
                flush();
                return i + 1;
            } else {
                current += c;
                if (c == QLatin1Char('('))
                    state = State::InParens;
            }
            break;
        case State::InParens:
            current += c;
            if (c == QLatin1Char(')'))
                state = State::Start;
            break;
        case State::After:
            if (!isHtmlSpace(c)) {
                state = State::Start;
                --i;   // read again in the start state
            }
            break;
        }
    }
    flush();
    return n;
}

// A srcset's candidates as HTML splits them: a URL up to white space, then descriptors up to a comma. A
// candidate whose descriptors are not valid loads nothing.
void srcsetUrls(const ReadText& read, UrlSink& out)
{
    const QString& s = read.text;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        while (i < n && (isHtmlSpace(s.at(i)) || s.at(i) == QLatin1Char(',')))
            ++i;
        if (i >= n)
            break;
        const int from = i;
        while (i < n && !isHtmlSpace(s.at(i)))
            ++i;
        int to = i;
        bool valid = true;
        if (s.at(to - 1) == QLatin1Char(',')) {
            while (to > from && s.at(to - 1) == QLatin1Char(','))
                --to;
        } else {
            QStringList descriptors;
            i = srcsetDescriptors(s, i, &descriptors);
            valid = validDescriptors(descriptors);
        }
        if (valid)
            addUrl(read, from, to, out);
    }
}

// The attributes through which a browser loads a picture.
enum PictureAttribute : unsigned {
    AttrNone = 0,
    AttrSrc = 1u << 0,
    AttrSrcset = 1u << 1,
    AttrBackground = 1u << 2,
    AttrPoster = 1u << 3,
    AttrStyle = 1u << 4,
    AttrHref = 1u << 5,   // an SVG <image>'s picture
    AttrXlinkHref = 1u << 6,
    AttrLowsrc = 1u << 7,   // an older browser's first picture
    AttrLinkHref = 1u << 8, // a <link>'s style sheet or icon
};

// `everyUrl`: the URLs a page loads itself beyond its pictures count too (a lowsrc, a <link>'s style sheet
// or icon): what an outgoing body may not point at on this computer.
PictureAttribute pictureAttribute(const QStringRef& name, const QStringRef& tag, bool everyUrl)
{
    if (everyUrl) {
        if (name.compare(QLatin1String("lowsrc"), Qt::CaseInsensitive) == 0)
            return AttrLowsrc;
        if (name.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0
            && tag.compare(QLatin1String("link"), Qt::CaseInsensitive) == 0)
            return AttrLinkHref;
    }
    struct Known {
        const char* name;
        PictureAttribute kind;
    };
    static const Known known[] = {
        {"src", AttrSrc},       {"srcset", AttrSrcset}, {"background", AttrBackground},
        {"poster", AttrPoster}, {"style", AttrStyle},   {"href", AttrHref},
        {"xlink:href", AttrXlinkHref},
    };
    for (const Known& k : known) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) != 0)
            continue;
        // A script's src is a program, a link's href a page: no picture.
        if (k.kind == AttrSrc && tag.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
            return AttrNone;
        if ((k.kind == AttrHref || k.kind == AttrXlinkHref)
            && tag.compare(QLatin1String("image"), Qt::CaseInsensitive) != 0)
            return AttrNone;
        return k.kind;
    }
    return AttrNone;
}

// Elements whose content is text up to their end tag, never markup.
bool holdsRawText(const QStringRef& tag)
{
    static const char* const names[] = {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"};
    for (const char* name : names)
        if (tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Where the end tag "</tag" of a raw-text element starts; the end of the HTML when it has none.
int endOfRawText(const QString& html, int from, const QStringRef& tag)
{
    const int n = html.size();
    for (int at = html.indexOf(QLatin1String("</"), from); at >= 0; at = html.indexOf(QLatin1String("</"), at + 2)) {
        const int after = at + 2 + tag.size();
        if (after <= n && html.midRef(at + 2, tag.size()).compare(tag, Qt::CaseInsensitive) == 0
            && (after == n || isHtmlSpace(html.at(after)) || html.at(after) == QLatin1Char('>')
                || html.at(after) == QLatin1Char('/')))
            return at;
    }
    return n;
}

void pictureUrlsOf(const QString& html, PictureAttribute kind, int from, int to, UrlSink& out)
{
    const ReadText value = attributeValue(html, from, to);
    switch (kind) {
    case AttrSrcset:
        srcsetUrls(value, out);
        break;
    case AttrStyle:
        cssUrls(value, out);
        break;
    default:
        addUrl(value, 0, value.text.size(), out);
        break;
    }
}

// Reads the start tag at `at` ("<" and a letter there) and its picture attributes; returns where it ends
// (after its ">") and its name.
int startTag(const QString& html, int at, QStringRef* name, UrlSink& out)
{
    const int n = html.size();
    int i = at + 1;
    while (i < n && !isHtmlSpace(html.at(i)) && html.at(i) != QLatin1Char('/') && html.at(i) != QLatin1Char('>'))
        ++i;
    *name = html.midRef(at + 1, i - at - 1);
    unsigned seen = 0;   // a browser takes the first of an attribute written twice
    while (i < n) {
        while (i < n && (isHtmlSpace(html.at(i)) || html.at(i) == QLatin1Char('/')))
            ++i;
        if (i >= n)
            return n;
        if (html.at(i) == QLatin1Char('>'))
            return i + 1;
        const int nameFrom = i;
        ++i;   // the first character belongs to the name, even "="
        while (i < n && !isHtmlSpace(html.at(i)) && html.at(i) != QLatin1Char('/') && html.at(i) != QLatin1Char('>')
               && html.at(i) != QLatin1Char('='))
            ++i;
        const QStringRef attribute = html.midRef(nameFrom, i - nameFrom);
        int j = i;
        while (j < n && isHtmlSpace(html.at(j)))
            ++j;
        if (j >= n || html.at(j) != QLatin1Char('='))
            continue;   // no value
        ++j;
        while (j < n && isHtmlSpace(html.at(j)))
            ++j;
        int valueFrom = j;
        int valueTo = j;
        if (j < n && (html.at(j) == QLatin1Char('"') || html.at(j) == QLatin1Char('\''))) {
            valueFrom = j + 1;
            valueTo = html.indexOf(html.at(j), valueFrom);
            if (valueTo < 0)
                valueTo = n;
            i = std::min(valueTo + 1, n);
        } else {
            while (valueTo < n && !isHtmlSpace(html.at(valueTo)) && html.at(valueTo) != QLatin1Char('>'))
                ++valueTo;
            i = valueTo;
        }
        const PictureAttribute kind = pictureAttribute(attribute, *name, out.everyUrl);
        if (kind != AttrNone && !(seen & kind)) {
            seen |= kind;
            out.picture = kind != AttrLowsrc && kind != AttrLinkHref;
            pictureUrlsOf(html, kind, valueFrom, valueTo, out);
            out.picture = true;
        }
    }
    return n;
}

void scanPictureUrls(const QString& html, UrlSink& out)
{
    const int n = html.size();
    int i = 0;
    while (i < n) {
        const int lt = html.indexOf(QLatin1Char('<'), i);
        if (lt < 0 || lt + 1 >= n)
            break;
        const QChar next = html.at(lt + 1);
        if (startsWithAt(html, lt, QLatin1String("<!--"))) {
            const int close = html.indexOf(QLatin1String("-->"), lt + 4);
            i = close < 0 ? n : close + 3;
        } else if (next == QLatin1Char('!') || next == QLatin1Char('?') || next == QLatin1Char('/')) {
            // A declaration, a processing instruction or an end tag: nothing is loaded from there.
            const int close = html.indexOf(QLatin1Char('>'), lt + 2);
            i = close < 0 ? n : close + 1;
        } else if (isAsciiLetter(next)) {
            QStringRef tag;
            i = startTag(html, lt, &tag, out);
            if (i < n && tag.compare(QLatin1String("plaintext"), Qt::CaseInsensitive) == 0)
                break;
            if (i < n && holdsRawText(tag)) {
                const int end = endOfRawText(html, i, tag);
                if (tag.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
                    cssUrls(styleSheet(html, i, end), out);
                i = end;
            }
        } else {
            i = lt + 1;
        }
    }
}

} // namespace

QVector<CidReference> cidReferences(const QString& html)
{
    UrlSink out;
    scanPictureUrls(html, out);
    return out.refs;
}

QVector<CidReference> pictureUrls(const QString& html)
{
    UrlSink out;
    out.everyUrl = true;
    scanPictureUrls(html, out);
    return out.refs;
}

namespace {

bool isFoldingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the comment starting at `at` ("(" there) ends: after its ")", nested comments and quoted pairs
// included; the end of the text when it is never closed.
int afterComment(const QByteArray& text, int at)
{
    int depth = 0;
    for (int i = at; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\\')
            ++i;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// Skips white space and comments (RFC 5322 CFWS) from `at`.
int afterSpaceAndComments(const QByteArray& text, int at)
{
    while (at < text.size()) {
        if (isFoldingSpace(text.at(at)))
            ++at;
        else if (text.at(at) == '(')
            at = afterComment(text, at);
        else
            break;
    }
    return at;
}

} // namespace

QByteArray messageIdOf(const QByteArray& value)
{
    const int start = afterSpaceAndComments(value, 0);
    if (start < value.size() && value.at(start) == '<') {
        const int close = value.indexOf('>', start + 1);
        return value.mid(start + 1, close < 0 ? -1 : close - start - 1).trimmed();
    }
    // No angle brackets, as some mailers write it: the text as written, less the white space and
    // comments that end it ("x(y)@z" keeps its brackets: they are not set apart by white space).
    int trailing = -1;   // where the white space and comments at the end begin
    for (int i = start; i < value.size();) {
        const char c = value.at(i);
        if (isFoldingSpace(c)) {
            if (trailing < 0)
                trailing = i;
            ++i;
        } else if (c == '(') {
            i = afterComment(value, i);
        } else {
            trailing = -1;
            ++i;
        }
    }
    return value.mid(start, (trailing < 0 ? value.size() : trailing) - start);
}

ContentIdLookup::ContentIdLookup(const QStringList& contentIds)
{
    m_exact.reserve(contentIds.size());
    m_folded.reserve(contentIds.size());
    for (int i = 0; i < contentIds.size(); ++i) {
        const QString& id = contentIds.at(i);
        if (id.isEmpty())
            continue;
        if (!m_exact.contains(id))
            m_exact.insert(id, i);
        const QString folded = id.toCaseFolded();
        if (!m_folded.contains(folded))
            m_folded.insert(folded, i);
    }
}

int ContentIdLookup::partOf(const QString& referenceId) const
{
    if (referenceId.isEmpty())
        return -1;
    const auto exact = m_exact.constFind(referenceId);
    if (exact != m_exact.cend())
        return *exact;
    return m_folded.value(referenceId.toCaseFolded(), -1);
}

int partOfReference(const QString& referenceId, const QStringList& contentIds)
{
    return ContentIdLookup(contentIds).partOf(referenceId);
}

bool isPictureType(const QString& contentType)
{
    return contentType.trimmed().startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
}

namespace {
// Each reference with the picture part it names; -1 for none (no such part, or not a picture).
QVector<int> picturesOf(const QVector<CidReference>& refs, const QStringList& contentIds,
                        const QStringList& contentTypes)
{
    QVector<int> out(refs.size(), -1);
    if (refs.isEmpty())
        return out;
    const ContentIdLookup lookup(contentIds);
    for (int r = 0; r < refs.size(); ++r) {
        const int part = lookup.partOf(refs.at(r).id);
        if (part >= 0 && isPictureType(contentTypes.value(part)))
            out[r] = part;
    }
    return out;
}
}

QList<bool> inlineParts(const QString& html, const QStringList& contentIds, const QStringList& contentTypes)
{
    QList<bool> out;
    out.reserve(contentIds.size());
    for (int i = 0; i < contentIds.size(); ++i)
        out << false;
    for (int part : picturesOf(cidReferences(html), contentIds, contentTypes))
        if (part >= 0)
            out[part] = true;
    return out;
}

QString withPictureUrls(const QString& html, const QStringList& contentIds, const QStringList& contentTypes,
                        const std::function<QString(int part)>& urlOfPart)
{
    const QVector<CidReference> refs = cidReferences(html);
    const QVector<int> parts = picturesOf(refs, contentIds, contentTypes);
    QHash<int, QString> urls;
    QString out;
    int copied = 0;
    for (int r = 0; r < refs.size(); ++r) {
        if (parts.at(r) < 0)
            continue;
        auto url = urls.constFind(parts.at(r));
        if (url == urls.cend())
            url = urls.insert(parts.at(r), urlOfPart(parts.at(r)));
        if (url->isEmpty())
            continue;
        if (out.isNull())
            out.reserve(html.size() + 256);
        const CidReference& ref = refs.at(r);
        out.append(html.midRef(copied, ref.start - copied));
        out.append(*url);
        copied = ref.start + ref.length;
    }
    if (out.isNull())
        return html;
    out.append(html.midRef(copied));
    return out;
}

} // namespace marrow::mime
