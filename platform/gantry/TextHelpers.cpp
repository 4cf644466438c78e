/*
 * Text helpers for mail: HTML escaping and its reverse, splitting and formatting address entries,
 * size and tooltip texts, and turning a mail body's bytes into displayable HTML. splitEntry
 * underlies the address functions. CompatHtml decodes the bytes through codecFor, then either
 * wraps plain text or strips scripts, frames, media, event handlers and script URLs through
 * sanitizeHtml.
 */
#include "TextHelpers.h"

#include "tessel/TextUtil.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextDocument>

namespace {

// Characters with a meaning in HTML markup or attributes become entities, and spaces become &nbsp;
// so they are not collapsed. With name set, a comma becomes a reference to another code point, so
// a display name holds no plain comma for SplitEmailAddress to split at.
QString escape(const QString& text, bool name)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '`': out += QLatin1String("&#96;"); break;
        case '=': out += QLatin1String("&#61;"); break;
        case ' ': out += QLatin1String("&nbsp;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case ',':
            if (name)
                out += QLatin1String("&#65292;");
            else
                out += c;
            break;
        default: out += c;
        }
    }
    return out;
}


// Name and address of one entry; the name loses surrounding quotes.
void splitEntry(const QString& text, QString& name, QString& address)
{
    QString t = text.trimmed();
    // The last '<'…'>' pair holds the address: "Sales, East" <mailto:a@b> gives the name Sales,
    // East and the address a@b. Text without such a pair is all address.
    const int lt = t.lastIndexOf('<');
    const int gt = t.lastIndexOf('>');
    if (lt >= 0 && gt > lt) {
        name = t.left(lt).trimmed();
        address = t.mid(lt + 1, gt - lt - 1).trimmed();
    } else {
        name.clear();
        address = t;
    }
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7).trimmed();
    if (name.size() >= 2 && ((name.startsWith('"') && name.endsWith('"')) || (name.startsWith('\'') && name.endsWith('\'')))) {
        name = name.mid(1, name.size() - 2).trimmed();
        name.replace(QLatin1String("\\\""), QLatin1String("\""));
    }
}

bool looksLikeHtml(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<(html|body|head|div|p|br|span|table|font|a|b|i|img|meta|style|pre|ul|ol|h[1-6])\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).hasMatch();
}

