#include "net/ImapSession.h"

#include "net/FolderTypes.h"
#include "net/ImapResponses.h"
#include "net/MailboxNames.h"
#include "net/OperationGuard.h"
#include "net/VmimeService.h"
#include "tessel/Log.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <vmime/vmime.hpp>
#include <vmime/net/imap/IMAPCommand.hpp>
#include <vmime/net/imap/IMAPConnection.hpp>
#include <vmime/net/imap/IMAPStore.hpp>
#include <vmime/net/imap/IMAPUtils.hpp>

namespace marrow::net {

using vmime::net::imap::IMAPCommand;
using vmime::net::imap::IMAPUtils;

namespace {

// Room for the names, flags and counts of one answer read by our own reader (a message body has its own limit).
constexpr qint64 kMaxNameAnswer = 64 * 1024;
// A listing's literal is read whole up to a line's bound, so that one naming a folder beyond kMaxNameAnswer is
// passed over as a bad line and the listing goes on.
constexpr qint64 kMaxListLiteral = ResponseSplitter::kMaxLine;

// An answer that was read but does not hold all it should (a message of the folder missing from it): the
// connection is sound, the operation's result is not to be taken as the folder's.
class IncompleteAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True the first time this server's session passes over this line since the program started: a bad line that
// every listing repeats is logged once.
bool firstTimePassedOver(const QString& server, const QByteArray& line)
{
    static QMutex lock;
    static QSet<QByteArray> seen;
    const QByteArray key = server.toUtf8() + '\0' + line.left(200);
    QMutexLocker locker(&lock);
    if (seen.contains(key))
        return false;
    if (seen.size() < 1000)
        seen.insert(key);
    return true;
}

// "1:3,7": the UIDs as a set, runs written as ranges.
QByteArray uidSetText(QList<quint32> uids)
{
    std::sort(uids.begin(), uids.end());
    QByteArray out;
    for (int i = 0; i < uids.size();) {
        int j = i;
        while (j + 1 < uids.size() && (uids.at(j + 1) == uids.at(j) || uids.at(j + 1) == uids.at(j) + 1))
            ++j;
        if (!out.isEmpty())
            out.append(',');
        out.append(QByteArray::number(uids.at(i)));
        if (uids.at(j) != uids.at(i))
            out.append(':').append(QByteArray::number(uids.at(j)));
        i = j + 1;
    }
    return out;
}

// The system flags of the MessageFlag bits, as a command names them.
QByteArray flagNames(int flags)
{
    QByteArrayList names;
    if (flags & FlagSeen)
        names << "\\Seen";
    if (flags & FlagFlagged)
        names << "\\Flagged";
    if (flags & FlagAnswered)
        names << "\\Answered";
    if (flags & FlagDeleted)
        names << "\\Deleted";
    if (flags & FlagDraft)
        names << "\\Draft";
    return names.join(' ');
}

// Nothing, or nothing but blanks: what a server hands for a message it cannot read is no message.
bool isBlank(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The UIDs of a search's "* SEARCH 1 2 3" answer. A search is answered by exactly one such line, an empty one
// when nothing matches (RFC 3501 7.2.5): without it (or with two) the search has no answer, which must not read
// as "no message matches".
QList<quint32> searchedUids(const QList<QByteArray>& answers)
{
    QList<quint32> out;
    int lines = 0;
    for (const QByteArray& a : answers) {
        QList<ResponseItem> items;
        if (!readResponseItems(a, &items) || items.size() < 2 || !items.at(0).isAtom("*") || !items.at(1).isAtom("SEARCH"))
            continue;
        ++lines;
        for (int i = 2; i < items.size(); ++i) {
            bool ok = false;
            const uint uid = items.at(i).kind == ResponseItem::Atom ? items.at(i).text.toUInt(&ok) : 0;
            if (!ok || uid == 0)
                throw vmime::exceptions::invalid_response("UID SEARCH", a.left(200).toStdString());
            out << quint32(uid);
        }
    }
    if (lines != 1)
        throw IncompleteAnswer(lines == 0 ? "the search was answered without its SEARCH line"
                                          : "the search was answered with more than one SEARCH line");
    return out;
}

}

struct ImapSession::Private {
    explicit Private(const ServerConfig& config) : service(config, Protocol::Imap) {}

    VmimeService service;
    // The folder the last SELECT chose and what its answer said (exists -1: none selected).
    QStringList selectedPath;
    SelectedFolder selected;
    // A SELECT went out since the connection was made or the last unselect: some folder may be selected on the
    // server (whatever selectedPath says after a failure).
    bool serverSelected = false;
    // The message count the last STATUS gave, and of which folder, until the next SELECT takes it as what the
    // folder held just before (-1: none).
    QStringList statusPath;
    int statusCount = -1;
    // What STATUS counted in the selected folder just before its SELECT (-1: no STATUS came between).
    int countedBeforeSelect = -1;
    // What receiveInto reads into.
    static constexpr int kReadPiece = 64 * 1024;
    QByteArray readBuffer;
    // The bytes this connection received that no command has read yet. They stay with the connection, not with
    // a command: the server may send an untagged answer at any time (RFC 3501 2.2.2), after a command's tagged
    // end too, and in pieces that the next read completes.
    std::unique_ptr<ResponseSplitter> incoming;
    const void* incomingFrom = nullptr;   // the connection they came on
    // Whole answers cut after a command's end that are not untagged (read by nobody yet): the next command
    // finds the stream out of step.
    QList<QByteArray> stray;
    // One folder's receive, bounded as a whole (ServerConfig::folderWaitSeconds): the time its commands waited
    // on the server, and what its bytes and commands earned beyond the base.
    struct FolderBound {
        bool on = false;
        double waited = 0;
        qint64 bytes = 0;
        int commands = 0;
    } folder;

    void dropFolder()
    {
        selectedPath.clear();
        selected = SelectedFolder();
        countedBeforeSelect = -1;
    }

    void dropBytes()
    {
        incoming.reset();
        incomingFrom = nullptr;
        stray.clear();
    }

    void disconnect(bool politely = true)
    {
        dropFolder();
        dropBytes();
        service.disconnect(politely);
    }

    double folderAllowance() const
    {
        const ServerConfig& c = service.config();
        return c.folderWaitSeconds + double(folder.bytes) / double(std::max<qint64>(1, c.folderMinBytesPerSecond))
            + folder.commands * c.folderSecondsPerCommand;
    }

