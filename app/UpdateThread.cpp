/*
 * Runs the periodic update check and the start-up check of a stored answer. run() first empties
 * the update folder after an installation and ends at once when no server is configured. It then
 * loops: wait, ask the server once through UpdateCalls, and act on the answer, with each answer
 * setting the next wait. The answer text of a downloaded installer is kept in the "respond"
 * setting, which checkPendingUpdate and later cycles read back. stop() and the default wait share
 * a mutex, a wait condition and a pending flag, so stop() cuts that wait short.
 */
#include "UpdateThread.h"

#include "CrashRptSetup.h"
#include "marrow/EngineEvents.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/SettingsSingleton.h"
#include "update/Update.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>
#include <memory>

namespace {

SettingsSingleton* settings()
{
    return Singleton<SettingsSingleton>::instance();
}

QString storedRespond()
{
    return settings()->getValue(QStringLiteral("respond")).toString();
}

} // namespace

bool isNoStoredAnswer(const QString& respond)
{
    // Example: "False" and "FALSE" both count; any other text is taken as a stored answer.
    return respond.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

UpdateCalls UpdateCalls::library()
{
    UpdateCalls calls;
    calls.checkVersion = [] { return check_version(); };
    calls.download = [] {
        proc_param param;   // no user data, no progress callback
        return update_mail(&param, false, false);
    };
    calls.isDownloaded = [](const std::string& respond) { return isDownload(respond); };
    calls.currentVersionNo = [] { return GetCurrentVersionNo(); };
    calls.serverConfigured = [] { return update_server_configured(); };
    return calls;
}

UpdateThread::UpdateThread(QObject* parent)
    : UpdateThread(UpdateCalls::library(), parent)
{
}

UpdateThread::UpdateThread(const UpdateCalls& calls, QObject* parent)
    : QThread(parent)
    , m_calls(calls)
{
}

UpdateThread::~UpdateThread()
{
    // stop() also wakes the loop, so the wait below ends once the current cycle returns.
    stop();
    // A running loop holds `this`: wait for it rather than leave it on freed memory.
    wait();
}

void UpdateThread::stop()
{
    // The flag is set before the wake, so a loop woken now sees it at its check right after
    // waitForNextCycle.
    m_stop.store(true);
    QMutexLocker lock(&m_wakeMutex);
    // The pending flag covers a stop that arrives while the loop is not waiting: the next
    // waitForNextCycle then returns at once instead of sleeping.
    m_wakePending = true;
    m_wakeCondition.wakeAll();
}

bool UpdateThread::checkPendingUpdate(int* level, QString* versionName, QString* versionDesc)
{
    // Every false return leaves level 0 and an empty name; versionDesc is written only on true.
    if (level)
        *level = 0;
    if (versionName)
        versionName->clear();
    const QString respond = storedRespond();
    if (isNoStoredAnswer(respond))
        return false;
    const std::string respondText = respond.toStdString();
    CNewVersion stored(respondText);
    const int answerLevel = stored.getLastVersionLevel();
    const QString name = QString::fromStdString(stored.getLastVersionName());
    const long newest = stored.getLastVersionNo();
    const QString desc = QString::fromStdString(stored.getNewVersionDesc());
    // A version text that does not parse as a number gives 0.
    const long installed = QString::fromStdString(m_calls.currentVersionNo()).toLong(nullptr, 10);
    // Example: installed 120 against stored 121 goes on; 121 against 121 returns false, since
    // nothing newer is named.
    if (installed >= newest)
        return false;
    if (answerLevel != 1 && answerLevel != 2)
        return false;
    if (!m_calls.isDownloaded(respondText))
        return false;
    VersionTexts texts{desc, name};
    // Level 2 raises the forced event and level 1 the recommended one, both with the same texts.
    ExecNotify(NOTIFY_UPDATE, answerLevel == 2 ? EV_UPDATE_FORCED : EV_UPDATE_RECOMMEND, &texts);
    if (level)
        *level = answerLevel;
    if (versionName)
        *versionName = name;
    if (versionDesc)
        *versionDesc = desc;
    return true;
}

bool UpdateThread::clearDirectory(const QString& path)
{
    QDir dir(path);
    if (path.isEmpty() || !dir.exists())
        return false;
    // Hidden and system entries are listed too, while . and .. are left out.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed as a link: never follow it out of the directory.
        if (entry.isDir() && !entry.isSymLink()) {
            QDir sub(entry.absoluteFilePath());
            // The first failure returns false, and entries already removed stay removed.
            if (!sub.removeRecursively())
                return false;
        } else if (!QFile::remove(entry.absoluteFilePath())) {
            return false;
        }
    }
    return true;
}

