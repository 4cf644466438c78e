#include "net/ImapSession.h"

#include "net/FolderTypes.h"
#include "net/MailboxNames.h"
#include "net/OperationGuard.h"
#include "net/VmimeHelpers.h"
#include "net/VmimeService.h"
#include "tessel/Log.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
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
        for (const auto& m : list)
            out.append({uidValue(m->getUID()), flagsFromVmime(m->getFlags()), qint64(m->getSize())});
        if (messages)
            *messages = std::move(list);
        return out;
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
        out.flags = flagsFromVmime(m->getFlags());
        out.size = qint64(m->getSize());
        const qint64 limit = service.config().maxMessageBytes;
        if (out.size > limit) {
            out.tooLarge = true;
            return out;
        }
        out.raw.reserve(int(out.size));
        LimitedByteSink sink(&out.raw, limit);
        m->extract(sink, nullptr, 0, size_t(-1), true);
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
            if (sink && !sink(fetched))
                return TransportError::make(TransportErrorCode::Stopped,
                                            QStringLiteral("Receiving stopped after message %1.").arg(fetched.uid));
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

TransportError ImapSession::listFolders(QList<RemoteFolder>* folders)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        QList<RemoteFolder> out;
        QSet<QStringList> seen;
        // Listed here rather than through vmime, so that the names are read by decodeMailboxPath as they came.
        auto conn = d->connection();
        std::string command = "LIST \"\" \"*\"";
        if (conn->hasCapability("SPECIAL-USE"))
            command += " RETURN (SPECIAL-USE)";
        conn->sendCommand(IMAPCommand::createCommand(command));
        const std::unique_ptr<IMAPParser::response> answer = d->expectOk("LIST");
        for (const IMAPParser::continue_req_or_response_data* item : answer->continue_req_or_response_data()) {
            const IMAPParser::response_data* data = item->response_data();
            const IMAPParser::mailbox_data* mailbox = data ? data->mailbox_data() : nullptr;
            if (!mailbox || mailbox->type() != IMAPParser::mailbox_data::LIST || !mailbox->mailbox_list()
                || !mailbox->mailbox_list()->mailbox())
                continue;
            const IMAPParser::mailbox_list* entry = mailbox->mailbox_list();
            const QByteArray wire = QByteArray::fromStdString(entry->mailbox()->name());
            RemoteFolder r;
            bool wellFormed = true;
            r.path = decodeMailboxPath(wire, entry->quoted_char(), &wellFormed);
            // A name listed with a separator at its end ("INBOX." of a namespace) names the folder before it,
            // which is listed once.
            r.path.removeAll(QString());
            if (r.path.isEmpty() || seen.contains(r.path))
                continue;
            seen.insert(r.path);
            if (!wellFormed)
                LOG_ERROR(1, "imap list folders: the name of server folder \"%s\" is not valid modified UTF-7; it is"
                             " shown as the server wrote it",
                          sanitizeServerText(QString::fromUtf8(wire)).toUtf8().constData());
            r.name = r.path.last();
            folderAttributes attrs;
            IMAPUtils::mailboxFlagsToFolderAttributes(conn, entry->mailbox_flag_list(), attrs);
            r.selectable = !(attrs.getFlags() & folderAttributes::FLAG_NO_OPEN)
                           && (attrs.getType() & folderAttributes::TYPE_CONTAINS_MESSAGES);
            r.hasChildren = (attrs.getFlags() & folderAttributes::FLAG_HAS_CHILDREN) != 0;
            switch (attrs.getSpecialUse()) {
            case folderAttributes::SPECIALUSE_NONE: r.specialUse = SpecialUse::None; break;
            case folderAttributes::SPECIALUSE_DRAFTS: r.specialUse = SpecialUse::Drafts; break;
            case folderAttributes::SPECIALUSE_SENT: r.specialUse = SpecialUse::Sent; break;
            case folderAttributes::SPECIALUSE_TRASH: r.specialUse = SpecialUse::Trash; break;
            case folderAttributes::SPECIALUSE_JUNK: r.specialUse = SpecialUse::Junk; break;
            case folderAttributes::SPECIALUSE_ARCHIVE: r.specialUse = SpecialUse::Archive; break;
            default: r.specialUse = SpecialUse::Other; break;
            }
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
        // STATUS needs no SELECT, so polling many folders for new mail stays cheap. A new folder object
        // asks the server even for the selected folder, where vmime would answer from its cached state.
        auto f = d->service.store()->getFolder(d->wirePath(path));
        FolderStatus out;
        auto st = f->getStatus();
        out.messageCount = int(st->getMessageCount());
        out.unseenCount = int(st->getUnseenCount());
        if (auto imapStatus = vmime::dynamicCast<vmime::net::imap::IMAPFolderStatus>(st)) {
            out.uidNext = imapStatus->getUIDNext();
            out.uidValidity = imapStatus->getUIDValidity();
        }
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
        auto f = d->open(path);
        const int count = int(f->getMessageCount());
        if (total)
            *total = count;
        messages->clear();
        if (count == 0 || (toUid != 0 && toUid < fromUid))
            return TransportError::none();
        const quint32 from = std::max<quint32>(1, fromUid);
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
        auto f = d->open(path);
        int n = 0;
        for (const MessageState& s : d->allStates(f, nullptr))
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
        auto f = d->service.store()->getFolder(d->wirePath(path));
        // One that is there already (made by another client, or by an older version of this one) is what was
        // asked for: vmime would refuse it as an illegal state, which reads as a broken connection.
        if (f->exists())
            return TransportError::none();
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
        d->service.store()->getFolder(d->wirePath(path))->destroy();
    } catch (...) {
        return d->fail("imap delete folder");
    }
    return TransportError::none();
}

}
