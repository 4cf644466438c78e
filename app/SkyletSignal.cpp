#include "SkyletSignal.h"

#include "ClientLockState.h"
#include "NoticeRules.h"
#include "marrow/BusPayload.h"
#include "SkyletDialog.h"

#include "marrow/EngineEvents.h"
#include "marrow/SettingsReaders.h"
#include "marrow/TolanSkylet.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

SkyletSignal::SkyletSignal()
{
    qRegisterMetaType<SkyletDate>("SkyletDate");
    AddNotify(NOTIFY_SKYLET, &SkyletSignal::notifyCallback, this);
    connect(this, &SkyletSignal::skyletBunbbleSignal, this, &SkyletSignal::slotSkyletBunbble, Qt::QueuedConnection);
    connect(Singleton<TolanSkylet>::instance(), &TolanSkylet::sigGetSkylet, this, &SkyletSignal::slotGetSkylet,
            Qt::QueuedConnection);
    if (qApp)
        qApp->installEventFilter(this);
}

SkyletSignal::~SkyletSignal()
{
    DeleteNotify(&SkyletSignal::notifyCallback, this);
    for (auto& entry : m_dialogs)
        delete entry.second;
}

void SkyletSignal::notifyCallback(int event, void* data, void* context)
{
    const SkyletDate* payload = busPayloadAs<SkyletDate>(event, data);
    if (!payload || !context)
        return;
    auto* self = static_cast<SkyletSignal*>(context);
    const SkyletDate record = *payload;
    if (event == EV_SKYLET_ICON) {
        {
            QMutexLocker locker(&self->m_mutex);
            self->m_iconData[record.accountId] = record;
        }
        emit self->skyletIconSignal(record);
    } else if (event == EV_SKYLET_BUBBLE) {
        emit self->skyletBunbbleSignal(record);
    }
}

bool SkyletSignal::hasIcon(int accId) const
{
    QMutexLocker locker(&m_mutex);
    return m_iconData.count(accId) > 0;
}

void SkyletSignal::showAccountIcon(int accId)
{
    SkyletDate record;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_iconData.find(accId);
        if (it == m_iconData.end()) {
            locker.unlock();
            emit sigSetSkyletBtnShow(false);
            return;
        }
        record = it->second;
    }
    emit skyletIconSignal(record);
}

void SkyletSignal::slotGetSkylet(int accId)
{
    QTimer::singleShot(m_fetchDelayMs, Qt::CoarseTimer, this, [accId] {
        if (!Singleton<TolanSkylet>::instance()->getSkylet(accId))
            LOG_INFO(0, "pushed notices of account %d: %s", accId,
                     qPrintable(Singleton<TolanSkylet>::instance()->lastError()));
    });
}

SkyletDialog* SkyletSignal::dialogOf(int accId) const
{
    const auto it = m_dialogs.find(accId);
    return it == m_dialogs.end() ? nullptr : it->second;
}

void SkyletSignal::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

void SkyletSignal::slotSkyletBunbble(SkyletDate data)
{
    SkyletDialog*& dialog = m_dialogs[data.accountId];
    if (!dialog) {
        // Its own window, not a child widget of the main window (that would give it the main window's
        // look); it is made transient for the main window when it shows.
        dialog = new SkyletDialog(nullptr);
        // A notice arrives while the person works elsewhere (typing a mail, about to click Send): it
        // never takes the focus, as a tool window that the window manager is asked not to activate,
        // neither on mapping nor later. Clicks still reach its picture, dots and close button.
        dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool | Qt::FramelessWindowHint
                               | Qt::WindowDoesNotAcceptFocus);
        dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    dialog->setData(data.bubblePictures, data.turnSeconds, data.bubbleLink, data.accountId, data.sid, data.rmkey);
    present(data.accountId);
}

NoticeRules::NoticeScene SkyletSignal::scene() const
{
    NoticeRules::NoticeScene scene;
    scene.locked = SettingsReaders::clientLocked();
    scene.modalOpen = modalDialogOpen();
    scene.hasMainWindow = !m_mainWindow.isNull();
    if (m_mainWindow) {
        scene.mainShown = m_mainWindow->isVisible() && !m_mainWindow->isMinimized();
        // A notice over it counts as the main window (a click on one may make it the active window
        // where the window manager lets it).
        const QWidget* active = QApplication::activeWindow();
        scene.mainActive = active && (active == m_mainWindow || qobject_cast<const SkyletDialog*>(active));
    }
    return scene;
}

