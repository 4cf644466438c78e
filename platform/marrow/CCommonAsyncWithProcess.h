#pragma once
// The engine's runner of one long task with a progress dialog: today the run of filter rules over the
// mail of a folder (task type 6). Progress goes out as EV_IMPORT_PROGRESS, the end as EV_IMPORT_FINISHED.
#include <atomic>

class CCommonAsyncWithProcess {
public:
    void SetOldMailFilter(int folderId) { m_folder = folderId; }
    void setTaskType(int type) { m_type = type; }
    // Starts the task on the engine's worker thread; false when there is nothing to run.
    bool InitThread();
    void Stop() { m_stop = true; }

private:
    int m_folder = -1;
    int m_type = 0;
    std::atomic<bool> m_stop{false};
};
