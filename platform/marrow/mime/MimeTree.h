#pragma once
// The part tree of a raw message: header fields read with vmime, bodies kept as offsets into the raw bytes
// so that nothing is copied or decoded until a caller asks for one part.
#include "MimeInternal.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace marrow::mime {

// What the Content-* fields of one part say.
struct PartInfo {
    QByteArray type = "text";
    QByteArray subtype = "plain";
    QByteArray charset;
    QByteArray disposition;      // "inline", "attachment" or empty
    QByteArray transferEncoding; // lower case, empty for none
    QString fileName;            // decoded, not yet sanitised
    QString contentId;           // without angle brackets
    QByteArray boundary;
    QByteArray start;            // multipart/related root
    bool flowed = false;         // text/plain; format=flowed (RFC 3676)
    bool delsp = false;
};

struct MimePart {
    PartInfo info;
    int bodyStart = 0;           // [bodyStart, bodyEnd) of the raw message, still transfer-encoded
    int bodyEnd = 0;
    std::vector<MimePart> children;
    bool unterminated = false;   // a multipart whose closing delimiter never came
    bool tooDeep = false;        // nesting stopped here
    bool tooMany = false;        // the message's part count reached kMaxMimeParts in this multipart
};

// Parts nest at most this deep; deeper multiparts are left unread.
const int kMaxMimeDepth = 40;
// A message has at most this many parts (each would be an attachment row); the rest are left unread.
const int kMaxMimeParts = 1000;

// The tree of raw, whose top header block is h. hint: charset for raw 8-bit names.
MimePart parseMimeTree(const QByteArray& raw, const RawHeaders& h, const QString& hint);
// The body of a leaf part with its transfer encoding undone; an unknown encoding gives the bytes as they
// stand and sets *encodingOk to false.
QByteArray decodedBody(const QByteArray& raw, const MimePart& part, bool* encodingOk = nullptr);
// The size decodedBody() would return, without building it for base64.
qint64 decodedBodySize(const QByteArray& raw, const MimePart& part);
QByteArray stripAngles(QByteArray id);

} // namespace marrow::mime