void SkyletSignal::present(int accId)
{
    SkyletDialog* dialog = dialogOf(accId);
    if (!dialog)
        return;
    // A locked client keeps the notice for after the unlock: nothing shows over the lock.
    QPointer<SkyletSignal> self(this);
    if (ClientLockState::holdWhileLocked(QStringLiteral("pushed notice %1").arg(accId), [self, accId] {
            if (self)
                self->present(accId);
        }))
        return;
    // Not over a modal dialog (it would hide it, and the dialog would block the notice's own close
    // button), nor over a composer or another window the person works in: it waits for the main window.
    if (!NoticeRules::noticeMayShow(scene())) {
        m_waiting.insert(accId);
        return;
    }
    m_waiting.remove(accId);
    const QScreen* screen = m_mainWindow ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? NoticeRules::noticeArea(screen->availableGeometry(),
                                                        m_mainWindow ? m_mainWindow->frameGeometry() : QRect(),
                                                        dialog->size())
                              : QRect();
    // One that stood open before comes back where it stood, while that is still over the main window.
    const bool keepPlace = m_keepPlace.remove(accId) && (area.isEmpty() || area.contains(dialog->frameGeometry()));
    if (!dialog->isVisible() && !keepPlace && !area.isEmpty()) {
        // The places of the others: those shown and those that come back where they stood.
        QVector<QPoint> open;
        for (const auto& entry : m_dialogs)
            if (entry.second && entry.second != dialog
                && (entry.second->isVisible() || m_keepPlace.contains(entry.first)))
                open << entry.second->pos();
        dialog->move(NoticeRules::noticePosition(area, dialog->size(), open));
    }
    // A window transient for the main window: the window manager keeps it over the main window, and
    // a composer or dialog the person brings up stands over both.
    if (m_mainWindow && m_mainWindow->windowHandle()) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(m_mainWindow->windowHandle());
    }
    // The window manager minimizes a window's notices along with it; one shown again minimized would
    // take the main window down with it.
    if (dialog->windowState() & Qt::WindowMinimized)
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    if (!m_opened.contains(accId) || !keepPlace) {
        m_opened.removeAll(accId);
        m_opened.append(accId);
    }
    dialog->show();
    dialog->raise();
}

bool SkyletSignal::modalDialogOpen()
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible();
}

void SkyletSignal::showWaiting()
{
    if (m_waiting.isEmpty() || !NoticeRules::noticeMayShow(scene()))
        return;
    QList<int> waiting = m_waiting.values();
    m_waiting.clear();
    // In the order they opened; those that never stood open after them.
    const auto rank = [this](int accId) {
        const int at = m_opened.indexOf(accId);
        return qMakePair(at < 0 ? m_opened.size() : at, accId);
    };
    std::sort(waiting.begin(), waiting.end(), [&rank](int a, int b) { return rank(a) < rank(b); });
    for (int accId : qAsConst(waiting))
        present(accId);
}

void SkyletSignal::mainWindowUp()
{
    if (!NoticeRules::noticeMayShow(scene()))
        return;
    for (int accId : qAsConst(m_opened)) {
        SkyletDialog* dialog = dialogOf(accId);
        if (dialog && dialog->isVisible())
            dialog->raise();
    }
    showWaiting();
}

void SkyletSignal::holdNotices()
{
    for (const auto& entry : m_dialogs) {
        if (entry.second && entry.second->isVisible()) {
            entry.second->hide();
            m_waiting.insert(entry.first);
            m_keepPlace.insert(entry.first);
        }
    }
}

bool SkyletSignal::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_mainWindow && watched->isWidgetType()) {
        const bool minimized = static_cast<QWidget*>(watched)->isMinimized();
        if (type == QEvent::Hide || (type == QEvent::WindowStateChange && minimized)) {
            holdNotices();
        } else if (type == QEvent::WindowActivate || type == QEvent::Show || type == QEvent::WindowStateChange) {
            // Once Qt has finished the activation or the showing; the notices show if it is active.
            QTimer::singleShot(0, this, &SkyletSignal::mainWindowUp);
        }
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow() || !widget->isModal() || qobject_cast<SkyletDialog*>(widget))
        return false;
    if (type == QEvent::Show) {
        holdNotices();
    } else {
        // Once the dialog has left Qt's list of modal windows.
        QTimer::singleShot(0, this, &SkyletSignal::showWaiting);
    }
    return false;
}
