/*
 * Maps our message flag bits to vmime's and back through one shared table. It also turns UID lists
 * into vmime message sets and back, and caps how many bytes a downloaded message may take in
 * memory.
 */
#include "net/VmimeHelpers.h"

#include <stdexcept>

namespace marrow::net {

namespace {
const QList<QPair<int, int>>& flagPairs()
{
    // Both directions read this one table, so a pair added here is converted both ways; bits that
    // have no pair are dropped in either direction.
    static const QList<QPair<int, int>> pairs = {
        {FlagSeen, vmime::net::message::FLAG_SEEN},
        {FlagFlagged, vmime::net::message::FLAG_MARKED},
        {FlagAnswered, vmime::net::message::FLAG_REPLIED},
        {FlagDeleted, vmime::net::message::FLAG_DELETED},
        {FlagDraft, vmime::net::message::FLAG_DRAFT},
    };
    return pairs;
}
}

int flagsFromVmime(int vmimeFlags)
{
    // A negative value also means no flags are known, and gives no flags rather than stray bits.
    if (vmimeFlags < 0 || vmimeFlags == 9999 /* vmime: flags not fetched */)
        return 0;
    // Example: FLAG_SEEN | FLAG_DELETED from vmime gives FlagSeen | FlagDeleted.
    int out = 0;
    for (const auto& p : flagPairs())
        if (vmimeFlags & p.second)
            out |= p.first;
    return out;
}

int flagsToVmime(int flags)
{
    int out = 0;
    for (const auto& p : flagPairs())
        if (flags & p.first)
            out |= p.second;
    return out;
}

vmime::net::messageSet uidSet(const QList<quint32>& uids)
{
    std::vector<vmime::net::message::uid> list;
    list.reserve(size_t(uids.size()));
    for (quint32 u : uids)
        list.push_back(vmime::net::message::uid(std::to_string(u)));
    return vmime::net::messageSet::byUID(list);
}

quint32 uidValue(const vmime::net::message::uid& uid)
{
    bool ok = false;
    const qulonglong v = QString::fromStdString(static_cast<std::string>(uid)).toULongLong(&ok);
    // Text that is not a number, or a number above 32 bits, gives 0, which is not a valid IMAP
    // UID; UidCollector skips a range that starts at 0.
    return ok && v <= 0xffffffffULL ? quint32(v) : 0;
}

namespace {
class UidCollector : public vmime::net::messageSetEnumerator {
public:
    UidCollector(QList<quint32>* out, int limit) : m_out(out), m_limit(limit) {}
    // Sequence-number ranges carry no UIDs, so they add nothing.
    void enumerateNumberMessageRange(const vmime::net::numberMessageRange&) override {}
    void enumerateUIDMessageRange(const vmime::net::UIDMessageRange& range) override
    {
        const quint32 first = uidValue(range.getFirst());
        quint32 last = uidValue(range.getLast());
        if (first == 0)
            return;
        // A last that failed to parse (0), or one before first, shrinks the range to first alone.
        if (last < first)
            last = first;
        // The counter is 64-bit so that a range ending at 0xffffffff stops instead of wrapping.
        // The limit counts every UID collected so far, across all ranges. Range 5..7 gives 5, 6,
        // 7; with limit 2 it gives 5, 6.
        for (quint64 u = first; u <= last && m_out->size() < m_limit; ++u)
            m_out->append(quint32(u));
    }

private:
    QList<quint32>* m_out;
    int m_limit;
};
}

QList<quint32> uidsOf(const vmime::net::messageSet& set, int limit)
{
    QList<quint32> out;
    UidCollector collector(&out, limit);
    set.enumerate(collector);
    return out;
}

void LimitedByteSink::writeImpl(const vmime::byte_t* const data, const size_t count)
{
    // Summed in 64 bits so a huge count cannot overflow. The throw comes before appending, so the
    // buffer never grows past the limit.
    if (qint64(m_out->size()) + qint64(count) > m_limit)
        throw std::length_error("the message is larger than allowed or than the server announced");
    m_out->append(reinterpret_cast<const char*>(data), int(count));
}

}
