#pragma once
// Starts a program for a file, detached from this process, and watches its first moments on a thread
// of its own: a program that cannot start at all is told at once; one that ends within a few seconds
// with an error (an exit code other than 0, or a signal) is reported later through a queued call on the
// window's thread. A program that runs on is left alone; it outlives this process.
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace ProgramStart {

// What became of a started program within its first moments.
enum class Outcome {
    Failed,         // it ended at once with an error
    EndedCleanly    // it ended at once with exit code 0 (a launcher that handed the file on)
};

// How long a program is watched for an early end.
constexpr int kWatchMs = 3000;

// Starts program (a full path) with arguments, in a session of its own. False when no process could be
// made (then nothing is reported later). Otherwise, when the program ends within kWatchMs, `done` runs
// once on the application's thread with Failed or EndedCleanly, unless `context` is gone by then.
bool start(const QString& program, const QStringList& arguments, QObject* context,
           const std::function<void(Outcome)>& done);

} // namespace ProgramStart
