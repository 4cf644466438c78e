#pragma once
// What a second start sends to the running instance over the local socket, and how the running
// instance reads it: "__TARVIK__SHOWEVENT\n" asks it to come to the front; "__TARVIK__EMLPATH\n" followed
// by a UTF-8 path and a NUL asks it to open that path. Path and NUL together fit in 520 bytes.
#include <QByteArray>
#include <QString>

namespace HandOver {

inline const char* showEventName() { return "__TARVIK__SHOWEVENT"; }
inline const char* emlPathName() { return "__TARVIK__EMLPATH"; }
// The path's room: its UTF-8 form must be shorter than this (519 bytes and the NUL).
constexpr int kPathSegmentSize = 520;

QByteArray encodeShow();
// Empty when the path does not fit.
QByteArray encodePath(const QString& path);
bool pathFits(const QString& path);

// Reads one request from bytes that arrive in pieces; never holds more than one request's worth.
class Reader {
public:
    enum State { NeedMore, Show, Path, Invalid };
    State feed(const QByteArray& bytes);
    State state() const { return m_state; }
    QString path() const { return m_path; }

private:
    State m_state = NeedMore;
    QByteArray m_header;
    QByteArray m_payload;
    bool m_inPayload = false;
    QString m_path;
};

} // namespace HandOver
