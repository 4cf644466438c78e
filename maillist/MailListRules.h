#pragma once
// The mail list's decisions that need no window: date texts, header click zones, which shared
// actions a selection enables, the drag payload of mail ids, and column fitting.
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

class QRect;

class QFont;

namespace MailListRules {

// Format "application/x-emailIDs": consecutive signed 32-bit big-endian ids, no count.
extern const char* const kMailIdsMime;

// Two-line layout: "hh:mm" today, yesterdayText yesterday, "MM/dd" earlier this year, else "yyyy/MM/dd".
QString twoLineDateText(const QDateTime& time, const QDate& today, const QString& yesterdayText);
// Column layout: "yyyy/MM/dd(dddd)hh:mm".
QString columnTimeText(const QDateTime& time);
// Column layout: the Time column's width, so that the longest time text of any weekday in this language
// fits in bold (an unread mail) after the row's inset; never below 170 pixels.
int timeColumnWidth(const QFont& font);
// The Time column's width in a view: `needed` (timeColumnWidth) while the subject keeps 150 pixels beside
// the first column, the size and folder columns and the scroll bar; else it gives way, to 170.
int fittedTimeColumnWidth(int viewWidth, bool showFolderColumn, int firstColumn, int needed);

// Sort id for a click at x (header coordinates) on a section; -1 for no sorting.
int headerClickSortId(int x, int section);

// Enabled state of the shared actions (by ActionType_e id) for n selected mails in a folder of
// the given type; only the ids the selection decides are listed.
QMap<int, bool> selectionActionStates(int folderType, int selectedCount, bool inUsualFolder);
// Source text of the spam action for a folder type ("Non Spam" in the junk folder).
const char* spamActionText(int folderType);

QByteArray encodeMailIds(const QVector<int>& ids);
QVector<int> decodeMailIds(const QByteArray& payload);

// The read and star buttons at the start of a row: a click there toggles a flag, not the selection.
constexpr int kRowButtonsWidth = 40;

// Two-line layout: whether a click at view y in a row of rect lands on the lower (star) half.
bool isLowerHalf(int y, const QRect& rowRect);

// Column layout: the widest a section may be for a view width (see fitColumns).
int maxSectionWidth(int viewWidth, bool showFolderColumn);
// The section limit the view applies: maxSectionWidth, but never below what the first text column
// needs for its three status icons and the start of its text (kMinReadableSection). Without that floor
// a narrow view squeezes the sender column to a few pixels, so its header icons spill over the subject
// title and the group names, painted in that first column, vanish.
constexpr int kMinReadableSection = 120;
int readableSectionLimit(int viewWidth, bool showFolderColumn);
// The most the first text column (sender or recipients) may take so that the subject beside it keeps
// room of its own: half of what the time, size and folder columns and the scroll bar leave, up to 150
// pixels; never below kMinReadableSection, never above readableSectionLimit.
int firstColumnLimit(int viewWidth, bool showFolderColumn);
// The first text column's width after fitting: cut to maxWidth, or widened to 230 below 150.
int fittedFirstColumnWidth(int currentWidth, int maxWidth);

}
