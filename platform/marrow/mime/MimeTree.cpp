// Splitting a message into its parts and undoing transfer encodings.
#include "MimeTree.h"
#include "CidReferences.h"
#include "MimeMessage.h"

#include <vmime/contentDisposition.hpp>
#include <vmime/contentDispositionField.hpp>
#include <vmime/contentTypeField.hpp>
#include <vmime/headerFieldFactory.hpp>
#include <vmime/mediaType.hpp>
#include <vmime/parameter.hpp>

#include <algorithm>
#include <cstring>
#include <functional>

namespace marrow::mime {

namespace {

// Turns a Content-Type or Content-Disposition parameter value into text. A charset that vmime
// found on the parameter itself decides the decoding. Without one, or with us-ascii, the bytes are
// read as encoded words if they contain "=?". Otherwise they go through the hint charset when they
// are not valid UTF-8 and a hint is given, and through decodeUnlabelled() in every other case.
QString parameterText(const vmime::parameter& p, const QString& hint)
{
    const vmime::word& w = p.getValue();
    const QByteArray bytes = QByteArray::fromStdString(w.getBuffer());
    const QByteArray cs = QByteArray::fromStdString(w.getCharset().getName()).toLower();
    if (cs.isEmpty() || cs == "us-ascii") {
        // Many mailers put RFC 2047 words into quoted parameters, or raw bytes of the body charset.
        if (bytes.contains("=?"))
            return decodeHeaderTextWithHint(bytes, hint);
        if (!isValidUtf8(bytes) && !hint.isEmpty())
            return decodeText(bytes, hint);
        return decodeUnlabelled(bytes);
    }
    return decodeText(bytes, QString::fromLatin1(cs));
}

// Gives the raw parameter bytes with no charset decoding. An absent parameter gives an empty
// array, just like an empty value.
QByteArray parameterBytes(const vmime::parameterizedHeaderField& field, const char* name)
{
    const auto p = field.findParameter(name);
    return p ? QByteArray::fromStdString(p->getValue().getBuffer()) : QByteArray();
}

// Builds a vmime header field of type Field from one raw value. An empty value, a factory result
// of another type, or a parse that throws all give null, so callers treat a broken field exactly
// like a missing one.
template <class Field>
std::shared_ptr<Field> parseField(const char* name, const QByteArray& value)
{
    if (value.isEmpty())
        return nullptr;
    try {
        auto field = vmime::dynamicCast<Field>(vmime::headerFieldFactory::getInstance()->create(name));
        if (field)
            field->parse(value.toStdString());
        return field;
    } catch (...) {
        return nullptr;
    }
}

// defaultType applies only when Content-Type is absent or fails to parse. It is split at its
// slash, so "message/rfc822" gives type "message" and subtype "rfc822".
PartInfo readPartInfo(const RawHeaders& h, const QString& hint, const QByteArray& defaultType)
{
    PartInfo info;
    const int slash = defaultType.indexOf('/');
    info.type = defaultType.left(slash);
    info.subtype = defaultType.mid(slash + 1);
    const QByteArray contentType = h.value("Content-Type");
    if (const auto ctf = parseField<vmime::contentTypeField>("Content-Type", contentType)) {
        // A Content-Type that is there but not a full type/subtype is text/plain (RFC 2045), whatever the
        // surrounding multipart's default; vmime would make "text" text/octet-stream.
        info.type = "text";
        info.subtype = "plain";
        // The raw text before any parameters is checked by hand. "text; charset=x" has no slash
        // and "/html" has an empty type, so both stay text/plain.
        const int semicolon = contentType.indexOf(';');
        const QByteArray media = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed();
        const int slash = media.indexOf('/');
        const bool fullType = slash > 0 && !media.left(slash).trimmed().isEmpty() && !media.mid(slash + 1).trimmed().isEmpty();
        // vmime's media type is read only when both halves were present in the raw text, and it is
        // still refused if either half is empty or holds a space.
        if (const auto mt = fullType ? ctf->getValue<vmime::mediaType>() : nullptr) {
            const QByteArray type = QByteArray::fromStdString(mt->getType()).toLower().trimmed();
            const QByteArray sub = QByteArray::fromStdString(mt->getSubType()).toLower().trimmed();
            if (!type.isEmpty() && !sub.isEmpty() && !type.contains(' ') && !sub.contains(' ')) {
                info.type = type;
                info.subtype = sub;
            }
        }
        // The charset is normalised, while boundary is kept as raw bytes. start loses its angle
        // brackets so it can be compared with contentId.
        info.charset = normalizedCharset(QString::fromLatin1(parameterBytes(*ctf, "charset")));
        info.boundary = parameterBytes(*ctf, "boundary");
        info.start = stripAngles(parameterBytes(*ctf, "start"));
        // The Content-Type name is only a fallback: a non-blank Content-Disposition filename below
        // replaces it.
        if (const auto p = ctf->findParameter("name"))
            info.fileName = parameterText(*p, hint);
        info.flowed = parameterBytes(*ctf, "format").trimmed().toLower() == "flowed";
        info.delsp = parameterBytes(*ctf, "delsp").trimmed().toLower() == "yes";
    }
    if (const auto cdf = parseField<vmime::contentDispositionField>("Content-Disposition", h.value("Content-Disposition"))) {
        if (const auto d = cdf->getValue<vmime::contentDisposition>())
            info.disposition = QByteArray::fromStdString(d->getName()).toLower().trimmed();
        if (const auto p = cdf->findParameter("filename")) {
            const QString name = parameterText(*p, hint);
            if (!name.trimmed().isEmpty())
                info.fileName = name;
        }
    }
    // A value such as "Base64" (note) with its quotes is lowered, cut at the "(", trimmed and
    // stripped of quotes, which leaves base64.
    QByteArray encoding = h.value("Content-Transfer-Encoding").trimmed().toLower();
    const int comment = encoding.indexOf('(');
    if (comment >= 0)
        encoding = encoding.left(comment).trimmed();
    encoding.replace('"', QByteArray());
    info.transferEncoding = encoding;
    // Ids are ASCII by the letter of RFC 2392, but mailers write UTF-8 ones (<café@x>) that a cid: URL
    // names percent-encoded; other 8-bit bytes are kept one character each.
    const QByteArray contentId = messageIdOf(h.value("Content-ID"));
    info.contentId = isValidUtf8(contentId) ? QString::fromUtf8(contentId) : QString::fromLatin1(contentId);
    return info;
}

// Finds the delimiter lines of a multipart body and calls back with each section between them.
// Returns false when the closing delimiter is missing.
bool splitSections(const QByteArray& raw, int bodyStart, int bodyEnd, const QByteArray& boundary,
                   const std::function<bool(int, int)>& section)
{
    // Delimiter lines are "--" followed by the boundary, and the search never looks past bodyEnd.
    const QByteArray delim = "--" + boundary;
    const char* data = raw.constData();
    const std::boyer_moore_horspool_searcher searcher(delim.constData(), delim.constData() + delim.size());
    int pos = bodyStart;
    int sectionStart = -1;
    while (pos < bodyEnd) {
        // Reaching bodyEnd means no further delimiter exists.
        const char* hit = std::search(data + pos, data + bodyEnd, searcher);
        if (hit == data + bodyEnd)
            break;
        const int at = int(hit - data);
        // A match counts only at the start of a line, that is at bodyStart or right after a "\n".
        // Any other match resumes the search one byte later.
        if (at != bodyStart && data[at - 1] != '\n') { // not at the start of a line
            pos = at + 1;
            continue;
        }
        int rest = at + delim.size();
        // Two dashes after the delimiter, as in "--b--", make it the closing one. rest + 1 <
        // bodyEnd keeps both tested bytes in range.
        const bool closing = rest + 1 < bodyEnd && data[rest] == '-' && data[rest + 1] == '-';
        if (closing)
            rest += 2;
        // The delimiter line runs to the next "\n", or to bodyEnd when there is none. Only spaces,
        // tabs or CR may follow the delimiter on that line.
        const void* nl = memchr(data + rest, '\n', size_t(bodyEnd - rest));
        const int lineEnd = nl ? int(static_cast<const char*>(nl) - data) : bodyEnd;
        bool onlyBlanks = true;
        for (int i = rest; onlyBlanks && i < lineEnd; ++i)
            onlyBlanks = data[i] == ' ' || data[i] == '\t' || data[i] == '\r';
        if (!onlyBlanks) { // a longer boundary that starts with this one, or text
            pos = at + 1;
            continue;
        }
        // sectionStart stays -1 until the first delimiter, so the preamble before it is never
        // reported.
        if (sectionStart >= 0) {
            // The line break before a delimiter belongs to the delimiter.
            int sectionEnd = at;
            // For "body\r\n--b" the section ends right after "body".
            if (sectionEnd > sectionStart && data[sectionEnd - 1] == '\n')
                --sectionEnd;
            if (sectionEnd > sectionStart && data[sectionEnd - 1] == '\r')
                --sectionEnd;
            // A callback that returns false stops the split. The split still counts as closed, so
            // the caller does not mark the part unterminated.
            if (!section(sectionStart, sectionEnd))
                return true;
        }
        if (closing)
            return true;
        // The next section begins after the delimiter line's "\n". A delimiter on the last line
        // with no line end leaves an empty section at bodyEnd.
        sectionStart = nl ? lineEnd + 1 : bodyEnd;
        pos = sectionStart;
    }
    // When the closing delimiter never came, the text after the last delimiter is still reported
    // as a section. If there was no delimiter at all, nothing is reported.
    if (sectionStart >= 0)
        section(sectionStart, bodyEnd);
    return false;
}

// Builds one part and recurses into a multipart that has a boundary. Every other part is a leaf.
// partsLeft is shared by the whole tree and drops once for each part, including this one. depth is
// 0 at the top.
MimePart parsePart(const QByteArray& raw, const RawHeaders& h, int bodyStart, int bodyEnd, const QString& hint,
                   const QByteArray& defaultType, int depth, int* partsLeft)
{
    MimePart part;
    --*partsLeft;
    part.info = readPartInfo(h, hint, defaultType);
    part.bodyStart = bodyStart;
    // qMax turns a body that would start past its end into an empty range.
    part.bodyEnd = qMax(bodyStart, bodyEnd);
    if (part.info.type != "multipart" || part.info.boundary.isEmpty())
        return part;
    // The limit is checked after the headers are read, so a part stopped here still reports its
    // type and boundary.
    if (depth >= kMaxMimeDepth) {
        part.tooDeep = true;
        return part;
    }
    // Parts of multipart/digest default to message/rfc822, and parts of any other multipart
    // default to text/plain.
    const QByteArray childDefault = part.info.subtype == "digest" ? QByteArray("message/rfc822") : QByteArray("text/plain");
    const bool closed = splitSections(raw, part.bodyStart, part.bodyEnd, part.info.boundary, [&](int start, int end) {
        // Once the shared budget is spent, this multipart is flagged and the split stops. The
        // children read so far are kept. The top part uses 1 of the 1000, which leaves 999 for all
        // the others.
        if (*partsLeft <= 0) {
            part.tooMany = true;
            return false;
        }
        const RawHeaders ph = splitHeaders(raw, start, end);
        int childStart;
        if (ph.fields.isEmpty())
            childStart = ph.bodyOffset >= 0 ? ph.bodyOffset : start; // blank first line, or no headers at all
        else
            childStart = ph.bodyOffset >= 0 ? ph.bodyOffset : end;   // headers only
        // Each child recurses one level deeper with the same budget and hint.
        part.children.push_back(parsePart(raw, ph, childStart, end, hint, childDefault, depth + 1, partsLeft));
        return true;
    });
    part.unterminated = !closed;
    return part;
}

// Maps each byte to its 6-bit value in the standard base64 alphabet. Every other byte maps to -1,
// including the "=" used for padding.
struct Base64Table {
    signed char value[256];
    Base64Table()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }
};

inline int base64Value(char c)
{
    // A function-local static is built once, on first use, and its construction is thread-safe in
    // C++11.
    static const Base64Table table;
    return table.value[static_cast<unsigned char>(c)];
}

// Accepts hex digits in either case and returns -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Undoes quoted-printable. "=" with two hex digits gives one byte, so "a=3Db" gives "a=b". Soft
// breaks vanish, and every other byte, bare line ends included, is copied unchanged.
QByteArray decodeQuotedPrintable(const char* data, int size)
{
    QByteArray out;
    out.reserve(size);
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: "=", perhaps blanks a mailer or gateway left behind, then the line end.
        int k = i + 1;
        while (k < size && (data[k] == ' ' || data[k] == '\t'))
            ++k;
        // "=" followed by LF, or by CRLF after any blanks, joins the two lines: "a=\nb" gives
        // "ab".
        if (k < size && data[k] == '\n') {
            i = k;
            continue;
        }
        if (k + 1 < size && data[k] == '\r' && data[k + 1] == '\n') {
            i = k + 1;
            continue;
        }
        // "=" followed only by blanks up to the end is dropped together with those blanks.
        if (k == size) // a soft break at the very end
            break;
        // Both digits must lie inside the data, so a trailing "=4" or a "=G1" is copied as it
        // stands.
        if (i + 2 < size && hexValue(data[i + 1]) >= 0 && hexValue(data[i + 2]) >= 0) {
            out += char(hexValue(data[i + 1]) * 16 + hexValue(data[i + 2]));
            i += 2;
            continue;
        }
        out += c; // a stray "=" stays as written
    }
    return out;
}

