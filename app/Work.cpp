/*
 * Keeps a table of the engine's background works in step with engine events and decides when the
 * window shows and closes. notifyCallback, registered for NOTIFY_WORK, turns each event into
 * queued calls of updateStatus, updateView, slotModifyView or slotFileMailSuccess, so these run on
 * the window's own thread. An added work that is not quiet shows the window and starts a 3-second
 * auto-close timer, which keeps restarting while a work is active; keepOpen suspends it. Clicks in
 * the status column map to pause, details or stop through WorkDelegate::hitTest, using the press
 * position that the event filter records.
 */
#include "Work.h"

#include "ClientLockState.h"
#include "WorkDelegate.h"
#include "WorkModel.h"

#include "gantry/Messagebox.h"
#include "gantry/TitleBar.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/CImapAchiveWrapper.h"
#include "marrow/EngineEvents.h"
#include "marrow/IWork.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const int kAutoCloseMs = 3000;
const int kRefreshMs = 100;
}

Work::Work(QWidget* parent)
    : Dialog(tr("work status"), QMessageBox::No, QMessageBox::No, parent)
    , autoCloseTimer(new QTimer(this))
    , m_view(new QTableView)
    , m_model(new WorkModel(this))
    , m_delegate(new WorkDelegate(this))
    , refreshTimer(new QTimer(this))
{
    getTitleBar()->setTitleBarFlag(TitleBarLeftTitle | TitleBarClose | TitleBarMove);
    m_view->setObjectName(QStringLiteral("m_view"));
    m_view->setMouseTracking(true);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setShowGrid(false);
    m_view->setGridStyle(Qt::NoPen);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(34);
    QHeaderView* header = m_view->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 220);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    bottomWidget()->hide();

    // Single-shot: slotModifyView starts it at most once per 100 ms and updateView stops it, so a
    // burst of progress events costs one refresh.
    refreshTimer->setSingleShot(true);
    connect(refreshTimer, &QTimer::timeout, this, &Work::updateView);
    connect(autoCloseTimer, &QTimer::timeout, this, &Work::onAutoCloseTick);
    setStyleSheet(styleSheet() + ReadAllText(QStringLiteral(":/rs/work.qss")));
    setFixedSize(590, 360);

    // The registration passes this object as context; the destructor removes it so that no event
    // reaches a destroyed window.
    AddNotify(NOTIFY_WORK, &Work::notifyCallback, this);
    // Presses are watched on the viewport because the clicked signal gives only the index, not
    // where in the cell the click fell.
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTableView::clicked, this, &Work::onClicked);
    if (QAbstractButton* close = getTitleBar()->closeButton()) {
        // Every existing connection of the button is dropped, so closing only hides the window and
        // resets keepOpen through onCloseClicked.
        disconnect(close, &QAbstractButton::clicked, nullptr, nullptr);
        connect(close, &QAbstractButton::clicked, this, &Work::onCloseClicked);
    }
    // Fills the table with the works the engine already has.
    updateView();
}

Work::~Work()
{
    DeleteNotify(&Work::notifyCallback, this);
}

int Work::rowCount() const
{
    return m_model->rowCount();
}

void Work::notifyCallback(int event, void* data, void* context)
{
    if (!context || event != EV_WORK_CHANGED)
        return;
    const WorkEvent* ev = busPayload<EV_WORK_CHANGED>(data);
    if (!ev)
        return;
    auto* work = static_cast<Work*>(context);
    switch (ev->kind) {
    case WorkAdded: {
        const QSharedPointer<WorkInfo> info = WorkInfoAt(ev->workIndex);
        // Only a work known to be quiet keeps the window hidden; a work whose info is not found
        // still shows it. The table is refreshed either way.
        const bool isShowWork = !(info && info->type == IWork::WorkQuiet);
        QMetaObject::invokeMethod(work, "updateStatus", Qt::QueuedConnection, Q_ARG(bool, isShowWork));
        QMetaObject::invokeMethod(work, "updateView", Qt::QueuedConnection);
        break;
    }
    case WorkRemoved:
    case WorkFinished:
        QMetaObject::invokeMethod(work, "updateView", Qt::QueuedConnection);
        break;
    case WorkProgress:
        QMetaObject::invokeMethod(work, "slotModifyView", Qt::QueuedConnection);
        break;
    default:
        break;
    }
    // An archive that ended well is announced, with its figures as they are now. Archiving reports its
    // end as progress with the status success; an import into the archive ends as a finished work.
    if (ev->kind == WorkFinished || ev->kind == WorkProgress) {
        // Looked up by the event's work id; a work that is no longer found announces nothing.
        const QSharedPointer<WorkInfo> info = WorkInfoById(ev->workId);
        if (info && info->type == IWork::WorkArchive && info->status.load() == WorkInfo::Success)
            QMetaObject::invokeMethod(work, "slotFileMailSuccess", Qt::QueuedConnection,
                                      Q_ARG(int, info->totalProgress.load()), Q_ARG(int, info->currentProgress.load()),
                                      Q_ARG(int, info->failMailNum.load()), Q_ARG(int, info->accountID),
                                      Q_ARG(QString, info->getDescription(false)));
    }
}

