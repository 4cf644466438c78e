#include "net/MailboxNames.h"

namespace marrow::net {

namespace {

// Modified base64: "," stands where base64 has "/", and no "=" padding.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == ',')
        return 63;
    return -1;
}

bool printable(uint c)
{
    return c >= 0x20 && c <= 0x7e;
}

void appendRun(QByteArray* out, const QVector<ushort>& units)
{
    out->append('&');
    quint32 bits = 0;
    int count = 0;
    for (ushort u : units) {
        bits = (bits << 16) | u;
        count += 16;
        while (count >= 6) {
            count -= 6;
            out->append(kAlphabet[(bits >> count) & 0x3f]);
        }
        bits &= (1u << count) - 1;
    }
    if (count > 0)
        out->append(kAlphabet[(bits << (6 - count)) & 0x3f]);
    out->append('-');
}

// The UTF-16 units of one base64 run (the text between "&" and "-"); false when they are not a whole,
// minimal and well-formed piece of UTF-16.
bool decodeRun(const QByteArray& run, QString* out)
{
    quint32 bits = 0;
    int count = 0;
    QVector<ushort> units;
    for (char c : run) {
        const int v = base64Value(c);
        if (v < 0)
            return false;
        bits = (bits << 6) | quint32(v);
        count += 6;
        if (count >= 16) {
            count -= 16;
            units.append(ushort((bits >> count) & 0xffff));
            bits &= (1u << count) - 1;
        }
    }
    // What is left must be the zero padding of the last unit: fewer than six bits, all clear.
    if (units.isEmpty() || count >= 6 || bits != 0)
        return false;
    for (int i = 0; i < units.size(); ++i) {
        const ushort u = units[i];
        // Control characters too: the engine joins path parts with one, and a person could not see them.
        if (u < 0x20 || u == 0x7f || printable(u))
            return false;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= units.size() || !QChar::isLowSurrogate(units[i + 1]))
                return false;
            out->append(QChar(u));
            out->append(QChar(units[++i]));
            continue;
        }
        if (QChar::isLowSurrogate(u))
            return false;
        out->append(QChar(u));
    }
    return true;
}

}

QByteArray encodeMailboxName(const QString& name, bool* ok)
{
    if (ok)
        *ok = false;
    if (name.isEmpty())
        return QByteArray();
    QByteArray out;
    QVector<ushort> run;
    for (int i = 0; i < name.size(); ++i) {
        const ushort u = name.at(i).unicode();
        // A control character, as a name read back never holds one (see decodeRun).
        if (u < 0x20 || u == 0x7f)
            return QByteArray();
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate())
                return QByteArray();
            run << u << name.at(++i).unicode();
            continue;
        }
        if (QChar::isLowSurrogate(u))
            return QByteArray();
        if (!printable(u)) {
            run << u;
            continue;
        }
        if (!run.isEmpty()) {
            appendRun(&out, run);
            run.clear();
        }
        out.append(char(u));
        if (u == '&')
            out.append('-');
    }
    if (!run.isEmpty())
        appendRun(&out, run);
    if (ok)
        *ok = true;
    return out;
}

QString decodeMailboxName(const QByteArray& wire, bool* ok)
{
    auto raw = [&]() {
        if (ok)
            *ok = false;
        return QString::fromUtf8(wire);
    };
    QString out;
    bool afterRun = false;
    for (int i = 0; i < wire.size(); ++i) {
        const char c = wire.at(i);
        if (!printable(uchar(c)))
            return raw();
        if (c != '&') {
            out.append(QLatin1Char(c));
            afterRun = false;
            continue;
        }
        const int end = wire.indexOf('-', i + 1);
        if (end < 0)
            return raw();
        if (end == i + 1) {
            out.append(QLatin1Char('&'));
            afterRun = false;
            i = end;
            continue;
        }
        // Two runs side by side are one run written twice: not the form a server makes.
        if (afterRun || !decodeRun(wire.mid(i + 1, end - i - 1), &out))
            return raw();
        afterRun = true;
        i = end;
    }
    if (ok)
        *ok = true;
    return out;
}

QByteArray encodeMailboxPath(const QStringList& path, char separator, bool* ok)
{
    if (ok)
        *ok = false;
    if (path.isEmpty() || (separator == '\0' && path.size() > 1))
        return QByteArray();
    QByteArray out;
    for (int i = 0; i < path.size(); ++i) {
        QByteArray part;
        if (isRawMailboxPart(path[i])) {
            // An empty level of the server's name ("INBOX..Old") before the last; the separator in a name the
            // server listed without hierarchy, as the whole path.
            part = QByteArray::fromHex(path[i].mid(1).toLatin1());
            if ((part.isEmpty() && i == path.size() - 1) || part.contains('\0') || part.contains('\r')
                || part.contains('\n') || (separator != '\0' && part.contains(separator) && path.size() > 1))
                return QByteArray();
        } else {
            if (separator != '\0' && path[i].contains(QLatin1Char(separator)))
                return QByteArray();
            bool partOk = false;
            part = encodeMailboxName(path[i], &partOk);
            if (!partOk)
                return QByteArray();
        }
        if (i > 0)
            out.append(separator);
        out.append(part);
    }
    if (ok)
        *ok = true;
    return out;
}

QStringList decodeMailboxPath(const QByteArray& wire, char separator, bool* ok)
{
    const QList<QByteArray> parts = separator == '\0' ? QList<QByteArray>{wire} : wire.split(separator);
    QStringList out;
    bool all = true;
    for (const QByteArray& part : parts) {
        bool partOk = false;
        out << decodeMailboxName(part, &partOk);
        all = all && partOk;
    }
    if (ok)
        *ok = all;
    return out;
}

namespace {
const QChar kRawMark(0x1e);
}

QString rawMailboxPart(const QByteArray& wire)
{
    return kRawMark + QString::fromLatin1(wire.toHex());
}

bool isRawMailboxPart(const QString& part)
{
    return part.startsWith(kRawMark);
}

QString shownMailboxPart(const QString& part)
{
    if (!isRawMailboxPart(part))
        return part;
    // Valid modified UTF-7 kept raw for where it stands (a name listed without hierarchy) shows decoded.
    bool ok = false;
    const QByteArray wire = QByteArray::fromHex(part.mid(1).toLatin1());
    const QString decoded = decodeMailboxName(wire, &ok);
    return ok ? decoded : QString::fromUtf8(wire);
}

QStringList shownMailboxPath(const QStringList& path)
{
    QStringList out;
    for (const QString& part : path)
        out << shownMailboxPart(part);
    return out;
}

QStringList listedMailboxPath(const QByteArray& wire, char separator, bool* ok)
{
    const QList<QByteArray> parts = separator == '\0' ? QList<QByteArray>{wire} : wire.split(separator);
    QStringList out;
    bool all = true;
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray& part = parts.at(i);
        bool partOk = false;
        const QString name = decodeMailboxName(part, &partOk);
        // An empty last part (a name listed with its separator at the end) stays empty, for the caller to drop;
        // an empty level before it is kept as the server's bytes (nothing), which a name made here never is.
        if (part.isEmpty())
            out << (i == parts.size() - 1 ? QString() : rawMailboxPart(part));
        else
            out << (partOk ? name : rawMailboxPart(part));
        all = all && (partOk || part.isEmpty());
    }
    if (ok)
        *ok = all;
    return out;
}

}