    // Errors that leave the connection in an unknown state end the session; a refused command, and an answer
    // read to its end that did not hold all it should, do not.
    TransportError fail(const char* operation)
    {
        try {
            throw;
        } catch (const IncompleteAnswer& x) {
            dropFolder();
            const TransportError e = TransportError::make(
                TransportErrorCode::Incomplete,
                QStringLiteral("The server %1 answered %2 without all of the folder's messages (%3); nothing is"
                               " taken from that answer, and the folder is read again at the next receive.")
                    .arg(service.config().host, QString::fromLatin1(operation), QString::fromUtf8(x.what())));
            LOG_ERROR(1, "%s %s failed (%s): %s", operation, service.config().describe(Protocol::Imap).toUtf8().constData(),
                      errorCodeName(e.code).toUtf8().constData(), e.message.toUtf8().constData());
            return e;
        } catch (...) {
            TransportError e = service.errorFromCurrentException(operation);
            if (e.code != TransportErrorCode::Rejected && e.code != TransportErrorCode::NotFound
                && e.code != TransportErrorCode::BadInput)
                disconnect(false);
            // A refused SELECT leaves no folder selected; any other failure may have changed what is.
            dropFolder();
            return e;
        }
    }

    vmime::shared_ptr<vmime::net::imap::IMAPConnection> connection() const
    {
        auto imap = vmime::dynamicCast<vmime::net::imap::IMAPStore>(service.store());
        if (!imap || !imap->getConnection())
            throw vmime::exceptions::not_connected();
        return imap->getConnection();
    }

    // ---- every folder command is ours, on the store's connection: vmime logs in and holds the line; the
    // answers are read by our own reader, which takes what servers write (names in 8-bit, keywords with '[',
    // items vmime has no rule for) and tells a whole answer from a short one.

    // The mailbox argument of a command: modified UTF-7, or the server's own bytes for the raw parts of path.
    QByteArray mailboxArgument(const QStringList& path)
    {
        bool ok = false;
        const QByteArray wire = encodeMailboxPath(path, connection()->hierarchySeparator(), &ok);
        const QByteArray quoted = ok ? quotedArgument(wire, &ok) : QByteArray();
        if (!ok)
            throw vmime::exceptions::invalid_folder_name(shownMailboxPath(path).join(QLatin1Char('/')).toStdString());
        return quoted;
    }

    // The bytes of this connection: kept from one command to the next, begun anew with a new connection.
    ResponseSplitter& bytesOf(const vmime::shared_ptr<vmime::net::imap::IMAPConnection>& conn)
    {
        if (!incoming || incomingFrom != conn.get()) {
            incoming = std::make_unique<ResponseSplitter>(kMaxNameAnswer);
            incomingFrom = conn.get();
            stray.clear();
        }
        return *incoming;
    }

    // More bytes of the answer, waiting as vmime does: within the operation's limits and the folder's bound, a
    // stop ends it. A server that ended the stream (a TLS close_notify after "* BYE", a restart) is gone at
    // once: its socket hands 0 bytes without waiting for more.
    void receiveInto(ResponseSplitter* splitter)
    {
        auto sock = std::const_pointer_cast<vmime::net::socket>(connection()->getSocket());
        OperationGuard& guard = service.guard();
        const auto since = std::chrono::steady_clock::now();
        auto waited = [&since]() {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        };
        // Read raw into a buffer of our own: the socket's string form copies byte by byte.
        if (readBuffer.size() != kReadPiece)
            readBuffer.resize(kReadPiece);
        for (;;) {
            if (guard.stopRequested() || guard.deadlinePassed() || waited() > guard.idleSeconds())
                throw vmime::exceptions::operation_timed_out();
            if (folder.on && folder.waited + waited() > folderAllowance()) {
                LOG_ERROR(1, "imap: %s sent %lld bytes for %d commands of one folder in %.0f s of waiting, beyond the"
                             " folder's bound of %.0f s",
                          qPrintable(service.config().host), static_cast<long long>(folder.bytes), folder.commands,
                          folder.waited + waited(), folderAllowance());
                throw vmime::exceptions::operation_timed_out();
            }
            const size_t got = sock->receiveRaw(reinterpret_cast<vmime::byte_t*>(readBuffer.data()), size_t(readBuffer.size()));
            if (got > 0) {
                splitter->add(QByteArray(readBuffer.constData(), int(got)));
                if (folder.on) {
                    folder.waited += waited();
                    folder.bytes += qint64(got);
                }
                return;
            }
            const unsigned int status = sock->getStatus();
            if (!sock->isConnected()
                || !(status & (vmime::net::socket::STATUS_WANT_READ | vmime::net::socket::STATUS_WANT_WRITE))) {
                guard.noteSocketFailure();
                throw vmime::exceptions::socket_exception("the server ended the connection");
            }
            if (status & vmime::net::socket::STATUS_WANT_WRITE)
                sock->waitForWrite(500);
            else
                sock->waitForRead(500);
        }
    }

    // What the server tells of the selected folder, whenever it tells it: inside a command's answer, or after its
    // end. A message count (EXISTS) and a message taken away (EXPUNGE) change what the session knows; FETCH news of
    // flags changes nothing held here (every listing reads the flags it gives).
    void applyUntagged(const QByteArray& line)
    {
        // "* n EXISTS" and "* n EXPUNGE" are short; a FETCH answer may hold a message.
        if (line.size() > 40 || !line.startsWith("* "))
            return;
        const QList<QByteArray> words = line.split(' ');
        bool ok = false;
        const uint n = words.size() == 3 ? words.at(1).toUInt(&ok) : 0;
        if (!ok)
            return;
        if (words.at(2).compare("EXISTS", Qt::CaseInsensitive) == 0 && n <= uint(std::numeric_limits<int>::max()))
            selected.exists = int(n);
        else if (words.at(2).compare("EXPUNGE", Qt::CaseInsensitive) == 0 && selected.exists > 0)
            --selected.exists;
    }

    // The whole answers already received after a command's end: untagged ones are applied now, as they came;
    // any other is held for the next command (which finds the stream out of step).
    void readAfterEnd(ResponseSplitter& splitter)
    {
        QByteArray line;
        while (stray.isEmpty() && splitter.next(&line) == ResponseSplitter::Next::Response) {
            if (line.startsWith("* "))
                applyUntagged(line);
            else
                stray << line;
        }
    }