QString sanitizeHtml(QString html)
{
    // <base> would make the mail's relative links lead to a host of the sender's choosing. Media tags
    // go too (their fallback text stays): a media element would start the system's media framework.
    static const QRegularExpression singles(QStringLiteral("<\\s*/?\\s*(script|iframe|frame|frameset|object|embed|applet|base|video|audio|source|track|bgsound)\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression refresh(QStringLiteral("<\\s*meta\\b[^>]*http-equiv\\s*=\\s*[\"']?\\s*refresh[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression handlers(QStringLiteral("(<[^>]*?)\\s+on[a-zA-Z]+\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsUrl(QStringLiteral("(\\b(?:href|src|action|background)\\s*=\\s*[\"']?)\\s*(?:javascript|vbscript)\\s*:"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Script and frame blocks with what they hold ("< script ... < / script >").
    html = RemoveTagBlocks(html, {QStringLiteral("script"), QStringLiteral("iframe"), QStringLiteral("frameset"),
                                  QStringLiteral("object"), QStringLiteral("applet")}, true);
    // Single tags of these kinds, stray closing tags included, are dropped after the block pass.
    html.remove(singles);
    html.remove(refresh);
    // Repeat until stable: one tag may carry several handlers.
    for (int i = 0; i < 16; ++i) {
        const QString before = html;
        html.replace(handlers, QStringLiteral("\\1"));
        if (html == before)
            break;
    }
    // href="javascript:go()" becomes href="#blocked:go()".
    html.replace(jsUrl, QStringLiteral("\\1#blocked:"));
    return html;
}

QTextCodec* codecFor(const QString& charset)
{
    QByteArray name = charset.trimmed().toLatin1().toLower();
    if (name == "gb2312" || name == "gbk" || name == "x-gbk" || name == "cp936")
        name = "GB18030"; // the superset decodes every GB2312/GBK body
    // An empty or unknown name gives null, and CompatHtml then falls back to its own detection.
    if (name.isEmpty())
        return nullptr;
    return QTextCodec::codecForName(name);
}

} // namespace

QString HtmlEscaped(const QString& text) { return escape(text, false); }

QString HtmlEscapedName(const QString& text) { return escape(text, true); }

QString RestoreHtml(const QString& html)
{
    QString out = DecodeHtmlEntities(html);
    // Non-breaking spaces, as HtmlEscaped writes them, come back as ordinary spaces.
    out.replace(QChar(0xA0), QLatin1Char(' '));
    return out;
}

QString RestoreHtmlName(const QString& html)
{
    QString out = html;
    // Percent-encoded spaces, both plain and non-breaking, are decoded before the entities.
    out.replace(QLatin1String("%C2%A0"), QLatin1String(" "), Qt::CaseInsensitive);
    out.replace(QLatin1String("%20"), QLatin1String(" "));
    return RestoreHtml(out);
}

QString MailAddress(const QString& entry)
{
    QString name, address;
    splitEntry(entry, name, address);
    return address;
}

QString MailAddressName(const QString& entry)
{
    QString name, address;
    splitEntry(entry, name, address);
    if (!name.isEmpty())
        return name;
    // Without a name, the display text comes from EMailShowName on the address.
    return EMailShowName(address);
}

QString MailAddressNames(const QStringList& entries)
{
    QStringList names;
    names.reserve(entries.size());
    for (const QString& e : entries) {
        const QString n = MailAddressName(e);
        // Entries that yield no name are skipped, so no empty slots appear between commas.
        if (!n.isEmpty())
            names << n;
    }
    return names.join(QLatin1String(", "));
}

QString ChangeEmailToStandardAddress(const QString& text, bool bareAddress)
{
    QString name, address;
    splitEntry(text, name, address);
    if (bareAddress) {
        const int at = address.lastIndexOf('@');
        // Only the part from '@' onward is lowercased: Ab@CD gives Ab@cd.
        return at < 0 ? address : address.left(at) + address.mid(at).toLower();
    }
    if (name.isEmpty() || name == address)
        return address;
    static const QRegularExpression special(QStringLiteral("[,;<>@:\"]"));
    // A name containing a comma or other address punctuation is quoted, with inner quotes escaped:
    // Sales, East with a@b gives "Sales, East" <a@b>.
    if (name.contains(special)) {
        QString quoted = name;
        quoted.replace(QLatin1String("\""), QLatin1String("\\\""));
        name = '"' + quoted + '"';
    }
    return name + QLatin1String(" <") + address + '>';
}

QStringList SplitEmailAddress(const QString& text)
{
    QStringList out;
    QString current;
    bool quoted = false;
    int angle = 0;
    auto flush = [&]() {
        const QString t = current.trimmed();
        if (!t.isEmpty())
            out << t;
        current.clear();
    };
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Quotes toggle and angle brackets nest, so separators inside either are kept as text:
        // a@b, "x, y" <c@d> splits into two entries.
        if (u == '"')
            quoted = !quoted;
        else if (!quoted && u == '<')
            ++angle;
        else if (!quoted && u == '>' && angle > 0)
            --angle;
        // Comma, semicolon, both line breaks and two further code points all separate entries.
        const bool separator = u == ',' || u == ';' || u == '\n' || u == '\r' || u == 0xFF0C || u == 0xFF1B;
        if (separator && !quoted && angle == 0)
            flush();
        else
            current += c;
    }
    // Flushes the last entry, which has no separator after it; empty pieces are dropped.
    flush();
    return out;
}

QString FirstLineText(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        // Returns the text before the first of these four break characters, or all of it when
        // there is none.
        if (u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029)
            return text.left(i);
    }
    return text;
}

QString GetHumanSize(qint64 bytes, int decimals)
{
    // Negative sizes show as 0B.
    if (bytes < 1024)
        return QString::number(bytes < 0 ? 0 : bytes) + QLatin1String("B");
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // The loop stops at PB, so larger values show as thousands of PB. 1536 bytes with 1 decimal
    // give 1.5KB; decimals are bounded to 0–6.
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', qBound(0, decimals, 6)) + QLatin1String(units[unit]);
}

QString PlainToolTip(const QString& text)
{
    // Text that Qt would take as rich text is escaped and wrapped in a pre-wrap paragraph, so it
    // shows literally with its line breaks.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString CompatHtml(const QByteArray& bytes, const QString& charset)
{
    QTextCodec* codec = codecFor(charset);
    // With no usable charset, codecForHtml looks in the bytes for one and falls back to UTF-8.
    if (!codec)
        codec = QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("UTF-8"));
    const QString text = codec->toUnicode(bytes);
    // Text without a recognised tag is treated as plain: it is escaped and wrapped so that
    // whitespace is kept and long words wrap.
    if (!looksLikeHtml(text)) {
        return QStringLiteral("<html><body><div style=\"white-space:pre-wrap;word-wrap:break-word;\">")
            + text.toHtmlEscaped() + QStringLiteral("</div></body></html>");
    }
    return sanitizeHtml(text);
}
