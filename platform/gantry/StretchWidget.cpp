/*
 * A frameless top-level window that draws its own face and shadow margin, and resizes itself when
 * the user drags the face's edges. shadowOf gives the full margin only while the window is
 * translucent and neither maximised nor full screen. paintEvent draws the shadow first, then the
 * face. changeEvent resets the margins when the window state changes. Mouse press, move and
 * release together drive a manual resize, measured from the geometry captured at the press.
 */
#include "StretchWidget.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
int shadowOf(const QWidget* widget)
{
    // A window drawn without see-through margin (no compositor) has no room for a shadow.
    if (!widget->testAttribute(Qt::WA_TranslucentBackground))
        return 0;
    return widget->isMaximized() || widget->isFullScreen() ? 0 : StretchWidget::kShadowWidth;
}

} // namespace

// An X11 compositing manager owns the selection "_NET_WM_CM_S<screen>". Asked once.
bool StretchWidget::compositorRunning()
{
    // -1 means the question has not been asked yet; the answer is then cached for the whole
    // process. The answer starts as true, so a failed connection or atom lookup leaves it true. It
    // becomes false when no owner reply comes back or the owner is XCB_NONE.
    static int known = -1;
    if (known >= 0)
        return known == 1;
    known = 1;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    int screen = 0;
    // Opens a connection of its own, separate from Qt's, and closes it again before returning.
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (connection && !xcb_connection_has_error(connection)) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            known = owner && owner->owner != XCB_NONE ? 1 : 0;
            std::free(owner);
            std::free(atom);
        }
    }
    if (connection)
        xcb_disconnect(connection);
    return known == 1;
}

StretchWidget::StretchWidget(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    // Translucency is fixed here and shadowOf reads it later, so without a compositor the window
    // gets no shadow margin.
    setAttribute(Qt::WA_TranslucentBackground, compositorRunning());
    setMouseTracking(true);
    setMinimumSize(200, 120);
    updateMargins();
}

void StretchWidget::updateMargins()
{
    const int s = shadowOf(this);
    setContentsMargins(s, s, s, s);
}

void StretchWidget::drawBackground(QWidget* widget)
{
    if (!widget)
        return;
    const int s = shadowOf(widget);
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(widget->rect()).adjusted(s, s, -s, -s);
    painter.setPen(QPen(QColor(0xc8, 0xcd, 0xd4), 1));
    painter.setBrush(widget->palette().window());
    // The half-pixel inset puts the 1-pixel antialiased border exactly on whole pixels.
    painter.drawRect(face.adjusted(0.5, 0.5, -0.5, -0.5));
}

void StretchWidget::drawShadow(QWidget* widget)
{
    if (!widget)
        return;
    const int s = shadowOf(widget);
    if (s <= 0)
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < s; ++i) {
        // Darkest next to the face, fading outwards.
        const int alpha = 40 * (s - i) * (s - i) / (s * s);
        painter.setPen(QColor(0, 0, 0, alpha));
        const QRectF r = QRectF(widget->rect()).adjusted(s - i, s - i, -(s - i), -(s - i));
        painter.drawRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), i, i);
    }
}

Qt::Edges StretchWidget::edgesAt(const QRect& face, const QPoint& pos, int grip)
{
    Qt::Edges edges;
    // Example with grip 6 and a face from x=10 to x=209: x=12 gives LeftEdge, x=206 gives
    // RightEdge, and x=100 gives neither. Points more than 6 pixels outside the face give no edges
    // at all.
    if (!face.adjusted(-grip, -grip, grip, grip).contains(pos))
        return edges;
    if (pos.x() < face.left() + grip)
        edges |= Qt::LeftEdge;
    else if (pos.x() > face.right() - grip)
        edges |= Qt::RightEdge;
    if (pos.y() < face.top() + grip)
        edges |= Qt::TopEdge;
    else if (pos.y() > face.bottom() - grip)
        edges |= Qt::BottomEdge;
    return edges;
}

void StretchWidget::paintEvent(QPaintEvent*)
{
    drawShadow(this);
    drawBackground(this);
}

void StretchWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        updateMargins();
        update();
    }
    QWidget::changeEvent(event);
}

namespace {
Qt::CursorShape cursorFor(Qt::Edges e)
{
    // Corners are tested first because a corner sets two edge bits, which the single-edge tests
    // below would also match.
    if (e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (e == (Qt::RightEdge | Qt::TopEdge) || e == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (e & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    if (e & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}
} // namespace

void StretchWidget::mousePressEvent(QMouseEvent* event)
{
    const int s = shadowOf(this);
    if (event->button() == Qt::LeftButton && m_resizable && s > 0) {
        // m_pressedEdges stays empty unless the press lies on an edge. The start geometry and
        // global position are kept, so each move resizes from the start of the drag rather than
        // from the last step.
        m_pressedEdges = edgesAt(rect().adjusted(s, s, -s, -s), event->pos(), 6);
        m_pressGeometry = geometry();
        m_pressPos = event->globalPos();
    }
    QWidget::mousePressEvent(event);
}

void StretchWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int s = shadowOf(this);
    if (!m_pressedEdges) {
        if (m_resizable && s > 0)
            setCursor(cursorFor(edgesAt(rect().adjusted(s, s, -s, -s), event->pos(), 6)));
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPos() - m_pressPos;
    QRect g = m_pressGeometry;
    const QSize min = minimumSize();
    if (m_pressedEdges & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + delta.x(), g.right() - min.width() + 1));
    if (m_pressedEdges & Qt::RightEdge)
        g.setRight(qMax(g.right() + delta.x(), g.left() + min.width() - 1));
    if (m_pressedEdges & Qt::TopEdge)
        g.setTop(qMin(g.top() + delta.y(), g.bottom() - min.height() + 1));
    if (m_pressedEdges & Qt::BottomEdge)
        g.setBottom(qMax(g.bottom() + delta.y(), g.top() + min.height() - 1));
    setGeometry(g);
}

void StretchWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends any resize; the next move is treated as a hover again.
    m_pressedEdges = Qt::Edges();
    QWidget::mouseReleaseEvent(event);
}

void StretchWidget::leaveEvent(QEvent* event)
{
    // During a resize the pointer may leave the window, so the resize cursor is kept until the
    // button is released.
    if (!m_pressedEdges)
        unsetCursor();
    QWidget::leaveEvent(event);
}
