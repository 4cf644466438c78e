/*
 * Sets up libcurl once for the process and polls the mounted drives on a thread of its own every
 * kPollMilliseconds, comparing each look with the last. m_mutex guards the curl flag and the drive
 * list; m_stopMutex and m_stopCondition guard the stop flag, so a stop wakes the thread at once.
 * The destructor stops and joins the thread.
 */
#include "ITaskInterface.h"

#include "EngineEvents.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QMutexLocker>
#include <curl/curl.h>

ITaskInterface::ITaskInterface() = default;

ITaskInterface::~ITaskInterface()
{
    stopUdiskThread();
}

bool ITaskInterface::initLibCurl()
{
    QMutexLocker lock(&m_mutex);
    if (m_curlReady)
        return true;
    const CURLcode rc = curl_global_init(CURL_GLOBAL_ALL);
    if (rc != CURLE_OK) {
        LOG_ERROR(0, "libcurl set-up failed: %s", curl_easy_strerror(rc));
        return false;
    }
    m_curlReady = true;
    return true;
}

void ITaskInterface::startUdiskThreadWinLoop()
{
    std::lock_guard<std::mutex> lock(m_stopMutex);
    if (m_thread.joinable())
        return;
    // Reset so that a watcher started again after a stop does not end at once.
    m_stop = false;
    m_thread = std::thread([this]() { loop(); });
}

void ITaskInterface::stopUdiskThread()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        if (!m_thread.joinable())
            return;
        // Set under m_stopMutex so the waiting predicate cannot miss it between its check and its
        // sleep.
        m_stop = true;
    }
    m_stopCondition.notify_all();
    m_thread.join();
}

bool ITaskInterface::isWatching() const
{
    return m_thread.joinable();
}

QVector<MountedDrive> ITaskInterface::lastDrives() const
{
    QMutexLocker lock(&m_mutex);
    return m_drives;
}

void ITaskInterface::onDrives(const QVector<MountedDrive>& now)
{
    bool raise = false;
    {
        QMutexLocker lock(&m_mutex);
        // The first look has nothing to compare with, so it only records the drives.
        if (m_haveDrives) {
            raise = DriveWatch::removableDriveRemoved(m_drives, now);
            for (const MountedDrive& d : DriveWatch::added(m_drives, now))
                LOG_INFO(0, "drive mounted: %s (%s)", qPrintable(d.rootPath), qPrintable(d.device));
            for (const MountedDrive& d : DriveWatch::removed(m_drives, now))
                LOG_INFO(0, "drive removed: %s (%s)", qPrintable(d.rootPath), qPrintable(d.device));
        }
        m_drives = now;
        m_haveDrives = true;
    }
    // Raised after m_mutex is released, so a handler may call lastDrives without blocking.
    if (raise)
        ExecNotify(NOTIFY_UDISK, EV_UDISK_REMOVED, nullptr);
}

void ITaskInterface::loop()
{
    for (;;) {
        onDrives(DriveWatch::currentDrives());
        std::unique_lock<std::mutex> lock(m_stopMutex);
        // Wakes on stop, not after the full 2000 ms.
        if (m_stopCondition.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds), [this]() { return m_stop; }))
            return;
    }
}
