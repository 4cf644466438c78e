/*
 * Paints the two columns of the work list and answers clicks from the same geometry. controlRect,
 * timeRect and textRect compute every position from offsets inside the cell plus the caption
 * widths in the current font. Both paint and hitTest call them, so what is drawn and what is
 * clickable stay aligned. An archive that is running or paused gets its own line with counts, a
 * details link, a pause or continue button and a stop icon. Every other work gets its text, cut to
 * fit, its time once ended and a state icon.
 */
#include "WorkDelegate.h"

#include "WorkModel.h"

#include "gantry/UiHelpers.h"
#include "marrow/IWork.h"
#include "tessel/WorkInfo.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kText(51, 51, 51);
const QColor kFailText(255, 77, 78);
const QColor kSuccessText(44, 195, 56);
const QColor kBar(165, 208, 248);
const QColor kFailBack(253, 227, 230);
const QColor kLink(24, 118, 201);

// Offsets inside the status cell (the cell's left edge is 0). The pause button and the details link
// stand left of the stop icon, each as wide as its text in the language shown (at least the widths the
// Chinese texts need).
const int kTextLeft = 10;
// The time starts 230 px in and is 86 px wide, ending 4 px before the stop icon at 320.
const int kTimeLeft = 230;
const int kTimeWidth = 86;
// Room kept free between a work's text and the time or stop icon after it.
const int kTextGap = 8;
const int kDetailMinWidth = 27;
const int kPauseMinWidth = 36;
const int kButtonPadding = 12;
const int kControlGap = 6;
const int kStopLeft = 320;
const int kStopWidth = 17;

QString detailText() { return WorkDelegate::tr("Details"); }
QString pauseText() { return WorkDelegate::tr("Pause"); }
QString continueText() { return WorkDelegate::tr("Continue"); }

// The wider caption plus 12 px of padding, at least 36: captions of 30 and 50 px give max(36, 50 +
// 12) = 62.
int pauseWidth(const QFontMetrics& metrics)
{
    // One width for both captions: the button does not move when it changes.
    return qMax(kPauseMinWidth,
                qMax(metrics.horizontalAdvance(pauseText()), metrics.horizontalAdvance(continueText())) + kButtonPadding);
}

int detailWidth(const QFontMetrics& metrics)
{
    // The link needs only 2 px beyond its text, with a floor of 27.
    return qMax(kDetailMinWidth, metrics.horizontalAdvance(detailText()) + 2);
}

int roleInt(const QModelIndex& index, int role)
{
    return index.data(role).toInt();
}

bool isArchive(const QModelIndex& index)
{
    return roleInt(index, WorkModel::WorkTypeRole) == IWork::WorkArchive;
}

// The stop icon: a round button with a cross, or the state mark of an ended work.
void drawStatusIcon(QPainter* painter, const QRect& box, int status, bool hover)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A 15 px square at the box's left edge, centred vertically; the 0.5 shift puts antialiased
    // lines on pixel centres.
    const QRectF r(box.x() + 0.5, box.center().y() - 7.5, 15, 15);
    // Success draws a green tick and Fail a red disc with an exclamation mark. Every other status
    // draws the stop button, red under the pointer and grey otherwise.
    if (status == WorkInfo::Success) {
        painter->setPen(QPen(kSuccessText, 2));
        QPainterPath tick;
        tick.moveTo(r.left() + 3, r.center().y());
        tick.lineTo(r.left() + 6.5, r.bottom() - 3.5);
        tick.lineTo(r.right() - 2, r.top() + 3);
        painter->drawPath(tick);
    } else if (status == WorkInfo::Fail) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(kFailText);
        painter->drawEllipse(r);
        painter->setPen(QPen(Qt::white, 2));
        painter->drawLine(QPointF(r.center().x(), r.top() + 3.5), QPointF(r.center().x(), r.center().y() + 1.5));
        painter->drawPoint(QPointF(r.center().x(), r.bottom() - 3.5));
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(hover ? QColor(229, 80, 80) : QColor(190, 190, 190));
        painter->drawEllipse(r);
        painter->setPen(QPen(Qt::white, 1.6));
        painter->drawLine(r.topLeft() + QPointF(4.5, 4.5), r.bottomRight() - QPointF(4.5, 4.5));
        painter->drawLine(QPointF(r.right() - 4.5, r.top() + 4.5), QPointF(r.left() + 4.5, r.bottom() - 4.5));
    }
    painter->restore();
}

