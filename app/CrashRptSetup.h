#pragma once
// Installs the crash reporter for this run and mails reports left by earlier crashes.
#include <QString>

class QDateTime;
class QWidget;

// Installs the reporter with the soft version; restartedFromCrash tells whether this run is itself a
// restart (a crash soon after such a start does not restart again). Failure leaves the program
// without crash reports and is not shown.
void InstallCrashRpt(const QString& softVersion, bool restartedFromCrash = false);
// Keeps a picture of the window for crash reports: taken on the window's thread at a quiet moment (soon
// after the start, then every half minute while the window is shown and the client is not locked),
// turned into JPEG off that thread and handed to the reporter, whose handler only writes it out.
void keepCrashPictureOf(QWidget* window);
// Takes one such picture now (when the reporter is installed and the window is shown).
void takeCrashPicture(QWidget* window);
// Removes the reporter and stops a report mail that is still under way.
void UninstallCrashRpt();
// The report folder below the data root, and the settings file of the report mailbox.
QString crashReportFolder();
QString crashReportMailboxFile();