    // Sends a command and reads its answer up to the tagged completion, which must be OK (else a refusal, as
    // vmime's); the untagged answers, tagged gets the completion line. A payload goes out as the literal the
    // command ends with, once the server asks for it. Untagged answers are applied to the selected folder as they
    // come; the command ends only at its own tag, and what came after it stays for the next.
    QList<QByteArray> exchange(const QByteArray& command, qint64 maxLiteral, QByteArray* tagged = nullptr,
                               const QByteArray& payload = QByteArray())
    {
        auto conn = connection();
        const std::string name = command.left(command.indexOf(' ')).toStdString();
        ResponseSplitter& splitter = bytesOf(conn);
        if (!stray.isEmpty())
            throw vmime::exceptions::invalid_response(name, "an answer to no command: " + stray.first().left(200).toStdString());
        splitter.setMaxLiteral(maxLiteral);
        conn->sendCommand(IMAPCommand::createCommand(command.toStdString(), name));
        if (folder.on)
            ++folder.commands;
        const QByteArray tag = QByteArray::fromStdString(std::string(*conn->getTag())) + ' ';
        QList<QByteArray> out;
        bool payloadSent = payload.isNull();
        for (;;) {
            QByteArray line;
            const ResponseSplitter::Next next = splitter.next(&line);
            if (next == ResponseSplitter::Next::NeedMore) {
                receiveInto(&splitter);
                continue;
            }
            if (next == ResponseSplitter::Next::Broken)
                throw vmime::exceptions::invalid_response(name, "an answer that cannot be read: " + splitter.problem().toStdString());
            if (line.startsWith('+')) {
                if (payloadSent)
                    throw vmime::exceptions::invalid_response(name, line.left(200).toStdString());
                conn->sendRaw(reinterpret_cast<const vmime::byte_t*>(payload.constData()), size_t(payload.size()));
                conn->sendRaw(reinterpret_cast<const vmime::byte_t*>("\r\n"), 2);
                payloadSent = true;
                continue;
            }
            if (line.startsWith("* ")) {
                applyUntagged(line);
                out << line;
                continue;
            }
            if (!line.startsWith(tag))
                throw vmime::exceptions::invalid_response(name, line.left(200).toStdString());
            splitter.setMaxLiteral(kMaxNameAnswer);
            readAfterEnd(splitter);
            if (line.mid(tag.size(), 3).toUpper() != "OK " && line.mid(tag.size()).toUpper() != "OK")
                throw vmime::exceptions::command_error(name, line.toStdString(), "refused");
            if (tagged)
                *tagged = line;
            return out;
        }
    }

    // Selects the folder (anew for every operation: the server tells what changed since, EXISTS included); its
    // message count. An answer without a count that can be read fails: taken as 0, it would read as every
    // message deleted on the server.
    int select(const QStringList& path)
    {
        dropFolder();
        const int counted = statusPath == path ? statusCount : -1;
        statusPath.clear();
        statusCount = -1;
        serverSelected = true;
        SelectedFolder s;
        if (!readSelectAnswers(exchange("SELECT " + mailboxArgument(path), kMaxNameAnswer), &s))
            throw vmime::exceptions::invalid_response("SELECT", "no message count that can be read");
        // The count as the server last told it: an EXISTS that came right after the answer's end counts too.
        s.exists = selected.exists;
        selected = s;
        selectedPath = path;
        countedBeforeSelect = counted;
        return s.exists;
    }

    // Leaves no folder selected, expunging nothing (CLOSE would): before a folder is deleted or renamed, which
    // a server may answer by ending the session that has it selected. Without UNSELECT, a refused EXAMINE
    // leaves none selected (RFC 3501 6.3.1).
    void unselect()
    {
        dropFolder();
        if (!serverSelected)
            return;
        if (connection()->hasCapability("UNSELECT")) {
            exchange("UNSELECT", kMaxNameAnswer);
        } else {
            try {
                exchange("EXAMINE \"\"", kMaxNameAnswer);
            } catch (const vmime::exceptions::command_error&) {
            }
        }
        serverSelected = false;
    }

    // Whether the selected folder holds no message. "* 0 EXISTS" where the STATUS just before counted messages
    // is not taken as every message gone: the two answers disagree, and the folder is read again later.
    bool selectedIsEmpty() const
    {
        if (selected.exists != 0)
            return false;
        if (countedBeforeSelect > 0)
            throw IncompleteAnswer(QStringLiteral("SELECT answered no message where STATUS just counted %1")
                                       .arg(countedBeforeSelect).toStdString());
        return true;
    }

    // The FETCH answers of a command, each message's parts merged; an answer that cannot be read fails the
    // operation: a message passed over would read as deleted on the server.
    QVector<FetchItems> fetchAnswers(const QByteArray& command, qint64 maxLiteral, FetchAnswerEvents* events = nullptr)
    {
        QVector<FetchItems> out;
        QByteArray unreadable;
        if (!readFetchAnswers(exchange(command, maxLiteral), &out, &unreadable, events))
            throw vmime::exceptions::invalid_response("FETCH", unreadable.left(200).toStdString());
        return out;
    }

    // The messages a states answer gave what was asked for (UID and size), by sequence number. A FETCH answer
    // that carries neither is the server's news of a flag change (RFC 3501 7.4.2), not an answer to this
    // command: let be. One with a size and no UID is broken. A message an EXPUNGE of the same answer took away
    // (a UID command's answer may carry one, RFC 3501 7.4.1) is not there any more.
    static QVector<QPair<quint32, MessageState>> answeredStates(const QVector<FetchItems>& fetched)
    {
        QVector<QPair<quint32, MessageState>> out;
        out.reserve(fetched.size());
        for (const FetchItems& f : fetched) {
            if (f.size < 0 || f.expunged)
                continue;
            if (f.uid == 0)
                throw vmime::exceptions::invalid_response("UID FETCH", "an answer without the message's UID");
            out.append({f.number, {f.uid, f.flags, f.size, f.hasFlags}});
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int i = 1; i < out.size(); ++i)
            if (out.at(i).second.uid <= out.at(i - 1).second.uid)
                throw vmime::exceptions::invalid_response("UID FETCH", "two messages under one UID, or UIDs out of order");
        return out;
    }

    // The UIDs of the messages at these sequence numbers of the selected folder.
    QHash<quint32, quint32> uidsAt(const QList<quint32>& numbers)
    {
        QByteArray set;
        for (quint32 n : numbers)
            set += (set.isEmpty() ? "" : ",") + QByteArray::number(n);
        QHash<quint32, quint32> out;
        for (const FetchItems& f : fetchAnswers("FETCH " + set + " (UID)", kMaxNameAnswer))
            if (f.uid != 0 && !f.expunged && numbers.contains(f.number))
                out.insert(f.number, f.uid);
        return out;
    }

