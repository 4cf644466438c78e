/*
 * Turns each engine bus event into a copy of its payload and one typed signal. It also walks the
 * reading panes and forwards header, text and work-state steps to them by method name. dispatch()
 * switches on the event: some cases emit only their own signal and return, while others fill a
 * LoginFailData record and go on to the general notice() signal. A payload that cannot be read as
 * its expected type drops the event. The walk uses either an enumerator installed by tests or the
 * reader windows followed by the main pane, both kept in file-level globals.
 */
#include "EngineEventBridge.h"

#include "UpdateThread.h"

#include "marrow/BusPayload.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"
#include "reader/MailReader.h"
#include "reader/MailReaderWindow.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>
#include <string>

namespace {
// Set by setReaderEnumerator; while it is set, it replaces the built-in walk entirely.
std::function<void(const EngineEventBridge::ReaderVisitor&)> g_readerEnumerator;
// A QPointer, so a main pane that was destroyed reads as null and the walk skips it.
QPointer<QObject> g_mainPane;

// The text an event carries, empty when it came without one.
QString textOf(int event, const void* data)
{
    // busPayloadAs gives null when this event's payload is not a QString, and the text is then
    // empty.
    const QString* text = busPayloadAs<QString>(event, data);
    return text ? *text : QString();
}
}

EngineEventBridge::EngineEventBridge(QObject* parent)
    : QObject(parent)
{
    // By name as well, for receivers and spies that connect by signature.
    qRegisterMetaType<NetNotice>();
    qRegisterMetaType<AsyncStep>();
    qRegisterMetaType<ResultLevel>();
    qRegisterMetaType<UpdateOffer>();
    qRegisterMetaType<ReaderStep>();
    qRegisterMetaType<LoginFailData>();
    qRegisterMetaType<NewMailData>();
    qRegisterMetaType<NewMailTipData>();
    qRegisterMetaType<HistoryReceiceFinishData>();
}

QList<int> EngineEventBridge::channels()
{
    return {NOTIFY_MAIL, NOTIFY_ACCOUNT, NOTIFY_NETWORK, NOTIFY_SEND, NOTIFY_UDISK, NOTIFY_WORK,
            NOTIFY_FOLDER, NOTIFY_UPDATE, NOTIFY_CAPACITY, NOTIFY_RESULT, NOTIFY_HISTORY, NOTIFY_ARCHIVE};
}

