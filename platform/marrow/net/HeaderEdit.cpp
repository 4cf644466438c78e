/*
 * Edits a raw message's header by scanning it into fields with byte offsets, then rebuilding it
 * from the original bytes of the fields that stay, plus whatever comes after the header. Every
 * function here rescans raw on each call, so personalCopy's three replaceHeaderField calls each
 * see the output of the one before. mailboxField builds the new To field that personalCopy puts
 * in. readReceiptAddress takes the one Disposition-Notification-To value and accepts it only if
 * vmime's parse and envelopeAddress agree on one plain address that appears as written.
 */
#include "net/HeaderEdit.h"

#include "mime/HeaderBlock.h"
#include "net/SmtpSender.h"

#include <QList>
#include <QRegularExpression>

#include <vmime/addressList.hpp>
#include <vmime/emailAddress.hpp>
#include <vmime/mailbox.hpp>

namespace marrow::net {

namespace {

using marrow::mime::HeaderBlock;
using marrow::mime::HeaderField;

// The header block of raw and the line end it is written with.
struct Layout {
    // The fields keep start and end offsets into raw, and stop is where the copy of raw resumes
    // after them.
    HeaderBlock block;
    // CRLF stays the default when raw contains no LF at all.
    QByteArray eol = "\r\n";
};

Layout layoutOf(const QByteArray& raw)
{
    Layout l;
    const int firstNl = raw.indexOf('\n');
    // Only the first LF decides the line end: "\n" when nothing or no CR comes before it.
    if (firstNl >= 0 && (firstNl == 0 || raw.at(firstNl - 1) != '\r'))
        l.eol = "\n";
    l.block = marrow::mime::scanHeaderBlock(raw, 0, raw.size());
    return l;
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    // An empty name never matches, so it counts no fields and removes none.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Display name and address of "Name <a@b>", "\"Name\" <a@b>" or "a@b".
QString displayNameOf(const QString& entry)
{
    const int lt = entry.lastIndexOf(QLatin1Char('<'));
    // No '<', or '<' as the first character as in "<a@b>", means there is no display name.
    if (lt <= 0)
        return QString();
    QString name = entry.left(lt).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).trimmed();
    QString clean;
    for (const QChar c : name)
        clean += (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Separator_Line
                  || c.category() == QChar::Separator_Paragraph)
                     ? QLatin1Char(' ')
                     : c;
    return clean.simplified();
}

}

int headerFieldCount(const QByteArray& raw, const QByteArray& name)
{
    int n = 0;
    for (const HeaderField& f : layoutOf(raw).block.fields)
        if (sameName(f.name, name))
            ++n;
    return n;
}

QByteArray headerFieldValue(const QByteArray& raw, const QByteArray& name)
{
    for (const HeaderField& f : layoutOf(raw).block.fields)
        if (sameName(f.name, name))
            return f.value.trimmed();
    return QByteArray();
}

QByteArray replaceHeaderField(const QByteArray& raw, const QByteArray& name, const QByteArray& field)
{
    const Layout l = layoutOf(raw);
    const QVector<HeaderField>& fields = l.block.fields;
    // Without any header field, raw comes back unchanged, even when a field was meant to be added.
    if (fields.isEmpty())
        return raw;
    QByteArray line = field;
    if (!line.isEmpty()) {
        if (l.eol == "\n")
            line.replace("\r\n", "\n");
        line += l.eol;
    }
    QByteArray out;
    out.reserve(raw.size() + line.size());
    // An empty field only removes: placed starts true, so nothing is written.
    bool placed = line.isEmpty();
    if (!placed) {
        bool present = false;
        for (const HeaderField& f : fields)
            present = present || sameName(f.name, name);
        // When no field has that name, the new line goes before every other field.
        if (!present) {
            out += line;
            placed = true;
        }
    }
    for (const HeaderField& f : fields) {
        // Every match is dropped, and the new line takes the first one's place: A, To, B, To
        // becomes A, new, B.
        if (sameName(f.name, name)) {
            if (!placed) {
                out += line;
                placed = true;
            }
            continue;
        }
        out += raw.mid(f.start, f.end - f.start);
    }
    // The blank line and the body follow unchanged.
    out += raw.mid(l.block.stop);
    return out;
}

QByteArray mailboxField(const QByteArray& name, const QString& entry)
{
    const QString address = envelopeAddress(entry);
    if (address.isEmpty() || name.isEmpty())
        return QByteArray();
    QByteArray out = name + ": ";
    const QString display = displayNameOf(entry);
    // A name equal to the address gives just "To: <a@b>".
    if (!display.isEmpty() && display.compare(address, Qt::CaseInsensitive) != 0) {
        bool ascii = true, plain = true;
        for (const QChar c : display) {
            ascii = ascii && c.unicode() < 0x7f;
            // Plain ASCII names go in bare. Other ASCII, such as "Doe, J.", is quoted with '\' and
            // '"' escaped.
            plain = plain && (c.isLetterOrNumber() || c == QLatin1Char(' ') || QStringLiteral("!#$%&'*+-/=?^_`{|}~").contains(c));
        }
        if (ascii && plain) {
            out += display.toLatin1();
        } else if (ascii) {
            QByteArray quoted = display.toLatin1();
            quoted.replace("\\", "\\\\");
            quoted.replace("\"", "\\\"");
            out += "\"" + quoted + "\"";
        } else {
            // RFC 2047 words of at most 45 bytes each, cut between characters, one per folded line.
            QByteArray chunk;
            QList<QByteArray> words;
            // A word holds at most 45 UTF-8 bytes, which is 60 Base64 characters. A surrogate pair
            // moves as one character, so its bytes never split. For example, 20 three-byte
            // characters split as 15 and 5.
            for (int i = 0; i < display.size(); ++i) {
                const int len = display.at(i).isHighSurrogate() && i + 1 < display.size() ? 2 : 1;
                const QByteArray ch = display.mid(i, len).toUtf8();
                if (chunk.size() + ch.size() > 45) {
                    words << chunk;
                    chunk.clear();
                }
                chunk += ch;
                i += len - 1;
            }
            words << chunk;
            for (int i = 0; i < words.size(); ++i)
                out += (i ? "\r\n " : "") + QByteArray("=?UTF-8?B?") + words[i].toBase64() + "?=";
        }
        out += ' ';
    }
    return out + '<' + address.toUtf8() + '>';
}

QByteArray personalCopy(const QByteArray& raw, const QString& recipient)
{
    const QByteArray to = mailboxField("To", recipient);
    // An unusable recipient gives no copy at all, rather than the mail with its old recipients.
    if (to.isEmpty())
        return QByteArray();
    QByteArray out = replaceHeaderField(raw, "To", to);
    out = replaceHeaderField(out, "Cc", QByteArray());
    return replaceHeaderField(out, "Bcc", QByteArray());
}

QString readReceiptAddress(const QByteArray& raw)
{
    // A missing field, or several of them, gives no address.
    if (headerFieldCount(raw, "Disposition-Notification-To") != 1)
        return QString();
    const QByteArray value = headerFieldValue(raw, "Disposition-Notification-To");
    if (value.isEmpty() || value.size() > 1000)
        return QString();
    // Without a domain there is nothing to send to, and vmime would complete the address with this
    // machine's name (looking it up).
    static const QRegularExpression withDomain(QStringLiteral("@[^\\s>@]"));
    if (!QString::fromLatin1(value).contains(withDomain))
        return QString();
    // catch (...) means a vmime parse failure yields an empty result and never an exception.
    try {
        vmime::addressList list;
        list.parse(value.toStdString());
        if (list.getAddressCount() != 1)
            return QString();
        const auto address = list.getAddressAt(0);
        if (!address || address->isGroup())
            return QString();
        const auto mbox = vmime::dynamicCast<vmime::mailbox>(address);
        if (!mbox)
            return QString();
        const QString email = QString::fromStdString(mbox->getEmail().toString());
        // The address must come back from envelopeAddress unchanged apart from surrounding space,
        // and it must also appear byte for byte in the raw value.
        const QString checked = envelopeAddress(email);
        // Whatever vmime made of a malformed value must still be one plain address.
        if (checked.isEmpty() || checked != email.trimmed() || !value.contains(checked.toUtf8()))
            return QString();
        return checked;
    } catch (...) {
        return QString();
    }
}

}
