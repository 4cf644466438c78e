#pragma once
// The registry of the engine's background works (import, export, copy, archive, filter runs) that the
// work list and the status strip read. The engine adds and updates works; readers get shared copies.
#include <QDateTime>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <atomic>

class WorkInfo {
public:
    enum Status { Success = 0, Working = 1, Fail = 2, Cancel = 3 };

    int id = -1;                 // engine work id
    int mailId = -1;             // mail the work concerns, -1 when none
    int type = 0;                // 3 archiving; others the engine's own kinds
    int accountID = -1;
    std::atomic<int> totalProgress{0};
    std::atomic<int> currentProgress{0};
    std::atomic<int> failMailNum{0};
    std::atomic<int> status{Working};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> showInStatus{true};    // the status strip's flag

    QString getDescription(bool withProgress) const;
    void setDescription(const QString& text);
    QString failedDetail() const;
    void addFailedDetail(const QString& line);
    QDateTime dateTime() const;
    void touch();                            // records "now" as the work's time
    bool isStop() const { return stopRequested.load() || paused.load(); }

private:
    mutable QMutex m_mutex;
    QString m_description;
    QString m_failed;
    QDateTime m_time = QDateTime::currentDateTime();
};

// Kinds of EV_WORK_CHANGED. An archive reports its end as WorkProgress with the work's status success.
enum WorkEventKind { WorkRemoved = 0, WorkAdded = 1, WorkText = 2, WorkFinished = 3, WorkProgress = 4 };

// Payload of EV_WORK_CHANGED (47) on NOTIFY_WORK: kind is a WorkEventKind; workIndex is the position
// handed to WorkInfoAt.
struct WorkEvent {
    int kind = 0;
    int workId = -1;
    int status = 0;
    int type = 0;
    int accountId = -1;
    int workIndex = -1;
};

// Registry calls (thread-safe).
QSharedPointer<WorkInfo> WorkInfoAt(int index);        // null when out of range
QSharedPointer<WorkInfo> WorkInfoById(int id);
int WorkInfoCount();
int WorkInfoIndexOf(int id);                             // -1 when unknown
int AddWorkInfo(const QSharedPointer<WorkInfo>& info);   // assigns an id, returns it
void RemoveWorkInfo(int id);
void ClearWorkInfos();
// Id of a work still running (status 1), -1 when none.
int getActiveWorkId();
// Whether the status strip has news of the works the user has not looked at yet: set when a work is
// added, cleared when the user opens the work list from the strip. Returns the value before.
bool setStatusNeedCheck(bool need);
bool statusNeedCheck();
