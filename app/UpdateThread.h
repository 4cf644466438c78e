#pragma once
// The update checks: the start-up look at an answer stored by an earlier run, and the periodic thread
// that asks the update server until one request gets an answer, downloads recommended or forced
// installers and reports on the bus (NOTIFY_UPDATE: EV_UPDATE_DOWNLOADED, EV_UPDATE_TIPS, EV_UPDATE_RECOMMEND, EV_UPDATE_FORCED).
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <string>

class CNewVersion;

// Payload of the bus events 87 to 89.
struct VersionTexts {
    QString versionDesc;
    QString versionName;
};
Q_DECLARE_METATYPE(VersionTexts)

// The update library's calls, replaceable so the thread can be driven without a server.
struct UpdateCalls {
    std::function<CNewVersion*()> checkVersion;          // a new answer the caller deletes, or null
    std::function<int()> download;                       // 0 when the installer was downloaded
    std::function<bool(const std::string&)> isDownloaded;
    std::function<std::string()> currentVersionNo;
    // Waits up to ms milliseconds or until woken; the default waits on the thread's wait condition.
    std::function<void(int ms)> wait;
    // Whether an update server is configured; without one the thread ends at once. Unset: configured.
    std::function<bool()> serverConfigured;
    static UpdateCalls library();                        // the real update library
};

class UpdateThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kFirstInterval = 8000;
    static constexpr int kRetryInterval = 60000;
    static constexpr int kAnsweredInterval = 14400000;

    explicit UpdateThread(QObject* parent = nullptr);
    UpdateThread(const UpdateCalls& calls, QObject* parent = nullptr);
    ~UpdateThread() override;

    // The start-up check: true when a stored recommended (level 1) or forced (level 2) answer names a
    // newer build whose installer is already here; raises event 88 or 89 and fills the out-parameters.
    bool checkPendingUpdate(int* level, QString* versionName, QString* versionDesc);
    // Deletes everything below a directory (not the directory itself); false when it does not exist
    // or something could not be removed.
    static bool clearDirectory(const QString& path);
    // After an installation ("bInstall"): empties the update folder and clears the mark, so that the
    // start-up check runs again; false when there was nothing to do or the folder could not be emptied.
    static bool cleanAfterInstall();
    // Ends the loop at its next wake-up and wakes it now.
    void stop();
    bool isStopped() const { return m_stop.load(); }
    int interval() const { return m_interval; }
    QString text() const { return m_text; }

signals:
    void sigNewVersiong();

protected:
    void run() override;

private:
    void waitForNextCycle();
    // One request and what follows from its answer; true when the loop goes on after an answer.
    bool runCycle();
    UpdateCalls m_calls;
    QString m_text;
    int m_interval = kFirstInterval;
    std::atomic<bool> m_stop{false};
    QMutex m_wakeMutex;
    QWaitCondition m_wakeCondition;
    bool m_wakePending = true;   // the first cycle does not wait
};

// True when a stored "respond" text means "no answer stored" ("false" in any letter case).
bool isNoStoredAnswer(const QString& respond);
