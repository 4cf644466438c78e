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

using vmime::net::fetchAttributes;
using vmime::net::folder;
using vmime::net::message;
using vmime::net::messageSet;
using MessageList = std::vector<vmime::shared_ptr<message>>;

namespace {

// Reads the reply to RETR ourselves: vmime 0.9.2 removes the stuffed dot only from the first dot-line of
// each received chunk, which corrupts every later line that starts with a dot. The command itself and
// the connection stay vmime's; only the multi-line framing (RFC 1939, 3) is undone here.
QByteArray retrieve(const vmime::shared_ptr<vmime::net::pop3::POP3Connection>& conn, size_t number, qint64 limit)
{
    vmime::net::pop3::POP3Command::RETR(number)->send(conn);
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
                    throw vmime::exceptions::invalid_response("RETR", data.substr(0, 200));
                continue;
            }
            if (data.compare(0, 3, "+OK") != 0)
                throw vmime::exceptions::command_error("RETR", data.substr(0, eol));
            bodyStart = eol + 2;
        }
        if (qint64(data.size() - bodyStart) > limit + 1024)
            throw std::length_error("the message is larger than allowed or than the server announced");
        // The terminator is a line holding a single dot; an empty message has it right away.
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

}

struct Pop3Session::Private {
    explicit Private(const ServerConfig& config) : service(config, Protocol::Pop3) {}

    VmimeService service;
    vmime::shared_ptr<folder> inbox;
    MessageList messages;      // listed once per session: numbers are stable until QUIT
    bool listed = false;

    void reset()
    {
        inbox.reset();
        messages.clear();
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
        messages.clear();
        const size_t count = inbox->getMessageCount();
        if (count > 0) {
            messages = inbox->getMessages(messageSet::byNumber(1, count));
            inbox->fetchMessages(messages, fetchAttributes(fetchAttributes::UID | fetchAttributes::SIZE));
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
        QList<Pop3Entry> out;
        for (const auto& m : d->messages)
            out.append({int(m->getNumber()), QString::fromStdString(static_cast<std::string>(m->getUID())),
                        qint64(m->getSize())});
        *entries = out;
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
    for (const auto& m : d->messages) {
        const QString uidl = QString::fromStdString(static_cast<std::string>(m->getUID()));
        // A message without UIDL cannot be told apart from the next time: leave it rather than duplicate it.
        if (uidl.isEmpty() || knownUidls.contains(uidl) || seenNow.contains(uidl))
            continue;
        if (maxCount >= 0 && delivered >= maxCount)
            break;
        seenNow.insert(uidl);
        FetchedMessage fetched;
        fetched.uidl = uidl;
        fetched.size = qint64(m->getSize());
        d->service.beginOperation();
        try {
            if (fetched.size > d->service.config().maxMessageBytes) {
                fetched.tooLarge = true;
            } else {
                auto store = vmime::dynamicCast<vmime::net::pop3::POP3Store>(d->service.store());
                fetched.raw = retrieve(store->getConnection(), m->getNumber(), d->service.config().maxMessageBytes);
            }
        } catch (...) {
            return d->fail("pop3 fetch");
        }
        if (sink && !sink(fetched))
            return TransportError::make(TransportErrorCode::Stopped,
                                        QStringLiteral("Receiving stopped after message %1.").arg(uidl));
        ++delivered;
        if (deleteFetched && !fetched.tooLarge) {
            try {
                d->inbox->deleteMessages(messageSet::byNumber(m->getNumber()));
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
        for (const auto& m : d->messages)
            if (uidls.contains(QString::fromStdString(static_cast<std::string>(m->getUID()))))
                numbers.push_back(m->getNumber());
        if (!numbers.empty())
            d->inbox->deleteMessages(messageSet::byNumber(numbers));
    } catch (...) {
        return d->fail("pop3 delete");
    }
    return TransportError::none();
}

}
