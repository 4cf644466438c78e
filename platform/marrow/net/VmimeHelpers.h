#pragma once
// Small conversions between vmime's types and ours, shared by the IMAP and POP3 sessions.
#include "net/RemoteTypes.h"

#include <vmime/net/folder.hpp>
#include <vmime/net/message.hpp>
#include <vmime/net/messageSet.hpp>
#include <vmime/utility/outputStream.hpp>

namespace marrow::net {

int flagsFromVmime(int vmimeFlags);
int flagsToVmime(int flags);

vmime::net::messageSet uidSet(const QList<quint32>& uids);
// UIDs named by a message set (ranges expanded, at most `limit` of them); empty for sequence-number sets.
QList<quint32> uidsOf(const vmime::net::messageSet& set, int limit = 100000);
quint32 uidValue(const vmime::net::message::uid& uid);

// Collects a message into memory; throws std::length_error past the limit, so a server that sends more
// than it announced ends the operation instead of filling memory.
class LimitedByteSink : public vmime::utility::outputStream {
public:
    LimitedByteSink(QByteArray* out, qint64 limit) : m_out(out), m_limit(limit) {}
    void flush() override {}

protected:
    void writeImpl(const vmime::byte_t* const data, const size_t count) override;

private:
    QByteArray* m_out;
    qint64 m_limit;
};

}