    // Why the messages answered for fromUid..toUid (toUid 0: no upper end) are not a whole run of the selected
    // folder's, or null; neighbours gets the numbers next to the run whose UIDs must lie outside the range.
    const char* runProblem(const QVector<QPair<quint32, MessageState>>& answered, quint32 fromUid, quint32 toUid,
                           QList<quint32>* neighbours) const
    {
        const quint32 exists = quint32(std::max(0, selected.exists));
        if (answered.isEmpty())
            // "n:*" always names the last message: an open range answered with none is short.
            return toUid == 0 ? "no message answered for an open range" : nullptr;
        const quint32 first = answered.first().first;
        const quint32 last = answered.last().first;
        if (last - first + 1 != quint32(answered.size()) || last > exists)
            return "the messages answered are not a run of the folder's";
        if (toUid == 0 && last != exists)
            return "the answer ends before the folder's last message";
        if (first > 1 && fromUid > 1)
            *neighbours << first - 1;
        else if (first > 1)
            return "the answer starts after the folder's first message";
        if (toUid != 0 && last < exists)
            *neighbours << last + 1;
        return nullptr;
    }

    // UID, flags and size of every message of the selected folder with fromUid <= UID <= toUid (toUid 0: no
    // upper end), sorted by UID, and only from a whole answer: the messages answered must be a run of sequence
    // numbers without a gap, the run's ends where the range's are (the message before it below fromUid, the one
    // after it above toUid or none, the last at EXISTS for an open range). Else IncompleteAnswer: a message
    // missing from the answer is never taken as gone, nor one after it as the first new. An answer that does not
    // hold together from a folder that changed while it answered (EXPUNGE, EXISTS) is asked once more.
    QList<MessageState> wholeStates(const QStringList& path, quint32 fromUid, quint32 toUid)
    {
        fromUid = std::max<quint32>(1, fromUid);
        if (toUid != 0 && toUid < fromUid)
            return {};
        const QByteArray set = QByteArray::number(fromUid) + ':' + (toUid == 0 ? QByteArray("*") : QByteArray::number(toUid));
        QVector<QPair<quint32, MessageState>> answered;
        QList<quint32> neighbours;
        for (int attempt = 0;; ++attempt) {
            if (selectedIsEmpty())
                return {};
            FetchAnswerEvents events;
            const int before = selected.exists;
            const QVector<FetchItems> fetched = fetchAnswers("UID FETCH " + set + " (UID FLAGS RFC822.SIZE)",
                                                             kMaxNameAnswer, &events);
            // The session applied the answer's EXISTS and EXPUNGE as they came, and its numbers are as the answer
            // leaves the folder: an answer that holds together is whole whatever changed while it came. One that
            // does not, from a folder that changed meanwhile, is asked once more after a new SELECT.
            const bool changed = events.expunges > 0 || selected.exists != before;
            answered = answeredStates(fetched);
            neighbours.clear();
            const char* problem = runProblem(answered, fromUid, toUid, &neighbours);
            if (!problem)
                break;
            if (!changed || attempt > 0)
                throw IncompleteAnswer(changed ? "the folder changed while it answered" : problem);
            select(path);
        }
        if (answered.isEmpty()) {
            // A bounded range without messages: the server's search says whether it holds any.
            if (!searchedUids(exchange("UID SEARCH UID " + set, kMaxNameAnswer)).isEmpty())
                throw IncompleteAnswer("messages the search names are missing from the answer");
        } else if (!neighbours.isEmpty()) {
            const QHash<quint32, quint32> uids = uidsAt(neighbours);
            const quint32 first = answered.first().first;
            const quint32 runFirstUid = answered.first().second.uid;
            const quint32 runLastUid = answered.last().second.uid;
            for (quint32 n : qAsConst(neighbours)) {
                const quint32 uid = uids.value(n);
                // UIDs rise with sequence numbers: the message before the run lies below the range and below
                // the run's first UID, the one after it above the range and above the run's last. A neighbour
                // that does not is one the run was answered for wrongly, and so may be the range.
                const bool before = n < first;
                if (uid == 0 || (before && (uid >= fromUid || uid >= runFirstUid))
                    || (!before && (uid <= toUid || uid <= runLastUid)))
                    throw IncompleteAnswer("a message next to the answered ones belongs to the range or breaks"
                                           " the order of UIDs");
            }
        }
        QList<MessageState> out;
        out.reserve(answered.size());
        for (const auto& a : qAsConst(answered))
            if (a.second.uid >= fromUid && (toUid == 0 || a.second.uid <= toUid))
                out.append(a.second);
        return out;
    }

    // UID, flags and size of these messages of the selected folder, sorted by UID. A UID the answer does not
    // name is gone when the server's search does not name it either; one the search names (a line left out)
    // is handed to `missing`, to be told as not handed and asked again.
    QList<MessageState> statesOf(const QList<quint32>& uids, QList<quint32>* missing)
    {
        missing->clear();
        if (uids.isEmpty() || selectedIsEmpty())
            return {};
        QList<MessageState> out;
        QSet<quint32> asked(uids.cbegin(), uids.cend());
        QSet<quint32> answeredUids;
        for (const auto& a : answeredStates(fetchAnswers("UID FETCH " + uidSetText(uids) + " (UID FLAGS RFC822.SIZE)",
                                                          kMaxNameAnswer))) {
            if (!asked.contains(a.second.uid))
                continue;
            out.append(a.second);
            answeredUids.insert(a.second.uid);
        }
        std::sort(out.begin(), out.end(), [](const MessageState& a, const MessageState& b) { return a.uid < b.uid; });
        QList<quint32> unanswered;
        for (quint32 uid : asked)
            if (!answeredUids.contains(uid))
                unanswered << uid;
        if (!unanswered.isEmpty())
            for (quint32 uid : searchedUids(exchange("UID SEARCH UID " + uidSetText(unanswered), kMaxNameAnswer)))
                if (asked.contains(uid) && !answeredUids.contains(uid))
                    missing->append(uid);
        return out;
    }

