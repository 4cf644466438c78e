#include "MailListLogic.h"

namespace MailListLogic {

GroupCode dateBucket(qint64 timeMs, const QDateTime& now)
{
    const QDate today = now.date();
    const QDate d = QDateTime::fromMSecsSinceEpoch(timeMs).toLocalTime().date();
    if (d >= today)
        return GroupToday;
    if (d == today.addDays(-1))
        return GroupYesterday;
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    if (d >= weekStart)
        return GroupThisWeek;
    if (d >= weekStart.addDays(-7))
        return GroupLastWeek;
    const QDate monthStart(today.year(), today.month(), 1);
    if (d >= monthStart)
        return GroupThisMonth;
    if (d >= monthStart.addMonths(-1))
        return GroupLastMonth;
    return GroupEarlier;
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

static int cmp(const QString& a, const QString& b)
{
    return a.compare(b);
}

bool lessThan(const MailRecord& a, const MailRecord& b, int sortId, const QString& folderPathA,
              const QString& folderPathB)
{
    int c = 0;
    switch (sortId) {
    case 0: c = int(a.has(MAIL_READ)) - int(b.has(MAIL_READ)); break;        // unread first
    case 2: c = int(b.attachments > 0) - int(a.attachments > 0); break;      // with attachments first
    case 3: c = cmp(a.senderKey, b.senderKey); break;
    case 4: {
        const QString ra = a.to.isEmpty() ? QString() : a.to.first().toLower();
        const QString rb = b.to.isEmpty() ? QString() : b.to.first().toLower();
        c = cmp(ra, rb);
        break;
    }
    case 5: c = cmp(a.subjectKey, b.subjectKey); break;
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

GroupCode groupFor(const MailRecord& r, int sortId, const QDateTime& now)
{
    switch (sortId) {
    case 0: return r.has(MAIL_READ) ? GroupRead : GroupUnread;
    case 2: return r.attachments > 0 ? GroupWithAttachments : GroupWithoutAttachments;
    case 6: return dateBucket(r.time, now);
    default: return GroupAll;
    }
}

}
