/*
 * Decides how the mail list orders and groups mails, with no store involved. DateBounds turns one
 * `now` into local-midnight start times for six date groups, and bucket places an epoch time by
 * checking them from newest to oldest. lessThan orders two records by the column a sort id picks,
 * then by time and id. groupFor maps the same sort id to a group code, and groupName gives that
 * code's display text.
 */
#include "MailListLogic.h"

namespace MailListLogic {

DateBounds::DateBounds(const QDateTime& now)
{
    const QDate day = now.toLocalTime().date();
    auto start = [](const QDate& d) { return QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch(); };
    today = start(day);
    yesterday = start(day.addDays(-1));
    // dayOfWeek gives 1 for Monday to 7 for Sunday, so weeks start on Monday: a Thursday (4) goes
    // back 3 days, and a Monday stays on the same day.
    const QDate weekStart = day.addDays(1 - day.dayOfWeek());
    thisWeek = start(weekStart);
    lastWeek = start(weekStart.addDays(-7));
    const QDate monthStart(day.year(), day.month(), 1);
    thisMonth = start(monthStart);
    lastMonth = start(monthStart.addMonths(-1));
}

// The first bound reached wins, so groups never overlap even where bounds coincide. On a Monday,
// Sunday's mail is Yesterday, not Last Week, and on the 1st This Month begins at today. Times
// after `now` still count as Today.
GroupCode DateBounds::bucket(qint64 t) const
{
    if (t >= today)
        return GroupToday;
    if (t >= yesterday)
        return GroupYesterday;
    if (t >= thisWeek)
        return GroupThisWeek;
    if (t >= lastWeek)
        return GroupLastWeek;
    if (t >= thisMonth)
        return GroupThisMonth;
    if (t >= lastMonth)
        return GroupLastMonth;
    return GroupEarlier;
}

GroupCode dateBucket(qint64 timeMs, const QDateTime& now)
{
    return DateBounds(now).bucket(timeMs);
}

QString groupName(int code)
{
    switch (code) {
    case GroupStar: return QStringLiteral("Top Mail");
    case GroupToday: return QStringLiteral("Today");
    case GroupYesterday: return QStringLiteral("Yesterday");
    case GroupThisWeek: return QStringLiteral("This Week");
    case GroupLastWeek: return QStringLiteral("Last Week");
    case GroupThisMonth: return QStringLiteral("This Month");
    case GroupLastMonth: return QStringLiteral("Last Month");
    case GroupEarlier: return QStringLiteral("Earlier");
    case GroupUnread: return QStringLiteral("Unread");
    case GroupRead: return QStringLiteral("Read");
    case GroupWithAttachments: return QStringLiteral("With Attachments");
    case GroupWithoutAttachments: return QStringLiteral("Without Attachments");
    default: return QStringLiteral("All Mail");
    }
}

QString senderSortKey(const QString& from)
{
    return from.toLower();
}

// Example: "Re: FW: re: Plan" loses all three prefixes, matched case-insensitively, and becomes
// "plan".
QString subjectSortKey(const QString& subject)
{
    static const QStringList prefixes = {QStringLiteral("re:"), QStringLiteral("fw:"), QStringLiteral("fwd:"),
                                         QStringLiteral("aw:"), QStringLiteral("回复:"), QStringLiteral("回复："),
                                         QStringLiteral("转发:"), QStringLiteral("转发：")};
    QString s = subject.trimmed();
    bool again = true;
    while (again) {
        again = false;
        for (const QString& p : prefixes) {
            if (s.startsWith(p, Qt::CaseInsensitive)) {
                s = s.mid(p.size()).trimmed();
                again = true;
            }
        }
    }
    return s.toLower();
}

static int cmp(const QString& a, const QString& b)
{
    return a.compare(b);
}

// Sort ids without a case leave c at 0 and order by time, then id, alone. For sort 0, an unread a
// and a read b give 0 - 1 = -1, so unread comes first.
bool lessThan(const MailRecord& a, const MailRecord& b, int sortId, const QString& folderPathA,
              const QString& folderPathB)
{
    int c = 0;
    switch (sortId) {
    case 0: c = int(a.has(MAIL_READ)) - int(b.has(MAIL_READ)); break;        // unread first
    // The operands are swapped: a with attachments and b without give 0 - 1 = -1, so a comes
    // first.
    case 2: c = int(b.attachments > 0) - int(a.attachments > 0); break;      // with attachments first
    case 3: c = cmp(senderSortKey(a.from), senderSortKey(b.from)); break;
    case 4: {
        // Only the first recipient counts. A mail without recipients gets an empty key, which
        // sorts before every non-empty one.
        const QString ra = a.to.isEmpty() ? QString() : a.to.first().toLower();
        const QString rb = b.to.isEmpty() ? QString() : b.to.first().toLower();
        c = cmp(ra, rb);
        break;
    }
    case 5: c = cmp(subjectSortKey(a.subject), subjectSortKey(b.subject)); break;
    case 7: c = a.size < b.size ? -1 : (a.size > b.size ? 1 : 0); break;
    case 8: c = cmp(folderPathA, folderPathB); break;
    default: break;
    }
    if (c != 0)
        return c < 0;
    if (a.time != b.time)
        return a.time < b.time;
    return a.id < b.id;
}

GroupCode groupFor(const MailRecord& r, int sortId, const DateBounds& bounds)
{
    return groupFor(sortId, r.has(MAIL_READ), r.attachments > 0, r.time, bounds);
}

GroupCode groupFor(int sortId, bool read, bool attachments, qint64 timeMs, const DateBounds& bounds)
{
    // Only sort ids 0, 2 and 6 split the list. Any other gives GroupAll, and the star group never
    // comes from here.
    switch (sortId) {
    case 0: return read ? GroupRead : GroupUnread;
    case 2: return attachments ? GroupWithAttachments : GroupWithoutAttachments;
    case 6: return bounds.bucket(timeMs);
    default: return GroupAll;
    }
}

}