    // The message's bytes, asked with its size: a body whose length is not every size the server gave for it
    // (the same answer's, and the states answer's in s) is cut or carries bytes that are not the message, and
    // is known for what it is: no message (as BODY[] NIL), never stored as the mail. gone gets true (and
    // nothing is to be handed) when the message went meanwhile: its answer was taken away by an EXPUNGE, or
    // the server answered none for it and its search no longer names it.
    FetchedMessage download(const MessageState& s, bool* gone)
    {
        *gone = false;
        FetchedMessage out;
        out.uid = s.uid;
        out.flags = s.flags;
        out.hasFlags = s.hasFlags;
        out.size = s.size;
        const qint64 limit = service.config().maxMessageBytes;
        if (out.size > limit) {
            out.tooLarge = true;
            return out;
        }
        qint64 announced = -1;
        bool answered = false;
        bool expunged = false;
        bool refused = false;
        QVector<FetchItems> answers;
        try {
            answers = fetchAnswers("UID FETCH " + QByteArray::number(s.uid) + " (UID RFC822.SIZE BODY.PEEK[])", limit);
        } catch (const vmime::exceptions::command_error&) {
            // A refusal may tell that the message went meanwhile (RFC 5530's EXPUNGEISSUED); the search says.
            refused = true;
        }
        for (const FetchItems& f : qAsConst(answers)) {
            // Only an answer naming this message's UID holds its bytes: one without a UID may be another's.
            if (f.uid != s.uid)
                continue;
            if (f.expunged) {
                expunged = true;
                continue;
            }
            answered = true;
            if (f.size >= 0)
                announced = f.size;
            if (f.hasBody)
                out.raw = f.body;
        }
        if (!answered && (expunged || searchedUids(exchange("UID SEARCH UID " + QByteArray::number(s.uid),
                                                            kMaxNameAnswer)).isEmpty())) {
            LOG_INFO(1, "imap fetch: UID %u went from the folder before its body came; passed over in this fetch",
                     s.uid);
            *gone = true;
            return out;
        }
        if (refused)
            LOG_ERROR(1, "imap fetch: the server refused the body of UID %u, which its search still names", s.uid);
        for (const qint64 size : {announced, s.size}) {
            if (size >= 0 && !out.raw.isEmpty() && out.raw.size() != size) {
                LOG_ERROR(1, "imap fetch: the body of UID %u is %lld bytes, its size as the server gave it %lld; not"
                             " taken", s.uid, static_cast<long long>(out.raw.size()), static_cast<long long>(size));
                out.raw.clear();
            }
        }
        // BODY[] NIL (the server could not read it), a short body or none is no message.
        out.unavailable = isBlank(out.raw);
        if (out.unavailable)
            out.raw.clear();
        return out;
    }

    // Downloads one by one in the order given, each handed over (and stored) before the next. A state without a
    // size (-1) is a message the server did not answer for: handed as not handed, to be asked again.
    TransportError deliver(const QList<MessageState>& list, const MessageSink& sink, const char* operation)
    {
        for (const MessageState& s : list) {
            service.beginOperation();
            FetchedMessage fetched;
            if (s.size < 0) {
                fetched.uid = s.uid;
                fetched.hasFlags = false;
                fetched.unavailable = true;
            } else {
                bool gone = false;
                try {
                    fetched = download(s, &gone);
                } catch (...) {
                    return fail(operation);
                }
                // Gone since it was listed: as a UID the server no longer has, it is not handed.
                if (gone)
                    continue;
            }
            if (const SinkAnswer answer = sink ? sink(fetched) : SinkAnswer(true); !answer.goOn())
                return answer.endedAfter(QString::number(fetched.uid));
        }
        return TransportError::none();
    }

