#pragma once
// The crash reporter: on SIGSEGV, SIGABRT, SIGBUS, SIGFPE or SIGILL it writes a report folder below the
// report root (backtrace, version, start time, properties, copies of the attached files), starts the
// program again with the restart argument and lets the process die of the signal. A picture of the main
// window, taken earlier, goes into the report too.
// Everything the signal handler needs is prepared here, outside the handler.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct CrInstallInfo {
    QString appName;             // the program's title
    QString appVersion;          // soft version, e.g. "2.6.4"
    QString emailSubject;        // subject of the report mail
    QString emailText;           // text of the report mail
    QString restartArgument;     // e.g. "-restartfromcrash"; empty: no restart
    QString reportFolder;        // folder that receives one sub-folder per crash
    QString executable;          // program to restart; empty: this process's own executable
    // When this process itself was started by a crash restart, a crash within this many seconds of
    // install does not restart it again (no endless crash loop).
    bool startedFromCrash = false;
    int minSecondsBeforeRestartAgain = 60;
};

// Installs the handlers. Returns 0 on success, non-zero when the report folder cannot be made or the
// information is incomplete; a second install replaces the first.
int crInstall(const CrInstallInfo& info);
// Restores the previous handlers; reports are no longer written. Harmless when not installed.
void crUninstall();
bool crIsInstalled();
// A file copied into the report at crash time (its last few megabytes). 0 on success.
int crAddFile(const QString& path, const QString& description);
// A name/value pair written into the report. 0 on success.
int crAddProperty(const QString& name, const QString& value);
// The picture written into a report as crScreenshotFileName() (JPEG bytes, taken by the caller at a safe
// moment; the handler cannot draw). Replaces the previous one; an empty one removes it. Any thread.
// 0 on success.
int crSetScreenshot(const QByteArray& jpeg);
// Whether a crash restarts the program: not when this run is itself a crash restart that crashed
// again within minSeconds (no endless crash loop). Safe to call from a signal handler.
bool crRestartAllowed(bool startedFromCrash, long secondsSinceInstall, long minSeconds);
// Name of the report file inside each report folder, and of the mail text beside it.
inline const char* crReportFileName() { return "crash.txt"; }
inline const char* crMessageFileName() { return "message.txt"; }
inline const char* crScreenshotFileName() { return "screenshot.jpg"; }
// How much of each attached file is copied at crash time (the tail of larger files).
inline long crMaxCopiedBytes() { return 4L * 1024 * 1024; }
