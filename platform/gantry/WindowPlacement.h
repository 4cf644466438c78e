#pragma once
// Where a top-level window opens: at its remembered place and size when a screen still shows part of
// it (moved and shrunk into the available area of the screen showing most of it, so no edge is
// off-screen), else centred on the screen of the window it was opened from, at its default size (never
// larger than that screen).
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// stored: the remembered geometry (invalid when none). anchorArea: the available area of the screen the
// window is opened from. areas: the available areas of every screen there is now.
QRect place(const QRect& stored, const QSize& defaultSize, const QRect& anchorArea, const QList<QRect>& areas);

// The available area of the screen `anchor` is on (the active window when null; else the primary screen).
QRect anchorArea(const QWidget* anchor = nullptr);
// The available areas of the screens there are now.
QList<QRect> screenAreas();

// Puts `window` where place() says.
void apply(QWidget* window, const QRect& stored, const QSize& defaultSize, const QWidget* anchor = nullptr);
// What to remember of a window: its normal geometry, also while it is maximised.
QRect remembered(const QWidget* window);

}
