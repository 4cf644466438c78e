#include "WindowPositionSync.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A connection of our own, kept for the whole run: Qt's is not reachable through public headers.
struct ServerLink {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;

    ServerLink()
    {
        int screen = 0;
        connection = xcb_connect(nullptr, &screen);
        if (!connection || xcb_connection_has_error(connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; it.rem && i < screen; ++i)
            xcb_screen_next(&it);
        if (it.rem)
            root = it.data->root;
    }
    ~ServerLink()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    bool ok() const { return connection && !xcb_connection_has_error(connection) && root != XCB_NONE; }
};

ServerLink& link()
{
    static ServerLink l;
    return l;
}

// Windows the window manager frames and places; pop-ups and tool tips are placed by Qt alone.
bool isPlacedByWindowManager(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible() || !w->windowHandle() || w->isMaximized() || w->isFullScreen())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop
           && !w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

bool isViewable(const QWidget* w)
{
    if (!link().ok() || !w->windowHandle())
        return false;
    const auto id = xcb_window_t(w->windowHandle()->winId());
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        link().connection, xcb_get_window_attributes(link().connection, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

} // namespace

WindowPositionSync::WindowPositionSync(QObject* parent)
    : QObject(parent)
{
}

void WindowPositionSync::install()
{
    static bool installed = false;
    if (installed || !qApp || !onX11())
        return;
    installed = true;
    qApp->installEventFilter(new WindowPositionSync(qApp));
}

bool WindowPositionSync::serverPosition(const QWidget* window, QPoint* position)
{
    if (!onX11() || !window || !window->windowHandle() || !link().ok())
        return false;
    const auto id = xcb_window_t(window->windowHandle()->winId());
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        link().connection, xcb_translate_coordinates(link().connection, id, link().root, 0, 0), nullptr);
    if (!reply)
        return false;
    *position = QPoint(reply->dst_x, reply->dst_y);
    std::free(reply);
    return true;
}

bool WindowPositionSync::sync(QWidget* window)
{
    if (!isPlacedByWindowManager(window))
        return false;
    // While a button is down the person may be dragging the window: Qt leads, the server follows.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    // Before the window manager has framed, placed and mapped the window, the server still has it where
    // the frame first appeared: nothing to learn from that.
    if (!isViewable(window))
        return false;
    QPoint real;
    if (!serverPosition(window, &real))
        return false;
    const QPoint known = window->geometry().topLeft();
    if (real == known)
        return false;
    // move() takes the frame's corner: keep the frame margins Qt knows.
    window->move(real - (known - window->pos()));
    return true;
}

void WindowPositionSync::syncLater(QWidget* window, int delayMs)
{
    QPointer<QWidget> w(window);
    QTimer::singleShot(delayMs, this, [w]() {
        if (w)
            sync(w);
    });
}

bool WindowPositionSync::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowActivate || (type == QEvent::Move && event->spontaneous()))
        && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
            // A window just shown is asked about once the window manager has had a moment to place it.
            syncLater(w, type == QEvent::Show ? 300 : 0);
        }
    }
    return QObject::eventFilter(watched, event);
}
