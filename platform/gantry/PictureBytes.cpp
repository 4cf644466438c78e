#include "PictureBytes.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <limits>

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

quint32 littleEndian32(const char* p)
{
    return quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8) | (quint32(uchar(p[2])) << 16) | (quint32(uchar(p[3])) << 24);
}

quint32 littleEndian24(const char* p)
{
    return quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8) | (quint32(uchar(p[2])) << 16);
}

quint32 littleEndian16(const char* p)
{
    return quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8);
}

quint32 bigEndian16(const char* p)
{
    return (quint32(uchar(p[0])) << 8) | quint32(uchar(p[1]));
}

// Sizes past what a QSize holds are held at its largest: they are far past any bound anyway.
QSize sizeOf(qint64 width, qint64 height)
{
    const qint64 most = std::numeric_limits<int>::max();
    return QSize(int(std::clamp<qint64>(width, 0, most)), int(std::clamp<qint64>(height, 0, most)));
}

QSize pngSize(const QByteArray& b)
{
    // The header chunk comes first: its length, "IHDR", the width and the height.
    if (b.size() < 24 || b.mid(12, 4) != "IHDR")
        return QSize();
    return sizeOf(bigEndian32(b.constData() + 16), bigEndian32(b.constData() + 20));
}

QSize jpegSize(const QByteArray& b)
{
    const qint64 n = b.size();
    qint64 at = 2;
    while (at + 1 < n) {
        if (uchar(b[int(at)]) != 0xFF)
            return QSize();
        while (at + 1 < n && uchar(b[int(at + 1)]) == 0xFF)   // fill bytes
            ++at;
        if (at + 1 >= n)
            return QSize();
        const uchar marker = uchar(b[int(at + 1)]);
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))   // markers without a length
            continue;
        if (marker == 0xD9 || marker == 0xDA || at + 2 > n)   // the end, or the scan with no frame before it
            return QSize();
        const qint64 length = bigEndian16(b.constData() + at);
        // A start of frame (SOF0..SOF15 but the tables DHT, JPG and DAC): precision, height, width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (at + 7 > n)
                return QSize();
            return sizeOf(bigEndian16(b.constData() + at + 5), bigEndian16(b.constData() + at + 3));
        }
        if (length < 2)
            return QSize();
        at += length;
    }
    return QSize();
}

