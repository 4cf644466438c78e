/*
 * Drives the main window's update prompts: the start and stop of the check thread, the corner
 * notice, and the dialogs for tips, recommended and forced updates and for a finished download.
 * Each prompt first calls holdWhileLocked. While the client is locked, that hands ClientLockState
 * a callback which re-runs the same call with the same arguments after unlock, and the prompt
 * returns. Accepting an install reads the stored answer from the settings, uninstalls the crash
 * reporter and starts the installer.
 */
#include "UpdatePrompts.h"

#include "ClientLockState.h"
#include "CrashRptSetup.h"
#include "UpdateCapacity.h"
#include "UpdateThread.h"
#include "UpdateTipsDlg.h"

#include "gantry/Messagebox.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"
#include "update/Update.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

// The texts keep the main window's translation context, where they were first translated.
namespace {
// A declined recommended update is offered again after ten minutes.
const int kRecommendAgainMs = 600000;
}

UpdatePrompts::UpdatePrompts(QWidget* host)
    : QObject(host)
    , m_host(host)
{
}

bool UpdatePrompts::startThread()
{
    if (m_thread)
        return false;
    m_thread = new UpdateThread;
    m_thread->start(QThread::InheritPriority);
    return true;
}

void UpdatePrompts::stopThread()
{
    if (!m_thread)
        return;
    m_thread->stop();
    // stop() wakes the waiting loop, so the wait normally ends once the current cycle returns;
    // after 10 s it gives up with a log line.
    if (!m_thread->wait(10000))
        LOG_ERROR(0, "the update thread did not end within 10 s");
}

void UpdatePrompts::showNotice(const QString& text)
{
    // An empty text shows nothing. While locked, the lambda keeps a copy of text and calls
    // showNotice again after unlock, which checks the lock once more.
    if (text.isEmpty() || holdWhileLocked(QStringLiteral("update notice"), [this, text] { showNotice(text); }))
        return;
    m_notice = new UpdateCapacity(text, m_host);
    // The notice deletes itself when closed; m_notice is a QPointer, so it becomes null and
    // placeNotice skips it.
    m_notice->setAttribute(Qt::WA_DeleteOnClose);
    placeNotice();
    m_notice->show();
}

void UpdatePrompts::placeNotice()
{
    if (m_notice && m_host)
        m_notice->move(m_host->mapToGlobal(UpdateCapacity::placeIn(m_host->size())));
}

bool UpdatePrompts::holdWhileLocked(const QString& key, const std::function<void()>& prompt)
{
    // A prompt that waits for the lock to open runs only while these prompts still exist.
    QPointer<UpdatePrompts> self(this);
    // The result is passed on unchanged, and callers return when it is true.
    return ClientLockState::holdWhileLocked(key, [self, prompt] {
        if (self)
            prompt();
    });
}

void UpdatePrompts::installUpdate()
{
    const QString respond = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("respond")).toString();
    // The crash reporter is removed before install is called with the stored answer text.
    UninstallCrashRpt();
    if (!install(respond.toStdString()))
        LOG_ERROR(0, "starting the installer failed: %s", getlasterr());
}

void UpdatePrompts::onDownloadComplete(bool downloaded)
{
    // The deferred call passes true, since only a finished download gets this far.
    if (!downloaded || holdWhileLocked(QStringLiteral("update downloaded"), [this] { onDownloadComplete(true); }))
        return;
    if (Messagebox::question(QCoreApplication::translate("MainWindow", "install tips:"),
                             QCoreApplication::translate("MainWindow", "the new version had downloaded,if you install now?"),
                             QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok)
        installUpdate();
    else
        Singleton<SettingsSingleton>::instance()->setValue(QStringLiteral("bInstall"), false);
}

void UpdatePrompts::onTipsUpdate(const QString& versionName, const QString& versionDesc)
{
    // m_tipsShowing keeps a second tips event from opening another dialog while exec() runs its
    // own event loop.
    if (m_tipsShowing
        || holdWhileLocked(QStringLiteral("update tips"),
                           [this, versionName, versionDesc] { onTipsUpdate(versionName, versionDesc); }))
        return;
    m_tipsShowing = true;
    UpdateTipsDlg dialog(UpdateTipsDlg::Notice);
    dialog.setVersionName(versionName);
    dialog.setVersionDesc(versionDesc);
    if (dialog.exec() == QMessageBox::Ok)
        UpdateCapacity::startUpdater();
    m_tipsShowing = false;
}

void UpdatePrompts::onRecommendUpdate(const QString& versionName, const QString& versionDesc)
{
    if (holdWhileLocked(QStringLiteral("update offer"),
                        [this, versionName, versionDesc] { onRecommendUpdate(versionName, versionDesc); }))
        return;
    UpdateTipsDlg dialog(UpdateTipsDlg::Recommended);
    dialog.setVersionName(versionName);
    dialog.setVersionDesc(versionDesc);
    if (dialog.exec() == QMessageBox::Ok) {
        installUpdate();
        return;
    }
    // Any result but Ok, including the title bar's close, schedules the same offer again. The
    // timer uses this as its context, so it is dropped if the prompts are destroyed first.
    QTimer::singleShot(kRecommendAgainMs, this,
                       [this, versionName, versionDesc] { onRecommendUpdate(versionName, versionDesc); });
}

void UpdatePrompts::onForcedUpdate(const QString& versionName, const QString& versionDesc)
{
    if (holdWhileLocked(QStringLiteral("update forced"),
                        [this, versionName, versionDesc] { onForcedUpdate(versionName, versionDesc); }))
        return;
    UpdateTipsDlg dialog(UpdateTipsDlg::Forced);
    dialog.setVersionName(versionName);
    dialog.setVersionDesc(versionDesc);
    // The result is ignored, so a forced update installs however the dialog ends.
    dialog.exec();
    installUpdate();
}
