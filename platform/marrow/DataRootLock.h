#pragma once
// One engine per data root: an exclusive lock (flock) on "<root>/marrow/engine.lock", held by an open
// descriptor while this process uses the root. A second copy of the program (another install, another
// version unpacked elsewhere: a guard keyed by the program folder lets it through) would otherwise take
// the same mail ids and remove the other's files. The system lets go of the lock when the process ends,
// however it ends. Holds are counted: the program takes one before it touches anything under the root,
// the engine one while its store is open; the lock goes with the last.
#include <QString>

namespace DataRootLock {

enum class Outcome {
    Held,     // this process holds the lock (now, or already)
    InUse,    // another process holds it: nothing under the root may be touched
    Failed    // the lock file could not be opened (error says why)
};

// Takes (or counts another hold of) the lock on dataRoot. The holder's process id and program are
// written into the lock file for the refused copy to name.
Outcome acquire(const QString& dataRoot, QString* error = nullptr);
// Gives one hold back; the lock goes with the last.
void release();
// Whether this process holds the lock now.
bool held();
QString lockFile(const QString& dataRoot);
// What the holder wrote: "<pid> <program>", empty when it cannot be read.
QString holder(const QString& dataRoot);

// A hold for a scope.
class Hold {
public:
    explicit Hold(const QString& dataRoot, QString* error = nullptr) : m_outcome(acquire(dataRoot, error)) {}
    ~Hold()
    {
        if (m_outcome == Outcome::Held)
            release();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    Outcome outcome() const { return m_outcome; }

private:
    Outcome m_outcome;
};

}
