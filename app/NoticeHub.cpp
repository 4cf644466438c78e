/*
 * Wires the main window's parts to notices: clicks on new-mail tips, the work list, fetching older
 * mails, the notice service's button, and progress dialogs for asynchronous operations and engine
 * works. Any part may be null, and each connection checks its part first. While the client is
 * locked, opening a mail or the inbox only shows the window, and the work list and the async
 * progress are held until the unlock.
 */
#include "NoticeHub.h"

#include "AboutDialog.h"
#include "ClientLockState.h"
#include "EngineEventBridge.h"
#include "ImportDialog.h"
#include "NumberSelectionDialog.h"
#include "NewMailTip.h"
#include "OlderMailFlow.h"
#include "SkyletButton.h"
#include "SkyletSignal.h"
#include "Work.h"
#include "WorkTitleBar.h"

#include "folders/MailFolder.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/SettingsReaders.h"
#include "marrow/TolanSkylet.h"
#include "reader/MailReaderWindow.h"

#include <QAction>
#include <QTimer>

NoticeHub::NoticeHub(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
    , m_olderMail(new OlderMailFlow(this))
{
    // The handlers capture this; the destructor clears them so a later click cannot reach a
    // deleted hub.
    NewMailTip::setOpenHandlers([this](int mailId) { openMail(mailId); }, [this](int accountId) { openInbox(accountId); });
    if (m_parts.strip)
        connect(m_parts.strip, &WorkTitleBar::sigClicked, this, &NoticeHub::openWorkList);
    connect(m_olderMail, &OlderMailFlow::sigShowWorks, this, &NoticeHub::openWorkList);
    connect(Action(ACTION_FILE_MAIL), &QAction::triggered, m_olderMail, &OlderMailFlow::onFileMail);
    if (m_parts.events)
        connect(m_parts.events, &EngineEventBridge::historyReceiveFinished, m_olderMail,
                &OlderMailFlow::onHistoryRecvFinished, Qt::QueuedConnection);

    // How many of a folder's older mails to fetch: all of them, none for now, or the most recent N.
    m_olderMail->setAskCount([](int folderId, int waiting) {
        OlderMailFlow::Answer answer;
        NumberSelectionDialog dialog(folderId, waiting);
        // The choice and count are read even when the dialog is cancelled; accepted tells the flow
        // whether to use them.
        answer.accepted = dialog.exec() == QMessageBox::Ok;
        answer.choice = dialog.collectChoice();
        answer.number = dialog.collectCount();
        return answer;
    });
    if (m_parts.folders)
        connect(m_parts.folders, &MailFolder::sigWorkStarted, this, &NoticeHub::showWorkProgress);

    SkyletSignal* skylet = Singleton<SkyletSignal>::instance();
    if (m_parts.mainWindow)
        skylet->setMainWindow(m_parts.mainWindow);
    if (SkyletButton* button = m_parts.skyletButton) {
        connect(skylet, &SkyletSignal::skyletIconSignal, button, &SkyletButton::slotSkyletIcon, Qt::QueuedConnection);
        connect(skylet, &SkyletSignal::sigSetSkyletBtnShow, button, &SkyletButton::slotSetSkyletBtnShow, Qt::QueuedConnection);
    }
    // Each account of the service gets its notices fetched once the engine runs (a minute later).
    QTimer::singleShot(0, this, [] { Singleton<TolanSkylet>::instance()->requestAll(); });
}

void NoticeHub::onFolderSelected()
{
    Singleton<SkyletSignal>::instance()->showAccountIcon(Singleton<IMailList>::instance()->currentMailAccountID());
}

void NoticeHub::holdPushedNotices()
{
    Singleton<SkyletSignal>::instance()->holdNotices();
}

NoticeHub::~NoticeHub()
{
    NewMailTip::setOpenHandlers(nullptr, nullptr);
    // Besides the handlers, every tip is hidden and deleted.
    NewMailTip::clearAll();
    // The hub owns the async dialog, which the first begin event creates.
    delete m_asyncDialog;
}

ImportDialog* NoticeHub::asyncDialog() const
{
    return m_asyncDialog;
}

void NoticeHub::openMail(int mailId)
{
    if (SettingsReaders::clientLocked()) {
        if (m_parts.showWindow)
            m_parts.showWindow();
        return;
    }
    // openMail may return null, and then nothing is shown.
    if (MailReaderWindow* reader = MailReaderWindow::openMail(mailId)) {
        reader->show();
        reader->activateWindow();
    }
}

void NoticeHub::openInbox(int accountId)
{
    // A locked client asks for its password instead of showing anything.
    if (m_parts.showWindow)
        m_parts.showWindow();
    // The window is shown in every case. A folder is selected only when the client is unlocked,
    // the account id is valid and selectFolder is set.
    if (SettingsReaders::clientLocked() || accountId < 0 || !m_parts.selectFolder)
        return;
    m_parts.selectFolder(IMailFolder::Instance()->inboxID(accountId));
}

void NoticeHub::openWorkList()
{
    // The guard makes the held call do nothing if the hub is gone by the time of the unlock.
    QPointer<NoticeHub> self(this);
    // holdWhileLocked returns true when it held the call; after the unlock the lambda calls
    // openWorkList again, which then gets through.
    if (ClientLockState::holdWhileLocked(QStringLiteral("work list"), [self] {
            if (self)
                self->openWorkList();
        }))
        return;
    Work* work = m_parts.work;
    if (!work)
        return;
    work->setKeepOpen(true);
    work->updateView();
    work->activateWindow();
    work->showNormal();
    work->raise();
}

void NoticeHub::showAbout()
{
    AboutDialog dialog;
    dialog.exec();
}

void NoticeHub::onAsyncOperation(int event, QString text)
{
    // Only a begin event creates the dialog, and other events are dropped while there is none. The
    // same dialog serves every later operation.
    if (event == EV_ASYNC_OP_BEGIN && !m_asyncDialog)
        m_asyncDialog = new ImportDialog(ImportDialog::ImportOld17);
    if (!m_asyncDialog)
        return;
    m_asyncDialog->onAsyncOperation(event, text);
    // Over a locked client the progress stays out of sight; it shows after the unlock while it runs.
    if (event == EV_ASYNC_OP_BEGIN && SettingsReaders::clientLocked()) {
        m_asyncDialog->hide();
        QPointer<ImportDialog> dialog(m_asyncDialog);
        ClientLockState::holdWhileLocked(QStringLiteral("async progress"), [dialog] {
            // Shown after the unlock only if the operation is still running.
            if (dialog && dialog->state() == ImportDialog::Running)
                dialog->show();
        });
    }
}

ImportDialog* NoticeHub::showWorkProgress(int workId, const QString& title)
{
    auto* dialog = new ImportDialog(ImportDialog::ImportOld17);
    // Each work dialog deletes itself when it ends, so the returned pointer is valid only until
    // then.
    connect(dialog, &ImportDialog::sigEnded, dialog, &QObject::deleteLater);
    dialog->watchWork(workId, title);
    return dialog;
}

ImportDialog* NoticeHub::runTaskWithProgress(int taskType, const QString& title)
{
    auto* dialog = new ImportDialog(ImportDialog::ImportOld17);
    connect(dialog, &ImportDialog::sigEnded, dialog, &QObject::deleteLater);
    // Modal without a nested event loop, like every progress of an engine work.
    dialog->setModal(true);
    dialog->show();
    // The dialog is already shown when the task starts.
    dialog->startTask(taskType, title);
    return dialog;
}
