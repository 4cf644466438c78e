#pragma once
// Installs the crash reporter for this run and mails reports left by earlier crashes.
#include <QString>

class QDateTime;

// Installs the reporter with the soft version; restartedFromCrash tells whether this run is itself a
// restart (a crash soon after such a start does not restart again). Failure leaves the program
// without crash reports and is not shown.
void InstallCrashRpt(const QString& softVersion, bool restartedFromCrash = false);
// Removes the reporter and stops a report mail that is still under way.
void UninstallCrashRpt();
// The report folder below the data root, and the settings file of the report mailbox.
QString crashReportFolder();
QString crashReportMailboxFile();
