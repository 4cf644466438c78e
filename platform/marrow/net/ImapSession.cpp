#include "net/ImapSession.h"

#include "net/FolderTypes.h"
#include "net/ImapResponses.h"
#include "net/MailboxNames.h"
#include "net/OperationGuard.h"
#include "net/VmimeHelpers.h"
#include "net/VmimeService.h"
#include "tessel/Log.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vmime/vmime.hpp>
#include <vmime/net/imap/IMAPCommand.hpp>
#include <vmime/net/imap/IMAPConnection.hpp>
#include <vmime/net/imap/IMAPFolder.hpp>
#include <vmime/net/imap/IMAPFolderStatus.hpp>
#include <vmime/net/imap/IMAPStore.hpp>
#include <vmime/net/imap/IMAPUtils.hpp>

namespace marrow::net {

using vmime::net::fetchAttributes;
using vmime::net::folder;
using vmime::net::folderAttributes;
using vmime::net::message;
using vmime::net::messageSet;
using vmime::net::imap::IMAPCommand;
using vmime::net::imap::IMAPParser;
using vmime::net::imap::IMAPUtils;
using MessageList = std::vector<vmime::shared_ptr<message>>;

namespace {

// Room for the names, flags and counts of one answer read by our own reader (a message body has its own limit).
constexpr qint64 kMaxNameAnswer = 64 * 1024;
// A listing's literal is read whole up to a line's bound, so that one naming a folder beyond kMaxNameAnswer is
// passed over as a bad line and the listing goes on.
constexpr qint64 kMaxListLiteral = ResponseSplitter::kMaxLine;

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

bool hasRawPart(const QStringList& path)
{
    return std::any_of(path.cbegin(), path.cend(), [](const QString& p) { return isRawMailboxPart(p); });
}

QByteArray uidSetText(const QList<quint32>& uids)
{
    QByteArray out;
    for (quint32 uid : uids) {
        if (!out.isEmpty())
            out.append(',');
        out.append(QByteArray::number(uid));
    }
    return out;
}

// A name for vmime's folder path with each UTF-16 unit of it as a character of its own (a surrogate as a
// three-byte sequence): vmime writes one unit of modified UTF-7 per character it reads, so a letter beyond the
// basic plane goes out as its surrogate pair.
folder::path::component unitsOf(const QString& name)
{
    std::string out;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    return folder::path::component(out, vmime::charsets::UTF_8);
}

}

struct ImapSession::Private {
    explicit Private(const ServerConfig& config) : service(config, Protocol::Imap) {}

    VmimeService service;
    vmime::shared_ptr<folder> current;
    QStringList currentPath;

    void dropFolder()
    {
        current.reset();
        currentPath.clear();
    }

    // The path vmime is to name a folder by. The wire form is encodeMailboxPath's: what vmime would write is
    // compared with it, and a name that cannot be sent so is refused before anything reaches the server.
    folder::path wirePath(const QStringList& path)
    {
        const char separator = connection()->hierarchySeparator();
        bool ok = false;
        const QByteArray wire = encodeMailboxPath(path, separator, &ok);
        folder::path out;
        for (const QString& part : path)
            out /= unitsOf(part);
        if (!ok || IMAPUtils::pathToString(separator, out) != wire.toStdString())
            throw vmime::exceptions::invalid_folder_name(path.join(QLatin1Char(separator)).toStdString());
        return out;
    }

    vmime::shared_ptr<folder> open(const QStringList& path)
    {
        if (current && currentPath == path && current->isOpen()) {
            // The server reports mail that arrived since the last command only at a sync point.
            service.store()->noop();
            return current;
        }
        if (current && current->isOpen())
            current->close(false);
        dropFolder();
        vmime::shared_ptr<folder> f = service.store()->getFolder(wirePath(path));
        f->open(folder::MODE_READ_WRITE);
        current = f;
        currentPath = path;
        return f;
    }

    // Errors that leave the connection in an unknown state end the session; a refused command does not.
    TransportError fail(const char* operation)
    {
        TransportError e = service.errorFromCurrentException(operation);
        if (e.code != TransportErrorCode::Rejected && e.code != TransportErrorCode::NotFound
            && e.code != TransportErrorCode::BadInput) {
            // The store goes first: it lets its open folder go without a word. A folder closed first would
            // talk on its own connection, which vmime's TLS layer leaves broken mid-reply when the line
            // dropped during a fetch, and that corrupts memory.
            service.disconnect();
            dropFolder();
        } else {
            // A refused SELECT leaves no folder open.
            dropFolder();
        }
        return e;
    }

