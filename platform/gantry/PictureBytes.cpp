#include "PictureBytes.h"

namespace PictureBytes {

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kSignatureBytes = 8;
constexpr int kChunkHead = 8;    // length and type
constexpr int kChunkCrc = 4;

quint32 bigEndian32(const char* p)
{
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) | quint32(uchar(p[3]));
}

} // namespace

Bounded bounded(const QByteArray& bytes, qint64 maxChunkBytes)
{
    Bounded out;
    out.bytes = bytes;
    if (bytes.size() < kSignatureBytes || !bytes.startsWith(QByteArray::fromRawData(kPngSignature, kSignatureBytes)))
        return out;
    const qint64 n = bytes.size();
    QByteArray kept;       // started at the first chunk left out
    qint64 copied = 0;     // bytes[0, copied) are in `kept` once it is started
    qint64 at = kSignatureBytes;
    while (at + kChunkHead <= n) {
        const char* head = bytes.constData() + at;
        const qint64 length = bigEndian32(head);
        const QByteArray type = QByteArray::fromRawData(head + 4, 4);
        // A chunk that claims more than the bytes hold runs to their end.
        const qint64 end = qMin<qint64>(n, at + kChunkHead + length + kChunkCrc);
        // The image data is read as it comes, whatever its size; every other chunk is read whole.
        if (type != "IDAT" && length > maxChunkBytes) {
            // Bit 5 of the first letter (lower case) marks a chunk that only describes the picture.
            if (!(uchar(head[4]) & 0x20)) {
                out.verdict = Verdict::Refused;
                out.bytes.clear();
                return out;
            }
            if (kept.isNull())
                kept.reserve(int(n - (end - at)));
            kept.append(bytes.constData() + copied, int(at - copied));
            copied = end;
            out.verdict = Verdict::Trimmed;
        }
        at = end;
    }
    if (out.verdict == Verdict::Trimmed) {
        kept.append(bytes.constData() + copied, int(n - copied));
        out.bytes = kept;
    }
    return out;
}

} // namespace PictureBytes