    TransportError notConnected() const
    {
        return TransportError::make(TransportErrorCode::ConnectionLost,
                                    QStringLiteral("Not connected to %1.").arg(service.config().host));
    }
};

ImapSession::ImapSession(const ServerConfig& config) : d(new Private(config)) {}

ImapSession::~ImapSession()
{
    disconnect();
}

TransportError ImapSession::connect()
{
    d->dropFolder();
    d->dropBytes();
    d->serverSelected = false;
    return d->service.connect();
}

void ImapSession::beginFolderReceive()
{
    d->folder = Private::FolderBound();
    d->folder.on = true;
}

void ImapSession::endFolderReceive()
{
    d->folder = Private::FolderBound();
}

void ImapSession::disconnect()
{
    d->disconnect();
}

bool ImapSession::isConnected() const
{
    return d->service.isConnected();
}

void ImapSession::requestStop()
{
    d->service.guard().requestStop();
}

TransportError ImapSession::listFolders(ListedFolders* folders)
{
    *folders = ListedFolders::failed(QStringLiteral("not listed"));
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        QList<RemoteFolder> out;
        QSet<QStringList> seen;
        int passedOver = 0;
        // Listed and read here rather than through vmime: its grammar refuses a name in 8-bit (which servers
        // that speak UTF-8 write), and one such name would fail the whole listing.
        auto conn = d->connection();
        const char serverSeparator = conn->hierarchySeparator();
        QByteArray command = "LIST \"\" \"*\"";
        if (conn->hasCapability("SPECIAL-USE"))
            command += " RETURN (SPECIAL-USE)";
        for (const QByteArray& answer : d->exchange(command, kMaxListLiteral)) {
            ListEntry entry;
            const bool listLine = answer.left(6).toUpper() == "* LIST" && (answer.size() == 6 || answer.at(6) == ' ');
            const bool parsed = parseListResponse(answer, &entry);
            if (!parsed && !listLine)
                continue;
            const char* problem = nullptr;
            if (!parsed)
                problem = "it is not well formed";
            else if (entry.name.contains('\0') || entry.name.contains('\r') || entry.name.contains('\n'))
                problem = "the name holds a byte no command can send";
            else if (entry.name.size() > kMaxNameAnswer)
                problem = "the name is longer than any folder's";
            if (problem) {
                // One bad line costs its folder, not the listing: the others are synced, and the listing
                // counts as not whole, so no folder is taken as gone on its word.
                ++passedOver;
                if (firstTimePassedOver(d->service.config().host + QLatin1Char('\0') + d->service.config().user, answer))
                    LOG_ERROR(1, "imap list folders: a line of the folder list of %s was passed over (%s); the"
                                 " other folders are synced, and none is taken as gone until a list is read whole:"
                                 " %s",
                              qPrintable(d->service.config().host), problem,
                              qPrintable(sanitizeServerText(QString::fromUtf8(answer.left(200)), 120)));
                continue;
            }
            RemoteFolder r;
            bool wellFormed = true;
            if (entry.separator == '\0' && serverSeparator != '\0' && entry.name.contains(serverSeparator)) {
                // A name listed without hierarchy that holds the separator of the server's other names: one
                // folder, named by the server's own bytes (split at that separator it would name another).
                decodeMailboxName(entry.name, &wellFormed);
                r.path = QStringList{rawMailboxPart(entry.name)};
            } else {
                r.path = listedMailboxPath(entry.name, entry.separator, &wellFormed);
            }
            // A name listed with a separator at its end ("INBOX." of a namespace) names the folder before it,
            // which is listed once. An empty level before the end stays (as the server's own bytes, nothing):
            // "INBOX..Old" is not "INBOX.Old".
            if (!r.path.isEmpty() && r.path.last().isEmpty())
                r.path.removeLast();
            if (r.path.isEmpty() || shownMailboxPart(r.path.last()).isEmpty() || seen.contains(r.path))
                continue;
            seen.insert(r.path);
            if (!wellFormed) {
                const QString shown = sanitizeServerText(shownMailboxPath(r.path).join(QLatin1Char(entry.separator ? entry.separator : '/')));
                if (QString::fromUtf8(entry.name).toUtf8() == entry.name)
                    LOG_INFO(1, "imap list folders: server folder \"%s\" is not named in modified UTF-7; it is shown as"
                                " written (UTF-8) and named by the server's own bytes",
                             shown.toUtf8().constData());
                else
                    LOG_ERROR(1, "imap list folders: the name of server folder \"%s\" is neither modified UTF-7 nor"
                                 " UTF-8; it is shown as far as it can be read and named by the server's own bytes",
                              shown.toUtf8().constData());
            }
            r.name = shownMailboxPart(r.path.last());
            auto flagged = [&entry](const char* flag) {
                for (const QByteArray& f : entry.flags)
                    if (f.compare(flag, Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            };
            r.selectable = !flagged("\\Noselect") && !flagged("\\NonExistent");
            r.hasChildren = flagged("\\HasChildren");
            if (flagged("\\Drafts"))
                r.specialUse = SpecialUse::Drafts;
            else if (flagged("\\Sent"))
                r.specialUse = SpecialUse::Sent;
            else if (flagged("\\Trash"))
                r.specialUse = SpecialUse::Trash;
            else if (flagged("\\Junk"))
                r.specialUse = SpecialUse::Junk;
            else if (flagged("\\Archive"))
                r.specialUse = SpecialUse::Archive;
            else if (flagged("\\All") || flagged("\\Flagged") || flagged("\\Important"))
                r.specialUse = SpecialUse::Other;
            out.append(r);
        }
        // INBOX first, then the server's order, so types and folder trees come out stable.
        std::stable_sort(out.begin(), out.end(), [](const RemoteFolder& a, const RemoteFolder& b) {
            const bool ai = a.path.size() == 1 && a.path.first().compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0;
            const bool bi = b.path.size() == 1 && b.path.first().compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0;
            return ai && !bi;
        });
        assignFolderTypes(out);
        *folders = passedOver == 0
            ? ListedFolders::complete(std::move(out))
            : ListedFolders::partial(std::move(out), QStringLiteral("%1 line(s) of the list passed over").arg(passedOver));
    } catch (...) {
        const TransportError e = d->fail("imap list folders");
        *folders = ListedFolders::failed(e.message);
        return e;
    }
    return TransportError::none();
}

TransportError ImapSession::personalNamespace(QStringList* prefix)
{
    prefix->clear();
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        auto conn = d->connection();
        if (!conn->hasCapability("NAMESPACE"))
            return TransportError::none();
        // '* NAMESPACE (("INBOX." ".")) NIL NIL': the first personal namespace.
        QByteArray name;
        char separator = '\0';
        bool named = false;
        for (const QByteArray& a : d->exchange("NAMESPACE", kMaxNameAnswer))
            named = named || parseNamespaceResponse(a, &name, &separator);
        if (!named)
            return TransportError::none();
        if (separator != '\0' && name.endsWith(separator))
            name.chop(1);
        if (name.isEmpty())
            return TransportError::none();
        *prefix = decodeMailboxPath(name, separator);
    } catch (...) {
        return d->fail("imap namespace");
    }
    return TransportError::none();
}

bool ImapSession::hasCapability(const QString& name)
{
    if (!isConnected())
        return false;
    try {
        return d->connection()->hasCapability(name.toStdString());
    } catch (...) {
        return false;
    }
}

TransportError ImapSession::folderStatus(const QStringList& path, FolderStatus* status)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        // STATUS needs no SELECT, so polling many folders for new mail stays cheap. Of the folder this session
        // has selected the server tells what it has told the session so far: a NOOP first lets it tell the rest.
        if (d->selectedPath == path)
            d->exchange("NOOP", kMaxNameAnswer);
        FolderStatus out;
        bool answered = false;
        for (const QByteArray& a : d->exchange("STATUS " + d->mailboxArgument(path)
                                                   + " (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)",
                                               kMaxNameAnswer))
            answered = parseStatusResponse(a, &out) || answered;
        if (!answered)
            throw vmime::exceptions::invalid_response("STATUS", "no STATUS answer");
        d->statusPath = path;
        d->statusCount = out.messageCount;
        if (out.uidValidity == 0 && d->selectedPath == path)
            out.uidValidity = d->selected.uidValidity;
        *status = out;
    } catch (...) {
        return d->fail("imap folder status");
    }
    return TransportError::none();
}

TransportError ImapSession::listMessages(const QStringList& path, QList<MessageState>* messages)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->select(path);
        *messages = d->wholeStates(path, 1, 0);
    } catch (...) {
        return d->fail("imap list messages");
    }
    return TransportError::none();
}

TransportError ImapSession::listMessagesIn(const QStringList& path, quint32 fromUid, quint32 toUid,
                                          QList<MessageState>* messages, int* total)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        messages->clear();
        d->select(path);
        *messages = d->wholeStates(path, fromUid, toUid);
        if (total)
            *total = d->selected.exists;
    } catch (...) {
        return d->fail("imap list messages");
    }
    return TransportError::none();
}

TransportError ImapSession::fetchMessages(const QStringList& path, const QList<quint32>& uids, const MessageSink& sink)
{
    if (!isConnected())
        return d->notConnected();
    if (uids.isEmpty())
        return TransportError::none();
    d->service.beginOperation();
    QList<MessageState> wanted;
    try {
        d->select(path);
        QList<quint32> missing;
        QHash<quint32, MessageState> byUid;
        for (const MessageState& s : d->statesOf(uids, &missing))
            byUid.insert(s.uid, s);
        for (quint32 uid : missing)
            byUid.insert(uid, {uid, 0, -1, false});
        for (quint32 uid : uids)
            if (byUid.contains(uid))
                wanted.append(byUid.take(uid));
    } catch (...) {
        return d->fail("imap fetch messages");
    }
    return d->deliver(wanted, sink, "imap fetch messages");
}