void Work::updateView()
{
    refreshTimer->stop();
    m_model->refresh();
    updateButton();
}

void Work::slotModifyView()
{
    // For example, with 20 progress events within 100 ms, the first starts the timer, the rest
    // find it active, and one refresh follows.
    if (!refreshTimer->isActive())
        refreshTimer->start(kRefreshMs);
}

void Work::updateButton()
{
    // Reports every work the engine holds, by index from 0 to totalNumber() - 1; an index with no
    // info is skipped.
    const int count = Singleton<IWork>::instance()->totalNumber();
    for (int i = 0; i < count; ++i) {
        const QSharedPointer<WorkInfo> info = WorkInfoAt(i);
        if (info)
            emit sigStatusChanged(info->mailId, info->status.load());
    }
}

void Work::updateStatus(bool isShowWork)
{
    if (!isShowWork)
        return;
    // A window the user opened stays open without a timer.
    if (keepOpen) {
        showNormal();
        activateWindow();
        return;
    }
    // Stopping first restarts the full 3 seconds for each newly added work.
    autoCloseTimer->stop();
    showNormal();
    activateWindow();
    autoCloseTimer->start(kAutoCloseMs);
}

void Work::onAutoCloseTick()
{
    // The timer repeats, so it is still active here. It is rearmed for another 3 seconds while
    // getActiveWorkId() reports a work, and only otherwise does the window close.
    if (autoCloseTimer->isActive()) {
        autoCloseTimer->stop();
        if (getActiveWorkId() != -1) {
            autoCloseTimer->start(kAutoCloseMs);
            return;
        }
    }
    // keepOpen may have been set while the timer ran; in that case the window stays.
    if (!keepOpen)
        close();
}

void Work::onCloseClicked()
{
    // Cleared so that the next automatic showing closes itself again.
    keepOpen = false;
    autoCloseTimer->stop();
    hide();
}

QString Work::archiveDoneText(int total, int failed)
{
    // The count is the mails that succeeded: a total of 10 with 3 failed gives 7 for the plural
    // form.
    return tr("Archiving finished: %n mail(s) archived.", nullptr, total - failed);
}

void Work::slotFileMailSuccess(int totalProgress, int currentProgress, int failMailNum, int accountID, QString description)
{
    // Over a locked client the result waits for the next unlock.
    QPointer<Work> self(this);
    // While the client is locked, the call is handed over with all its arguments and this slot
    // returns. The QPointer makes the later replay do nothing if the window is gone by then.
    if (ClientLockState::holdWhileLocked(QStringLiteral("archive done %1").arg(accountID),
                                         [self, totalProgress, currentProgress, failMailNum, accountID, description] {
                                             if (self)
                                                 self->slotFileMailSuccess(totalProgress, currentProgress, failMailNum,
                                                                           accountID, description);
                                         }))
        return;
    auto* box = new Messagebox(QMessageBox::Information,
                               tr("FileMailing-%1").arg(AccountMgr::Instance()->GetAccountName(accountID)),
                               archiveDoneText(totalProgress, failMailNum), QMessageBox::Ok, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("archiveDoneBox"));
    // The box deletes itself when closed, so nothing here has to keep it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (QLabel* bottom = box->bottomLabel()) {
        bottom->setTextFormat(Qt::RichText);
        // The count picks the plural form.
        bottom->setText(tr("<html><span>fail</span><font color='#ff0000'>%1</font><span>mails</span></html>", nullptr,
                           failMailNum).arg(failMailNum));
    }
    if (failMailNum > 0 && box->bottomLayout()) {
        // Only a run with failures has details to show.
        auto* detail = new QPushButton(tr("detail"));
        detail->setStyleSheet(QStringLiteral("border:none;background-color:#ffffff;color:blue;text-decoration:underline;"));
        box->bottomLayout()->insertWidget(1, detail);
        // The box is the connection's context, so the connection ends with the box.
        connect(detail, &QPushButton::clicked, box, [accountID] {
            Singleton<CImapAchiveWrapper>::instance()->showFailedDetail(accountID);
        });
    }
    // open() shows the box window-modal and returns without waiting for an answer.
    box->open();
}

bool Work::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pressPos = static_cast<QMouseEvent*>(event)->pos();
    return Dialog::eventFilter(watched, event);
}

void Work::onClicked(const QModelIndex& index)
{
    // Only the status column has controls.
    if (!index.isValid() || index.column() != 1)
        return;
    // The cell from visualRect and the recorded press share viewport coordinates, as hitTest
    // expects.
    switch (WorkDelegate::hitTest(index, m_view->visualRect(index), m_pressPos, m_view->fontMetrics())) {
    case WorkDelegate::PauseControl:
        m_model->pauseOrKeepOn(index);
        break;
    case WorkDelegate::DetailControl:
        m_model->showFailedDetail(index);
        break;
    case WorkDelegate::StopControl:
        m_model->stop(index);
        break;
    default:
        break;
    }
}
