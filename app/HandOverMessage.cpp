/*
 * Builds the two messages a second start sends, and reads them on the receiving side. Reader keeps
 * its header, payload and state across feed calls, so a request can arrive split over any number
 * of pieces; feed returns NeedMore until a request is complete.
 */
#include "HandOverMessage.h"

namespace HandOver {

namespace {
// A header longer than 32 bytes before its newline is Invalid, without waiting for the newline.
constexpr int kMaxHeader = 32;
}

QByteArray encodeShow()
{
    return QByteArray(showEventName()) + '\n';
}

bool pathFits(const QString& path)
{
    // Strictly shorter, to leave room for the NUL: 519 UTF-8 bytes fit, 520 do not.
    return path.toUtf8().size() < kPathSegmentSize;
}

QByteArray encodePath(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    if (utf8.size() >= kPathSegmentSize)
        return QByteArray();
    QByteArray out = QByteArray(emlPathName()) + '\n' + utf8;
    out.append('\0');
    return out;
}

Reader::State Reader::feed(const QByteArray& bytes)
{
    for (char c : bytes) {
        // Once a request is complete, any further byte turns the state to Invalid, and Invalid
        // stays.
        if (m_state != NeedMore)
            return m_state = Invalid;   // nothing may follow a request
        if (!m_inPayload) {
            if (c != '\n') {
                m_header.append(c);
                if (m_header.size() > kMaxHeader)
                    return m_state = Invalid;
                continue;
            }
            if (m_header == showEventName())
                m_state = Show;
            else if (m_header == emlPathName())
                m_inPayload = true;
            else
                m_state = Invalid;
            continue;
        }
        if (c == '\0') {
            m_path = QString::fromUtf8(m_payload);
            m_state = Path;
            continue;
        }
        m_payload.append(c);
        // A payload that reaches 520 bytes without a NUL is Invalid.
        if (m_payload.size() >= kPathSegmentSize)   // no room left for the NUL
            return m_state = Invalid;
    }
    return m_state;
}

} // namespace HandOver