TransportError ImapSession::fetchNewSince(const QStringList& path, quint32 lastUid, const MessageSink& sink, int maxCount)
{
    if (!isConnected())
        return d->notConnected();
    if (lastUid == std::numeric_limits<quint32>::max())
        return TransportError::none();
    d->service.beginOperation();
    QList<MessageState> wanted;
    try {
        d->select(path);
        wanted = d->wholeStates(path, lastUid + 1, 0);
        if (maxCount >= 0 && wanted.size() > maxCount)
            wanted.erase(wanted.begin() + maxCount, wanted.end());
    } catch (...) {
        return d->fail("imap fetch new");
    }
    return d->deliver(wanted, sink, "imap fetch new");
}

TransportError ImapSession::countOlder(const QStringList& path, quint32 oldestLocalUid, int* count)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->select(path);
        int n = 0;
        for (const MessageState& s : d->wholeStates(path, 1, 0))
            if (oldestLocalUid == 0 || s.uid < oldestLocalUid)
                ++n;
        *count = n;
    } catch (...) {
        return d->fail("imap count older");
    }
    return TransportError::none();
}

TransportError ImapSession::fetchOlder(const QStringList& path, quint32 oldestLocalUid, int count, const MessageSink& sink)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    QList<MessageState> wanted;
    try {
        d->select(path);
        const QList<MessageState> all = d->wholeStates(path, 1, 0);
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (count >= 0 && wanted.size() >= count)
                break;
            if (oldestLocalUid == 0 || it->uid < oldestLocalUid)
                wanted.append(*it);
        }
    } catch (...) {
        return d->fail("imap fetch older");
    }
    return d->deliver(wanted, sink, "imap fetch older");
}

TransportError ImapSession::fetchMessage(const QStringList& path, quint32 uid, FetchedMessage* out)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->select(path);
        QList<quint32> missing;
        for (const MessageState& s : d->statesOf({uid}, &missing)) {
            bool gone = false;
            if (s.uid == uid) {
                *out = d->download(s, &gone);
                if (!gone)
                    return TransportError::none();
            }
        }
        if (!missing.isEmpty())
            throw IncompleteAnswer("the message the search names is missing from the answer");
    } catch (...) {
        return d->fail("imap fetch message");
    }
    return TransportError::make(TransportErrorCode::NotFound,
                                QStringLiteral("Message %1 no longer exists on the server.").arg(uid));
}

TransportError ImapSession::setFlags(const QStringList& path, const QList<quint32>& uids, int flags, bool add)
{
    if (!isConnected())
        return d->notConnected();
    const QByteArray names = flagNames(flags);
    if (uids.isEmpty() || names.isEmpty())
        return TransportError::none();
    d->service.beginOperation();
    try {
        d->select(path);
        d->exchange("UID STORE " + uidSetText(uids) + (add ? " +" : " -") + "FLAGS.SILENT (" + names + ")", kMaxNameAnswer);
    } catch (...) {
        return d->fail("imap set flags");
    }
    return TransportError::none();
}

TransportError ImapSession::copyMessages(const QStringList& path, const QList<quint32>& uids, const QStringList& target,
                                         QList<quint32>* newUids, quint32* newValidity)
{
    if (!isConnected())
        return d->notConnected();
    if (newUids)
        newUids->clear();
    if (newValidity)
        *newValidity = 0;
    if (uids.isEmpty())
        return TransportError::none();
    d->service.beginOperation();
    try {
        const QByteArray targetArgument = d->mailboxArgument(target);
        d->select(path);
        QByteArray tagged;
        d->exchange("UID COPY " + uidSetText(uids) + ' ' + targetArgument, kMaxNameAnswer, &tagged);
        // Each copy by the UID it was copied from: the server's sets pair by position, in the order it wrote
        // them, which need not be the order of the UIDs. A source it names that was not asked for voids them.
        NewUids made;
        const QSet<quint32> asked(uids.cbegin(), uids.cend());
        QHash<quint32, quint32> copyOf;
        bool sound = newUidsOf(tagged, "COPYUID", int(uids.size()), &made);
        for (const auto& p : qAsConst(made.pairs)) {
            sound = sound && asked.contains(p.first);
            copyOf.insert(p.first, p.second);
        }
        if (!sound && tagged.toUpper().contains("[COPYUID "))
            LOG_ERROR(1, "imap copy: %s named copies that cannot be paired with the messages copied: %s",
                      qPrintable(d->service.config().host), tagged.left(200).constData());
        if (sound && newUids)
            for (quint32 uid : uids)
                newUids->append(copyOf.value(uid));
        if (sound && newValidity)
            *newValidity = made.validity;
    } catch (...) {
        return d->fail("imap copy");
    }
    return TransportError::none();
}

TransportError ImapSession::moveMessages(const marrow::WholeRead& uidsRead, const QStringList& path,
                                         const QList<quint32>& uids, const QStringList& target,
                                         QList<quint32>* newUids, const KeepLifted& keepLifted)
{
    // Only once the copy exists may the original go: a failed copy leaves everything in place.
    TransportError e = copyMessages(path, uids, target, newUids);
    if (!e.ok())
        return e;
    return deleteMessages(uidsRead, path, uids, keepLifted);
}

