#include "net/ImapResponses.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace marrow::net {

namespace {

// The size a line announces for the literal that follows it ("... {12}" or "... {12+}"), -1 when none.
qint64 announcedLiteral(const QByteArray& buffer, int from, int lineEnd)
{
    int end = lineEnd;
    if (end > from && buffer.at(end - 1) == '\r')
        --end;
    if (end - from < 3 || buffer.at(end - 1) != '}')
        return -1;
    int i = end - 2;
    if (buffer.at(i) == '+')
        --i;
    const int lastDigit = i;
    while (i >= from && buffer.at(i) >= '0' && buffer.at(i) <= '9')
        --i;
    const int digits = lastDigit - i;
    if (i < from || buffer.at(i) != '{' || digits == 0)
        return -1;
    if (digits > 15)
        return std::numeric_limits<qint64>::max();
    return buffer.mid(i + 1, digits).toLongLong();
}

class ItemReader {
public:
    explicit ItemReader(const QByteArray& text) : m_text(text) {}

    bool readAll(QList<ResponseItem>* out)
    {
        while (skipSpaces()) {
            ResponseItem item;
            if (!readItem(&item, 0))
                return false;
            out->append(item);
        }
        return true;
    }

private:
    // False at the end.
    bool skipSpaces()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == ' ')
            ++m_pos;
        return m_pos < m_text.size();
    }

    bool readItem(ResponseItem* item, int depth)
    {
        const char c = m_text.at(m_pos);
        if (c == '(')
            return readList(item, depth);
        if (c == '"')
            return readQuoted(item);
        if (c == '{')
            return readLiteral(item);
        return readAtom(item, depth);
    }

    bool readList(ResponseItem* item, int depth)
    {
        // Nesting deeper than any answer needs is a hostile line, not a reason to run out of stack.
        if (depth > 32)
            return false;
        item->kind = ResponseItem::List;
        ++m_pos;
        for (;;) {
            if (!skipSpaces())
                return false;
            if (m_text.at(m_pos) == ')') {
                ++m_pos;
                return true;
            }
            ResponseItem child;
            if (!readItem(&child, depth + 1))
                return false;
            item->items.append(child);
        }
    }

    bool readQuoted(ResponseItem* item)
    {
        item->kind = ResponseItem::String;
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            char c = m_text.at(m_pos);
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c == '\r' || c == '\n' || c == '\0')
                return false;
            if (c == '\\') {
                if (++m_pos >= m_text.size())
                    return false;
                c = m_text.at(m_pos);
            }
            item->text.append(c);
        }
        return false;
    }

    bool readLiteral(ResponseItem* item)
    {
        item->kind = ResponseItem::String;
        const int close = m_text.indexOf('}', m_pos);
        if (close < 0)
            return false;
        QByteArray digits = m_text.mid(m_pos + 1, close - m_pos - 1);
        if (digits.endsWith('+'))
            digits.chop(1);
        bool ok = false;
        const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok) : -1;
        if (!ok || size < 0)
            return false;
        int at = close + 1;
        if (m_text.mid(at, 2) == "\r\n")
            at += 2;
        else if (m_text.mid(at, 1) == "\n")
            at += 1;
        else
            return false;
        if (size > m_text.size() - at)
            return false;
        item->text = m_text.mid(at, int(size));
        m_pos = at + int(size);
        return true;
    }

    // A section opens only where the grammar has one: after a fetch item's name that takes it ("BODY[",
    // "BINARY.PEEK[") and, at the answer's top level, as a response code ("[UIDVALIDITY 3]"). Anywhere else '['
    // is a byte of the atom, as in a keyword "$a[b" (legal, and what some servers store): it opens nothing.
    static bool opensSection(const QByteArray& text, int start, int at, int depth)
    {
        if (at == start)
            return depth == 0;
        const int length = at - start;
        static const char* const names[] = {"BODY", "BODY.PEEK", "BINARY", "BINARY.PEEK", "BINARY.SIZE"};
        for (const char* name : names)
            if (int(qstrlen(name)) == length && qstrnicmp(text.constData() + start, name, uint(length)) == 0)
                return true;
        return false;
    }

    bool readAtom(ResponseItem* item, int depth)
    {
        item->kind = ResponseItem::Atom;
        bool inSection = false;
        const int start = m_pos;
        for (; m_pos < m_text.size(); ++m_pos) {
            const uchar c = uchar(m_text.at(m_pos));
            if (c < 0x20 || c == 0x7f)
                return false;
            if (inSection) {
                if (c == ']')
                    inSection = false;
            } else if (c == '[' && opensSection(m_text, start, m_pos, depth)) {
                inSection = true;
            } else if (c == ' ' || c == '(' || c == ')' || c == '"' || c == '{') {
                break;
            }
        }
        if (m_pos == start)
            return false;
        item->text = m_text.mid(start, m_pos - start);
        if (item->text.compare("NIL", Qt::CaseInsensitive) == 0)
            item->kind = ResponseItem::Nil;
        return true;
    }

    const QByteArray& m_text;
    int m_pos = 0;
};

