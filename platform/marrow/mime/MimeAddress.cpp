// Address lists split by hand: a general-purpose parser completes "foo" with this machine's host name
// (looking it up) and gives up on the whole mailbox when one encoded word of its name is broken.
#include "MimeAddress.h"
#include "MimeInternal.h"

namespace marrow::mime {

namespace {

// Index after the quoted string or (nested) comment that opens at `i`; escapes inside are skipped over.
// An unterminated one runs to the end.
int skipQuoted(const QByteArray& s, int i)
{
    if (s.at(i) == '"') {
        for (++i; i < s.size(); ++i) {
            if (s.at(i) == '\\')
                ++i;
            else if (s.at(i) == '"')
                return i + 1;
        }
        return s.size();
    }
    int depth = 0;
    for (; i < s.size(); ++i) {
        const char c = s.at(i);
        if (c == '\\')
            ++i;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i + 1;
    }
    return s.size();
}

// Quoted strings lose their quotes and escapes; the rest stays as written.
QByteArray unquoted(const QByteArray& s)
{
    QByteArray out;
    bool inQuote = false;
    for (int i = 0; i < s.size(); ++i) {
        const char c = s.at(i);
        if (c == '"') {
            inQuote = !inQuote;
        } else if (c == '\\' && inQuote && i + 1 < s.size()) {
            out += s.at(++i);
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

// A bare address (local part @ domain) without blanks and comments; `comment` gets the first comment's text ("a@b (Alice)").
QByteArray bareAddress(const QByteArray& s, QByteArray* comment)
{
    QByteArray out;
    for (int i = 0; i < s.size();) {
        const char c = s.at(i);
        if (c == '(') {
            const int end = skipQuoted(s, i);
            if (comment && comment->isEmpty())
                *comment = s.mid(i + 1, end - i - 2).trimmed();
            i = end;
            continue;
        }
        if (c == '"') {
            const int end = skipQuoted(s, i);
            out += s.mid(i, end - i);
            i = end;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
        ++i;
    }
    return out;
}

Mailbox mailboxOf(const QByteArray& entry)
{
    Mailbox m;
    // The angle address: the last "<...>" outside quotes and comments.
    int lt = -1, gt = -1;
    for (int i = 0; i < entry.size();) {
        const char c = entry.at(i);
        if (c == '"' || c == '(') {
            i = skipQuoted(entry, i);
            continue;
        }
        if (c == '<') {
            lt = i;
            gt = -1;
        } else if (c == '>' && lt >= 0 && gt < 0) {
            gt = i;
        }
        ++i;
    }
    if (lt < 0) {
        // A broken quote can hide the brackets: look again without minding quotes.
        lt = entry.lastIndexOf('<');
        gt = lt < 0 ? -1 : entry.indexOf('>', lt);
    }
    if (lt >= 0) {
        QByteArray addr = bareAddress(entry.mid(lt + 1, (gt < 0 ? entry.size() : gt) - lt - 1), nullptr);
        const int colon = addr.lastIndexOf(':');
        if (addr.startsWith('@') && colon >= 0) // a source route "@relay,@relay:" before the address
            addr = addr.mid(colon + 1);
        m.address = addr;
        m.name = unquoted(entry.left(lt));
        return m;
    }
    const QByteArray trimmed = entry.trimmed();
    QByteArray comment;
    const QByteArray addr = bareAddress(trimmed, &comment);
    bool blankInside = false;
    for (int i = 0; i < trimmed.size() && !blankInside; ++i) {
        if (trimmed.at(i) == '"' || trimmed.at(i) == '(')
            i = skipQuoted(trimmed, i) - 1;
        else
            blankInside = trimmed.at(i) == ' ' || trimmed.at(i) == '\t';
    }
    if (!addr.contains('@') && (blankInside || addr.contains("=?"))) {
        // Words without an address ("Undisclosed recipients", an encoded name): a name, nothing to send to.
        m.name = unquoted(trimmed);
        return m;
    }
    m.address = addr;
    m.name = unquoted(comment);
    return m;
}

} // namespace

QString Mailbox::format(const QString& rawCharsetHint) const
{
    QString n = cleanHeaderText(decodeHeaderTextWithHint(name, rawCharsetHint));
    if (n.size() >= 2 && ((n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
                          || (n.startsWith(QLatin1Char('\'')) && n.endsWith(QLatin1Char('\'')))))
        n = n.mid(1, n.size() - 2).trimmed();
    const QString a = cleanHeaderText(decodeUnlabelled(address));
    if (a.isEmpty() || a == QLatin1String("@"))
        return n;
    if (n.isEmpty() || n.compare(a, Qt::CaseInsensitive) == 0)
        return a;
    return n + QStringLiteral(" <") + a + QLatin1Char('>');
}

QList<Mailbox> splitAddressList(const QByteArray& value)
{
    // Entries end at "," or ";" outside quotes, comments and angle brackets; "name:" opens a group,
    // whose name is not a mailbox.
    QList<QByteArray> entries;
    QByteArray current;
    // Whether current holds "=?", each byte looked at once (not once per colon: a long run of them).
    int searched = 0;
    bool encodedWord = false;
    const auto hasEncodedWord = [&]() {
        if (!encodedWord) {
            encodedWord = current.indexOf("=?", qMax(0, searched - 1)) >= 0;
            searched = current.size();
        }
        return encodedWord;
    };
    bool inAngle = false;
    for (int i = 0; i < value.size();) {
        const char c = value.at(i);
        if (c == '"' || c == '(') {
            const int end = skipQuoted(value, i);
            current += value.mid(i, end - i);
            i = end;
            continue;
        }
        ++i;
        if (c == '<')
            inAngle = true;
        else if (c == '>')
            inAngle = false;
        if (inAngle) {
            current += c;
        } else if (c == ',' || c == ';') {
            entries << current;
            current.clear();
            searched = 0;
            encodedWord = false;
        } else if (c == ':' && !hasEncodedWord()) {
            current.clear();
            searched = 0;
            encodedWord = false;
        } else {
            current += c;
        }
    }
    entries << current;
    QList<Mailbox> out;
    for (const QByteArray& entry : qAsConst(entries)) {
        if (entry.trimmed().isEmpty())
            continue;
        const Mailbox m = mailboxOf(entry);
        if (!m.address.isEmpty() || !m.name.isEmpty() || entry.contains('<'))
            out << m;
    }
    return out;
}

} // namespace marrow::mime
