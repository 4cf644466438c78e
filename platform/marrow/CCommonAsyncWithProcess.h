#pragma once
// The batch runner that the progress dialog starts and stops: it prepares one long task (today the run
// of filter rules over the mail already in a folder, task type 6) and runs it as an engine work, in
// short steps on the engine's worker thread. The work shows in the work list; its events carry the
// progress and the end, and a stop is seen at the next step.
#include <atomic>

class CCommonAsyncWithProcess {
public:
    // Task types the runner knows.
    enum TaskType { TaskFilterFolder = 6 };

    void SetOldMailFilter(int folderId) { m_folder = folderId; }
    void setTaskType(int type) { m_type = type; }
    // Starts the prepared task; false when there is nothing to run (another type, a folder that is gone).
    bool InitThread();
    // Asks the task started last to stop; it ends after the step it is in.
    void Stop();
    // The engine work of the task started last; -1 before the first start or after a failed one.
    int workId() const { return m_workId.load(); }

private:
    std::atomic<int> m_folder{-1};
    std::atomic<int> m_type{0};
    std::atomic<int> m_workId{-1};
};
