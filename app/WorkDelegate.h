#pragma once
// Paints the work list's cells: a progress bar over both columns for running works, the account with
// its picture, the work's text and time, and for archiving the pause/continue button, the failed count
// with its details link and the stop icon. hitTest() answers which of those a point in a cell is on,
// from the same geometry the painting uses.
#include "gantry/ItemDelegate.h"

class QFontMetrics;

class WorkDelegate : public ItemDelegate {
    Q_OBJECT
public:
    enum Control { NoControl, StopControl, PauseControl, DetailControl };

    explicit WorkDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The control under `pos` (view coordinates) in the status cell `cell` of a work row, painted with
    // `metrics`; only the controls that the row shows count.
    static Control hitTest(const QModelIndex& index, const QRect& cell, const QPoint& pos, const QFontMetrics& metrics);
    // Where each control stands in a status cell painted with `metrics` (sized to their texts).
    static QRect controlRect(Control control, const QRect& cell, const QFontMetrics& metrics);
    // Where the time of an ended work stands in a status cell.
    static QRect timeRect(const QRect& cell);
    // The room of a work's text in its cell: in the status cell it ends before the time of an ended work
    // or the stop icon of a running one. The text shown there, cut with an ellipsis when it is longer.
    static QRect textRect(const QModelIndex& index, const QRect& cell, const QFontMetrics& metrics);
    static QString shownText(const QModelIndex& index, const QRect& cell, const QFontMetrics& metrics);
};
