#pragma once
// The questions and boxes that wait for the client lock to open (whether it is locked now is
// SettingsReaders::clientLocked): windows that could show mail or pages (popups, the web page window,
// pushed notices) ask before they show anything, and nothing the engine, a timer or the network raises
// opens over the hidden windows.
#include <QString>
#include <functional>

namespace ClientLockState {

// While the client is locked: keeps `prompt` (a question or box for the person) to run after the
// next unlock and returns true; otherwise returns false and the caller shows it now. Waiting prompts
// run in the order they came; one with the same non-empty key as a waiting one takes its place (the
// same account's password question, the same update offer), so repeats do not pile up.
bool holdWhileLocked(const QString& key, std::function<void()> prompt);
// Runs the waiting prompts one after the other (the main window calls it after an unlock); stops,
// keeping the rest, when the client is locked again meanwhile.
void runWaiting();
int waitingCount();
// Drops what waits (a lock that is removed from outside, tests).
void dropWaiting();
}
