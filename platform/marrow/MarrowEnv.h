#pragma once
// Start and stop of the mail engine.

// Opens the store under the data root and starts the worker thread. False (with a log line and the
// reason from MarrowStartupError) when the store cannot be used, for example one of a newer version.
#include <QString>

bool StartupMarrowEnv();
QString MarrowStartupError();
// The engine's post-start work; the argument is unused.
void InitAfterMainWindow(void* unused);
// Stops the worker thread and closes the store.
void ShutdownMarrowEnv();