// Gathers 6 bits per alphabet character and writes a byte whenever 8 or more bits are pending. For
// "TWE=", T (19) and W (22) give "M" with 4 bits left, and E (4) then gives "a". The buffer of
// size/4*3+3 bytes is always enough, because 4 characters never make more than 3 bytes.
QByteArray decodeBase64(const char* data, int size)
{
    // Any character outside the alphabet (line breaks, padding, junk) is skipped.
    QByteArray out(size / 4 * 3 + 3, Qt::Uninitialized);
    char* dest = out.data();
    int written = 0;
    unsigned int buffer = 0;
    int bits = 0;
    for (int i = 0; i < size; ++i) {
        const int v = base64Value(data[i]);
        if (v < 0) {
            // Padding ends a chunk: mailers that join encoded pieces start the next one afresh.
            if (data[i] == '=')
                bits = 0;
            continue;
        }
        // Masking to 24 bits keeps the shift from overflowing; only the newest pending bits are
        // ever read.
        buffer = ((buffer << 6) | unsigned(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            dest[written++] = char((buffer >> bits) & 0xFF);
        }
    }
    out.truncate(written);
    return out;
}

// uuencode ("begin 644 name" ... "end"); vmime's decoder garbles the last bytes of a line.
QByteArray decodeUuencode(const char* data, int size)
{
    QByteArray out;
    const QList<QByteArray> lines = QByteArray::fromRawData(data, size).split('\n');
    // Decoding starts switched on, so lines without a "begin" line are still decoded. A "begin"
    // line discards anything decoded before it.
    bool inside = true;
    for (const QByteArray& l : lines) {
        if (l.startsWith("begin ")) {
            inside = true;
            out.clear();
            continue;
        }
        const QByteArray line = l.endsWith('\r') ? l.left(l.size() - 1) : l;
        // The CR is removed first, so "end\r" also ends the data.
        if (line.trimmed() == "end")
            break;
        if (!inside || line.isEmpty())
            continue;
        // The first character gives the line's byte count as (c - 32) & 63. "M" gives 45, and "`"
        // gives 0, which makes the line be skipped.
        const int count = (static_cast<unsigned char>(line.at(0)) - 32) & 63;
        if (count == 0)
            continue;
        int produced = 0;
        // Every 4 characters make 3 bytes, and characters past the line end count as 0. Output
        // stops at count, so the padding bytes of the last group are dropped.
        for (int i = 1; i < line.size() && produced < count; i += 4) {
            int c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = i + k < line.size() ? ((static_cast<unsigned char>(line.at(i + k)) - 32) & 63) : 0;
            const char bytes[3] = {char((c[0] << 2) | (c[1] >> 4)), char(((c[1] & 15) << 4) | (c[2] >> 2)),
                                   char(((c[2] & 3) << 6) | c[3])};
            for (int k = 0; k < 3 && produced < count; ++k, ++produced)
                out += bytes[k];
        }
    }
    return out;
}

// These spellings all mean the body is stored as is.
bool isIdentityEncoding(const QByteArray& encoding)
{
    return encoding.isEmpty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary"
        || encoding == "7-bit" || encoding == "8-bit";
}

} // namespace

