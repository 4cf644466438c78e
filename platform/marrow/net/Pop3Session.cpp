#include "net/Pop3Session.h"

#include "net/OperationGuard.h"
#include "net/VmimeHelpers.h"
#include "net/VmimeService.h"

#include <stdexcept>
#include <vmime/vmime.hpp>
#include <vmime/net/pop3/POP3Command.hpp>
#include <vmime/net/pop3/POP3Connection.hpp>
#include <vmime/net/pop3/POP3Store.hpp>

namespace marrow::net {

using vmime::net::folder;
using vmime::net::messageSet;

namespace {

// Reads a multi-line reply (RFC 1939, 3) to `command`, just sent, ourselves: vmime 0.9.2 removes the stuffed
// dot only from the first dot-line of each received chunk, which corrupts every later line that starts with a
// dot, and reads a reply of any length. The command itself and the connection stay vmime's; only the framing
// is undone here. A first line other than +OK throws command_error; a body beyond `limit` bytes, length_error.
QByteArray readMultiline(const vmime::shared_ptr<vmime::net::pop3::POP3Connection>& conn, const char* command,
                         qint64 limit, const char* tooLong)
{
    vmime::shared_ptr<vmime::net::socket> sock = conn->getSocket();
    vmime::shared_ptr<vmime::net::timeoutHandler> timeout = conn->getTimeoutHandler();
    if (timeout)
        timeout->resetTimeOut();

    std::string data;
    std::string chunk;
    size_t bodyStart = std::string::npos;
    size_t end = std::string::npos;
    while (end == std::string::npos) {
        chunk.clear();
        sock->receive(chunk);
        if (chunk.empty()) {
            if (timeout && timeout->isTimeOut() && !timeout->handleTimeOut())
                throw vmime::exceptions::operation_timed_out();
            if (!sock->isConnected())
                throw vmime::exceptions::socket_exception("the server closed the connection");
            sock->waitForRead();
            continue;
        }
        if (timeout)
            timeout->resetTimeOut();
        data += chunk;
        if (bodyStart == std::string::npos) {
            const size_t eol = data.find("\r\n");
            if (eol == std::string::npos) {
                if (data.size() > 4096)
                    throw vmime::exceptions::invalid_response(command, data.substr(0, 200));
                continue;
            }
            if (data.compare(0, 3, "+OK") != 0)
                throw vmime::exceptions::command_error(command, data.substr(0, eol));
            bodyStart = eol + 2;
        }
        if (qint64(data.size() - bodyStart) > limit + 1024)
            throw std::length_error(tooLong);
        // The terminator is a line holding a single dot; an empty body has it right away.
        if (data.compare(bodyStart, 3, ".\r\n") == 0)
            end = bodyStart;
        else {
            const size_t from = data.size() > chunk.size() + 4 ? data.size() - chunk.size() - 4 : bodyStart;
            const size_t at = data.find("\r\n.\r\n", std::max(from, bodyStart));
            if (at != std::string::npos)
                end = at + 2;
        }
    }

    QByteArray out;
    out.reserve(int(end - bodyStart));
    size_t pos = bodyStart;
    while (pos < end) {
        size_t eol = data.find("\r\n", pos);
        if (eol == std::string::npos || eol > end)
            eol = end;
        const size_t lineEnd = std::min(eol + 2, end);
        const size_t skip = data[pos] == '.' ? 1 : 0;   // undo the stuffed dot
        out.append(data.data() + pos + skip, int(lineEnd - pos - skip));
        pos = lineEnd;
    }
    return out;
}

QByteArray retrieve(const vmime::shared_ptr<vmime::net::pop3::POP3Connection>& conn, size_t number, qint64 limit)
{
    vmime::net::pop3::POP3Command::RETR(number)->send(conn);
    return readMultiline(conn, "RETR", limit, "the message is larger than allowed or than the server announced");
}

// One listing line may hold at most this (RFC 1939 allows a unique-id of 70 characters; room for servers
// that give longer ones).
constexpr qint64 kListingLineBytes = 1024;

// Sends LIST or UIDL for the whole maildrop and returns the second field of each message's line, by message
// number. The listing counts only when it was read whole: every message of the session (1..count) exactly
// once, each line a number and one value of printable characters. Anything else throws, so that no caller
// takes a message as gone, or as new, from a line that was refused, dropped or could not be read.
std::vector<std::string> readListing(const vmime::shared_ptr<vmime::net::pop3::POP3Connection>& conn,
                                     bool uidl, size_t count)
{
    const char* command = uidl ? "UIDL" : "LIST";
    (uidl ? vmime::net::pop3::POP3Command::UIDL() : vmime::net::pop3::POP3Command::LIST())->send(conn);
    const QByteArray body = readMultiline(conn, command, qint64(count + 1) * kListingLineBytes,
                                          uidl ? "the UIDL listing is longer than its messages allow"
                                               : "the LIST listing is longer than its messages allow");
    std::vector<std::string> values(count);
    std::vector<bool> seen(count, false);
    const auto bad = [command](const QByteArray& line, const char* why) {
        return vmime::exceptions::invalid_response(command, std::string(why) + ": " + line.left(80).toStdString());
    };
    int from = 0;
    while (from < body.size()) {
        int eol = body.indexOf("\r\n", from);
        if (eol < 0)
            eol = body.size();
        const QByteArray line = body.mid(from, eol - from);
        from = eol + 2;
        const int space = line.indexOf(' ');
        if (space <= 0)
            throw bad(line, "a line without a message number and a value");
        bool ok = false;
        const qulonglong number = line.left(space).toULongLong(&ok);
        if (!ok || line.at(0) < '0' || line.at(0) > '9' || number < 1 || number > count)
            throw bad(line, "a message number that is not in the maildrop");
        if (seen[number - 1])
            throw bad(line, "a message listed twice");
        // One value of printable characters; spaces after it are tolerated.
        const QByteArray value = line.mid(space + 1);
        int len = value.size();
        while (len > 0 && value.at(len - 1) == ' ')
            --len;
        if (len == 0)
            throw bad(line, "a line without a value");
        for (int i = 0; i < len; ++i)
            if (uchar(value.at(i)) < 0x21 || uchar(value.at(i)) > 0x7e)
                throw bad(line, "a value with a byte that is not printable");
        if (!uidl) {
            value.left(len).toLongLong(&ok);
            if (!ok || value.at(0) < '0' || value.at(0) > '9')
                throw bad(line, "a size that is not a number");
        }
        seen[number - 1] = true;
        values[number - 1] = value.left(len).toStdString();
    }
    for (size_t i = 0; i < count; ++i)
        if (!seen[i])
            throw vmime::exceptions::invalid_response(
                command, "message " + std::to_string(i + 1) + " of " + std::to_string(count) + " is not listed");
    return values;
}

}

struct Pop3Session::Private {
    explicit Private(const ServerConfig& config) : service(config, Protocol::Pop3) {}

