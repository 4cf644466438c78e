#include "net/Pop3Session.h"

#include "net/OperationGuard.h"
#include "net/VmimeService.h"
#include "tessel/Log.h"

#include <QCryptographicHash>
#include <QHash>

#include <stdexcept>
#include <vmime/vmime.hpp>
#include <vmime/net/pop3/POP3Command.hpp>
#include <vmime/net/pop3/POP3Connection.hpp>
#include <vmime/net/pop3/POP3Response.hpp>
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

// How long the polite end of a session (RSET, QUIT) may wait for each answer: a server that stalls there has
// nothing left to give us, and a QUIT whose answer is lost leaves its deletions to the next receive.
constexpr int kLogoutSeconds = 5;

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

// Sizes count CRLF line ends (RFC 1939); servers that keep bare LF lines count them either way. A length is
// taken only under a way of counting that the body's own bytes show, and only when it matches exactly:
// - a body whose line ends are all CRLF (as Dovecot sends every message): its bytes as they came;
// - a body whose every line but the last ends in a bare LF (a server that keeps and sends LF lines; the
//   last line end is the CRLF before the end line): each bare LF counted as CRLF or as one byte;
// - any body: its bytes as they came, or without its last CRLF, which a server adds to a message that has
//   no last line end and does not count (Dovecot does so). A cut body is never longer than the message.
// Counting CRLF as one byte is not taken for a CRLF body, nor the bytes as they came for a body of bare LF
// lines: under them a body cut at a line end, or one or two bytes short of a message without a last line
// end, would match the size the whole message has.
bool pop3RetrievedWhole(const QByteArray& raw, qint64 listed, const QByteArray& status)
{
    qint64 crlfs = 0;
    qint64 bareLfs = 0;
    for (int i = raw.indexOf('\n'); i >= 0; i = raw.indexOf('\n', i + 1)) {
        if (i > 0 && raw.at(i - 1) == '\r')
            ++crlfs;
        else
            ++bareLfs;
    }
    const qint64 bytes = raw.size();
    const bool endsWithCrlf = raw.endsWith("\r\n");
    const bool bareLfLines = bareLfs > 0 && crlfs == 1 && endsWithCrlf;
    const auto agrees = [&](qint64 size) {
        if (endsWithCrlf && size == bytes - 2)
            return true;
        if (!bareLfLines)
            return size == bytes;
        return size == bytes + bareLfs || size == bytes - 2 + bareLfs || size == bytes - 1;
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

struct Pop3Session::Private {
    explicit Private(const ServerConfig& config) : service(config, Protocol::Pop3) {}

    VmimeService service;
    vmime::shared_ptr<folder> inbox;
    QList<Pop3Entry> entries;          // listed once per session: numbers are stable until QUIT
    QHash<QString, int> listedTimes;   // unique-id -> how many messages the listing gives it
    QHash<QString, int> handed;        // name handed to the sink in this session -> its message number
    bool listed = false;

    void reset()
    {
        inbox.reset();
        entries.clear();
        listedTimes.clear();
        handed.clear();
        listed = false;
    }

    vmime::shared_ptr<vmime::net::pop3::POP3Connection> connection() const
    {
        return vmime::dynamicCast<vmime::net::pop3::POP3Store>(service.store())->getConnection();
    }

    // The polite end of a session waits a few seconds for each answer, not the idle limit of a transfer.
    void boundLogout() { service.guard().limitIdle(kLogoutSeconds); }

    TransportError fail(const char* operation)
    {
        TransportError e = service.errorFromCurrentException(operation);
        // The session state is unknown now. Only messages the sink accepted were ever marked for deletion,
        // so whether the QUIT of the disconnect reaches the server or not, nothing is lost. A server that
        // stalled is not asked for more: the line is closed, which undoes the marks as RSET would.
        if (e.code == TransportErrorCode::Timeout) {
            try {
                if (auto store = vmime::dynamicCast<vmime::net::pop3::POP3Store>(service.store()))
                    if (auto conn = store->getConnection())
                        if (auto sock = conn->getSocket())
                            sock->disconnect();
            } catch (...) {
            }
        }
        boundLogout();
        try {
            reset();
        } catch (...) {
        }
        service.disconnect();
        return e;
    }

    TransportError notConnected() const
    {
        return TransportError::make(TransportErrorCode::ConnectionLost,
                                    QStringLiteral("Not connected to %1.").arg(service.config().host));
    }

    // RFC 6856: a server that offers UTF8 hands a client that did not ask for it a notice in place of a
    // message whose headers are 8-bit (Courier does), whose length LIST does not give. Asked for once after
    // the login; a server that refuses it is read as before (the length check keeps such a notice out).
    void speakUtf8()
    {
        bool offered = false;
        vmime::net::pop3::POP3Command::CAPA()->send(connection());
        try {
            const QByteArray capabilities = readMultiline(connection(), "CAPA", 64 * 1024, "the CAPA answer is too long");
            for (const QByteArray& line : capabilities.split('\n'))
                if (line.trimmed().split(' ').value(0).toUpper() == "UTF8")
                    offered = true;
        } catch (const vmime::exceptions::command_error&) {
            return;   // no CAPA after the login: nothing is offered
        }
        if (!offered)
            return;
        vmime::net::pop3::POP3Command::createCommand("UTF8")->send(connection());
        const auto answer = vmime::net::pop3::POP3Response::readResponse(connection());
        if (!answer->isSuccess())
            LOG_INFO(1, "pop3: the server offers UTF8 but refused it: %s",
                     qPrintable(sanitizeServerText(QString::fromStdString(answer->getFirstLine()), 80)));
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
        listedTimes.clear();
        const size_t count = inbox->getMessageCount();   // STAT, when the folder was opened
        if (count > 0) {
            const std::vector<std::string> sizes = readListing(connection(), false, count);
            const std::vector<std::string> uidls = readListing(connection(), true, count);
            QList<Pop3Entry> out;
            for (size_t i = 0; i < count; ++i) {
                out.append({int(i + 1), QString::fromStdString(uidls[i]), QByteArray::fromStdString(sizes[i]).toLongLong()});
                ++listedTimes[out.last().uidl];
            }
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
    d->service.guard().limitIdle(d->service.config().timeoutSeconds);
    TransportError e = d->service.connect();
    if (!e.ok())
        return e;
    d->service.beginOperation();
    try {
        d->speakUtf8();
    } catch (...) {
        return d->fail("pop3 utf8");
    }
    return TransportError::none();
}

TransportError Pop3Session::disconnect()
{
    if (!d->service.isConnected()) {
        d->reset();
        return TransportError::none();
    }
    d->service.beginOperation();
    d->boundLogout();
    try {
        if (d->inbox && d->inbox->isOpen())
            d->inbox->close(true);   // true: keep the deletions (vmime sends RSET otherwise)
        d->reset();
        // QUIT is sent and its answer read here: vmime's own logout passes over an answer that never came, and
        // only that answer says the session's deletions were made.
        const auto conn = d->connection();
        vmime::net::pop3::POP3Command::QUIT()->send(conn);
        const auto answer = vmime::net::pop3::POP3Response::readResponse(conn);
        if (!answer->isSuccess())
            throw vmime::exceptions::command_error("QUIT", answer->getFirstLine());
        conn->getSocket()->disconnect();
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

TransportError Pop3Session::listMessages(Pop3Listing* listing)
{
    *listing = Pop3Listing::failed(QStringLiteral("not listed"));
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->ensureListed();
    } catch (...) {
        const TransportError e = d->fail("pop3 list");
        *listing = Pop3Listing::failed(e.message);
        return e;
    }
    *listing = Pop3Listing::complete(d->entries);
    return TransportError::none();
}

QStringList Pop3Session::sharedUidls() const
{
    QStringList out;
    for (auto it = d->listedTimes.cbegin(); it != d->listedTimes.cend(); ++it)
        if (it.value() > 1)
            out << it.key();
    out.sort();
    return out;
}

QString Pop3Session::twinName(const QString& uidl, const QByteArray& raw)
{
    return uidl + QLatin1Char(' ')
        + QString::fromLatin1(QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex());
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
    const QList<Pop3Entry> entries = d->entries;
    for (const Pop3Entry& m : entries) {
        const QString uidl = m.uidl;
        // A unique-id listed for several messages says which of them is stored here no more than the bytes
        // do: each is fetched, and known by its unique-id and its bytes.
        const bool twin = d->listedTimes.value(uidl) > 1;
        // A message without UIDL cannot be told apart from the next time: leave it rather than duplicate it.
        if (uidl.isEmpty() || (!twin && knownUidls.contains(uidl)))
            continue;
        if (maxCount >= 0 && delivered >= maxCount)
            break;
        FetchedMessage fetched;
        fetched.uidl = uidl;
        fetched.size = m.size;
        d->service.beginOperation();
        try {
            if (fetched.size > d->service.config().maxMessageBytes) {
                fetched.tooLarge = true;
                if (twin)
                    fetched.uidl = uidl + QStringLiteral(" large-%1").arg(m.size);
            } else {
                QByteArray status;
                fetched.raw = retrieve(d->connection(), size_t(m.number), d->service.config().maxMessageBytes,
                                       &status);
                // Nothing, or not the length LIST (and the reply's "n octets") gave: what came is not the
                // message, and nothing of it is kept.
                if (fetched.raw.isEmpty() || !pop3RetrievedWhole(fetched.raw, m.size, status)) {
                    LOG_ERROR(1, "pop3: RETR of message %d (%s) gave %d bytes where LIST says %lld (\"%s\")",
                              m.number, qPrintable(uidl), fetched.raw.size(), static_cast<long long>(m.size),
                              qPrintable(sanitizeServerText(QString::fromLatin1(status), 80)));
                    fetched.raw.clear();
                    fetched.unavailable = true;
                } else if (twin) {
                    fetched.uidl = twinName(uidl, fetched.raw);
                }
            }
        } catch (...) {
            return d->fail("pop3 fetch");
        }
        if (twin && !fetched.unavailable && (knownUidls.contains(fetched.uidl) || d->handed.contains(fetched.uidl)))
            continue;
        if (!fetched.unavailable)
            d->handed.insert(fetched.uidl, m.number);
        if (const SinkAnswer answer = sink ? sink(fetched) : SinkAnswer(true); !answer.goOn())
            return answer.endedAfter(uidl);
        ++delivered;
    }
    return TransportError::none();
}

TransportError Pop3Session::deleteMessages(const marrow::WholeRead&, const QStringList& uidls, QStringList* marked)
{
    if (!isConnected())
        return d->notConnected();
    d->service.beginOperation();
    try {
        d->ensureListed();
        QHash<QString, int> alone;   // unique-id -> the one message the listing gives it
        for (const Pop3Entry& m : qAsConst(d->entries))
            if (d->listedTimes.value(m.uidl) == 1)
                alone.insert(m.uidl, m.number);
        QSet<int> done;
        // One DELE per message (vmime's set of several numbers is not used).
        for (const QString& name : uidls) {
            const int number = d->handed.value(name, alone.value(name, 0));
            if (number <= 0 || done.contains(number))
                continue;
            d->inbox->deleteMessages(messageSet::byNumber(size_t(number)));
            done.insert(number);
            if (marked)
                *marked << name;
        }
    } catch (...) {
        return d->fail("pop3 delete");
    }
    return TransportError::none();
}

}