    vmime::shared_ptr<vmime::net::imap::IMAPConnection> connection() const
    {
        auto imap = vmime::dynamicCast<vmime::net::imap::IMAPStore>(service.store());
        if (!imap || !imap->getConnection())
            throw vmime::exceptions::not_connected();
        return imap->getConnection();
    }

    // Reads the answer to a command sent here; throws command_error unless it ends with OK.
    std::unique_ptr<IMAPParser::response> expectOk(const std::string& command)
    {
        std::unique_ptr<IMAPParser::response> answer(connection()->readResponse());
        using State = IMAPParser::resp_cond_state;
        if (answer->isBad() || answer->response_done()->response_tagged()->resp_cond_state()->status() != State::OK)
            throw vmime::exceptions::command_error(command, answer->getErrorLog(), "refused");
        return answer;
    }

    // ---- our own commands on the store's connection: for names vmime cannot write (a folder listed in
    // 8-bit or in a broken modified UTF-7, kept as the server's bytes) and answers it cannot read.

    // The mailbox argument of a command: the server's own bytes for the raw parts of path.
    QByteArray mailboxArgument(const QStringList& path)
    {
        bool ok = false;
        const QByteArray wire = encodeMailboxPath(path, connection()->hierarchySeparator(), &ok);
        const QByteArray quoted = ok ? quotedArgument(wire, &ok) : QByteArray();
        if (!ok)
            throw vmime::exceptions::invalid_folder_name(shownMailboxPath(path).join(QLatin1Char('/')).toStdString());
        return quoted;
    }

    // More bytes of the answer, waiting as vmime does: within the operation's limits, a stop ends it.
    void receiveInto(ResponseSplitter* splitter)
    {
        auto sock = std::const_pointer_cast<vmime::net::socket>(connection()->getSocket());
        OperationGuard& guard = service.guard();
        const auto idleSince = std::chrono::steady_clock::now();
        std::string chunk;
        for (;;) {
            if (guard.stopRequested() || guard.deadlinePassed()
                || std::chrono::steady_clock::now() - idleSince > std::chrono::seconds(guard.idleSeconds()))
                throw vmime::exceptions::operation_timed_out();
            sock->receive(chunk);
            if (!chunk.empty()) {
                splitter->add(QByteArray::fromStdString(chunk));
                return;
            }
            if (sock->getStatus() & vmime::net::socket::STATUS_WANT_WRITE)
                sock->waitForWrite(500);
            else
                sock->waitForRead(500);
        }
    }

    // Sends a command and reads its answer up to the tagged completion, which must be OK (else a refusal, as
    // vmime's); the untagged answers, tagged gets the completion line. A payload goes out as the literal the
    // command ends with, once the server asks for it.
    QList<QByteArray> exchange(const QByteArray& command, qint64 maxLiteral, QByteArray* tagged = nullptr,
                               const QByteArray& payload = QByteArray())
    {
        auto conn = connection();
        const std::string name = command.left(command.indexOf(' ')).toStdString();
        conn->sendCommand(IMAPCommand::createCommand(command.toStdString(), name));
        const QByteArray tag = QByteArray::fromStdString(std::string(*conn->getTag())) + ' ';
        ResponseSplitter splitter(maxLiteral);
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
                throw vmime::exceptions::invalid_response(name, "an answer larger than allowed: "
                                                                    + splitter.problem().toStdString());
            if (line.startsWith('+')) {
                if (payloadSent)
                    throw vmime::exceptions::invalid_response(name, line.left(200).toStdString());
                conn->sendRaw(reinterpret_cast<const vmime::byte_t*>(payload.constData()), size_t(payload.size()));
                conn->sendRaw(reinterpret_cast<const vmime::byte_t*>("\r\n"), 2);
                payloadSent = true;
                continue;
            }
            if (line.startsWith("* ")) {
                out << line;
                continue;
            }
            if (!line.startsWith(tag))
                throw vmime::exceptions::invalid_response(name, line.left(200).toStdString());
            if (!splitter.rest().isEmpty())
                LOG_ERROR(1, "imap %s: %d bytes after the answer's end left unread", name.c_str(),
                          int(splitter.rest().size()));
            if (line.mid(tag.size(), 3).toUpper() != "OK " && line.mid(tag.size()).toUpper() != "OK")
                throw vmime::exceptions::command_error(name, line.toStdString(), "refused");
            if (tagged)
                *tagged = line;
            return out;
        }
    }

