#pragma once
// Our own reading of IMAP answers where vmime's grammar is too strict: servers that speak UTF-8 write folder
// names in 8-bit (as an atom, a quoted string or a literal), which vmime refuses, and one such line used to fail
// a whole listing. Each answer is cut from the byte stream first (a line, and with a literal its bytes and the
// line that goes on after them), then read as a tree of atoms, strings and lists. Server bytes are hostile:
// anything malformed gives false, never more than what was received.
#include "net/RemoteTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVector>

namespace marrow::net {

// Cuts whole answers out of the bytes a server sends. Each byte is searched once however the bytes come in
// pieces, and a line is bounded as a literal is: a server that never ends a line costs bounded time and memory.
// A session keeps one for its connection: bytes after one command's last answer are the start of what comes next.
class ResponseSplitter {
public:
    // Far longer than a sound server writes a line (a literal holds what is long), little enough to hold.
    static constexpr qint64 kMaxLine = 4 * 1024 * 1024;
    // A literal announced larger than maxLiteral, or a line (the text between line ends and literals, without
    // its line end) longer than maxLine, or a CR outside a literal that is not followed by LF, makes the stream
    // broken.
    explicit ResponseSplitter(qint64 maxLiteral, qint64 maxLine = kMaxLine) : m_maxLiteral(maxLiteral), m_maxLine(maxLine) {}
    void add(const QByteArray& bytes) { m_buffer += bytes; }
    // The bound of the literals of the answers still to come (each command has its own).
    void setMaxLiteral(qint64 maxLiteral) { m_maxLiteral = maxLiteral; }
    enum class Next { Response, NeedMore, Broken };
    // The next whole answer, as it came without its last line end.
    Next next(QByteArray* response);
    // Why the stream is broken, for the error; empty while it is not.
    QByteArray problem() const { return m_problem; }
    // Bytes received after the last whole answer.
    QByteArray rest() const { return m_buffer.mid(m_done); }

private:
    qint64 m_maxLiteral;
    qint64 m_maxLine;
    QByteArray m_buffer;
    int m_done = 0;        // bytes handed out as answers (dropped from the front now and then)
    int m_lineStart = 0;   // where the line being gathered starts: the answer's start, or the end of its literal
    int m_scanned = 0;     // up to where that line was searched for its end
    QByteArray m_problem;
};

// One item of an answer.
struct ResponseItem {
    enum Kind { Atom, String, List, Nil };
    Kind kind = Atom;
    QByteArray text;               // an atom's or a string's bytes (a quoted string unescaped, a literal as sent)
    QList<ResponseItem> items;     // a list's

