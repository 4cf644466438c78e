/*
 * Reports the first user input after arm() once, through sigInput, and then stops watching. Two
 * sources lead to fire(): an application-wide event filter for keys, clicks, moves, wheel and
 * touch in this program's windows, and a 500 ms timer that compares the global cursor position
 * with the one stored by arm(). fire() disarms before it emits, so any further event that reaches
 * it finds m_armed false and emits nothing.
 */
#include "InputIdleWatcher.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>

namespace {
const int kCursorSampleMs = 500;
}

InputIdleWatcher::InputIdleWatcher(QObject* parent)
    : QObject(parent)
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(kCursorSampleMs);
    connect(m_poll, &QTimer::timeout, this, &InputIdleWatcher::sampleCursor);
}

InputIdleWatcher::~InputIdleWatcher()
{
    disarm();
}

void InputIdleWatcher::arm()
{
    if (m_armed)
        return;
    m_armed = true;
    m_cursor = QCursor::pos();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_poll->start();
}

void InputIdleWatcher::disarm()
{
    if (!m_armed)
        return;
    m_armed = false;
    m_poll->stop();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void InputIdleWatcher::fire()
{
    if (!m_armed)
        return;
    disarm();
    emit sigInput();
}

void InputIdleWatcher::sampleCursor()
{
    if (QCursor::pos() != m_cursor)
        fire();
}

bool InputIdleWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        // fire() is queued to the event loop instead of being called here, so the filter is
        // removed after this event has passed through it. Several input events in one burst queue
        // several calls, but only the first still finds m_armed set.
        if (m_armed)
            QTimer::singleShot(0, this, &InputIdleWatcher::fire);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
