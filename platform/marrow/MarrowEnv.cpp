#include "MarrowEnv.h"

#include "CFTSStorage.h"
#include "ICalendar.h"
#include "IContactInfo.h"
#include "ITaskInterface.h"
#include "IMailList.h"
#include "IMailReceiver.h"
#include "IMailSender.h"
#include "IWork.h"
#include "ImapSync.h"
#include "MarrowCore.h"
#include "MarrowTypes.h"
#include "NetTransport.h"
#include "NetworkState.h"
#include "ReceiveScheduler.h"
#include "TolanNetWorkCheck.h"
#include "net/OperationGuard.h"
#include "net/RoleFolders.h"
#include "UDiskMail.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QMetaType>

namespace {
QString g_error;
}

bool StartupMarrowEnv()
{
    qRegisterMetaType<KeyList>("KeyList");
    qRegisterMetaType<SearchScope_e>("SearchScope_e");
    qRegisterMetaType<MailLabel>("MailLabel");
    qRegisterMetaType<MailListChange>("MailListChange");
    g_error.clear();
    if (!MarrowCore::start(&g_error)) {
        LOG_ERROR(0, "mail engine not started: %s", qPrintable(g_error));
        return false;
    }
    MailTransportRegistry::install(std::make_shared<NetTransport>());
    NetworkState::reset();
    // New mail is found by polling each account at its receive interval (the servers' push is not used).
    ReceiveScheduler::start();
    // Mail queued before the last stop is sent now.
    const int queued = Singleton<IMailSender>::instance()->resumeOutbox();
    if (queued > 0)
        LOG_INFO(0, "%d queued mail(s) handed to the transport", queued);
    // Words a kill lost (between a mail's commit and its words') come back in the background, whoever
    // started the engine. A store of an earlier version is re-indexed once the main window is up.
    if (MarrowCore::get()->store().wordIndexReady())
        Singleton<CFTSStorage>::instance()->InitMailContentTransferThread();
    // The address book takes the addresses of mail stored since it last looked, on the worker thread.
    IContactInfo::instance()->start();
    LOG_INFO(0, "mail engine started");
    return true;
}

QString MarrowStartupError()
{
    return g_error;
}

void InitAfterMainWindow(void*)
{
    // Clean up works that ended before the window came up; nothing else waits for the window.
    if (MarrowCore::get())
        Singleton<IWork>::instance()->dropFinished();
}

void ShutdownMarrowEnv()
{
    ReceiveScheduler::stop();
    // Every running network session ends its operation at its next socket wait; MarrowCore::stop waits for
    // the accounts' threads a bounded time.
    marrow::net::OperationGuard::stopAll();
    if (Singleton<ITaskInterface>::exists())
        Singleton<ITaskInterface>::instance()->stopUdiskThread();
    if (Singleton<CFTSStorage>::exists())
        Singleton<CFTSStorage>::instance()->stop();
    Singleton<TolanNetWorkCheck>::clear();   // waits for a running network check
    if (Singleton<IWork>::exists())
        Singleton<IWork>::instance()->stopAll();
    Singleton<IMailList>::clear();
    // A portable copy reads the store: it stops before the store closes.
    if (Singleton<UDiskMail>::exists())
        Singleton<UDiskMail>::instance()->resetThreadAndTask();
    MailTransportRegistry::install(nullptr);
    MarrowCore::stop();
    Singleton<IContactInfo>::clear();
    Singleton<ICalendar>::clear();
    IMailReceiver::forgetReceives();
    ImapSync::forgetQueuedFlushes();
    marrow::net::forgetRefusedRoleFolders();
    NetworkState::reset();
    ClearWorkInfos();
    marrow::net::OperationGuard::allowAll();
    LOG_INFO(0, "mail engine stopped");
}
