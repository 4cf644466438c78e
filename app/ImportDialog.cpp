/*
 * Holds the progress dialog for three kinds of long task: an engine work followed by id, the batch
 * runner's task begun by Start, and asynchronous operations driven through onAsyncOperation.
 * Import texts are shown only while no work is followed. Bus callbacks arrive in notifyCallback
 * and are passed on as queued signals. m_state moves from Waiting to Running and then to Finished
 * or Stopped. finish and onAsyncOperation's end both close the box with done(0) and emit sigEnded.
 */
#include "ImportDialog.h"

#include "gantry/TitleBar.h"
#include "marrow/BusPayload.h"
#include "marrow/CCommonAsyncWithProcess.h"
#include "marrow/EngineEvents.h"
#include "marrow/IWork.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Types 4 and 5 and the batch types from 8 to 13 fall to the generic prompt.
QString promptOf(int type)
{
    switch (type) {
    case ImportDialog::ImportOld17:
        return ImportDialog::tr("Click Start button to import 1.7 old version mails");
    case ImportDialog::ImportOld20:
        return ImportDialog::tr("Click Start button to import 2.0 old version mails");
    case ImportDialog::FilterRun:
        return ImportDialog::tr("Click Start button to import old mail filter");
    case ImportDialog::MoveMail:
        return ImportDialog::tr("Click Start button to move mail");
    default:
        return ImportDialog::tr("Click Start button to import old version mails");
    }
}

// With no total known (0 or less), only the description is shown; "Export" at 3 of 10 reads
// "Export: 3 of 10".
QString progressText(const QSharedPointer<WorkInfo>& work)
{
    const int total = work->totalProgress.load();
    const int done = work->currentProgress.load();
    const QString description = work->getDescription(false);
    if (total <= 0)
        return description;
    return ImportDialog::tr("%1: %2 of %3").arg(description).arg(done).arg(total);
}

} // namespace

