#pragma once
// A received picture made safe to hand to a web view. The view's PNG reader keeps every chunk but the
// image data whole in memory before it reads it, growing its buffer a few kilobytes at a time: one large
// chunk (a hostile text or private chunk of many megabytes) holds the window's thread for minutes. Such
// chunks say nothing about what is shown, so they are left out; a picture whose needed parts are that
// large is refused. The view also decodes a picture whole, four bytes a pixel, on the window's thread
// when it paints it: a picture whose header claims more pixels than kMaxPicturePixels is refused, whatever
// few bytes carry it (a 16384 x 16384 PNG of deflated zeros is 1 MiB and took minutes and 2 GiB).
#include <QByteArray>
#include <QSize>

namespace PictureBytes {

// No chunk but the image data is handed to the view larger than this.
constexpr qint64 kMaxChunkBytes = 64 * 1024;
// No picture is handed to the view with more pixels than this (a 48-megapixel photo passes; decoded it
// takes 200 MiB).
constexpr qint64 kMaxPicturePixels = 50 * 1000 * 1000;

enum class Verdict {
    Unchanged,   // not a PNG, or nothing in it too large
    Trimmed,     // large chunks that only describe the picture were left out
    Refused,     // a chunk the picture needs is too large: nothing of it is shown
    TooManyPixels,   // its header claims more pixels than the bound: nothing of it is shown
};

struct Bounded {
    Verdict verdict = Verdict::Unchanged;
    QByteArray bytes;   // what goes to the view (empty when refused)
    QSize size;         // the size its header claims (invalid when not a picture the view knows)
};

// The largest canvas the header of a picture claims, read from its first bytes the way the view picks its
// reader (PNG, JPEG, GIF with every frame, BMP, ICO/CUR with every entry, WebP; other kinds Qt reads by
// their header); invalid when the bytes are no picture or their header cannot be read.
QSize claimedSize(const QByteArray& bytes);

// The bytes as the view may read them, by what they are (their signature), whatever type they were
// given. Takes one pass over the chunk headers; copies only when it leaves something out.
Bounded bounded(const QByteArray& bytes, qint64 maxChunkBytes = kMaxChunkBytes,
                qint64 maxPixels = kMaxPicturePixels);

} // namespace PictureBytes
