#pragma once
// A received picture made safe to hand to a web view. The view's PNG reader keeps every chunk but the
// image data whole in memory before it reads it, growing its buffer a few kilobytes at a time: one large
// chunk (a hostile text or private chunk of many megabytes) holds the window's thread for minutes. Such
// chunks say nothing about what is shown, so they are left out; a picture whose needed parts are that
// large is refused.
#include <QByteArray>

namespace PictureBytes {

// No chunk but the image data is handed to the view larger than this.
constexpr qint64 kMaxChunkBytes = 64 * 1024;

enum class Verdict {
    Unchanged,   // not a PNG, or nothing in it too large
    Trimmed,     // large chunks that only describe the picture were left out
    Refused,     // a chunk the picture needs is too large: nothing of it is shown
};

struct Bounded {
    Verdict verdict = Verdict::Unchanged;
    QByteArray bytes;   // what goes to the view (empty when refused)
};

// The bytes as the view may read them, by what they are (their signature), whatever type they were
// given. Takes one pass over the chunk headers; copies only when it leaves something out.
Bounded bounded(const QByteArray& bytes, qint64 maxChunkBytes = kMaxChunkBytes);

} // namespace PictureBytes
