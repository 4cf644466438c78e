#include "TextUtil.h"

#include <QRegularExpression>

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

QString Html2Text(const QString& html)
{
    if (html.isEmpty())
        return QString();
    QString s = html;
    static const QRegularExpression dropBlocks(QStringLiteral("<(script|style|head|title)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    s.remove(dropBlocks);
    static const QRegularExpression comments(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    s.remove(comments);
    static const QRegularExpression breaks(QStringLiteral("<(br|/p|/div|/li|/tr|/h[1-6])\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    s.replace(breaks, QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    s.remove(tags);
    QString text = DecodeHtmlEntities(s);
    text.replace(QChar(0x00A0), ' ');
    static const QRegularExpression manyBlankLines(QStringLiteral("\n[ \t]*\n([ \t]*\n)+"));
    text.replace(manyBlankLines, QStringLiteral("\n\n"));
    return text.trimmed();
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
