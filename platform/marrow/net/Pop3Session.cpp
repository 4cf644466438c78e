#include "net/Pop3Session.h"

#include "net/OperationGuard.h"
#include "net/VmimeService.h"
#include "tessel/Log.h"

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
                         qint64 limit, const char* tooLong, QByteArray* status = nullptr)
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
            if (status)
                *status = QByteArray(data.data(), int(eol));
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

// The message `number` as RETR hands it (stuffed dots undone, line ends as on the wire); status gets the
// reply's first line.
QByteArray retrieve(const vmime::shared_ptr<vmime::net::pop3::POP3Connection>& conn, size_t number, qint64 limit,
                    QByteArray* status)
{
    vmime::net::pop3::POP3Command::RETR(number)->send(conn);
    return readMultiline(conn, "RETR", limit, "the message is larger than allowed or than the server announced",
                         status);
}

// The leading run of ASCII digits of `field` as a number (at most 18 digits: no overflow); -1 when the field
// does not start with a digit or the run is longer. *end gets the index after the run.
qint64 leadingNumber(const QByteArray& field, int* end)
{
    int i = 0;
    qint64 n = 0;
    while (i < field.size() && field.at(i) >= '0' && field.at(i) <= '9' && i < 18)
        n = n * 10 + (field.at(i++) - '0');
    *end = i;
    if (i == 0 || (i < field.size() && field.at(i) >= '0' && field.at(i) <= '9'))
        return -1;
    return n;
}

// Whether a RETR reply is the whole message: its length agrees with the size LIST gave and, where the reply's
// first line says "+OK n octets", with n. Sizes count CRLF line ends (RFC 1939); a server that sends or counts
// bare LF line ends is taken at its word too: a length agrees when it matches the body as it came, with every
// line end counted as CRLF, or with every line end counted as LF. A message that does not end with a line end
// comes with one the server added before the end line, which its size does not count (Dovecot does so).
bool retrievedWhole(const QByteArray& raw, qint64 listed, const QByteArray& status)
{
    qint64 crlfs = 0;
    qint64 bareLfs = 0;
    for (int i = raw.indexOf('\n'); i >= 0; i = raw.indexOf('\n', i + 1)) {
        if (i > 0 && raw.at(i - 1) == '\r')
            ++crlfs;
        else
            ++bareLfs;
    }
    const auto agreesWith = [bareLfs](qint64 size, qint64 bytes, qint64 lineEnds) {
        return size == bytes || size == bytes + bareLfs || size == bytes - lineEnds;
    };
    const bool addedLineEnd = raw.endsWith("\r\n");
    const auto agrees = [&](qint64 size) {
        return agreesWith(size, raw.size(), crlfs) || (addedLineEnd && agreesWith(size, raw.size() - 2, crlfs - 1));
    };
    if (!agrees(listed))
        return false;
    // "+OK 842 octets": the count is the first word after +OK, followed by "octets".
    QByteArray rest = status.mid(3).trimmed();
    int end = 0;
    const qint64 said = leadingNumber(rest, &end);
    if (said >= 0 && rest.mid(end).trimmed().toLower().startsWith("octets"))
        return agrees(said);
    return true;
}

// One listing line may hold at most this (RFC 1939 allows a unique-id of 70 characters; room for servers
// that give longer ones).
constexpr qint64 kListingLineBytes = 1024;

// Sends LIST or UIDL for the whole maildrop and returns the second field of each message's line, by message
// number. The listing counts only when it was read whole: every message of the session (1..count) exactly
// once, each line a number and one value of printable characters (what a server adds after another space is
// passed over). Anything else throws, so that no caller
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
        // "number SP value", and whatever a server adds after another space (RFC 1939 lets it) is passed over.
        // The number is ASCII digits only, up to the space.
        int numberEnd = 0;
        const qint64 number = leadingNumber(line, &numberEnd);
        if (number < 0 || numberEnd >= line.size() || line.at(numberEnd) != ' ')
            throw bad(line, "a line without a message number and a value");
        if (number < 1 || quint64(number) > count)
            throw bad(line, "a message number that is not in the maildrop");
        if (seen[size_t(number - 1)])
            throw bad(line, "a message listed twice");
        int valueEnd = line.indexOf(' ', numberEnd + 1);
        if (valueEnd < 0)
            valueEnd = line.size();
        const QByteArray value = line.mid(numberEnd + 1, valueEnd - numberEnd - 1);
        if (value.isEmpty())
            throw bad(line, "a line without a value");
        for (const char c : value)
            if (uchar(c) < 0x21 || uchar(c) > 0x7e)
                throw bad(line, "a value with a byte that is not printable");
        if (!uidl) {
            int sizeEnd = 0;
            if (leadingNumber(value, &sizeEnd) < 0 || sizeEnd != value.size())
                throw bad(line, "a size that is not a number");
        }
        seen[size_t(number - 1)] = true;
        values[size_t(number - 1)] = value.toStdString();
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

TransportError Pop3Session::fetchNew(const QSet<QString>& knownUidls, const MessageSink& sink, int maxCount)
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
                QByteArray status;
                fetched.raw = retrieve(store->getConnection(), size_t(m.number), d->service.config().maxMessageBytes,
                                       &status);
                // Nothing, or not the length LIST (and the reply's "n octets") gave: what came is not the
                // message, and nothing of it is kept.
                if (fetched.raw.isEmpty() || !retrievedWhole(fetched.raw, m.size, status)) {
                    LOG_ERROR(1, "pop3: RETR of message %d (%s) gave %d bytes where LIST says %lld (\"%s\")",
                              m.number, qPrintable(uidl), fetched.raw.size(), static_cast<long long>(m.size),
                              qPrintable(sanitizeServerText(QString::fromLatin1(status), 80)));
                    fetched.raw.clear();
                    fetched.unavailable = true;
                }
            }
        } catch (...) {
            return d->fail("pop3 fetch");
        }
        if (const SinkAnswer answer = sink ? sink(fetched) : SinkAnswer(true); !answer.goOn())
            return answer.endedAfter(uidl);
        ++delivered;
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
        const QSet<QString> doomed(uidls.begin(), uidls.end());
        // One DELE per message (vmime's set of several numbers is not used).
        for (const Pop3Entry& m : qAsConst(d->entries))
            if (doomed.contains(m.uidl))
                d->inbox->deleteMessages(messageSet::byNumber(size_t(m.number)));
    } catch (...) {
        return d->fail("pop3 delete");
    }
    return TransportError::none();
}

}