bool readNumber(const ResponseItem& item, qint64* out)
{
    if (item.kind != ResponseItem::Atom || item.text.isEmpty() || item.text.size() > 15)
        return false;
    for (char c : item.text)
        if (c < '0' || c > '9')
            return false;
    *out = item.text.toLongLong();
    return true;
}

// A number of RFC 3501's grammar: 32 bits, and not 0 where nonZero; false for anything else (never cut short).
bool readNumber32(const ResponseItem& item, bool nonZero, quint32* out)
{
    qint64 n = 0;
    if (!readNumber(item, &n) || n > qint64(std::numeric_limits<quint32>::max()) || (nonZero && n == 0))
        return false;
    *out = quint32(n);
    return true;
}

// Whether an answer starts "* n WORD" (the rest not read; n of any length, so that a number too long to read
// still names the answer).
bool isNumberedAnswer(const QByteArray& response, const char* word)
{
    if (!response.startsWith("* "))
        return false;
    int i = 2;
    while (i < response.size() && response.at(i) >= '0' && response.at(i) <= '9')
        ++i;
    const int length = int(qstrlen(word));
    if (i == 2 || i + 1 + length > response.size() || response.at(i) != ' '
        || qstrnicmp(response.constData() + i + 1, word, uint(length)) != 0)
        return false;
    const int after = i + 1 + length;
    return after == response.size() || response.at(after) == ' ' || response.at(after) == '(';
}

// One message's answers taken together: what a later part says replaces what an earlier one said of that
// item. False when they name different UIDs.
bool mergeFetch(FetchItems* into, const FetchItems& part)
{
    if (part.uid != 0) {
        if (into->uid != 0 && into->uid != part.uid)
            return false;
        into->uid = part.uid;
    }
    into->number = part.number;
    if (part.hasFlags) {
        into->hasFlags = true;
        into->flags = part.flags;
    }
    if (part.size >= 0)
        into->size = part.size;
    if (part.hasBody || part.bodyNil) {
        into->hasBody = part.hasBody;
        into->bodyNil = part.bodyNil;
        into->body = part.body;
    }
    return true;
}

// "*", then `word` at `at` (a number before it for FETCH); the items of the answer.
bool untagged(const QByteArray& response, const char* word, int at, QList<ResponseItem>* items)
{
    return readResponseItems(response, items) && items->size() > at && items->at(0).isAtom("*")
        && items->at(at).isAtom(word);
}

bool startsWithNoCase(const QByteArray& text, const char* start)
{
    const int length = int(qstrlen(start));
    return text.size() >= length && qstrnicmp(text.constData(), start, uint(length)) == 0;
}

bool isName(const ResponseItem& item)
{
    return item.kind == ResponseItem::Atom || item.kind == ResponseItem::String || item.kind == ResponseItem::Nil;
}

}

bool ResponseItem::isAtom(const char* name) const
{
    return kind == Atom && text.compare(name, Qt::CaseInsensitive) == 0;
}

