#pragma once
// IMAP mailbox names on the wire (RFC 3501, 5.1.3): the modified UTF-7 form, in which every character
// outside printable ASCII travels as base64 of its UTF-16 units (a character beyond the basic plane as its
// surrogate pair). Every name this client sends or reads goes through these functions.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace marrow::net {

// The wire form of one name; ok is false (and the result empty) for a name no server can be given: empty,
// or holding a lone surrogate or a control character (NUL, U+0001..U+001F, U+007F: no name read back holds one).
QByteArray encodeMailboxName(const QString& name, bool* ok = nullptr);

// The name a wire form stands for. A form that is not valid modified UTF-7 (broken or unfinished base64,
// a lone surrogate, printable ASCII, a control character or a pair of adjacent runs written in base64, bytes
// outside printable ASCII) gives the raw text as it came (read as UTF-8), and ok false.
QString decodeMailboxName(const QByteArray& wire, bool* ok = nullptr);

// A path of names joined by the server's hierarchy separator (none: '\0'). A part that is empty or holds the
// separator cannot be sent: ok false, empty result. A raw part (rawMailboxPart) goes out as the bytes it keeps:
// empty before the last part (an empty level of the server's name), or holding the separator as the whole path
// (a name listed without hierarchy).
QByteArray encodeMailboxPath(const QStringList& path, char separator, bool* ok = nullptr);
// Split at the separator, then each part decoded; ok false when a part kept its raw text.
QStringList decodeMailboxPath(const QByteArray& wire, char separator, bool* ok = nullptr);

// A listed name that is not valid modified UTF-7 (8-bit UTF-8 of a server that speaks it, a broken form) is
// kept as the server's own bytes: the path part made here carries them, so every command on that folder and
// on the folders below it sends them back as they came, and the part survives the store and the queue as
// text. It starts with a control character that no decoded name holds.
QString rawMailboxPart(const QByteArray& wire);
bool isRawMailboxPart(const QString& part);
// What a person sees of a path part: a decoded name as it is, a raw one decoded when it is valid modified
// UTF-7, else as its bytes read as UTF-8 (what UTF-8 cannot read shows as the replacement character).
QString shownMailboxPart(const QString& part);
QStringList shownMailboxPath(const QStringList& path);
// A listed name as the engine keeps it: split at the separator, each part decoded, or raw when it is not
// valid modified UTF-7 (ok false then). An empty level before the last part is raw (nothing); an empty last
// part stays empty.
QStringList listedMailboxPath(const QByteArray& wire, char separator, bool* ok = nullptr);

}