    VmimeService service;
    vmime::shared_ptr<folder> inbox;
    QList<Pop3Entry> entries;   // listed once per session: numbers are stable until QUIT
    bool listed = false;

    void reset()
    {
        inbox.reset();
        entries.clear();
        listed = false;
    }

    TransportError fail(const char* operation)
    {
        TransportError e = service.errorFromCurrentException(operation);
        // The session state is unknown now. Only messages the sink accepted were ever marked for deletion,
        // so whether the QUIT of the disconnect reaches the server or not, nothing is lost.
        reset();
        service.disconnect();
        return e;
    }

    TransportError notConnected() const
    {
        return TransportError::make(TransportErrorCode::ConnectionLost,
                                    QStringLiteral("Not connected to %1.").arg(service.config().host));
    }

    void ensureListed()
    {
        if (listed)
            return;
        if (!inbox) {
            inbox = service.store()->getDefaultFolder();
            inbox->open(folder::MODE_READ_WRITE);
        }
        entries.clear();
        const size_t count = inbox->getMessageCount();   // STAT, when the folder was opened
        if (count > 0) {
            auto store = vmime::dynamicCast<vmime::net::pop3::POP3Store>(service.store());
            const std::vector<std::string> sizes = readListing(store->getConnection(), false, count);
            const std::vector<std::string> uidls = readListing(store->getConnection(), true, count);
            QList<Pop3Entry> out;
            for (size_t i = 0; i < count; ++i)
                out.append({int(i + 1), QString::fromStdString(uidls[i]), QByteArray::fromStdString(sizes[i]).toLongLong()});
            entries = out;
        }
        listed = true;
    }
};

Pop3Session::Pop3Session(const ServerConfig& config) : d(new Private(config)) {}

Pop3Session::~Pop3Session()
{
    disconnect();
}

TransportError Pop3Session::connect()
{
    d->reset();
    return d->service.connect();
}

TransportError Pop3Session::disconnect()
{
    if (!d->service.isConnected()) {
        d->reset();
        return TransportError::none();
    }
    d->service.beginOperation();
    try {
        if (d->inbox && d->inbox->isOpen())
            d->inbox->close(true);   // true: keep the deletions (vmime sends RSET otherwise)
        d->reset();
        d->service.store()->disconnect();
    } catch (...) {
        return d->fail("pop3 quit");
    }
    d->service.disconnect();
    return TransportError::none();
}

bool Pop3Session::isConnected() const
{
    return d->service.isConnected();
}

void Pop3Session::requestStop()
{
    d->service.guard().requestStop();
}

TransportError Pop3Session::listMessages(QList<Pop3Entry>* entries)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->ensureListed();
        *entries = d->entries;
    } catch (...) {
        return d->fail("pop3 list");
    }
    return TransportError::none();
}