ResponseSplitter::Next ResponseSplitter::next(QByteArray* response)
{
    if (!m_problem.isEmpty())
        return Next::Broken;
    for (;;) {
        const int lineEnd = m_buffer.indexOf('\n', m_scanned);
        // Outside a literal a CR only ends a line, before its LF: one anywhere else (a server that ends its lines
        // with CR alone) would make every answer after it part of one endless line.
        const int checkedEnd = lineEnd >= 0 ? lineEnd - 1 : m_buffer.size() - 1;
        if (checkedEnd > m_scanned
            && memchr(m_buffer.constData() + m_scanned, '\r', size_t(checkedEnd - m_scanned)) != nullptr) {
            m_problem = "a CR that does not end a line";
            return Next::Broken;
        }
        if (lineEnd < 0) {
            // The bytes searched are not searched again when more come (a last CR is looked at again with
            // what follows it).
            m_scanned = std::max(m_scanned, checkedEnd);
            // (Room for the CR of a line end still to come.)
            if (m_buffer.size() - m_lineStart > m_maxLine + 1) {
                m_problem = "a line longer than " + QByteArray::number(m_maxLine) + " bytes";
                return Next::Broken;
            }
            return Next::NeedMore;
        }
        // A CR that ends a literal is the literal's, not part of this line's end.
        int end = lineEnd;
        if (end > m_lineStart && m_buffer.at(end - 1) == '\r')
            --end;
        if (end - m_lineStart > m_maxLine) {
            m_problem = "a line longer than " + QByteArray::number(m_maxLine) + " bytes";
            return Next::Broken;
        }
        const qint64 literal = announcedLiteral(m_buffer, m_lineStart, lineEnd);
        if (literal > m_maxLiteral) {
            m_problem = "a literal larger than " + QByteArray::number(m_maxLiteral) + " bytes";
            return Next::Broken;
        }
        if (literal >= 0) {
            if (m_buffer.size() - (lineEnd + 1) < literal) {
                m_scanned = lineEnd;
                return Next::NeedMore;
            }
            // The answer goes on after the literal's bytes, whatever they hold.
            m_lineStart = m_scanned = lineEnd + 1 + int(literal);
            continue;
        }
        *response = m_buffer.mid(m_done, end - m_done);
        m_done = m_lineStart = m_scanned = lineEnd + 1;
        // Answers handed out leave the buffer once they are most of it: each byte is moved a bounded number
        // of times, however many answers one read brought.
        if (m_done >= 64 * 1024 && m_done >= m_buffer.size() / 2) {
            m_buffer.remove(0, m_done);
            m_lineStart -= m_done;
            m_scanned -= m_done;
            m_done = 0;
        }
        return Next::Response;
    }
}

bool readResponseItems(const QByteArray& response, QList<ResponseItem>* items)
{
    items->clear();
    return ItemReader(response).readAll(items);
}

bool parseListResponse(const QByteArray& response, ListEntry* entry)
{
    QList<ResponseItem> items;
    if (!untagged(response, "LIST", 1, &items) || items.size() < 5 || items.at(2).kind != ResponseItem::List)
        return false;
    ListEntry out;
    for (const ResponseItem& flag : items.at(2).items) {
        if (flag.kind != ResponseItem::Atom)
            return false;
        out.flags << flag.text;
    }
    const ResponseItem& separator = items.at(3);
    if (separator.kind == ResponseItem::String && separator.text.size() == 1)
        out.separator = separator.text.at(0);
    else if (separator.kind != ResponseItem::Nil)
        return false;
    if (!isName(items.at(4)))
        return false;
    out.name = items.at(4).text;
    *entry = out;
    return true;
}

bool parseStatusResponse(const QByteArray& response, FolderStatus* status)
{
    QList<ResponseItem> items;
    if (!untagged(response, "STATUS", 1, &items) || items.size() < 4 || items.last().kind != ResponseItem::List)
        return false;
    // The name, then the item list. A server that writes a name with a space as an atom (GNU imap4d) reads as
    // several atoms before it: the list is the last group whatever came before it.
    for (int i = 2; i + 1 < items.size(); ++i)
        if (!isName(items.at(i)) || (items.size() > 4 && items.at(i).kind == ResponseItem::String))
            return false;
    const QList<ResponseItem>& pairs = items.last().items;
    FolderStatus out;
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        qint64 value = 0;
        if (!readNumber(pairs.at(i + 1), &value))
            continue;
        if (pairs.at(i).isAtom("MESSAGES"))
            out.messageCount = int(qBound<qint64>(0, value, std::numeric_limits<int>::max()));
        else if (pairs.at(i).isAtom("UNSEEN"))
            out.unseenCount = int(qBound<qint64>(0, value, std::numeric_limits<int>::max()));
        else if ((pairs.at(i).isAtom("UIDNEXT") || pairs.at(i).isAtom("UIDVALIDITY"))
                 && value > qint64(std::numeric_limits<quint32>::max()))
            return false;   // a UID number beyond 32 bits is a broken answer, not one to cut short
        else if (pairs.at(i).isAtom("UIDNEXT"))
            out.uidNext = quint32(value);
        else if (pairs.at(i).isAtom("UIDVALIDITY"))
            out.uidValidity = quint32(value);
    }
    *status = out;
    return true;
}