// Skips a run of GIF sub-blocks (a length byte and its bytes, ended by a zero length): where it ends, or -1.
qint64 skipSubBlocks(const QByteArray& b, qint64 at)
{
    while (at < b.size()) {
        const int length = uchar(b[int(at)]);
        ++at;
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}

QSize gifSize(const QByteArray& b)
{
    if (b.size() < 13)
        return QSize();
    // The logical screen, grown by every frame that reaches past it (the view draws each frame in a canvas
    // that holds it).
    qint64 width = littleEndian16(b.constData() + 6);
    qint64 height = littleEndian16(b.constData() + 8);
    const uchar screenFlags = uchar(b[10]);
    qint64 at = 13 + ((screenFlags & 0x80) ? 3 * (qint64(2) << (screenFlags & 7)) : 0);
    while (at >= 0 && at < b.size()) {
        const uchar kind = uchar(b[int(at)]);
        if (kind == 0x2C) {   // an image descriptor: left, top, width, height, flags
            if (at + 10 > b.size())
                break;
            const char* d = b.constData() + at + 1;
            width = std::max<qint64>(width, littleEndian16(d) + littleEndian16(d + 4));
            height = std::max<qint64>(height, littleEndian16(d + 2) + littleEndian16(d + 6));
            const uchar flags = uchar(d[8]);
            at += 10 + ((flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0);
            at = skipSubBlocks(b, at + 1);   // past the LZW code size and the image data
        } else if (kind == 0x21) {   // an extension: its label, then its sub-blocks
            at = skipSubBlocks(b, at + 2);
        } else {
            break;   // the trailer, or bytes no reader goes past
        }
    }
    return sizeOf(width, height);
}

QSize bmpDibSize(const QByteArray& b, qint64 at, bool withMask)
{
    if (at + 12 > b.size())
        return QSize();
    const char* d = b.constData() + at;
    qint64 width, height;
    if (littleEndian32(d) == 12) {   // the old core header: 16-bit sizes
        width = littleEndian16(d + 4);
        height = littleEndian16(d + 6);
    } else {
        if (at + 16 > b.size())
            return QSize();
        width = qAbs(qint64(qint32(littleEndian32(d + 4))));
        height = qAbs(qint64(qint32(littleEndian32(d + 8))));   // negative: drawn top down
    }
    return sizeOf(width, withMask ? height / 2 : height);
}

QSize webpSize(const QByteArray& b)
{
    if (b.size() < 30)
        return QSize();
    const QByteArray kind = b.mid(12, 4);
    const char* d = b.constData();
    if (kind == "VP8X")
        return sizeOf(1 + qint64(littleEndian24(d + 24)), 1 + qint64(littleEndian24(d + 27)));
    if (kind == "VP8L" && uchar(d[20]) == 0x2F) {
        const quint32 bits = littleEndian32(d + 21);
        return sizeOf(1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF));
    }
    if (kind == "VP8 " && b.mid(23, 3) == "\x9d\x01\x2a")
        return sizeOf(littleEndian16(d + 26) & 0x3FFF, littleEndian16(d + 28) & 0x3FFF);
    return QSize();
}

QSize iconSize(const QByteArray& b)
{
    // Each entry: its picture is a PNG or a bitmap without its file header (twice as high: the mask).
    const qint64 count = littleEndian16(b.constData() + 4);
    qint64 width = 0, height = 0;
    for (qint64 i = 0; i < count && 6 + 16 * (i + 1) <= b.size(); ++i) {
        const char* entry = b.constData() + 6 + 16 * i;
        width = std::max<qint64>(width, uchar(entry[0]) ? uchar(entry[0]) : 256);
        height = std::max<qint64>(height, uchar(entry[1]) ? uchar(entry[1]) : 256);
        const qint64 offset = littleEndian32(entry + 12);
        if (offset >= b.size())
            continue;
        const QByteArray rest = QByteArray::fromRawData(b.constData() + offset, int(b.size() - offset));
        const QSize inner = rest.startsWith(QByteArray::fromRawData(kPngSignature, kSignatureBytes)) ? pngSize(rest)
                                                                                                    : bmpDibSize(b, offset, true);
        width = std::max<qint64>(width, inner.width());
        height = std::max<qint64>(height, inner.height());
    }
    return count > 0 ? sizeOf(width, height) : QSize();
}

// Kinds the view leaves to Qt's readers, by their header; a vector picture is drawn at the size shown.
QSize otherSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || format.startsWith("svg"))
        return QSize();
    return reader.size();
}

} // namespace

QSize claimedSize(const QByteArray& b)
{
    if (b.startsWith(QByteArray::fromRawData(kPngSignature, kSignatureBytes)))
        return pngSize(b);
    if (b.startsWith("\xFF\xD8\xFF"))
        return jpegSize(b);
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return gifSize(b);
    if (b.startsWith("BM"))
        return bmpDibSize(b, 14, false);
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return webpSize(b);
    if (b.size() >= 6 && (b.startsWith(QByteArray("\0\0\1\0", 4)) || b.startsWith(QByteArray("\0\0\2\0", 4))))
        return iconSize(b);
    return otherSize(b);
}

Bounded bounded(const QByteArray& bytes, qint64 maxChunkBytes, qint64 maxPixels)
{
    Bounded out;
    out.size = claimedSize(bytes);
    if (out.size.isValid() && qint64(out.size.width()) * out.size.height() > maxPixels) {
        out.verdict = Verdict::TooManyPixels;
        return out;
    }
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
