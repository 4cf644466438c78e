#include "SortKeyTable.h"

#include <QMutexLocker>

#include <algorithm>
#include <iterator>

SortKeyTable::SortKeyTable()
{
    intern(QString());
}

int SortKeyTable::intern(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    return internLocked(key);
}

std::vector<int> SortKeyTable::internAll(const std::vector<QString>& keys)
{
    std::vector<int> out;
    out.reserve(keys.size());
    QMutexLocker lock(&m_mutex);
    for (const QString& key : keys)
        out.push_back(internLocked(key));
    return out;
}

int SortKeyTable::internLocked(const QString& key)
{
    // Empty and null keys are one key.
    const QString k = key.isEmpty() ? QString() : key;
    auto it = m_handles.constFind(k);
    if (it != m_handles.cend())
        return *it;
    const int handle = m_keys.size();
    m_keys.append(k);
    m_handles.insert(k, handle);
    m_unsorted.append(handle);
    return handle;
}

QString SortKeyTable::key(int handle) const
{
    QMutexLocker lock(&m_mutex);
    return handle >= 0 && handle < m_keys.size() ? m_keys.at(handle) : QString();
}

int SortKeyTable::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_keys.size();
}

QVector<quint32> SortKeyTable::ranks() const
{
    QMutexLocker lock(&m_mutex);
    if (m_unsorted.isEmpty())
        return m_ranks;
    auto byKey = [this](int a, int b) { return m_keys.at(a).compare(m_keys.at(b)) < 0; };
    // Only the new keys are sorted; the rest is a merge.
    std::sort(m_unsorted.begin(), m_unsorted.end(), byKey);
    QVector<int> merged;
    merged.reserve(m_sorted.size() + m_unsorted.size());
    std::merge(m_sorted.cbegin(), m_sorted.cend(), m_unsorted.cbegin(), m_unsorted.cend(), std::back_inserter(merged),
               byKey);
    m_sorted = merged;
    m_unsorted.clear();
    m_ranks.resize(m_keys.size());
    for (int i = 0; i < m_sorted.size(); ++i)
        m_ranks[m_sorted.at(i)] = quint32(i);
    return m_ranks;
}

void SharedTexts::share(QString& text)
{
    if (text.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    auto it = m_texts.constFind(text);
    if (it == m_texts.cend())
        m_texts.insert(text);
    else
        text = *it;
}

void SharedTexts::share(QStringList& list)
{
    if (list.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    auto it = m_lists.constFind(list);
    if (it != m_lists.cend()) {
        list = *it;
        return;
    }
    // A new list: its addresses may be known from other lists.
    for (QString& address : list) {
        auto t = m_texts.constFind(address);
        if (t == m_texts.cend())
            m_texts.insert(address);
        else
            address = *t;
    }
    m_lists.insert(list);
}
