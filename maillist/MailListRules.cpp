/*
 * Turns mail list data into texts, widths, sort ids, action states and drag bytes with no widget
 * involved; the view applies the results. The width rules share the same fixed column sizes (time
 * 170, size 60, folder 130, scroll bar 16, subject room 150), so the time, section and
 * first-column limits agree on what the other columns take.
 */
#include "MailListRules.h"

#include "gantry/Action.h"
#include "marrow/MarrowTypes.h"

#include <QDataStream>
#include <QFont>
#include <QFontMetrics>
#include <QIODevice>
#include <QLocale>
#include <QRect>

namespace MailListRules {

const char* const kMailIdsMime = "application/x-emailIDs";

// The yesterday test runs before the same-year test, so on a year's first day the previous day's
// mail still reads yesterdayText, while a mail from that day a year back fails the year test and
// gets yyyy/MM/dd.
QString twoLineDateText(const QDateTime& time, const QDate& today, const QString& yesterdayText)
{
    const QDate day = time.date();
    if (day == today)
        return time.toString(QStringLiteral("hh:mm"));
    if (day == today.addDays(-1))
        return yesterdayText;
    if (day.year() == today.year())
        return time.toString(QStringLiteral("MM/dd"));
    return time.toString(QStringLiteral("yyyy/MM/dd"));
}

QString columnTimeText(const QDateTime& time)
{
    return QLocale().toString(time, QStringLiteral("yyyy/MM/dd(dddd)hh:mm"));
}

int timeColumnWidth(const QFont& font)
{
    QFont bold(font);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    // One week with two-digit months, days and hours: every weekday name of the language.
    for (int day = 0; day < 7; ++day)
        widest = qMax(widest, metrics.horizontalAdvance(columnTimeText(QDateTime(QDate(2026, 12, 21 + day), QTime(23, 58)))));
    // The text starts 10 pixels into the cell; as much again keeps it off the next column.
    return qMax(170, widest + 20);
}

// Example: view 1000, no folder column, first column 230: room = 1000 − (230 + 60 + 16 + 150) =
// 544, so a needed 190 is returned; at view 600 room is 144, under the floor, so 170.
int fittedTimeColumnWidth(int viewWidth, bool showFolderColumn, int firstColumn, int needed)
{
    const int room = viewWidth - (firstColumn + 60 + (showFolderColumn ? 130 : 0) + 16 + 150);
    return qBound(170, room, qMax(170, needed));
}

int headerClickSortId(int x, int section)
{
    if (x <= 20)
        return SORT_READ;
    if (x <= 60)
        return -1;
    switch (section) {
    case 3: return SORT_TIME;
    case 4: return SORT_SIZE;
    case 5: return SORT_FOLDER;
    default: return -1;
    }
}

// With nothing selected, a fixed list of ids is set false and returned alone. Otherwise both
// enabled and disabled entries are listed; two mails in the archive: reply, forward, contact
// mails, delete, spam, read, star and move off, copy on.
QMap<int, bool> selectionActionStates(int t, int n, bool inUsualFolder)
{
    QMap<int, bool> s;
    if (n <= 0) {
        for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 19, 21, 25})
            s[id] = false;
        return s;
    }
    s[ACTION_DELETE] = t != MF_DELETED;
    s[ACTION_LABEL] = true;
    s[ACTION_COMPLETELY_DELETE] = true;
    s[ACTION_SPAM] = true;
    s[ACTION_MARK_READ] = true;
    s[ACTION_MARK_STAR] = true;
    s[ACTION_MOVE_TO_FOLDER] = !inUsualFolder;
    s[ACTION_COPY_TO_FOLDER] = !inUsualFolder;
    s[ACTION_EXPORT_MAIL] = true;
    const bool one = n == 1;
    for (int id : {ACTION_REPLY, ACTION_REPLY_ALL, ACTION_FORWARD, ACTION_OPEN_NEW_WINDOW})
        s[id] = one;
    s[ACTION_VIEW_CONTACT_MAILS] = one && t != MF_DRAFTS;
    if (t == MF_ARCHIVE) {
        for (int id : {ACTION_SPAM, ACTION_MARK_READ, ACTION_MARK_STAR, ACTION_MOVE_TO_FOLDER, ACTION_DELETE})
            s[id] = false;
        s[ACTION_COPY_TO_FOLDER] = true;
    }
    return s;
}

const char* spamActionText(int folderType)
{
    // Translated by the list view, which shows it.
    return folderType == MF_JUNK ? QT_TRANSLATE_NOOP("MailListView", "Non Spam") : QT_TRANSLATE_NOOP("MailListView", "Spam");
}

QByteArray encodeMailIds(const QVector<int>& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (int id : ids)
        out << qint32(id);
    return bytes;
}

// Example: ten bytes give two ids; the last two bytes fail the read, leave a non-Ok status and are
// dropped. An empty payload gives no ids.
QVector<int> decodeMailIds(const QByteArray& payload)
{
    QVector<int> ids;
    QDataStream in(payload);
    while (!in.atEnd()) {
        qint32 id = 0;
        in >> id;
        if (in.status() != QDataStream::Ok)
            break;   // a trailing partial id is no id
        ids << id;
    }
    return ids;
}

// Example: row top 100, height 41: height / 2 is 20, so y 121 is the lower half and y 120 the
// upper.
bool isLowerHalf(int y, const QRect& rowRect)
{
    return y - rowRect.top() > rowRect.height() / 2;
}

// Example: view 1000 without folder column: 770 is over 40, so 730. View 250: 20 stays 20. View
// 200: -30 becomes 1, so the maximum stays positive.
int maxSectionWidth(int viewWidth, bool showFolderColumn)
{
    int w = viewWidth - 230 - (showFolderColumn ? 130 : 0);
    if (w > 40)
        w -= 40;
    else if (w <= 0)
        w = 1;
    return w;
}

int readableSectionLimit(int viewWidth, bool showFolderColumn)
{
    return qMax(maxSectionWidth(viewWidth, showFolderColumn), kMinReadableSection);
}

// Example: view 1000, no folder column: rest = 754, subject room caps at 150, giving 604, under
// the section limit 730. View 500: rest 254, subject room 127, so 127.
int firstColumnLimit(int viewWidth, bool showFolderColumn)
{
    const int fixedColumns = 170 + 60 + (showFolderColumn ? 130 : 0) + 16;
    const int rest = viewWidth - fixedColumns;
    const int subjectRoom = qBound(0, rest / 2, 150);
    return qMax(kMinReadableSection, qMin(readableSectionLimit(viewWidth, showFolderColumn), rest - subjectRoom));
}

// Below 150 the width jumps to 230 even when maxWidth is smaller; fitColumns caps it at maxWidth
// again.
int fittedFirstColumnWidth(int currentWidth, int maxWidth)
{
    if (currentWidth > maxWidth)
        return maxWidth;
    if (currentWidth < 150)
        return 230;
    return currentWidth;
}

}
