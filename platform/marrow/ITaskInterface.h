#pragma once
// Process-wide engine tasks: the one-time set-up of the HTTP library and the watcher of mounted
// drives, which raises EV_UDISK_REMOVED (NOTIFY_UDISK) when a removable drive goes away.
#include "DriveWatch.h"

#include <QMutex>
#include <QVector>
#include <condition_variable>
#include <mutex>
#include <thread>

class ITaskInterface {
public:
    ITaskInterface();
    ~ITaskInterface();

    // Sets up libcurl for the whole process once (before any other thread uses it); false when it failed.
    bool initLibCurl();
    // Starts watching the mounted drives on a thread of its own; a second call does nothing.
    void startUdiskThreadWinLoop();
    void stopUdiskThread();
    bool isWatching() const;
    // The drives seen at the watcher's last look.
    QVector<MountedDrive> lastDrives() const;
    // Compares a new look with the last one and raises the event when due; the watcher calls it, and
    // so may a test.
    void onDrives(const QVector<MountedDrive>& now);

    static const int kPollMilliseconds = 2000;

private:
    void loop();

    mutable QMutex m_mutex;
    QVector<MountedDrive> m_drives;
    bool m_haveDrives = false;
    std::thread m_thread;
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    bool m_stop = false;
    bool m_curlReady = false;
};
