#pragma once
// Rules of the notice windows that need no window: where the new-mail tips stand, the cut-off of the
// archive-time dialog, which pushed-notice and web links may be opened, and the about box's copyright.
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVector>

namespace NoticeRules {

// Size of one new-mail tip and the room between stacked tips.
inline constexpr int kTipWidth = 320;
inline constexpr int kTipHeight = 100;
inline constexpr int kTipStep = 120;     // tip height plus 20 px gap
inline constexpr int kTipInset = 20;     // from the right edge of the available area

// Top-left corners of `count` tips stacked upwards from the lower right corner of the available screen
// area: the first tip lowest. Tips that would leave the top of the area start a new column to the left.
QVector<QPoint> tipPositions(const QRect& available, int count);

// Pushed notices: each further one opens a step right of and below the lowest one open, so that the title
// strips of those beneath stay in view. A step is this much where the area has room for four of them;
// where it has less, the step down is a quarter of that room and the step right longer (up to three).
inline constexpr int kNoticeCascadeStep = 32;

// The area pushed notices of `size` stand in: the main window's, within the available screen area
// `available`. Where the main window leaves a notice less than four cascade steps of room on a side,
// the area grows on that side to that room (at most the screen's) around the main window's middle, kept
// on the screen. Without a main window, or one off the screen: the screen's area.
QRect noticeArea(const QRect& available, const QRect& mainWindow, const QSize& size);

// Top-left corner of a pushed notice of `size` opened while notices stand at `open` (any order): the first
// as near the middle of the area as leaves four steps below and right of it; a further one a step below
// the lowest one open and a step right of it (no further than the area's right edge), so that it covers
// no title strip (the top step) of another. Only where the area has no room below the lowest: the first
// free place of the cascade from the area's top-left corner: diagonal runs from the top edge (every other
// one first, then those between), then from the left edge; then the same with half the step, down to one
// pixel. No two notices open on the same spot while the area has room for one more.
QPoint noticePosition(const QRect& available, const QSize& size, const QVector<QPoint>& open);

// What decides whether a pushed notice shows now. It stands over the main window, where the person
// sees it, and never over another window of the program they work in (a composer, a dialog): it shows
// while the main window is the active window and waits otherwise.
struct NoticeScene {
    bool locked = false;         // the client is locked
    bool modalOpen = false;      // a modal dialog is open
    bool hasMainWindow = false;  // a main window to stand over (tools and tests may have none)
    bool mainShown = false;      // the main window is shown and not minimized
    bool mainActive = false;     // the main window, or a notice over it, is the active window
};
bool noticeMayShow(const NoticeScene& scene);

// Text shortened with " ..." until `width(text)` fits `room` pixels.
template <typename Measure>
QString elideWithDots(QString text, int room, Measure width)
{
    bool cut = false;
    while (!text.isEmpty() && width(text) > room) {
        text.chop(1);
        cut = true;
    }
    return cut ? text + QStringLiteral(" ...") : text;
}

// The archive-time dialog's choices (data of the combo items).
enum ArchiveAge { ArchiveAll = 0, ArchiveThreeMonths = 1, ArchiveSixMonths = 2, ArchiveOneYear = 3, ArchiveTwoYears = 4 };
// The cut-off time of a choice, counted back from `now`; invalid for an unknown choice.
QDateTime archiveCutOff(int age, const QDateTime& now);
// Seconds since 1970 as a 64-bit number: valid past 2038.
qint64 archiveCutOffSeconds(int age, const QDateTime& now);

// The address a pushed-notice link opens: the account's web base, the link and the sign-in values, over
// https. Empty when the link is blank or the result is not a plain web address.
QUrl skyletLinkUrl(const QString& base, const QString& link, const QString& sid, const QString& rmkey);
// Only http and https pages may be opened or loaded by the program's windows.
bool isWebUrl(const QUrl& url);

// The about box's copyright line: the full-width "(c)", or else the lowest placeholder ("%1"), becomes the
// copyright sign.
QString copyrightText(const QString& stored, const QString& sign);

} // namespace NoticeRules