bool parseNamespaceResponse(const QByteArray& response, QByteArray* prefix, char* separator)
{
    QList<ResponseItem> items;
    // "* NAMESPACE personal other shared", each NIL or a list of (prefix separator extensions...).
    if (!untagged(response, "NAMESPACE", 1, &items) || items.size() < 5)
        return false;
    const ResponseItem& personal = items.at(2);
    if (personal.kind != ResponseItem::List || personal.items.isEmpty())
        return false;
    const ResponseItem& first = personal.items.first();
    if (first.kind != ResponseItem::List || first.items.size() < 2 || first.items.at(0).kind != ResponseItem::String)
        return false;
    const ResponseItem& sep = first.items.at(1);
    if (sep.kind == ResponseItem::String && sep.text.size() == 1)
        *separator = sep.text.at(0);
    else if (sep.kind == ResponseItem::Nil)
        *separator = '\0';
    else
        return false;
    *prefix = first.items.at(0).text;
    return true;
}

bool parseFetchResponse(const QByteArray& response, FetchItems* fetch)
{
    QList<ResponseItem> items;
    FetchItems out;
    if (!untagged(response, "FETCH", 2, &items) || !readNumber32(items.at(1), true, &out.number) || items.size() != 4
        || items.at(3).kind != ResponseItem::List)
        return false;
    const QList<ResponseItem>& pairs = items.at(3).items;
    if (pairs.size() % 2 != 0)
        return false;
    for (int i = 0; i < pairs.size(); i += 2) {
        const ResponseItem& key = pairs.at(i);
        const ResponseItem& value = pairs.at(i + 1);
        if (key.kind != ResponseItem::Atom)
            return false;
        if (key.isAtom("UID")) {
            if (!readNumber32(value, true, &out.uid))
                return false;
        } else if (key.isAtom("RFC822.SIZE")) {
            quint32 size = 0;
            if (!readNumber32(value, false, &size))
                return false;
            out.size = size;
        } else if (key.isAtom("FLAGS")) {
            if (value.kind != ResponseItem::List)
                return false;
            out.hasFlags = true;
            out.flags = 0;
            for (const ResponseItem& f : value.items) {
                if (f.kind != ResponseItem::Atom && f.kind != ResponseItem::Nil)
                    return false;
                if (f.isAtom("\\Seen"))
                    out.flags |= FlagSeen;
                else if (f.isAtom("\\Flagged"))
                    out.flags |= FlagFlagged;
                else if (f.isAtom("\\Answered"))
                    out.flags |= FlagAnswered;
                else if (f.isAtom("\\Deleted"))
                    out.flags |= FlagDeleted;
                else if (f.isAtom("\\Draft"))
                    out.flags |= FlagDraft;
            }
        } else if (startsWithNoCase(key.text, "BODY[") || startsWithNoCase(key.text, "BINARY[")) {
            if (value.kind != ResponseItem::Nil && value.kind != ResponseItem::String)
                return false;
            // Only BODY[] is the whole message: a part ("BODY[1]", "BODY[TEXT]") or a piece from an origin
            // past the first octet ("BODY[]<5>") is not, whatever its bytes, and stands for nothing here. A
            // server may name the answer to BODY[] from its origin 0 ("BODY[]<0>", RFC 3501 7.4.2): no command
            // of ours asks for a piece, so that is the whole message (its size is checked by the caller).
            if (!key.isAtom("BODY[]") && !key.isAtom("BODY[]<0>"))
                continue;
            out.hasBody = value.kind == ResponseItem::String;
            out.bodyNil = !out.hasBody;
            out.body = out.hasBody ? value.text : QByteArray();
        }
    }
    *fetch = out;
    return true;
}