    // Selects a folder vmime cannot name on the store's connection; its message count. An answer without a
    // count that can be read fails: taken as 0, it would read as every message deleted on the server.
    int selectRaw(const QStringList& path)
    {
        int count = -1;
        for (const QByteArray& a : exchange("SELECT " + mailboxArgument(path), kMaxNameAnswer)) {
            QList<ResponseItem> items;
            if (readResponseItems(a, &items) && items.size() == 3 && items.at(2).isAtom("EXISTS")) {
                bool ok = false;
                const uint n = items.at(1).text.toUInt(&ok);
                if (!ok || n > uint(std::numeric_limits<int>::max()))
                    throw vmime::exceptions::invalid_response("SELECT", a.left(200).toStdString());
                count = int(n);
            }
        }
        if (count < 0)
            throw vmime::exceptions::invalid_response("SELECT", "no message count");
        return count;
    }

    // The FETCH answers of a command, each message's parts merged; an answer that cannot be read fails the
    // operation, as vmime's reader does: a message passed over would read as deleted on the server.
    QVector<FetchItems> fetchAnswers(const QByteArray& command, qint64 maxLiteral)
    {
        QVector<FetchItems> out;
        QByteArray unreadable;
        if (!readFetchAnswers(exchange(command, maxLiteral), &out, &unreadable))
            throw vmime::exceptions::invalid_response("FETCH", unreadable.left(200).toStdString());
        return out;
    }

    // UID, flags and size of the messages of the folder selectRaw chose in a UID set, sorted by UID.
    QList<MessageState> rawStates(const QByteArray& set)
    {
        QList<MessageState> out;
        for (const FetchItems& f : fetchAnswers("UID FETCH " + set + " (UID FLAGS RFC822.SIZE)", kMaxNameAnswer)) {
            if (f.uid == 0) {
                // A server may tell of another client's flag change on its own, by number alone: nothing
                // this command asked for. A message's answer with what was asked and no UID is broken.
                if (f.size < 0 && !f.hasBody && !f.bodyNil)
                    continue;
                throw vmime::exceptions::invalid_response("UID FETCH", "an answer without the message's UID");
            }
            out.append({f.uid, f.flags, std::max<qint64>(0, f.size), f.hasFlags});
        }
        std::sort(out.begin(), out.end(), [](const MessageState& a, const MessageState& b) { return a.uid < b.uid; });
        for (int i = 1; i < out.size(); ++i)
            if (out.at(i).uid == out.at(i - 1).uid)
                throw vmime::exceptions::invalid_response("UID FETCH", "two messages under one UID");
        return out;
    }

    // Nothing, or nothing but blanks: what a server hands for a message it cannot read is no message.
    static bool isBlank(const QByteArray& bytes)
    {
        return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    }

    FetchedMessage rawDownload(const MessageState& s)
    {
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
        for (const FetchItems& f : fetchAnswers("UID FETCH " + QByteArray::number(s.uid) + " (UID BODY.PEEK[])", limit))
            if (f.hasBody && (f.uid == s.uid || f.uid == 0))
                out.raw = f.body;
        // BODY[] NIL (the server could not read it) or no body is no message.
        out.unavailable = isBlank(out.raw);
        if (out.unavailable)
            out.raw.clear();
        return out;
    }

