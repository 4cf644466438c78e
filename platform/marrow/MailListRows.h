#pragma once
// The compact rows the current mail list is built from: the fields of each mail that the list filters,
// sorts and groups by, copied from the engine's records in one pass per folder. Re-sorting, reversing and
// searching inside the folder then walk one small array instead of every record in memory, and a search
// looks its hits up by id instead of visiting the whole folder.
#include "MailRecord.h"

#include <QHash>
#include <QString>
#include <QVector>

struct ListRow {
    qint64 time = 0;
    qint64 size = 0;
    int id = -1;
    int folder = -1;
    int account = -1;
    quint32 flags = 0;
    int senderKey = 0;
    int subjectKey = 0;
    bool attachments = false;

    static ListRow of(const MailRecord& r);
    bool has(quint32 f) const { return (flags & f) != 0; }
};

// Mail id -> a number (a row, a place in the list); -1 for ids not set. Mail ids are given out in order,
// so the ids of a list mostly fill a range: then a plain array holds them, otherwise a hash.
class IdMap {
public:
    // Forgets every id and prepares for count ids between lowest and highest.
    void reset(int lowest, int highest, int count);
    void set(int id, int value);
    int value(int id) const;

private:
    int m_lowest = 0;
    bool m_flat = true;
    QVector<int> m_array;
    QHash<int, int> m_hash;
};

namespace MailListRows {

// One mail of a list being sorted. Every sort column comes down to a number (a flag, the size, or the rank
// of a text among all texts of that column), so the full order is key, then time, then id.
struct SortItem {
    quint64 key;
    qint64 time;
    int id;
    int row;
};
void sortItems(QVector<SortItem>& items);

// Ranks of texts in QString::compare order: equal texts get equal ranks.
QVector<quint32> rankTexts(const QVector<QString>& texts);

}