TransportError ImapSession::deleteMessages(const marrow::WholeRead&, const QStringList& path,
                                           const QList<quint32>& uids, const KeepLifted& keepLifted)
{
    if (!isConnected())
        return d->notConnected();
    if (uids.isEmpty())
        return TransportError::none();
    d->service.beginOperation();
    QList<quint32> lifted;
    try {
        const QByteArray set = uidSetText(uids);
        d->select(path);
        d->exchange("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)", kMaxNameAnswer);
        if (d->connection()->hasCapability("UIDPLUS")) {
            // UID EXPUNGE removes only these messages: others in the folder that another client marked deleted stay.
            d->exchange("UID EXPUNGE " + set, kMaxNameAnswer);
            return TransportError::none();
        }
        // A plain EXPUNGE removes every message marked deleted, another client's too. Those others lose the mark
        // for the moment of the EXPUNGE and get it back after it; if the folder's marks change meanwhile (or a
        // search is not answered) nothing is expunged: the worst left is a mark taken off, never a message
        // removed that was not ours to remove. The marks taken off are handed to keepLifted first, so that
        // they can be put back even when the line breaks before this does it. Ours then stay marked deleted on
        // the server, and it is logged.
        const QSet<quint32> ours(uids.cbegin(), uids.cend());
        auto othersMarked = [&]() {
            QList<quint32> others;
            for (quint32 uid : searchedUids(d->exchange("UID SEARCH DELETED", kMaxNameAnswer)))
                if (!ours.contains(uid))
                    others << uid;
            return others;
        };
        const QList<quint32> others = othersMarked();
        if (!others.isEmpty() && keepLifted && !keepLifted(others, d->selected.uidValidity)) {
            LOG_ERROR(1, "imap delete: %s has no UID EXPUNGE and the marks of other messages could not be noted"
                         " before they are lifted; %d message(s) stay marked deleted on the server, not expunged",
                      qPrintable(d->service.config().host), int(uids.size()));
            return TransportError::none();
        }
        if (!others.isEmpty()) {
            lifted = others;
            d->exchange("UID STORE " + uidSetText(others) + " -FLAGS.SILENT (\\Deleted)", kMaxNameAnswer);
        }
        const bool onlyOurs = others.isEmpty() || othersMarked().isEmpty();
        if (onlyOurs)
            d->exchange("EXPUNGE", kMaxNameAnswer);
        if (!others.isEmpty())
            d->exchange("UID STORE " + uidSetText(others) + " +FLAGS.SILENT (\\Deleted)", kMaxNameAnswer);
        lifted.clear();
        if (!onlyOurs)
            LOG_ERROR(1, "imap delete: %s has no UID EXPUNGE and another client marked messages deleted meanwhile;"
                         " %d message(s) stay marked deleted on the server, not expunged",
                      qPrintable(d->service.config().host), int(uids.size()));
    } catch (...) {
        // Refused, or a search not answered, with the line still up: the marks lifted go back at once.
        if (!lifted.isEmpty() && isConnected()) {
            try {
                d->exchange("UID STORE " + uidSetText(lifted) + " +FLAGS.SILENT (\\Deleted)", kMaxNameAnswer);
            } catch (...) {
            }
        }
        return d->fail("imap delete");
    }
    return TransportError::none();
}

TransportError ImapSession::appendMessage(const QStringList& path, const QByteArray& raw, int flags,
                                          const QDateTime& date, quint32* newUid, quint32* newValidity)
{
    if (!isConnected())
        return d->notConnected();
    if (newUid)
        *newUid = 0;
    if (newValidity)
        *newValidity = 0;
    if (raw.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("An empty message cannot be stored."));
    d->service.beginOperation();
    try {
        QByteArray command = "APPEND " + d->mailboxArgument(path) + " (" + flagNames(flags) + ')';
        if (date.isValid()) {
            const QDateTime utc = date.toUTC();
            const vmime::datetime when(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(),
                                       utc.time().minute(), utc.time().second(), vmime::datetime::GMT);
            command += ' ' + QByteArray::fromStdString(IMAPUtils::dateTime(when));
        }
        command += " {" + QByteArray::number(raw.size()) + '}';
        QByteArray tagged;
        d->exchange(command, kMaxNameAnswer, &tagged, raw);
        // One message appended: its code names one UID, or none is taken.
        NewUids made;
        if (newUidsOf(tagged, "APPENDUID", 1, &made)) {
            if (newUid)
                *newUid = made.pairs.first().second;
            if (newValidity)
                *newValidity = made.validity;
        }
    } catch (...) {
        return d->fail("imap append");
    }
    return TransportError::none();
}

TransportError ImapSession::findByMessageId(const QStringList& path, const QString& messageId, QList<quint32>* uids)
{
    uids->clear();
    if (!isConnected())
        return d->notConnected();
    bool ok = false;
    const QByteArray argument = quotedArgument(messageId.trimmed().toUtf8(), &ok);
    if (!ok || messageId.trimmed().isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No Message-ID to look for."));
    d->service.beginOperation();
    try {
        d->select(path);
        // A server that cannot search a header with 8-bit bytes refuses the charset: asked in ASCII then.
        const bool ascii = std::all_of(argument.cbegin(), argument.cend(), [](char c) { return uchar(c) < 0x80; });
        *uids = searchedUids(d->exchange(QByteArray("UID SEARCH ") + (ascii ? "" : "CHARSET UTF-8 ")
                                             + "HEADER Message-ID " + argument,
                                         kMaxNameAnswer));
    } catch (...) {
        return d->fail("imap search");
    }
    return TransportError::none();
}

TransportError ImapSession::findBySize(const QStringList& path, qint64 size, QList<quint32>* uids)
{
    uids->clear();
    if (!isConnected())
        return d->notConnected();
    if (size <= 0 || size > qint64(std::numeric_limits<quint32>::max()))
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No size to look for."));
    d->service.beginOperation();
    try {
        d->select(path);
        *uids = searchedUids(d->exchange("UID SEARCH LARGER " + QByteArray::number(size - 1) + " SMALLER "
                                             + QByteArray::number(size + 1),
                                         kMaxNameAnswer));
    } catch (...) {
        return d->fail("imap search");
    }
    return TransportError::none();
}

TransportError ImapSession::createFolder(const QStringList& path)
{
    if (!isConnected())
        return d->notConnected();
    if (path.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No folder name given."));
    d->service.beginOperation();
    try {
        // One that is there already (made by another client, or by an older version of this one) is what was
        // asked for. Asked here: the answer names the folder, in 8-bit below a parent the server named so.
        const QByteArray argument = d->mailboxArgument(path);
        for (const QByteArray& a : d->exchange("LIST \"\" " + argument, kMaxNameAnswer)) {
            ListEntry entry;
            if (parseListResponse(a, &entry) && quotedArgument(entry.name) == argument)
                return TransportError::none();
        }
        // Made to hold messages: a name ending in the separator would ask for a folder of folders, which
        // servers refuse.
        d->exchange("CREATE " + argument, kMaxNameAnswer);
    } catch (...) {
        return d->fail("imap create folder");
    }
    return TransportError::none();
}

TransportError ImapSession::renameFolder(const QStringList& path, const QStringList& newPath)
{
    if (!isConnected())
        return d->notConnected();
    if (path.isEmpty() || newPath.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No folder name given."));
    d->service.beginOperation();
    try {
        const QByteArray from = d->mailboxArgument(path);
        const QByteArray to = d->mailboxArgument(newPath);
        d->unselect();
        d->exchange("RENAME " + from + ' ' + to, kMaxNameAnswer);
    } catch (...) {
        return d->fail("imap rename folder");
    }
    return TransportError::none();
}

TransportError ImapSession::deleteFolder(const marrow::WholeRead&, const QStringList& path)
{
    if (!isConnected())
        return d->notConnected();
    if (path.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No folder name given."));
    d->service.beginOperation();
    try {
        const QByteArray argument = d->mailboxArgument(path);
        d->unselect();
        d->exchange("DELETE " + argument, kMaxNameAnswer);
    } catch (...) {
        return d->fail("imap delete folder");
    }
    return TransportError::none();
}

}