TransportError Pop3Session::fetchNew(const QSet<QString>& knownUidls, const MessageSink& sink, bool deleteFetched,
                                     int maxCount)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->ensureListed();
    } catch (...) {
        return d->fail("pop3 list");
    }
    int delivered = 0;
    QSet<QString> seenNow;
    const QList<Pop3Entry> entries = d->entries;
    for (const Pop3Entry& m : entries) {
        const QString uidl = m.uidl;
        // A message without UIDL cannot be told apart from the next time: leave it rather than duplicate it.
        if (uidl.isEmpty() || knownUidls.contains(uidl) || seenNow.contains(uidl))
            continue;
        if (maxCount >= 0 && delivered >= maxCount)
            break;
        seenNow.insert(uidl);
        FetchedMessage fetched;
        fetched.uidl = uidl;
        fetched.size = m.size;
        d->service.beginOperation();
        try {
            if (fetched.size > d->service.config().maxMessageBytes) {
                fetched.tooLarge = true;
            } else {
                auto store = vmime::dynamicCast<vmime::net::pop3::POP3Store>(d->service.store());
                fetched.raw = retrieve(store->getConnection(), size_t(m.number), d->service.config().maxMessageBytes);
            }
        } catch (...) {
            return d->fail("pop3 fetch");
        }
        if (const SinkAnswer answer = sink ? sink(fetched) : SinkAnswer(true); !answer.goOn())
            return answer.endedAfter(uidl);
        ++delivered;
        if (deleteFetched && !fetched.tooLarge) {
            try {
                d->inbox->deleteMessages(messageSet::byNumber(size_t(m.number)));
            } catch (...) {
                return d->fail("pop3 delete");
            }
        }
    }
    return TransportError::none();
}

TransportError Pop3Session::deleteMessages(const QStringList& uidls)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->ensureListed();
        std::vector<size_t> numbers;
        for (const Pop3Entry& m : qAsConst(d->entries))
            if (uidls.contains(m.uidl))
                numbers.push_back(size_t(m.number));
        if (!numbers.empty())
            d->inbox->deleteMessages(messageSet::byNumber(numbers));
    } catch (...) {
        return d->fail("pop3 delete");
    }
    return TransportError::none();
}

}
