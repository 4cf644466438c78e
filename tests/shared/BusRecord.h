#pragma once
// What engine threads hand over on the bus, kept under a lock: the bus calls its subscribers on the thread
// that raised the event, while the test reads the record on its own thread.
#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace EngineTest {

template <class T>
class BusRecord {
public:
    void add(const T& value)
    {
        QMutexLocker locker(&m_mutex);
        m_items << value;
    }
    // A copy of what came so far, in order.
    QList<T> items() const
    {
        QMutexLocker locker(&m_mutex);
        return m_items;
    }
    int size() const { return items().size(); }
    bool isEmpty() const { return size() == 0; }
    bool contains(const T& value) const { return items().contains(value); }
    int count(const T& value) const { return items().count(value); }
    // The first or last item; a default value when none came.
    T first() const
    {
        const QList<T> all = items();
        return all.isEmpty() ? T() : all.first();
    }
    T last() const
    {
        const QList<T> all = items();
        return all.isEmpty() ? T() : all.last();
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_items.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<T> m_items;
};

} // namespace EngineTest
