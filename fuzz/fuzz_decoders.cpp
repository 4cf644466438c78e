// The transfer decoders (quoted-printable, base64, uuencode) and the charset decoding of a body.
// The first byte picks the encoding and charset, the rest is the body.
#include "mime/MimeMessage.h"
#include "mime/MimeTree.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4 * 1024 * 1024)
        return 0;
    static const char* const encodings[] = {"quoted-printable", "base64", "x-uuencode", "7bit"};
    static const char* const charsets[] = {"utf-8", "gbk", "iso-8859-1", "big5", "x-unknown", ""};
    const QByteArray raw(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    marrow::mime::MimePart part;
    part.info.transferEncoding = encodings[data[0] & 3];
    part.bodyStart = 0;
    part.bodyEnd = raw.size();
    bool ok = true;
    const QByteArray body = marrow::mime::decodedBody(raw, part, &ok);
    const qint64 predicted = marrow::mime::decodedBodySize(raw, part);
    if (part.info.transferEncoding == "base64" && predicted < body.size())
        __builtin_trap();   // the size shown for an attachment may never be short of its bytes
    marrow::mime::decodeText(body, QString::fromLatin1(charsets[(data[0] >> 2) % 6]), &ok);
    return 0;
}
