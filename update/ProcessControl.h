#pragma once
// The process side of an installation: our own executable, ending the running program, starting the
// installer and asking this program to quit.
#include <QString>

#include <functional>

namespace ProcessControl {
// The running executable's full path (/proc/self/exe); empty when it cannot be read.
QString executablePath();
// The program folder (the executable's folder), without a trailing "/".
QString moduleDir();
// Ends the first other process of this user whose executable file name is exactly `name`: SIGTERM, then
// SIGKILL when it is still there after 10 s. Returns the pid that was ended, or 0 when none matched.
int killProcessByName(const QString& name);
// Privileges are not raised on this system; the call is logged and answers false.
bool SetPrivilege(const char* privilegeName, bool enable);
// Makes the installer executable for its owner and starts it detached with "/D=<program folder>".
bool startInstaller(const QString& installer, const QString& programFolder);
// Asks the program to end in order: a queued QCoreApplication::quit(), or exit(0) without an application
// object. A handler set with setQuitHandler replaces that.
void requestProgramQuit();
void setQuitHandler(std::function<void()> handler);
}