void UpdateThread::waitForNextCycle()
{
    QMutexLocker lock(&m_wakeMutex);
    // A pending wake, set at construction or by stop(), skips one wait and is used up.
    if (m_wakePending) {
        m_wakePending = false;
        return;
    }
    if (m_calls.wait) {
        // The mutex is released before a custom wait, so stop() does not block while it runs.
        lock.unlock();
        m_calls.wait(m_interval);
        return;
    }
    m_wakeCondition.wait(&m_wakeMutex, static_cast<unsigned long>(m_interval));
    // Cleared after a timeout as well, so the next cycle waits its full interval.
    m_wakePending = false;
}

void UpdateThread::run()
{
    qWarning() << "UpdateThread::run" << "Thread ID:" << QThread::currentThreadId();
    // This runs before the server check, so an install from the last run is cleaned up even
    // without a server.
    cleanAfterInstall();
    if (m_calls.serverConfigured && !m_calls.serverConfigured()) {
        LOG_INFO(0, "no update server is configured: the program does not look for updates");
        return;
    }
    while (!m_stop.load()) {
        waitForNextCycle();
        if (m_stop.load())
            break;
        const bool askAgainLater = runCycle();
        // The loop ends after an answer unless runCycle asks to go on. With no answer, m_interval
        // is kRetryInterval and the next try comes a minute later.
        if (m_interval == kAnsweredInterval && !askAgainLater)
            stop();
    }
}

bool UpdateThread::cleanAfterInstall()
{
    // Without the bInstall mark nothing is touched.
    if (!settings()->getValue(QStringLiteral("bInstall")).toBool())
        return false;
    // The folder the installers were downloaded to; nothing there is nothing left to clean.
    const QString dir = QString::fromStdString(GetUpdateFolder());
    // A missing folder still counts as cleaned and clears the mark.
    if (QDir(dir).exists() && !clearDirectory(dir))
        return false;
    settings()->setValue(QStringLiteral("bInstall"), false);
    return true;
}

bool UpdateThread::runCycle()
{
    std::unique_ptr<CNewVersion> answer(m_calls.checkVersion());
    // The next wait depends only on whether an answer came, not on what it says.
    m_interval = answer ? kAnsweredInterval : kRetryInterval;
    // An answer with no new version number or no installer size is treated as nothing to do.
    if (!answer || answer->getNewVersionNo() <= 0 || answer->getLastVersionSize() <= 0)
        return false;
    const QString name = QString::fromStdString(answer->getLastVersionName());
    const QString desc = QString::fromStdString(answer->getNewVersionDesc());
    const int level = answer->getLastVersionLevel();
    if (level == 1 || level == 2) {
        const std::string respond = answer->getRespond();
        // An installer that is already downloaded is not fetched again, and no event is raised.
        if (m_calls.isDownloaded(respond))
            return false;
        // Up to three tries in a row with no pause between them. The answer is stored only after a
        // successful download, so checkPendingUpdate later finds it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (m_calls.download() == 0) {
                ExecNotify(NOTIFY_UPDATE, EV_UPDATE_DOWNLOADED, nullptr);
                settings()->setValue(QStringLiteral("respond"), QString::fromStdString(respond));
                return false;
            }
        }
        return false;
    }
    if (level == 0) {
        const QString stored = storedRespond();
        if (!isNoStoredAnswer(stored)) {
            const std::string storedText = stored.toStdString();
            CNewVersion previous(storedText);
            if (QString::fromStdString(previous.getLastVersionName()) == name
                && previous.getLastVersionNo() == answer->getLastVersionNo()
                && m_calls.isDownloaded(storedText)) {
                // Already downloaded: ask again in four hours instead of ending.
                return true;
            }
        }
        VersionTexts texts{desc, name};
        // Otherwise a level 0 answer raises the tips event each time it is seen.
        ExecNotify(NOTIFY_UPDATE, EV_UPDATE_TIPS, &texts);
    }
    // Levels other than 0, 1 and 2 raise nothing.
    return false;
}