// Trims, removes one leading "<" and one trailing ">", then trims again, so " <a@b> " gives "a@b".
QByteArray stripAngles(QByteArray id)
{
    id = id.trimmed();
    if (id.startsWith('<'))
        id.remove(0, 1);
    if (id.endsWith('>'))
        id.chop(1);
    return id.trimmed();
}

// A negative bodyOffset, meaning no blank line after the headers, gives an empty body at the end
// of raw. The top part defaults to text/plain at depth 0 with the full part budget.
MimePart parseMimeTree(const QByteArray& raw, const RawHeaders& h, const QString& hint)
{
    const int bodyStart = h.bodyOffset < 0 ? raw.size() : h.bodyOffset;
    int partsLeft = kMaxMimeParts;
    return parsePart(raw, h, bodyStart, raw.size(), hint, QByteArray("text/plain"), 0, &partsLeft);
}

// *encodingOk starts true, so an empty body and every known encoding report success. Only an
// unknown encoding sets it to false.
QByteArray decodedBody(const QByteArray& raw, const MimePart& part, bool* encodingOk)
{
    if (encodingOk)
        *encodingOk = true;
    const char* data = raw.constData() + part.bodyStart;
    const int size = part.bodyEnd - part.bodyStart;
    const QByteArray& enc = part.info.transferEncoding;
    if (size <= 0)
        return QByteArray();
    if (isIdentityEncoding(enc))
        return QByteArray(data, size);
    if (enc == "base64")
        return decodeBase64(data, size);
    if (enc == "quoted-printable")
        return decodeQuotedPrintable(data, size);
    // Four spellings are accepted for uuencode.
    if (enc == "x-uuencode" || enc == "uuencode" || enc == "x-uue" || enc == "uue")
        return decodeUuencode(data, size);
    if (encodingOk)
        *encodingOk = false;
    return QByteArray(data, size);
}

// Identity bodies return their byte count and base64 is counted without decoding.
// Quoted-printable, uuencode and unknown encodings are decoded in full and then measured.
qint64 decodedBodySize(const QByteArray& raw, const MimePart& part)
{
    const int size = part.bodyEnd - part.bodyStart;
    if (size <= 0)
        return 0;
    if (isIdentityEncoding(part.info.transferEncoding))
        return size;
    if (part.info.transferEncoding == "base64") {
        // As decodeBase64() counts: each chunk up to a padding on its own.
        const char* data = raw.constData() + part.bodyStart;
        qint64 bytes = 0;
        qint64 sextets = 0;
        for (int i = 0; i < size; ++i) {
            if (base64Value(data[i]) >= 0) {
                ++sextets;
            } else if (data[i] == '=') {
                // Each chunk yields sextets * 6 / 8 bytes, so "TWE=" counts 3 sextets, that is 18
                // / 8 = 2 bytes, matching "Ma".
                bytes += sextets * 6 / 8;
                sextets = 0;
            }
        }
        return bytes + sextets * 6 / 8;
    }
    return decodedBody(raw, part).size();
}

} // namespace marrow::mime
