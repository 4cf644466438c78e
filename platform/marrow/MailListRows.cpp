/*
 * Turns mail records into compact rows and gives the helpers that sort and look them up.
 * ListRow::of copies the fields the list sorts and groups by, reducing the attachment count to a
 * flag. IdMap maps mail ids to numbers through an array offset by the lowest id when ids are
 * dense, and through a hash otherwise; reset must run before set or value. rankTexts turns a text
 * column into ranks that can serve as SortItem keys for sortItems.
 */
#include "MailListRows.h"

#include <algorithm>

ListRow ListRow::of(const MailRecord& r)
{
    ListRow row;
    row.time = r.time;
    row.size = r.size;
    row.id = r.id;
    row.folder = r.folder;
    row.account = r.account;
    row.flags = r.flags;
    row.senderKey = r.senderKey;
    row.subjectKey = r.subjectKey;
    row.attachments = r.attachments > 0;
    return row;
}

void IdMap::reset(int lowest, int highest, int count)
{
    m_array.clear();
    m_hash.clear();
    m_lowest = lowest;
    // Computed in 64 bits so highest - lowest cannot overflow an int. Example: ids 1000..1999 for
    // 500 mails give a range of 1000, within 4*500+4096, so a 1000-slot array is used. A range of
    // 0 or less, as when highest < lowest, leaves the array empty.
    const qint64 range = qint64(highest) - lowest + 1;
    // A range at most a few times the count (and a small one always) costs little more than a hash.
    m_flat = range <= 0 || range <= 4 * qint64(count) + 4096;
    if (m_flat && range > 0)
        m_array.fill(-1, int(range));
    else if (!m_flat)
        m_hash.reserve(count);
}

void IdMap::set(int id, int value)
{
    if (!m_flat) {
        m_hash.insert(id, value);
        return;
    }
    // In array mode an id outside the reset range is dropped, and value later reads -1 for it.
    const qint64 at = qint64(id) - m_lowest;
    if (at >= 0 && at < m_array.size())
        m_array[int(at)] = value;
}

int IdMap::value(int id) const
{
    if (!m_flat)
        return m_hash.value(id, -1);
    const qint64 at = qint64(id) - m_lowest;
    return at >= 0 && at < m_array.size() ? m_array.at(int(at)) : -1;
}

namespace MailListRows {

void sortItems(QVector<SortItem>& items)
{
    std::sort(items.begin(), items.end(), [](const SortItem& a, const SortItem& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.time != b.time)
            return a.time < b.time;
        return a.id < b.id;
    });
}

// Example: ["b","a","b"] gives keys ["b","a"] and slots [0,1,0]. The sorted order [1,0] gives
// ranks [1,0] per key, so the output is [1,0,1].
QVector<quint32> rankTexts(const QVector<QString>& texts)
{
    // Each distinct text is sorted once; a thousand mails to one address share its rank.
    QHash<QString, int> distinct;
    QVector<int> slot(texts.size());
    QVector<QString> keys;
    for (int i = 0; i < texts.size(); ++i) {
        auto it = distinct.constFind(texts.at(i));
        if (it == distinct.cend()) {
            it = distinct.insert(texts.at(i), keys.size());
            keys.append(texts.at(i));
        }
        slot[i] = *it;
    }
    QVector<int> order(keys.size());
    for (int k = 0; k < keys.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.at(a).compare(keys.at(b)) < 0; });
    QVector<quint32> rankOfKey(keys.size());
    for (int r = 0; r < order.size(); ++r)
        rankOfKey[order.at(r)] = quint32(r);
    QVector<quint32> out(texts.size());
    for (int i = 0; i < texts.size(); ++i)
        out[i] = rankOfKey.at(slot.at(i));
    return out;
}

}
