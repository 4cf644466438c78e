#pragma once
// Pure pieces of the current mail list: date buckets, group names and the sort order, so tests can
// check them without a store.
#include "MailRecord.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace MailListLogic {

enum GroupCode {
    GroupStar = 0,
    GroupToday = 1,
    GroupYesterday = 2,
    GroupThisWeek = 3,
    GroupLastWeek = 4,
    GroupThisMonth = 5,
    GroupLastMonth = 6,
    GroupEarlier = 7,
    GroupUnread = 10,
    GroupRead = 11,
    GroupWithAttachments = 12,
    GroupWithoutAttachments = 13,
    GroupAll = 20
};

// Start times (ms since the epoch) of the date groups seen from `now`, computed once per list build so
// that grouping compares numbers instead of converting every mail time to local time.
struct DateBounds {
    qint64 today = 0, yesterday = 0, thisWeek = 0, lastWeek = 0, thisMonth = 0, lastMonth = 0;
    explicit DateBounds(const QDateTime& now);
    GroupCode bucket(qint64 timeMs) const;
};

// The date group of a mail time (ms since the epoch) seen from `now` (local time).
GroupCode dateBucket(qint64 timeMs, const QDateTime& now);
QString groupName(int code);

// The texts the list sorts by: the sender in lower case, and the subject in lower case without its
// reply and forward prefixes.
QString senderSortKey(const QString& from);
QString subjectSortKey(const QString& subject);

// Strict weak order of two mails for a sort id, ascending; ties fall back to time, then id.
bool lessThan(const MailRecord& a, const MailRecord& b, int sortId, const QString& folderPathA = QString(),
              const QString& folderPathB = QString());
// The group code of a mail when the list is sorted by sortId (the star group is decided separately).
GroupCode groupFor(const MailRecord& r, int sortId, const DateBounds& bounds);
// The same from the fields it depends on.
GroupCode groupFor(int sortId, bool read, bool attachments, qint64 timeMs, const DateBounds& bounds);

// How many starred mails the top group shows while it shows only the recent ones.
constexpr int kRecentStarLimit = 5;

}