void EngineEventBridge::dispatch(int event, void* data)
{
    // The record starts default-constructed; a case that sets a single field leaves the other
    // fields at their defaults when notice() is emitted.
    LoginFailData record;
    switch (event) {
    case EV_UNREAD_CHANGED:
        // The unread count comes from the folder service at the moment of dispatch, not from the
        // event's data.
        emit unreadChanged(Singleton<IMailFolder>::instance()->getAllUnreadMailNum());
        break;
    case EV_UDISK_REMOVED:
        emit netNotice(NetNotice::DriveRemoved);
        break;
    case EV_CAPACITY_FULL:
        emit netNotice(NetNotice::CapacityFull);
        break;
    case EV_UDISK_BACKUP_FAILED:
        // The pointer's own value is the reason, not an address to read.
        if (!data)
            return;
        // errorCode takes the value carried in the pointer itself.
        record.errorCode = busPointerValue<EV_UDISK_BACKUP_FAILED>(data);
        break;
    case EV_NETWORK_STATE: {
        const bool* online = busPayload<EV_NETWORK_STATE>(data);
        if (!online)
            return;
        // true becomes NetworkBack and false becomes NetworkLost.
        emit netNotice(*online ? NetNotice::NetworkBack : NetNotice::NetworkLost);
        break;
    }
    case EV_MAIL_CHANGED:
    case EV_MAIL_REFRESH: {
        const int* mailId = busPayloadAs<int>(event, data);
        if (!mailId)
            return;
        // The mail id travels in the record's accountid field.
        record.accountid = *mailId;
        break;
    }
    case EV_NEW_MAIL:
        if (const NewMailData* mail = busPayload<EV_NEW_MAIL>(data))
            emit newMail(*mail);
        // New mail, history, tip and error tip events emit only their own signal and return, so no
        // notice() follows; a payload that cannot be read drops them silently.
        return;
    case EV_READERS_UPDATE_HEADER:
        emit readerStep(ReaderStep::UpdateHeader, -1);
        break;
    case EV_IMPORT_PROGRESS:
    case EV_IMPORT_FINISHED:
        // An import's texts come on the mail channel as well: they are strings, not the int of the events
        // the window does not name.
        if (!data)
            return;
        // Either text is empty when the payload is not a QString.
        if (event == EV_IMPORT_PROGRESS)
            emit importProgress(textOf(event, data));
        else
            emit importFinished(textOf(event, data));
        break;
    case EV_MAIL_CONTENT_READY: {
        const int* mailId = busPayload<EV_MAIL_CONTENT_READY>(data);
        if (!mailId)
            return;
        emit readerStep(ReaderStep::ReloadText, *mailId);
        break;
    }
    case EV_ASYNC_OP_BEGIN:
    case EV_ASYNC_OP_TEXT:
    case EV_ASYNC_OP_END:
    case EV_ASYNC_OP_RESULT:
    case EV_ASYNC_OP_STEP:
    case EV_ASYNC_OP_UNSTOPPABLE:
        // The AsyncStep values equal the event numbers, so the cast maps each event directly; for
        // example, EV_ASYNC_OP_END becomes AsyncStep::End.
        emit asyncOperation(static_cast<AsyncStep>(event), textOf(event, data));
        break;
    case EV_ARCHIVE_STOPPED:
        emit archiveStopped(busPointerValue<EV_ARCHIVE_STOPPED>(data));
        break;
    case EV_LOGIN_FAILED:
    case EV_ACCOUNT_MESSAGE:
    case EV_ACCOUNT_ERROR:
    case EV_READER_MESSAGE: {
        const LoginFailData* account = busPayloadAs<LoginFailData>(event, data);
        if (!account)
            return;
        // The whole record is copied, so receivers never read the bus data.
        record = *account;
        break;
    }
    case EV_OFFLINE_SEND:
        // Only a null payload raises OfflineSend; an event that carries data goes on to notice()
        // alone.
        if (!data)
            emit netNotice(NetNotice::OfflineSend);
        break;
    case EV_WORK_CHANGED:
        emit readerStep(ReaderStep::WorkStatus, -1);
        break;
    case EV_OPT_RESULT_CRITICAL:
        emit resultMessage(ResultLevel::Critical, textOf(event, data));
        break;
    case EV_OPT_RESULT_WARNING:
        emit resultMessage(ResultLevel::Warning, textOf(event, data));
        break;
    case EV_OPT_RESULT_INFO:
        emit resultMessage(ResultLevel::Info, textOf(event, data));
        break;
    case EV_HISTORY_RECV_FINISHED:
        if (const HistoryReceiceFinishData* finished = busPayload<EV_HISTORY_RECV_FINISHED>(data))
            emit historyReceiveFinished(*finished);
        return;
    case EV_UPDATE_DOWNLOADED:
        emit updateDownloaded();
        break;
    case EV_UPDATE_TIPS:
    case EV_UPDATE_RECOMMEND:
    case EV_UPDATE_FORCED: {
        const VersionTexts* offered = busPayloadAs<VersionTexts>(event, data);
        if (!offered)
            return;
        const VersionTexts texts = *offered;
        // The three update events map in order to Tips, Recommend and Forced; only the name and
        // the description of the copied texts go out.
        const UpdateOffer offer = event == EV_UPDATE_TIPS        ? UpdateOffer::Tips
                                  : event == EV_UPDATE_RECOMMEND ? UpdateOffer::Recommend
                                                                 : UpdateOffer::Forced;
        emit updateOffered(offer, texts.versionName, texts.versionDesc);
        break;
    }
    case EV_NEW_MAIL_TIP:
        if (const NewMailTipData* tip = busPayload<EV_NEW_MAIL_TIP>(data))
            emit newMailTip(*tip);
        return;
    case EV_OPEN_URL: {
        const std::string* url = busPayload<EV_OPEN_URL>(data);
        if (!url)
            return;
        emit openUrl(QString::fromStdString(*url));
        break;
    }
    case EV_TOOLBAR_UPDATE:
        emit toolBarUpdate();
        break;
    case EV_ERROR_TIP:
        if (const NewMailTipData* tip = busPayload<EV_ERROR_TIP>(data))
            emit errorTip(*tip);
        return;
    case EV_CERTIFICATE_REFUSED:
        // A refused certificate gets neither a signal nor a notice() here.
        return;   // CertificateTrustFlow answers it
    default:
        // A null payload drops an unnamed event. Otherwise errorCode gets the int, when the
        // payload reads as one, or else the number busUnnamedNumber finds. When neither applies it
        // stays at its default, and notice() is still emitted.
        if (!data)
            return;
        // The number an event carries, when its payload is one (a record or a progress is not).
        if (const int* number = busPayloadAs<int>(event, data))
            record.errorCode = *number;
        else if (const int* unnamed = busUnnamedNumber(event, data))
            record.errorCode = *unnamed;
        break;
    }
    emit notice(event, record);
}