    // Downloads one by one, each handed over before the next (as deliver).
    TransportError deliverRaw(const QList<MessageState>& list, const MessageSink& sink, const char* operation)
    {
        for (const MessageState& s : list) {
            service.beginOperation();
            FetchedMessage fetched;
            try {
                fetched = rawDownload(s);
            } catch (...) {
                return fail(operation);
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

    // UID, flags and size of the messages in `set`, sorted by UID.
    QList<MessageState> states(const vmime::shared_ptr<folder>& f, const messageSet& set, MessageList* messages)
    {
        MessageList list = f->getMessages(set);
        if (!list.empty())
            f->fetchMessages(list, fetchAttributes(fetchAttributes::UID | fetchAttributes::FLAGS | fetchAttributes::SIZE));
        std::sort(list.begin(), list.end(), [](const vmime::shared_ptr<message>& a, const vmime::shared_ptr<message>& b) {
            return uidValue(a->getUID()) < uidValue(b->getUID());
        });
        QList<MessageState> out;
        for (const auto& m : list) {
            // vmime reads a UID beyond 32 bits cut short or not at all: such a message, or two under one UID,
            // is a broken answer, never one to take a message as missing from.
            const quint32 uid = uidValue(m->getUID());
            if (uid == 0 || (!out.isEmpty() && out.last().uid == uid))
                throw vmime::exceptions::invalid_response("UID FETCH", "a message without a valid UID of its own");
            bool hasFlags = false;
            const int flags = flagsOf(m, &hasFlags);
            out.append({uid, flags, qint64(m->getSize()), hasFlags});
        }
        if (messages)
            *messages = std::move(list);
        return out;
    }

    // A message's flags as the server's answer gave them; hasFlags false when it gave none.
    static int flagsOf(const vmime::shared_ptr<message>& m, bool* hasFlags)
    {
        constexpr int notFetched = 9999;   // vmime's own mark for flags no answer gave
        int vmimeFlags = notFetched;
        try {
            vmimeFlags = m->getFlags();
        } catch (const vmime::exceptions::unfetched_object&) {
        }
        *hasFlags = vmimeFlags != notFetched && vmimeFlags >= 0;
        return *hasFlags ? flagsFromVmime(vmimeFlags) : 0;
    }

    QList<MessageState> allStates(const vmime::shared_ptr<folder>& f, MessageList* messages)
    {
        if (f->getMessageCount() == 0) {
            if (messages)
                messages->clear();
            return {};
        }
        return states(f, messageSet::byNumber(1, size_t(-1)), messages);
    }

    FetchedMessage download(const vmime::shared_ptr<message>& m)
    {
        FetchedMessage out;
        out.uid = uidValue(m->getUID());
        out.flags = flagsOf(m, &out.hasFlags);
        out.size = qint64(m->getSize());
        const qint64 limit = service.config().maxMessageBytes;
        if (out.size > limit) {
            out.tooLarge = true;
            return out;
        }
        out.raw.reserve(int(out.size));
        LimitedByteSink sink(&out.raw, limit);
        m->extract(sink, nullptr, 0, size_t(-1), true);
        // vmime hands BODY[] NIL as nothing.
        out.unavailable = isBlank(out.raw);
        if (out.unavailable)
            out.raw.clear();
        return out;
    }

    // Downloads the messages one by one so that each is handed over (and can be stored) before the next.
    TransportError deliver(const MessageList& list, const MessageSink& sink, const char* operation)
    {
        for (const auto& m : list) {
            service.beginOperation();
            FetchedMessage fetched;
            try {
                fetched = download(m);
            } catch (...) {
                return fail(operation);
            }
            if (const SinkAnswer answer = sink ? sink(fetched) : SinkAnswer(true); !answer.goOn())
                return answer.endedAfter(QString::number(fetched.uid));
        }
        return TransportError::none();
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
    return d->service.connect();
}

void ImapSession::disconnect()
{
    try {
        if (d->current && d->current->isOpen() && d->service.isConnected())
            d->current->close(false);
    } catch (...) {
    }
    d->dropFolder();
    d->service.disconnect();
}

bool ImapSession::isConnected() const
{
    return d->service.isConnected();
}

void ImapSession::requestStop()
{
    d->service.guard().requestStop();
}

TransportError ImapSession::listFolders(QList<RemoteFolder>* folders, bool* whole)
{
    if (whole)
        *whole = false;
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
        *folders = out;
        if (whole)
            *whole = passedOver == 0;
    } catch (...) {
        return d->fail("imap list folders");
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
        conn->sendCommand(vmime::net::imap::IMAPCommand::createCommand("NAMESPACE"));
        std::string line;
        try {
            d->expectOk("NAMESPACE");
        } catch (const vmime::exceptions::invalid_response& x) {
            // vmime's parser has no rule for the NAMESPACE reply: it stops at that line, which the error
            // carries; the command's own completion still waits to be read.
            line = x.response();
            d->expectOk("NAMESPACE");
        }
        // '* NAMESPACE (("INBOX." ".")) NIL NIL': the first personal namespace. The error's copy of the line
        // has the parser's position marked in it.
        const QString text = QString::fromStdString(line).remove(QStringLiteral("[^]"));
        static const QRegularExpression personal(
            QStringLiteral("\\* NAMESPACE \\(\\(\"((?:[^\"\\\\]|\\\\.)*)\" (?:\"((?:[^\"\\\\]|\\\\.)+)\"|NIL)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = personal.match(text);
        if (!m.hasMatch())
            return TransportError::none();
        // Quoted strings escape '"' and '\\' with a backslash.
        static const QRegularExpression escaped(QStringLiteral("\\\\(.)"));
        QString name = m.captured(1).replace(escaped, QStringLiteral("\\1"));
        const QString separator = m.captured(2).replace(escaped, QStringLiteral("\\1"));
        if (!separator.isEmpty() && name.endsWith(separator))
            name.chop(separator.size());
        if (name.isEmpty())
            return TransportError::none();
        *prefix = decodeMailboxPath(name.toUtf8(), separator.isEmpty() ? '\0' : separator.at(0).toLatin1());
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
        // STATUS needs no SELECT, so polling many folders for new mail stays cheap. Asked and read here: the
        // answer repeats the name, which vmime cannot read when it is in 8-bit.
        FolderStatus out;
        bool answered = false;
        for (const QByteArray& a : d->exchange("STATUS " + d->mailboxArgument(path)
                                                   + " (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)",
                                               kMaxNameAnswer))
            answered = parseStatusResponse(a, &out) || answered;
        if (!answered)
            throw vmime::exceptions::invalid_response("STATUS", "no STATUS answer");
        if (out.uidValidity == 0 && d->current && d->currentPath == path) {
            if (auto imapFolder = vmime::dynamicCast<vmime::net::imap::IMAPFolder>(d->current))
                out.uidValidity = imapFolder->getUIDValidity();
        }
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
        if (hasRawPart(path)) {
            *messages = d->selectRaw(path) > 0 ? d->rawStates("1:*") : QList<MessageState>();
            return TransportError::none();
        }
        auto f = d->open(path);
        *messages = d->allStates(f, nullptr);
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
        const bool raw = hasRawPart(path);
        vmime::shared_ptr<folder> f = raw ? nullptr : d->open(path);
        const int count = raw ? d->selectRaw(path) : int(f->getMessageCount());
        if (total)
            *total = count;
        messages->clear();
        if (count == 0 || (toUid != 0 && toUid < fromUid))
            return TransportError::none();
        const quint32 from = std::max<quint32>(1, fromUid);
        if (raw) {
            const QByteArray set = QByteArray::number(from) + ':' + (toUid == 0 ? QByteArray("*") : QByteArray::number(toUid));
            for (const MessageState& s : d->rawStates(set))
                if (s.uid >= from && (toUid == 0 || s.uid <= toUid))
                    messages->append(s);
            return TransportError::none();
        }
        const messageSet set = toUid == 0
            ? messageSet::byUID(message::uid(static_cast<unsigned long>(from)), message::uid("*"))
            : messageSet::byUID(message::uid(static_cast<unsigned long>(from)),
                                message::uid(static_cast<unsigned long>(toUid)));
        // "n:*" always names the last message, even when its UID is below n.
        for (const MessageState& s : d->states(f, set, nullptr))
            if (s.uid >= from && (toUid == 0 || s.uid <= toUid))
                messages->append(s);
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
    if (hasRawPart(path)) {
        QList<MessageState> wantedRaw;
        try {
            d->selectRaw(path);
            QHash<quint32, MessageState> byUid;
            for (const MessageState& s : d->rawStates(uidSetText(uids)))
                byUid.insert(s.uid, s);
            for (quint32 uid : uids)
                if (byUid.contains(uid))
                    wantedRaw.append(byUid.value(uid));
        } catch (...) {
            return d->fail("imap fetch messages");
        }
        return d->deliverRaw(wantedRaw, sink, "imap fetch messages");
    }
    MessageList wanted;
    try {
        auto f = d->open(path);
        MessageList list;
        d->states(f, uidSet(uids), &list);
        QHash<quint32, vmime::shared_ptr<message>> byUid;
        for (const auto& m : list)
            byUid.insert(uidValue(m->getUID()), m);
        for (quint32 uid : uids)
            if (byUid.contains(uid))
                wanted.push_back(byUid.value(uid));
    } catch (...) {
        return d->fail("imap fetch messages");
    }
    return d->deliver(wanted, sink, "imap fetch messages");
}

TransportError ImapSession::fetchNewSince(const QStringList& path, quint32 lastUid, const MessageSink& sink, int maxCount)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    if (hasRawPart(path)) {
        QList<MessageState> wantedRaw;
        try {
            if (d->selectRaw(path) == 0)
                return TransportError::none();
            for (const MessageState& s : d->rawStates(QByteArray::number(lastUid + 1) + ":*"))
                if (s.uid > lastUid && (maxCount < 0 || wantedRaw.size() < maxCount))
                    wantedRaw.append(s);
        } catch (...) {
            return d->fail("imap fetch new");
        }
        return d->deliverRaw(wantedRaw, sink, "imap fetch new");
    }
    MessageList wanted;
    try {
        auto f = d->open(path);
        if (f->getMessageCount() == 0)
            return TransportError::none();
        MessageList list;
        d->states(f, messageSet::byUID(message::uid(static_cast<unsigned long>(lastUid) + 1), message::uid("*")), &list);
        // "n:*" always names the last message, even when its UID is below n.
        for (const auto& m : list)
            if (uidValue(m->getUID()) > lastUid)
                wanted.push_back(m);
        if (maxCount >= 0 && wanted.size() > size_t(maxCount))
            wanted.resize(size_t(maxCount));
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
        QList<MessageState> all;
        if (hasRawPart(path))
            all = d->selectRaw(path) > 0 ? d->rawStates("1:*") : QList<MessageState>();
        else
            all = d->allStates(d->open(path), nullptr);
        int n = 0;
        for (const MessageState& s : qAsConst(all))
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
    if (hasRawPart(path)) {
        QList<MessageState> wantedRaw;
        try {
            const QList<MessageState> all = d->selectRaw(path) > 0 ? d->rawStates("1:*") : QList<MessageState>();
            for (auto it = all.crbegin(); it != all.crend(); ++it) {
                if (count >= 0 && wantedRaw.size() >= count)
                    break;
                if (oldestLocalUid == 0 || it->uid < oldestLocalUid)
                    wantedRaw.append(*it);
            }
        } catch (...) {
            return d->fail("imap fetch older");
        }
        return d->deliverRaw(wantedRaw, sink, "imap fetch older");
    }
    MessageList wanted;
    try {
        auto f = d->open(path);
        MessageList all;
        d->allStates(f, &all);
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (count >= 0 && wanted.size() >= size_t(count))
                break;
            if (oldestLocalUid == 0 || uidValue((*it)->getUID()) < oldestLocalUid)
                wanted.push_back(*it);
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
        if (hasRawPart(path)) {
            d->selectRaw(path);
            for (const MessageState& s : d->rawStates(QByteArray::number(uid))) {
                if (s.uid == uid) {
                    *out = d->rawDownload(s);
                    return TransportError::none();
                }
            }
            return TransportError::make(TransportErrorCode::NotFound,
                                        QStringLiteral("Message %1 no longer exists on the server.").arg(uid));
        }
        auto f = d->open(path);
        MessageList list;
        d->states(f, uidSet({uid}), &list);
        for (const auto& m : list) {
            if (uidValue(m->getUID()) == uid) {
                *out = d->download(m);
                return TransportError::none();
            }
        }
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
    if (uids.isEmpty() || flagsToVmime(flags) == 0)
        return TransportError::none();
    d->service.beginOperation();
    try {
        if (hasRawPart(path)) {
            QByteArrayList names;
            for (const std::string& n : IMAPUtils::messageFlagList(flagsToVmime(flags)))
                names << QByteArray::fromStdString(n);
            d->selectRaw(path);
            d->exchange("UID STORE " + uidSetText(uids) + (add ? " +" : " -") + "FLAGS.SILENT (" + names.join(' ') + ")",
                        kMaxNameAnswer);
            return TransportError::none();
        }
        auto f = d->open(path);
        f->setMessageFlags(uidSet(uids), flagsToVmime(flags), add ? message::FLAG_MODE_ADD : message::FLAG_MODE_REMOVE);
    } catch (...) {
        return d->fail("imap set flags");
    }
    return TransportError::none();
}

TransportError ImapSession::copyMessages(const QStringList& path, const QList<quint32>& uids, const QStringList& target,
                                         QList<quint32>* newUids)
{
    if (!isConnected())
        return d->notConnected();
    if (newUids)
        newUids->clear();
    if (uids.isEmpty())
        return TransportError::none();
    d->service.beginOperation();
    try {
        if (hasRawPart(path) || hasRawPart(target)) {
            d->selectRaw(path);
            QByteArray tagged;
            d->exchange("UID COPY " + uidSetText(uids) + ' ' + d->mailboxArgument(target), kMaxNameAnswer, &tagged);
            if (newUids)
                *newUids = newUidsOf(tagged, "COPYUID", uids.size());
            return TransportError::none();
        }
        auto f = d->open(path);
        const messageSet created = f->copyMessages(d->wirePath(target), uidSet(uids));
        if (newUids)
            *newUids = uidsOf(created, uids.size());
    } catch (...) {
        return d->fail("imap copy");
    }
    return TransportError::none();
}

TransportError ImapSession::moveMessages(const QStringList& path, const QList<quint32>& uids, const QStringList& target,
                                         QList<quint32>* newUids)
{
    // Only once the copy exists may the original go: a failed copy leaves everything in place.
    TransportError e = copyMessages(path, uids, target, newUids);
    if (!e.ok())
        return e;
    return deleteMessages(path, uids);
}

TransportError ImapSession::deleteMessages(const QStringList& path, const QList<quint32>& uids)
{
    if (!isConnected())
        return d->notConnected();
    if (uids.isEmpty())
        return TransportError::none();
    d->service.beginOperation();
    try {
        auto conn = d->connection();
        if (hasRawPart(path)) {
            const QByteArray set = uidSetText(uids);
            d->selectRaw(path);
            d->exchange("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)", kMaxNameAnswer);
            d->exchange(conn->hasCapability("UIDPLUS") ? "UID EXPUNGE " + set : QByteArray("EXPUNGE"), kMaxNameAnswer);
            return TransportError::none();
        }
        if (conn->hasCapability("UIDPLUS")) {
            // UID EXPUNGE removes only these messages: others in the folder that another client marked
            // deleted stay. vmime has no call for it, so the folder is selected here and vmime's own open
            // folder (whose message numbers this would make stale) is let go; the next command selects anew.
            if (d->current && d->current->isOpen())
                d->current->close(false);
            d->dropFolder();
            bool named = false;
            const std::string mailbox = encodeMailboxPath(path, conn->hierarchySeparator(), &named).toStdString();
            if (!named)
                throw vmime::exceptions::invalid_folder_name(path.join(QLatin1Char('/')).toStdString());
            const std::string set = IMAPUtils::messageSetToSequenceSet(uidSet(uids));
            conn->sendCommand(IMAPCommand::SELECT(false, mailbox, {}));
            d->expectOk("SELECT");
            conn->sendCommand(IMAPCommand::createCommand("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)"));
            d->expectOk("UID STORE");
            conn->sendCommand(IMAPCommand::createCommand("UID EXPUNGE " + set));
            d->expectOk("UID EXPUNGE");
            if (conn->hasCapability("UNSELECT")) {
                conn->sendCommand(IMAPCommand::createCommand("UNSELECT"));
                d->expectOk("UNSELECT");
            }
            return TransportError::none();
        }
        auto f = d->open(path);
        f->setMessageFlags(uidSet(uids), message::FLAG_DELETED, message::FLAG_MODE_ADD);
        f->expunge();
    } catch (...) {
        return d->fail("imap delete");
    }
    return TransportError::none();
}

TransportError ImapSession::appendMessage(const QStringList& path, const QByteArray& raw, int flags,
                                          const QDateTime& date, quint32* newUid)
{
    if (!isConnected())
        return d->notConnected();
    if (newUid)
        *newUid = 0;
    if (raw.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("An empty message cannot be stored."));
    d->service.beginOperation();
    try {
        if (hasRawPart(path)) {
            QByteArrayList names;
            for (const std::string& n : IMAPUtils::messageFlagList(flagsToVmime(flags)))
                names << QByteArray::fromStdString(n);
            QByteArray command = "APPEND " + d->mailboxArgument(path) + " (" + names.join(' ') + ')';
            if (date.isValid()) {
                const QDateTime utc = date.toUTC();
                const vmime::datetime when(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(),
                                           utc.time().minute(), utc.time().second(), vmime::datetime::GMT);
                command += ' ' + QByteArray::fromStdString(IMAPUtils::dateTime(when));
            }
            command += " {" + QByteArray::number(raw.size()) + '}';
            QByteArray tagged;
            d->exchange(command, kMaxNameAnswer, &tagged, raw);
            const QList<quint32> uids = newUidsOf(tagged, "APPENDUID", 1);
            if (newUid && !uids.isEmpty())
                *newUid = uids.first();
            return TransportError::none();
        }
        auto f = d->open(path);
        vmime::utility::inputStreamByteBufferAdapter in(reinterpret_cast<const vmime::byte_t*>(raw.constData()),
                                                        size_t(raw.size()));
        std::unique_ptr<vmime::datetime> when;
        if (date.isValid()) {
            const QDateTime utc = date.toUTC();
            when.reset(new vmime::datetime(utc.date().year(), utc.date().month(), utc.date().day(),
                                           utc.time().hour(), utc.time().minute(), utc.time().second(),
                                           vmime::datetime::GMT));
        }
        const messageSet created = f->addMessage(in, size_t(raw.size()), flagsToVmime(flags), when.get());
        const QList<quint32> uids = uidsOf(created, 1);
        if (newUid && !uids.isEmpty())
            *newUid = uids.first();
    } catch (...) {
        return d->fail("imap append");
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
        // asked for: vmime would refuse it as an illegal state, which reads as a broken connection. Asked
        // here: the answer names the folder, in 8-bit below a parent the server named so.
        const QByteArray argument = d->mailboxArgument(path);
        for (const QByteArray& a : d->exchange("LIST \"\" " + argument, kMaxNameAnswer)) {
            ListEntry entry;
            if (parseListResponse(a, &entry) && quotedArgument(entry.name) == argument)
                return TransportError::none();
        }
        if (hasRawPart(path)) {
            d->exchange("CREATE " + argument, kMaxNameAnswer);
            return TransportError::none();
        }
        auto f = d->service.store()->getFolder(d->wirePath(path));
        folderAttributes attrs;
        // Messages only: vmime would add a trailing separator for a folder of folders, which servers refuse.
        attrs.setType(folderAttributes::TYPE_CONTAINS_MESSAGES);
        f->create(attrs);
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
        if (d->currentPath == path) {
            if (d->current && d->current->isOpen())
                d->current->close(false);
            d->dropFolder();
        }
        if (hasRawPart(path) || hasRawPart(newPath))
            d->exchange("RENAME " + d->mailboxArgument(path) + ' ' + d->mailboxArgument(newPath), kMaxNameAnswer);
        else
            d->service.store()->getFolder(d->wirePath(path))->rename(d->wirePath(newPath));
    } catch (...) {
        return d->fail("imap rename folder");
    }
    return TransportError::none();
}

TransportError ImapSession::deleteFolder(const QStringList& path)
{
    if (!isConnected())
        return d->notConnected();
    if (path.isEmpty())
        return TransportError::make(TransportErrorCode::BadInput, QStringLiteral("No folder name given."));
    d->service.beginOperation();
    try {
        if (d->currentPath == path) {
            if (d->current && d->current->isOpen())
                d->current->close(false);
            d->dropFolder();
        }
        if (hasRawPart(path))
            d->exchange("DELETE " + d->mailboxArgument(path), kMaxNameAnswer);
        else
            d->service.store()->getFolder(d->wirePath(path))->destroy();
    } catch (...) {
        return d->fail("imap delete folder");
    }
    return TransportError::none();
}

}
