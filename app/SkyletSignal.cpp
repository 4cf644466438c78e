#include "SkyletSignal.h"

#include "ClientLockState.h"
#include "NoticeRules.h"
#include "marrow/BusPayload.h"
#include "SkyletDialog.h"

#include "marrow/EngineEvents.h"
#include "marrow/TolanSkylet.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

void SkyletSignal::slotSkyletBunbble(SkyletDate data)
{
    SkyletDialog*& dialog = m_dialogs[data.accountId];
    if (!dialog) {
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
    // A parentless notice over a modal dialog would hide it, and the dialog would block the notice's
    // own close button: it waits.
    if (modalDialogOpen()) {
        m_waitingForModal.insert(accId);
        return;
    }
    // One hidden for a modal dialog comes back where it stood.
    if (!dialog->isVisible() && !m_keepPlace.remove(accId)) {
        QVector<QPoint> open;
        for (const auto& entry : m_dialogs)
            if (entry.second && entry.second != dialog && entry.second->isVisible())
                open << entry.second->pos();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            dialog->move(NoticeRules::noticePosition(screen->availableGeometry(), dialog->size(), open));
    }
    dialog->show();
}

bool SkyletSignal::modalDialogOpen()
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible();
}

void SkyletSignal::showWaiting()
{
    if (modalDialogOpen() || m_waitingForModal.isEmpty())
        return;
    QList<int> waiting = m_waitingForModal.values();
    m_waitingForModal.clear();
    std::sort(waiting.begin(), waiting.end());
    for (int accId : qAsConst(waiting))
        present(accId);
}

bool SkyletSignal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow() || !widget->isModal() || qobject_cast<SkyletDialog*>(widget))
        return false;
    if (event->type() == QEvent::Show) {
        for (const auto& entry : m_dialogs) {
            if (entry.second && entry.second->isVisible()) {
                entry.second->hide();
                m_waitingForModal.insert(entry.first);
                m_keepPlace.insert(entry.first);
            }
        }
    } else {
        // Once the dialog has left Qt's list of modal windows.
        QTimer::singleShot(0, this, &SkyletSignal::showWaiting);
    }
    return false;
}