    bool isAtom(const char* name) const;
};

// The items of an answer ("*" and the rest); false when it is not well formed. A section of a fetch item
// ("BODY[HEADER.FIELDS (A B)]") and a response code at the answer's top level ("[READ-WRITE]") stay in their
// atom; any other '[' is a byte of its atom (a keyword "$a[b").
bool readResponseItems(const QByteArray& response, QList<ResponseItem>* items);

struct ListEntry {
    QList<QByteArray> flags;   // as written ("\\HasChildren")
    char separator = '\0';     // NIL: none
    QByteArray name;           // the server's own bytes
};
// "* LIST (flags) sep name ..." (extended data after the name is let be); false for any other answer or a
// broken one.
bool parseListResponse(const QByteArray& response, ListEntry* entry);

// "* STATUS name (MESSAGES n UNSEEN n UIDNEXT n UIDVALIDITY n)"; false for any other answer. The item list is
// the answer's last group: a name a server wrote unquoted with spaces in it (GNU imap4d) is read too.
bool parseStatusResponse(const QByteArray& response, FolderStatus* status);

// The first personal namespace of a "* NAMESPACE" answer (RFC 2342): its prefix as the server wrote it
// ("INBOX.") and its separator ('\0' for NIL). False for any other answer, a broken one, or one that names no
// personal namespace.
bool parseNamespaceResponse(const QByteArray& response, QByteArray* prefix, char* separator);

// "* n FETCH (UID u FLAGS (...) RFC822.SIZE s BODY[] ...)": what of it came; false for any other answer and for
// one that is not well formed (an item without its value, a number that is 0 where it may not be or beyond 32
// bits, flags that are not a list of atoms, a body that is neither a string nor NIL).
struct FetchItems {
    quint32 number = 0;         // the message's sequence number
    quint32 uid = 0;            // 0: not in this answer
    bool hasFlags = false;      // a FLAGS item came: flags is what the server holds
    int flags = 0;              // MessageFlag bits
    qint64 size = -1;
    bool hasBody = false;       // a BODY[] (or BODY[]<0>) item came with the message's bytes (a part or a
                                // piece from a later origin is no BODY[])
    bool bodyNil = false;       // it came as NIL: the server could not hand the message
    bool expunged = false;      // an EXPUNGE later in the answer took the message away
    QByteArray body;
};
bool parseFetchResponse(const QByteArray& response, FetchItems* fetch);

// What else the untagged answers of one command told while FETCH answers came.
struct FetchAnswerEvents {
    int expunges = 0;           // "* n EXPUNGE" answers: the numbers moved
    qint64 exists = -1;         // the last "* n EXISTS" (-1: none): mail came or the count changed
};

// The FETCH answers among the untagged answers of one command, a message's answers merged into one (a server may
// answer for a message in parts, RFC 3501 7.4.2), in the order the messages first came. Parts are matched by
// their sequence number as EXPUNGEs before them left it (an EXPUNGE takes its number away and moves the ones
// after it down), so one message never holds two UIDs; a message an EXPUNGE took away is marked expunged, and
// the others carry their number as the whole answer leaves the folder. Read in about n log n for n answers
// however many of them are EXPUNGEs (a UID command's answer may carry any, RFC 3501 7.4.1). False, with the first answer that could not be read in
// `unreadable`, when any FETCH, EXPUNGE or EXISTS answer is not well formed, two parts of one message name
// different UIDs, or one UID comes under two numbers: a reader that passed over it would take its message as
// absent.
bool readFetchAnswers(const QList<QByteArray>& answers, QVector<FetchItems>* fetches, QByteArray* unreadable = nullptr,
                      FetchAnswerEvents* events = nullptr);

// What a SELECT answer says of the folder.
struct SelectedFolder {
    int exists = -1;            // "* n EXISTS"
    quint32 uidValidity = 0;    // "* OK [UIDVALIDITY n]"; 0 when the answer gave none
};
// False when the answer names no message count (an answer without "* n EXISTS" is not an empty folder) or one of
// its counts cannot be read.
bool readSelectAnswers(const QList<QByteArray>& answers, SelectedFolder* selected);

// A name (or any argument) as a command writes it: a quoted string, with '"' and '\' escaped. Bytes a
// quoted string cannot hold (NUL, CR, LF) make ok false.
QByteArray quotedArgument(const QByteArray& bytes, bool* ok = nullptr);

// What a COPYUID or APPENDUID code of a tagged answer names (RFC 4315 section 3): the target folder's
// UIDVALIDITY and, position by position, the source message's UID (0 for APPENDUID) and its new UID: the n-th
// UID of the source set as the server wrote it goes with the n-th of the new set ("[COPYUID 7 2,1 5:6]" binds
// 2 to 5 and 1 to 6).
struct NewUids {
    quint32 validity = 0;
    QList<QPair<quint32, quint32>> pairs;
};
// False when there is none or it is not whole and well formed: sets of different sizes, a UID named twice in
// one set, more than `limit` new UIDs, or a range written high to low unless each set is one such range (the
// RFC reads "4:2" as "2:4", so its order against the other set is not known).
bool newUidsOf(const QByteArray& tagged, const char* code, int limit, NewUids* out);

}
