#pragma once
// The sort keys of the mail list (lower-case sender, subject without reply prefixes), each distinct key
// stored once with its place in the order of all keys. Sorting a list by a text column then compares
// two integers per pair instead of two strings, and a thousand mails from one sender share one key.
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class SortKeyTable {
public:
    SortKeyTable();
    // The handle of key: the same key always gives the same handle. Handle 0 is the empty key, so a
    // record that never got keys sorts like one with empty keys.
    int intern(const QString& key);
    // The handles of many keys at once (one lock), in their order.
    std::vector<int> internAll(const std::vector<QString>& keys);
    QString key(int handle) const;
    int size() const;
    // rank[handle] for every handle: keys in QString::compare order get ascending ranks, and equal
    // ranks mean equal keys. Keys added since the last call are merged in first.
    QVector<quint32> ranks() const;

private:
    int internLocked(const QString& key);

    mutable QMutex m_mutex;
    QHash<QString, int> m_handles;
    QVector<QString> m_keys;              // by handle
    mutable QVector<int> m_sorted;        // handles in key order
    mutable QVector<int> m_unsorted;      // handles added since the last ranks()
    mutable QVector<quint32> m_ranks;     // by handle
};

// The sender and recipient texts of the mails in memory, each distinct one kept once: most mail comes
// from a few hundred correspondents to the same few addresses, so the records share these texts
// instead of holding a copy each.
class SharedTexts {
public:
    // Replaces each text of r's sender and recipient fields with the kept equal one (keeping it first).
    void share(QString& text);
    void share(QStringList& list);

private:
    QMutex m_mutex;
    QSet<QString> m_texts;
    QSet<QStringList> m_lists;
};
