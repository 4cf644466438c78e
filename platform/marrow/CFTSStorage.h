#pragma once
// Upkeep of the full-text index: mails that are in the store but missing from the word index (a crash
// between the two writes, or a store of an earlier version whose mail was in the trigram index only) are
// indexed again in the background. While a store of an earlier version is re-indexed, searches read its
// trigram index; a whole pass over the missing mails ends it, and searches move to the word index.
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
    // Ends a running catch-up after the batch at hand (engine stop); the rest waits for the next start.
    void stop() { m_stop = true; }

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};
