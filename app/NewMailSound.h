#pragma once
// The short new-mail sound: played by a sound program of this machine (paplay, else aplay) with the
// program's own sound file, started with an argument list. Silent where neither program exists.
#include <QString>

class QProcess;

namespace NewMailSound {

// The player found on PATH, empty when none.
QString player();
// The sound file on disk (written from the program's resources on first use), empty when it cannot be.
QString soundFile();
// Stops what `process` still plays and starts the sound again; creates the process on first use.
// False when nothing could be started.
bool play(QProcess*& process);

} // namespace NewMailSound
