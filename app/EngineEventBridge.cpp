#include "EngineEventBridge.h"

#include "MainWindow.h"
#include "UpdateThread.h"

#include "marrow/EngineEvents.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"
#include "reader/MailReader.h"
#include "reader/MailReaderWindow.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QMetaObject>
#include <QSharedPointer>
#include <cstdint>
#include <string>

namespace {
std::function<void(const EngineEventBridge::ReaderVisitor&)> g_readerEnumerator;
}

QList<int> EngineEventBridge::channels()
{
    return {NOTIFY_MAIL, NOTIFY_ACCOUNT, NOTIFY_NETWORK, NOTIFY_SEND, NOTIFY_UDISK, NOTIFY_WORK,
            NOTIFY_FOLDER, NOTIFY_UPDATE, NOTIFY_CAPACITY, NOTIFY_RESULT, NOTIFY_HISTORY, NOTIFY_ARCHIVE};
}

void EngineEventBridge::dispatch(int event, void* data, MainWindow* window)
{
    if (!window)
        return;
    LoginFailData record;
    switch (event) {
    case EV_UNREAD_CHANGED:
        emit window->sigUnreadNotify(Singleton<IMailFolder>::instance()->getAllUnreadMailNum());
        break;
    case EV_UDISK_REMOVED:
        emit window->sigNetNotify(4);
        break;
    case EV_CAPACITY_FULL:
        emit window->sigNetNotify(3);
        break;
    case EV_NETWORK_STATE:
        if (!data)
            return;
        emit window->sigNetNotify(*static_cast<bool*>(data) ? 2 : 1);
        break;
    case EV_MAIL_CHANGED:
    case EV_MAIL_REFRESH:
        if (!data)
            return;
        record.accountid = *static_cast<int*>(data);
        break;
    case EV_NEW_MAIL:
        if (data)
            emit window->sigNewMail(*static_cast<NewMailData*>(data));
        return;
    case EV_READERS_UPDATE_HEADER:
        emit window->sigReaderStep(event, -1);
        break;
    case EV_MAIL_CONTENT_READY:
        if (!data)
            return;
        emit window->sigReaderStep(event, *static_cast<int*>(data));
        break;
    case EV_ASYNC_OP_BEGIN:
    case EV_ASYNC_OP_TEXT:
    case EV_ASYNC_OP_END:
    case EV_ASYNC_OP_RESULT:
    case EV_ASYNC_OP_STEP:
    case EV_ASYNC_OP_UNSTOPPABLE:
        emit window->sigMailAsynOpNotify(event, data ? *static_cast<QString*>(data) : QString());
        break;
    case EV_ARCHIVE_STOPPED:
        emit window->sigMailArchiveStopped(static_cast<int>(reinterpret_cast<intptr_t>(data)));
        break;
    case EV_LOGIN_FAILED:
    case EV_ACCOUNT_MESSAGE:
    case EV_ACCOUNT_ERROR:
    case EV_READER_MESSAGE:
        if (!data)
            return;
        record = *static_cast<LoginFailData*>(data);
        break;
    case EV_OFFLINE_SEND:
        if (!data)
            emit window->sigNetNotify(0);
        break;
    case EV_WORK_CHANGED:
        emit window->sigReaderStep(event, -1);
        break;
    case EV_OPT_RESULT_CRITICAL:
    case EV_OPT_RESULT_WARNING:
    case EV_OPT_RESULT_INFO:
        emit window->sigOptResultMsg(EV_OPT_RESULT_INFO - event, data ? *static_cast<QString*>(data) : QString());
        break;
    case EV_HISTORY_RECV_FINISHED:
        if (data)
            emit window->sigHistoryRecvFinished(*static_cast<HistoryReceiceFinishData*>(data));
        return;
    case EV_UPDATE_DOWNLOADED:
        emit window->sigDownloadComplete(true);
        break;
    case EV_UPDATE_TIPS:
    case EV_UPDATE_RECOMMEND:
    case EV_UPDATE_FORCED: {
        if (!data)
            return;
        const VersionTexts texts = *static_cast<VersionTexts*>(data);
        if (event == EV_UPDATE_TIPS)
            emit window->sigTipsUpdate(texts.versionName, texts.versionDesc);
        else if (event == EV_UPDATE_RECOMMEND)
            emit window->sigRecommendUpdate(texts.versionName, texts.versionDesc);
        else
            emit window->sigForcedUpdate(texts.versionName, texts.versionDesc);
        break;
    }
    case EV_NEW_MAIL_TIP:
        if (data)
            emit window->sigNewMailTip(*static_cast<NewMailTipData*>(data));
        return;
    case EV_OPEN_URL:
        if (!data)
            return;
        emit window->sigOpenUrl(QString::fromStdString(*static_cast<std::string*>(data)));
        break;
    case EV_TOOLBAR_UPDATE:
        emit window->sigToolBarUpdate();
        break;
    case EV_ERROR_TIP:
        if (data)
            emit window->sigErrorTip(*static_cast<NewMailTipData*>(data));
        return;
    case EV_CERTIFICATE_REFUSED:
        return;   // CertificateTrustFlow answers it
    default:
        if (!data)
            return;
        record.errorCode = *static_cast<int*>(data);
        break;
    }
    emit window->sigNotify(event, record, window);
}

void EngineEventBridge::setReaderEnumerator(std::function<void(const ReaderVisitor&)> enumerator)
{
    g_readerEnumerator = std::move(enumerator);
}

void EngineEventBridge::forEachReader(const ReaderVisitor& visit)
{
    if (g_readerEnumerator) {
        g_readerEnumerator(visit);
        return;
    }
    for (MailReaderWindow* window : MailReaderWindow::windows())
        visit(window->mailReader());
    if (Singleton<MainWindow>::exists())
        visit(Singleton<MainWindow>::instance()->getMailReader());
}

int EngineEventBridge::paneMailId(QObject* pane)
{
    if (auto* reader = qobject_cast<MailReader*>(pane))
        return reader->mailID();
    int id = -1;
    if (pane && pane->metaObject()->indexOfMethod("mailID()") >= 0)
        QMetaObject::invokeMethod(pane, "mailID", Qt::DirectConnection, Q_RETURN_ARG(int, id));
    return id;
}

void EngineEventBridge::stepReaders(int event, int mailId)
{
    forEachReader([event, mailId](QObject* pane) {
        if (!pane)
            return;
        if (event == EV_READERS_UPDATE_HEADER) {
            if (pane->metaObject()->indexOfMethod("updateHeader()") >= 0)
                QMetaObject::invokeMethod(pane, "updateHeader", Qt::QueuedConnection);
        } else if (event == EV_MAIL_CONTENT_READY && paneMailId(pane) == mailId) {
            QMetaObject::invokeMethod(pane, "reloadText", Qt::QueuedConnection);
        }
    });
}

void EngineEventBridge::pushWorkStatus()
{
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
