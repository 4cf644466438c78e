/*
 * Works out and applies a top-level window's rectangle from a remembered geometry, a default size
 * and the screens' available areas. place() uses no Qt state: it keeps a remembered rectangle on
 * the area that overlaps it most, clamped inside that area. Otherwise it centres the remembered or
 * default size on the anchor area, capped at 90% of it. anchorArea() and screenAreas() ask Qt for
 * the areas, apply() passes them to place(), and remembered() gives what to store.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

namespace {
// The part of a screen's area a default-sized window may take at most.
const double kMostOfScreen = 0.9;

QSize boundedBy(const QSize& size, const QSize& bound)
{
    // Each side stays at least 1, so a zero bound never yields an empty size.
    return QSize(qMax(1, qMin(size.width(), bound.width())), qMax(1, qMin(size.height(), bound.height())));
}

QRect centredIn(const QSize& size, const QRect& area)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    return r;
}

// Moves (and shrinks when needed) a rectangle into an area.
QRect clampedInto(const QRect& rect, const QRect& area)
{
    // The rectangle is shrunk before it is moved, so afterwards it fits. With an area of
    // (0,0,1920,1040), a rectangle at x 1800 and 400 wide ends with right edge 2199, is moved
    // right to 1919, and ends at left 1520.
    QRect r(rect.topLeft(), boundedBy(rect.size(), area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}
} // namespace

QRect place(const QRect& stored, const QSize& defaultSize, const QRect& anchorArea, const QList<QRect>& areas)
{
    if (stored.isValid()) {
        // The screen that shows most of the window keeps it; a screen that went away hands it to the anchor.
        QRect best;
        qint64 shown = 0;
        for (const QRect& area : areas) {
            const QRect common = area.intersected(stored);
            // The product is taken in 64 bits so that large areas do not overflow int; no overlap
            // counts as 0.
            const qint64 size = common.isValid() ? qint64(common.width()) * common.height() : 0;
            // A strict comparison means that on a tie the first area in the list keeps the window.
            if (size > shown) {
                shown = size;
                best = area;
            }
        }
        // When no screen overlaps the stored rectangle, the code falls through to centring it on
        // the anchor, still at its stored size.
        if (shown > 0)
            return clampedInto(stored, best);
    }
    if (!anchorArea.isValid())
        return QRect(stored.isValid() ? stored.topLeft() : QPoint(0, 0), stored.isValid() ? stored.size() : defaultSize);
    // For an area of 1920x1040 the cap is 1728x936.
    const QSize most(int(anchorArea.width() * kMostOfScreen), int(anchorArea.height() * kMostOfScreen));
    const QSize size = boundedBy(stored.isValid() ? stored.size() : defaultSize, most);
    return centredIn(size, anchorArea);
}

QRect anchorArea(const QWidget* anchor)
{
    if (!anchor)
        anchor = QApplication::activeWindow();
    QScreen* screen = nullptr;
    if (anchor && anchor->window()->windowHandle())
        screen = anchor->window()->windowHandle()->screen();
    // Without a native window, the screen under the window's centre is used.
    if (anchor && !screen)
        screen = QGuiApplication::screenAt(anchor->window()->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // No screen at all yields an invalid rectangle, which place() treats as having no anchor.
    return screen ? screen->availableGeometry() : QRect();
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

void apply(QWidget* window, const QRect& stored, const QSize& defaultSize, const QWidget* anchor)
{
    if (!window)
        return;
    const QRect r = place(stored, defaultSize, anchorArea(anchor), screenAreas());
    // The window's minimum size wins over the computed size, so a window can end up larger than
    // the area it was clamped to.
    window->resize(r.size().expandedTo(window->minimumSize()));
    window->move(r.topLeft());
}

QRect remembered(const QWidget* window)
{
    if (!window)
        return QRect();
    // While the window is maximised or full screen, its unmaximised geometry is returned, so that
    // restoring brings back the normal size.
    return window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : window->geometry();
}

}
