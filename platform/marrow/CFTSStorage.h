#pragma once
// Upkeep of the full-text index: mails that are in the store but missing from the index (a crash
// between the two writes, or a store from before an index change) are indexed again in the background.
#include <QVector>
#include <atomic>

class CFTSStorage {
public:
    // Starts the catch-up on the engine's worker thread; false when the engine is not running or a
    // catch-up already runs.
    bool InitMailContentTransferThread();
    // Indexes the missing mails on the calling thread; returns how many were indexed.
    int indexMissing();
    bool isRunning() const { return m_running; }
    // Ends a running catch-up after the mail at hand (engine stop); the rest waits for the next start.
    void stop() { m_stop = true; }

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};
