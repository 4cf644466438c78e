#include "TolanSkylet.h"

#include "EngineEvents.h"
#include "MarrowCore.h"
#include "SkyletDate.h"
#include "push/ActiveHttpWrapper.h"
#include "push/skyletBack.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QVariant>

#include <thread>

namespace {

QMutex g_errorMutex;

QString webApiServer()
{
    return Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("webApiServer")).toString().trimmed();
}

} // namespace

TolanSkylet::TolanSkylet()
{
    qRegisterMetaType<SkyletDate>("SkyletDate");
}

TolanSkylet::~TolanSkylet()
{
    waitIdle(30000);
}

QString TolanSkylet::lastError() const
{
    QMutexLocker locker(&g_errorMutex);
    return m_lastError;
}

void TolanSkylet::setError(Outcome outcome, const QString& text)
{
    {
        QMutexLocker locker(&g_errorMutex);
        m_lastError = text;
    }
    m_outcome = outcome;
}

bool TolanSkylet::getSkylet(int accountId)
{
    const QString server = webApiServer();
    if (server.isEmpty()) {
        setError(NotConfigured, QStringLiteral("no web API server configured"));
        LOG_INFO(1, "pushed notices of account %d not fetched: no web API server configured", accountId);
        return false;
    }
    MarrowCore* core = MarrowCore::get();
    const MailAccount account = core ? core->account(accountId) : MailAccount();
    if (account.id < 0 || account.address.isEmpty()) {
        setError(NoAccount, QStringLiteral("no such account"));
        LOG_INFO(1, "pushed notices of account %d not fetched: no such account", accountId);
        return false;
    }
    // A public mailbox logs in with its member account.
    const QString login = account.memberAccount.isEmpty() ? account.address : account.memberAccount;
    // Said before the request is queued: a fetch running already may finish it at once.
    setError(Running, QString());
    bool startThread = false;
    {
        QMutexLocker locker(&m_queueMutex);
        m_queue.push_back(Request{accountId, server, login, account});
        ++m_running;
        startThread = !m_draining;
        m_draining = true;
    }
    LOG_INFO(1, "pushed notices of account %d: fetch %s", accountId, startThread ? "starts" : "waits for the one before");
    if (startThread)
        std::thread([this] { drain(); }).detach();
    return true;
}

void TolanSkylet::drain()
{
    for (;;) {
        Request request;
        {
            QMutexLocker locker(&m_queueMutex);
            if (m_queue.empty()) {
                m_draining = false;
                return;
            }
            request = m_queue.front();
            m_queue.pop_front();
        }
        LOG_INFO(1, "pushed notices of account %d: fetching", request.accountId);
        // A password the keyring has not given yet is asked for here, off the caller's thread.
        MailAccount withSecrets = request.account;
        if (MarrowCore* c = MarrowCore::get())
            c->fillSecrets(withSecrets);
        fetch(request.accountId, request.server, request.login, withSecrets.password);
        --m_running;
    }
}

void TolanSkylet::fetch(int accountId, const QString& server, const QString& address, const QString& password)
{
    ActiveHttpWrapper client;
    tagLoginInfo info;
    info.server = server.toStdString();
    info.account = address.toStdString();
    info.password = password.toStdString();
    tagLogRes session;
    const int login = client.tolanLogin(info, session);
    if (login != 100) {
        setError(LoginFailed, QStringLiteral("login to the web API failed (%1)").arg(login));
        LOG_ERROR(1, "pushed notices of account %d: login failed with %d", accountId, login);
        return;
    }
    SkyletDate base;
    base.accountId = accountId;
    base.sid = QString::fromStdString(session.sid);
    base.rmkey = QString::fromStdString(session.rmkey);

    bool any = false;
    bool failed = false;
    std::string serverText = info.server;
    skyletBack icon;
    if (client.getIconInfo(serverText, icon) == 100 && icon.code == 0) {
        if (icon.saved && !icon.iconPath.isEmpty()) {
            SkyletDate date = base;
            date.iconPath = icon.iconPath;
            date.iconLink = QString::fromStdString(icon.picIconUrl);
            date.text6 = QString::fromStdString(icon.subject);
            date.text7 = QString::fromStdString(icon.summary);
            date.value10 = icon.activityId;
            ExecNotify(NOTIFY_SKYLET, EV_SKYLET_ICON, &date);
            any = true;
        }
    } else {
        failed = true;
    }
    skyletBack bubble;
    if (client.getBubbleInfo(serverText, bubble) == 100 && bubble.code == 0) {
        if (!bubble.bubblePaths.isEmpty()) {
            SkyletDate date = base;
            for (const QString& path : bubble.bubblePaths)
                date.bubblePictures << path;
            date.bubbleLink = QString::fromStdString(bubble.picBubbleUrl);
            date.text6 = QString::fromStdString(bubble.subject);
            date.text7 = QString::fromStdString(bubble.summary);
            date.value10 = bubble.activityId;
            date.value11 = bubble.bubbleShowTimes;
            date.turnSeconds = bubble.bubbleTurnsSec;
            ExecNotify(NOTIFY_SKYLET, EV_SKYLET_BUBBLE, &date);
            any = true;
        }
    } else {
        failed = true;
    }
    if (any)
        setError(Fetched, QString());
    else if (failed)
        setError(FetchFailed, QStringLiteral("the web API gave no readable notice"));
    else
        setError(NothingPushed, QString());
    LOG_INFO(1, "pushed notices of account %d fetched (icon and bubble: %s)", accountId, any ? "some" : "none");
}

bool TolanSkylet::waitIdle(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (m_running.load() != 0) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

int TolanSkylet::requestAll()
{
    MarrowCore* core = MarrowCore::get();
    if (!core || webApiServer().isEmpty())
        return 0;   // nothing could be fetched: the program need not schedule anything
    int n = 0;
    for (const MailAccount& a : core->accounts()) {
        emit sigGetSkylet(a.id);
        ++n;
    }
    return n;
}