void drawText(QPainter* painter, QRect& rect, const QColor& colour, const QString& text)
{
    painter->setPen(colour);
    ItemDelegate::drawALineText(painter, rect, text);
}

} // namespace

WorkDelegate::WorkDelegate(QObject* parent)
    : ItemDelegate(parent)
{
}

QRect WorkDelegate::controlRect(Control control, const QRect& cell, const QFontMetrics& metrics)
{
    // Positions run right to left from the stop icon with 6 px gaps: with widths of 36 and 27,
    // pause starts at 320 - 6 - 36 = 278 and details at 278 - 6 - 27 = 245.
    const int pauseLeft = kStopLeft - kControlGap - pauseWidth(metrics);
    const int detailLeft = pauseLeft - kControlGap - detailWidth(metrics);
    switch (control) {
    case StopControl:
        return QRect(cell.left() + kStopLeft, cell.top(), kStopWidth, cell.height());
    case PauseControl:
        return QRect(cell.left() + pauseLeft, cell.top(), pauseWidth(metrics), cell.height());
    case DetailControl:
        return QRect(cell.left() + detailLeft, cell.top(), detailWidth(metrics), cell.height());
    default:
        return QRect();
    }
}

QRect WorkDelegate::timeRect(const QRect& cell)
{
    return QRect(cell.left() + kTimeLeft, cell.top(), kTimeWidth, cell.height());
}

QRect WorkDelegate::textRect(const QModelIndex& index, const QRect& cell, const QFontMetrics& metrics)
{
    QRect r(cell.left() + kTextLeft, cell.top(), cell.width() - kTextLeft, cell.height());
    if (index.column() != 1)
        return r;
    // An ended work shows its time after the text; a running one its stop icon.
    const bool timed = roleInt(index, WorkModel::WorkStatusRole) != WorkInfo::Working
        && index.data(WorkModel::WorkTimeRole).toDateTime().isValid();
    const int end = timed ? timeRect(cell).left() : controlRect(StopControl, cell, metrics).left();
    // The text ends 8 px before whatever follows it. With the time at 230, the text runs from 10
    // to 221, a width of 212; before the stop icon at 320, it reaches 311.
    r.setRight(qMin(r.right(), end - kTextGap - 1));
    return r;
}

QString WorkDelegate::shownText(const QModelIndex& index, const QRect& cell, const QFontMetrics& metrics)
{
    // The width is clamped at 0 for cells too narrow for any text.
    return metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                              qMax(0, textRect(index, cell, metrics).width()));
}

WorkDelegate::Control WorkDelegate::hitTest(const QModelIndex& index, const QRect& cell, const QPoint& pos,
                                            const QFontMetrics& metrics)
{
    // Points outside the cell, and cells of column 0, have no controls.
    if (!index.isValid() || index.column() != 1 || !cell.contains(pos))
        return NoControl;
    const int status = roleInt(index, WorkModel::WorkStatusRole);
    // The archive controls appear for a running or paused archive. A success, or a cancel with a
    // total of 0, is painted like any other work and has none.
    const bool archiveControls = isArchive(index) && status != WorkInfo::Success
        && !(status == WorkInfo::Cancel && roleInt(index, WorkModel::WorkTotalRole) == 0);
    if (archiveControls) {
        if (controlRect(PauseControl, cell, metrics).contains(pos))
            return PauseControl;
        if (controlRect(DetailControl, cell, metrics).contains(pos))
            return DetailControl;
    }
    // Only a running (or paused archive) work can be stopped.
    const bool stoppable = status == WorkInfo::Working || (archiveControls && status == WorkInfo::Cancel);
    if (stoppable && controlRect(StopControl, cell, metrics).contains(pos))
        return StopControl;
    return NoControl;
}

void WorkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    painter->save();
    const QRect cell = option.rect;
    const int status = roleInt(index, WorkModel::WorkStatusRole);
    // The background comes first: pink for a failed work and white otherwise, with a running
    // work's bar drawn from the cell's left edge over the white.
    if (status == WorkInfo::Fail) {
        painter->fillRect(cell, kFailBack);
    } else if (status == WorkInfo::Working) {
        painter->fillRect(cell, Qt::white);
        // The percentage is truncated, so 42.9 becomes 42.
        const int percent = int(index.data(WorkModel::WorkPercentRole).toDouble());
        const int width = WorkModel::barWidth(index.column(), percent, cell.width());
        if (width > 0)
            painter->fillRect(QRect(cell.left(), cell.top(), width, cell.height()), kBar);
    } else {
        painter->fillRect(cell, Qt::white);
    }
    // Whatever pen drawGrid leaves behind, the text starts from the pen held before it.
    const QPen pen = painter->pen();
    drawGrid(painter, option);
    painter->setPen(pen);

    const QString text = index.data(Qt::DisplayRole).toString();
    QRect leftArea(cell.left() + kTextLeft, cell.top(), cell.width() - kTextLeft, cell.height());
    // The account column: its picture, then the text area shifted 7 px before the name is drawn.
    if (index.column() == 0) {
        drawPixmap(painter, leftArea, AccountPixmap(text));
        leftArea.setLeft(leftArea.left() + 7);
        drawText(painter, leftArea, kText, text);
        painter->restore();
        return;
    }

    const bool hover = option.state & QStyle::State_MouseOver;
    QColor colour = kText;
    if (status == WorkInfo::Fail)
        colour = kFailText;
    else if (status == WorkInfo::Success)
        colour = kSuccessText;
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect iconRect = controlRect(StopControl, cell, metrics);
    const QDateTime time = index.data(WorkModel::WorkTimeRole).toDateTime();
    auto drawTime = [&] {
        if (!time.isValid())
            return;
        QRect timeArea = timeRect(cell);
        drawText(painter, timeArea, kText, time.toString(QStringLiteral("hh:mm")));
    };

    const int total = roleInt(index, WorkModel::WorkTotalRole);
    // The same condition as archiveControls in hitTest, so this branch paints exactly the rows
    // whose controls are clickable.
    if (isArchive(index) && status != WorkInfo::Success && !(status == WorkInfo::Cancel && total == 0)) {
        QString head;
        const bool stopping = index.data(WorkModel::WorkStoppingRole).toBool();
        // Cancel reads as paused, the stopping role as pausing, and anything else as archiving.
        if (status == WorkInfo::Cancel)
            head = tr("Archiving paused (");
        else if (stopping)
            head = tr("Pausing (");
        else
            head = tr("Archiving (");
        const QRect detail = controlRect(DetailControl, cell, metrics);
        QRect line = leftArea;
        // The count line ends 4 px before the details link.
        line.setRight(detail.left() - 4);
        drawText(painter, line, kText, head);
        drawText(painter, line, kSuccessText,
                 QStringLiteral("%1/%2").arg(roleInt(index, WorkModel::WorkDoneRole)).arg(total));
        const int failed = roleInt(index, WorkModel::WorkFailedRole);
        if (failed > 0) {
            // The total picks the plural form of the mail word.
            drawText(painter, line, kText, tr(" mails, ", nullptr, total));
            drawText(painter, line, QColor(255, 0, 0), QString::number(failed));
            drawText(painter, line, kText, tr(" failed)"));
        } else {
            drawText(painter, line, kText, tr(" mails)", nullptr, total));
        }
        QFont underlined = painter->font();
        underlined.setUnderline(true);
        painter->setFont(underlined);
        painter->setPen(kLink);
        painter->drawText(detail, Qt::AlignVCenter | Qt::AlignLeft, detailText());
        underlined.setUnderline(false);
        painter->setFont(underlined);
        const QRect pause = controlRect(PauseControl, cell, metrics);
        const QRect button(pause.left(), pause.center().y() - 9, pause.width(), 18);
        // While paused or pausing, the button offers Continue in blue; otherwise it offers Pause
        // in orange, each a shade darker under the pointer.
        const bool paused = status == WorkInfo::Cancel || stopping;
        const QColor fill = paused ? (hover ? QColor(14, 106, 187) : kLink) : (hover ? QColor(243, 115, 9) : QColor(254, 131, 28));
        painter->fillRect(button, fill);
        painter->setPen(Qt::white);
        painter->drawText(button, Qt::AlignCenter, paused ? continueText() : pauseText());
        // Always drawn as the stop button, whatever the archive's status, since a paused archive
        // can still be stopped.
        drawStatusIcon(painter, iconRect, WorkInfo::Working, hover);
        painter->restore();
        return;
    }

    // The whole text stays in the tool tip.
    QRect textArea = WorkDelegate::textRect(index, cell, metrics);
    drawText(painter, textArea, colour, shownText(index, cell, metrics));
    // A running work shows no time, and a cancelled one shows no icon, matching hitTest, where it
    // cannot be stopped.
    if (status != WorkInfo::Working)
        drawTime();
    if (status != WorkInfo::Cancel)
        drawStatusIcon(painter, iconRect, status, hover);
    painter->restore();
}