namespace {

// The messages an answer's EXPUNGEs took away, kept by their number before the first of them (a number that no
// later EXPUNGE moves): a number as the answer stands at some point maps to that first numbering and back in
// about log time, so an answer of n lines with e EXPUNGEs is read in about (n + e) log e, never n times e.
// Kept as sorted blocks, so that taking one away costs a block's length, not the answer's.
class ExpungedNumbers {
public:
    // The number before the first EXPUNGE of the message that now has `current` (1-based).
    quint64 original(quint32 current) const
    {
        // With the taken numbers r(0) < r(1) < ... (i from 0), r(i) - i - 1 messages that stay lie before r(i),
        // a count that never falls: the message now at `current` has every taken number with fewer before it
        // than `current` ahead of it.
        const quint64 c = current;
        quint64 before = 0;
        for (const std::vector<quint64>& block : m_blocks) {
            if (block.back() - (before + block.size() - 1) - 1 < c) {
                before += block.size();
                continue;
            }
            quint64 lo = 0;
            quint64 hi = block.size();
            while (lo < hi) {
                const quint64 mid = (lo + hi) / 2;
                if (block[size_t(mid)] - (before + mid) - 1 < c)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return c + before + lo;
        }
        return c + before;
    }

    void take(quint64 original)
    {
        auto it = std::find_if(m_blocks.begin(), m_blocks.end(),
                               [original](const std::vector<quint64>& b) { return b.back() >= original; });
        if (it == m_blocks.end()) {
            if (m_blocks.empty() || m_blocks.back().size() >= kBlock)
                m_blocks.emplace_back();
            m_blocks.back().push_back(original);
            return;
        }
        it->insert(std::lower_bound(it->begin(), it->end(), original), original);
        if (it->size() >= 2 * kBlock) {
            std::vector<quint64> upper(it->begin() + kBlock, it->end());
            it->resize(kBlock);
            m_blocks.insert(it + 1, std::move(upper));
        }
    }

    // The number a message that stays has once every EXPUNGE of the answer took its message away.
    quint64 current(quint64 original) const
    {
        quint64 before = 0;
        for (const std::vector<quint64>& block : m_blocks) {
            if (block.back() < original) {
                before += block.size();
                continue;
            }
            before += quint64(std::lower_bound(block.begin(), block.end(), original) - block.begin());
            break;
        }
        return original - before;
    }

private:
    static constexpr size_t kBlock = 512;
    std::vector<std::vector<quint64>> m_blocks;
};

}

bool readFetchAnswers(const QList<QByteArray>& answers, QVector<FetchItems>* fetches, QByteArray* unreadable,
                      FetchAnswerEvents* events)
{
    fetches->clear();
    fetches->reserve(answers.size());
    if (events)
        *events = FetchAnswerEvents();
    // Parts of one message are found by its sequence number as it stands at that point of the answer: an EXPUNGE
    // takes its message's number away and moves the numbers after it down by one. Every number is read back to
    // the numbering before the answer's first EXPUNGE, which no later one changes, so that a part after an
    // EXPUNGE finds the message it names, a message never holds two UIDs, and nothing read so far is moved.
    // Past kMaxExpunges in one answer it is let go as unreadable (asked again later): far more than a folder
    // loses between two commands, few enough to keep the bookkeeping small.
    constexpr int kMaxExpunges = 1000000;
    ExpungedNumbers taken;
    QHash<quint64, int> byOriginal;
    byOriginal.reserve(answers.size());
    QHash<quint32, int> byUid;
    byUid.reserve(answers.size());
    int expunges = 0;
    auto fail = [&](const QByteArray& a) {
        if (unreadable)
            *unreadable = a;
        return false;
    };
    for (const QByteArray& a : answers) {
        if (!isNumberedAnswer(a, "FETCH")) {
            if (isNumberedAnswer(a, "EXPUNGE") || isNumberedAnswer(a, "EXISTS")) {
                QList<ResponseItem> items;
                quint32 n = 0;
                const bool expunge = isNumberedAnswer(a, "EXPUNGE");
                if (!readResponseItems(a, &items) || items.size() != 3 || !readNumber32(items.at(1), expunge, &n))
                    return fail(a);
                if (!expunge) {
                    if (events)
                        events->exists = qint64(n);
                    continue;
                }
                if (++expunges > kMaxExpunges)
                    return fail(a);
                if (events)
                    ++events->expunges;
                const quint64 original = taken.original(n);
                taken.take(original);
                const int at = byOriginal.value(original, -1);
                if (at >= 0) {
                    (*fetches)[at].expunged = true;
                    (*fetches)[at].number = n;
                    byOriginal.remove(original);
                }
            }
            continue;
        }
        FetchItems part;
        if (!parseFetchResponse(a, &part))
            return fail(a);
        const quint64 original = taken.original(part.number);
        int at = byOriginal.value(original, -1);
        if (at < 0 && part.uid != 0 && byUid.contains(part.uid))
            return fail(a);   // a UID known under another number: the answer does not hold together
        if (at < 0) {
            at = fetches->size();
            fetches->append(part);
            byOriginal.insert(original, at);
        } else if (!mergeFetch(&(*fetches)[at], part)) {
            return fail(a);
        }
        if (fetches->at(at).uid != 0)
            byUid.insert(fetches->at(at).uid, at);
    }
    // Numbered once, as the answer leaves the folder.
    if (expunges > 0)
        for (auto it = byOriginal.cbegin(); it != byOriginal.cend(); ++it)
            (*fetches)[it.value()].number = quint32(taken.current(it.key()));
    return true;
}

bool readSelectAnswers(const QList<QByteArray>& answers, SelectedFolder* selected)
{
    SelectedFolder out;
    for (const QByteArray& a : answers) {
        QList<ResponseItem> items;
        if (isNumberedAnswer(a, "EXISTS")) {
            quint32 n = 0;
            if (!readResponseItems(a, &items) || items.size() != 3 || !readNumber32(items.at(1), false, &n)
                || n > quint32(std::numeric_limits<int>::max()))
                return false;
            out.exists = int(n);
        } else if (a.size() > 6 && qstrnicmp(a.constData(), "* OK [", 6) == 0) {
            const int end = a.indexOf(']', 6);
            const QList<QByteArray> words = a.mid(6, end - 6).split(' ');
            if (end < 0 || words.size() != 2 || words.first().compare("UIDVALIDITY", Qt::CaseInsensitive) != 0)
                continue;
            ResponseItem number;
            number.text = words.last();
            if (!readNumber32(number, true, &out.uidValidity))
                return false;
        }
    }
    if (out.exists < 0)
        return false;
    *selected = out;
    return true;
}

QByteArray quotedArgument(const QByteArray& bytes, bool* ok)
{
    if (ok)
        *ok = false;
    QByteArray out("\"");
    for (char c : bytes) {
        if (c == '\0' || c == '\r' || c == '\n')
            return QByteArray();
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
    if (ok)
        *ok = true;
    return out;
}

namespace {

// A UID of a set: 1 to 2^32 - 1, digits only.
bool readUid(const QByteArray& text, quint32* out)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const qint64 n = text.toLongLong();
    if (n < 1 || n > std::numeric_limits<quint32>::max())
        return false;
    *out = quint32(n);
    return true;
}

// "1:3,7" as its UIDs in the order written, each range from low to high, at most `limit` of them; false when it
// is not a set of UIDs or names one twice or more than limit. highToLow gets whether a range of several UIDs is
// written high to low ("4:2").
bool readOrderedUidSet(const QByteArray& text, int limit, QList<quint32>* out, bool* highToLow)
{
    *highToLow = false;
    QSet<quint32> seen;
    for (const QByteArray& range : text.split(',')) {
        const QList<QByteArray> ends = range.split(':');
        quint32 a = 0;
        quint32 b = 0;
        if (ends.size() > 2 || !readUid(ends.first(), &a) || !readUid(ends.last(), &b))
            return false;
        *highToLow = *highToLow || a > b;
        const quint32 low = std::min(a, b);
        const quint32 high = std::max(a, b);
        if (qint64(high) - low + 1 > qint64(limit) - out->size())
            return false;
        for (qint64 u = low; u <= high; ++u) {
            if (seen.contains(quint32(u)))
                return false;
            seen.insert(quint32(u));
            out->append(quint32(u));
        }
    }
    return true;
}

}

bool newUidsOf(const QByteArray& tagged, const char* code, int limit, NewUids* out)
{
    *out = NewUids();
    const int at = tagged.toUpper().indexOf(QByteArray("[") + code + ' ');
    const int end = tagged.indexOf(']', at);
    if (at < 0 || end < 0)
        return false;
    const QList<QByteArray> words = tagged.mid(at + 1, end - at - 1).split(' ');
    // The code, the UID validity, then the new UIDs, after the copied ones' for COPYUID.
    const bool copy = qstricmp(code, "COPYUID") == 0;
    quint32 validity = 0;
    if (words.size() != (copy ? 4 : 3) || !readUid(words.at(1), &validity))
        return false;
    QList<quint32> made;
    bool madeHighToLow = false;
    if (!readOrderedUidSet(words.last(), limit, &made, &madeHighToLow))
        return false;
    QList<quint32> from;
    bool fromHighToLow = false;
    if (copy ? !readOrderedUidSet(words.at(2), limit, &from, &fromHighToLow) || from.size() != made.size()
             : made.size() != 1)
        return false;
    // "2:1 6:5" pairs the same read either way; a range high to low beside anything else does not.
    const bool oneRangeEach = !words.at(2).contains(',') && !words.last().contains(',');
    if ((fromHighToLow || madeHighToLow) && !(fromHighToLow && madeHighToLow && oneRangeEach))
        return false;
    out->validity = validity;
    for (int i = 0; i < made.size(); ++i)
        out->pairs.append({copy ? from.at(i) : 0u, made.at(i)});
    return true;
}

}