ImportDialog::ImportDialog(int type, QWidget* parent)
    : Dialog(tr("Import Old Mail"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
    , label(new QLabel(tr("Click Start button to import old mails")))
    , m_start(new QPushButton(tr("Start")))
    , m_stop(new QPushButton(tr("Stop")))
    , type(type)
{
    label->setObjectName(QStringLiteral("m_statusLabel"));
    label->setWordWrap(true);
    m_start->setObjectName(QStringLiteral("m_startButton"));
    m_stop->setObjectName(QStringLiteral("m_stopButton"));
    m_start->setProperty("radius", 1);
    m_stop->setProperty("radius", 1);
    m_stop->setEnabled(false);
    setFixedSize(400, 200);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(20, 10, 20, 10);
    layout->addWidget(label);
    bottomWidget()->show();
    bottomLayout()->addWidget(m_start);
    bottomLayout()->addWidget(m_stop);
    // The connections are queued, so the slots run later from the dialog's event loop and never
    // inside the bus callback.
    connect(this, &ImportDialog::sigNotify, this, &ImportDialog::onNotify, Qt::QueuedConnection);
    connect(this, &ImportDialog::sigWorkChanged, this, &ImportDialog::onWorkChanged, Qt::QueuedConnection);
    AddNotify(NOTIFY_MAIL, &ImportDialog::notifyCallback, this);
    AddNotify(NOTIFY_WORK, &ImportDialog::notifyCallback, this);
    connect(m_start, &QPushButton::clicked, this, &ImportDialog::onStart);
    connect(m_stop, &QPushButton::clicked, this, &ImportDialog::onStop);
    label->setText(promptOf(type));
    m_start->setEnabled(true);
}

ImportDialog::~ImportDialog()
{
    DeleteNotify(&ImportDialog::notifyCallback, this);
}

void ImportDialog::notifyCallback(int event, void* data, void* context)
{
    // A callback without data or without a dialog is ignored.
    if (!data || !context)
        return;
    auto* dialog = static_cast<ImportDialog*>(context);
    // The payload's type decides what is passed on: text only for import progress and import end,
    // and a work event for any event that carries one.
    if (const QString* text = busPayloadAs<QString>(event, data)) {
        if (event == EV_IMPORT_PROGRESS || event == EV_IMPORT_FINISHED)
            emit dialog->sigNotify(event, *text);
    } else if (const WorkEvent* work = busPayloadAs<WorkEvent>(event, data)) {
        emit dialog->sigWorkChanged(work->workId, work->kind);
    }
}

QString ImportDialog::statusText() const
{
    return label->text();
}

void ImportDialog::startTask(int newType, const QString& title)
{
    type = newType;
    if (!title.isEmpty())
        getTitleBar()->setLeftTitle(title);
    // Types 1 to 3 and the batch types start at once by clicking Start, which runs onStart
    // directly; types 4 and 5 wait for the user.
    if ((type >= ImportOld17 && type <= ImportOld) || isBatchType()) {
        m_start->hide();
        m_stop->show();
        m_start->click();
    }
}

void ImportDialog::showRunning(const QString& text)
{
    m_start->hide();
    m_stop->setEnabled(true);
    getTitleBar()->setLeftTitle(text);
    label->setText(text);
    m_state = Running;
}

void ImportDialog::setStatusText(const QString& text)
{
    label->setText(text);
}

void ImportDialog::setStopHidden(bool hide)
{
    m_stop->setVisible(!hide);
    setClosable(!hide);
}

void ImportDialog::watchWork(int workId, const QString& title)
{
    showRunning(title);
    m_stop->show();
    setClosable(true);
    // Modal without a nested event loop: the caller returns at once, the user cannot re-enter the command.
    setModal(true);
    show();
    followWork(workId);
}

void ImportDialog::followWork(int workId)
{
    m_workId = workId;
    m_state = Running;
    m_stop->setEnabled(true);
    const QSharedPointer<WorkInfo> work = WorkInfoById(workId);
    // When the work is already gone, the label keeps its text and the check below ends the dialog
    // as Stopped.
    if (work)
        label->setText(progressText(work));
    // A work that ended before the dialog subscribed is shown as ended at once.
    if (!work || work->status.load() != WorkInfo::Working)
        onWorkChanged(workId, WorkFinished);
}

void ImportDialog::onWorkChanged(int workId, int kind)
{
    // Events for another work, for no followed work, or arriving after the end are ignored.
    if (m_workId < 0 || workId != m_workId || m_state != Running)
        return;
    const QSharedPointer<WorkInfo> work = WorkInfoById(workId);
    if (!work) {
        finish(Stopped);
        return;
    }
    label->setText(progressText(work));
    // A cancelled work ends as Stopped; any other status that is not Working ends as Finished.
    if (kind == WorkFinished || work->status.load() != WorkInfo::Working)
        finish(work->status.load() == WorkInfo::Cancel ? Stopped : Finished);
}

void ImportDialog::onAsyncOperation(int event, const QString& text)
{
    switch (event) {
    case EV_ASYNC_OP_BEGIN:
        // The engine offers no stop for these operations: no Stop button that would do nothing.
        m_workId = -1;
        showRunning(text);
        m_stop->hide();
        setModal(true);
        show();
        break;
    case EV_ASYNC_OP_TEXT:
        setStatusText(text);
        break;
    // The end closes the box even when finish already ran, because it sets the state itself.
    case EV_ASYNC_OP_END:
        setClosable(true);
        m_state = Finished;
        done(0);
        emit sigEnded();
        break;
    case EV_ASYNC_OP_UNSTOPPABLE:
        setClosable(false);
        break;
    default:
        break;
    }
}

void ImportDialog::onNotify(int event, QString text)
{
    if (m_workId >= 0)
        return;   // a watched work reports through its own events
    if (event == EV_IMPORT_PROGRESS) {
        label->setText(text);
        return;
    }
    if (event != EV_IMPORT_FINISHED)
        return;
    // Only types 1 and 3 end on the import-finished text; other types keep the box open.
    if (type == ImportOld17 || type == ImportOld) {
        label->setText(text);
        finish(Finished);
    }
}

void ImportDialog::onStart()
{
    if (isBatchType()) {
        CCommonAsyncWithProcess* runner = Singleton<CCommonAsyncWithProcess>::instance();
        runner->setTaskType(type);
        // A runner that fails to start leaves the state at Waiting, so a later close still emits
        // sigEnded.
        if (!runner->InitThread()) {
            label->setText(tr("The task could not be started."));
            m_stop->setEnabled(false);
            return;
        }
        // The runner's task is an engine work: its events bring the progress and the end.
        followWork(runner->workId());
        return;
    }
    // This engine has no import of an older version's mail: nothing runs, and nothing claims to.
    LOG_INFO(0, "progress dialog: no engine task for type %d", type);
}

void ImportDialog::onStop()
{
    stopWork();
    // Without a followed running work (an asynchronous operation, for example), Stop ends the box
    // at once.
    if (m_workId >= 0 && m_state == Running) {
        // The work stays ours until the engine says it ended: its end event closes the dialog.
        m_stop->setEnabled(false);
        label->setText(tr("Stopping..."));
        return;
    }
    finish(Stopped);
}

void ImportDialog::stopWork()
{
    // A batch type stops the runner rather than the work it follows.
    if (isBatchType())
        Singleton<CCommonAsyncWithProcess>::instance()->Stop();
    else if (m_workId >= 0)
        Singleton<IWork>::instance()->stop(m_workId, false);
}

void ImportDialog::finish(State state)
{
    // Only the first end counts, so done and sigEnded run once.
    if (m_state == Finished || m_state == Stopped)
        return;
    m_state = state;
    m_stop->setEnabled(false);
    done(0);
    emit sigEnded();
}

void ImportDialog::closeEvent(QCloseEvent* event)
{
    if (!isClosable()) {
        event->ignore();
        return;
    }
    // Closing a followed work acts as Stop: the close is refused, and the work's end event closes
    // the box later.
    if (m_state == Running && m_workId >= 0) {
        event->ignore();
        onStop();
        return;
    }
    // A running task with no followed work is stopped and ended here. Finished and Stopped boxes
    // close without emitting again.
    if (m_state == Running) {
        stopWork();
        m_state = Stopped;
        emit sigEnded();
    } else if (m_state == Waiting) {
        // Closed before anything ran (or a task that could not start): nothing more comes for it.
        m_state = Stopped;
        emit sigEnded();
    }
    Dialog::closeEvent(event);
}