void EngineEventBridge::setReaderEnumerator(std::function<void(const ReaderVisitor&)> enumerator)
{
    g_readerEnumerator = std::move(enumerator);
}

void EngineEventBridge::setMainPane(QObject* pane)
{
    g_mainPane = pane;
}

void EngineEventBridge::forEachReader(const ReaderVisitor& visit)
{
    // An installed enumerator is the whole walk; the reader windows and the main pane are then not
    // visited.
    if (g_readerEnumerator) {
        g_readerEnumerator(visit);
        return;
    }
    // Reader windows come first, and the main pane last.
    for (MailReaderWindow* window : MailReaderWindow::windows())
        visit(window->mailReader());
    if (g_mainPane)
        visit(g_mainPane);
}

int EngineEventBridge::paneMailId(QObject* pane)
{
    // A MailReader answers directly. Any other pane is asked by a reflective call only when it
    // registers a mailID() method; otherwise the result stays -1.
    if (auto* reader = qobject_cast<MailReader*>(pane))
        return reader->mailID();
    int id = -1;
    if (pane && pane->metaObject()->indexOfMethod("mailID()") >= 0)
        QMetaObject::invokeMethod(pane, "mailID", Qt::DirectConnection, Q_RETURN_ARG(int, id));
    return id;
}

void EngineEventBridge::stepReaders(ReaderStep step, int mailId)
{
    forEachReader([step, mailId](QObject* pane) {
        if (!pane)
            return;
        if (step == ReaderStep::UpdateHeader) {
            // Panes without updateHeader() are skipped. The call is queued, so each pane runs the
            // step later in its own event loop.
            if (pane->metaObject()->indexOfMethod("updateHeader()") >= 0)
                QMetaObject::invokeMethod(pane, "updateHeader", Qt::QueuedConnection);
        } else if (step == ReaderStep::ReloadText && paneMailId(pane) == mailId) {
            QMetaObject::invokeMethod(pane, "reloadText", Qt::QueuedConnection);
        }
    });
}

void EngineEventBridge::pushWorkStatus()
{
    // The total is read once, before the walk. Each pane that has slotWorkStatus(int,int) then
    // gets one queued call per work whose WorkInfo is not null: for example, 3 works and 2 such
    // panes give up to 6 calls.
    const int total = Singleton<IWork>::instance()->totalNumber();
    forEachReader([total](QObject* pane) {
        if (!pane || pane->metaObject()->indexOfMethod("slotWorkStatus(int,int)") < 0)
            return;
        for (int i = 0; i < total; ++i) {
            const QSharedPointer<WorkInfo> info = WorkInfoAt(i);
            if (info)
                QMetaObject::invokeMethod(pane, "slotWorkStatus", Qt::QueuedConnection, Q_ARG(int, info->mailId),
                                          Q_ARG(int, info->status.load()));
        }
    });
}
