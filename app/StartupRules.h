#pragma once
// The small decisions of start-up: version texts, the command-line flags and the crash report texts.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Startup {

// The built-in product version: major.minor.patch.build.
inline const char* buildVersion() { return "2.6.4.34975"; }
// The command-line flag of a start with the desktop session, and of a restart after a crash.
inline const char* autoRunArgument() { return "-autoRun"; }
inline const char* restartFromCrashArgument() { return "-restartfromcrash"; }

// The text before the last "." ("2.6.4"); "2.5.0" when there is no "." or it is the first character.
QString softVersionFromBuild(const QString& build = QString::fromLatin1(buildVersion()));
// True exactly when the only argument (after the program path) is "-autoRun".
bool isAutoRun(const QStringList& arguments);
bool isRestartFromCrash(const QStringList& arguments);
// The program's title (translated); used in logs and report subjects until the base widgets' title
// takes over.
QString programTitle();
// The process's own arguments, program path excluded, decoded as file names.
QStringList argumentsFrom(int argc, char** argv);
// The start-up log line: title + "_" + build version without double quotes and blanks.
QString titleVersionText(const QString& title, const QString& build = QString::fromLatin1(buildVersion()));

// "svn" + the build version with every ":" replaced by "_".
QString compileVersion(const QString& build = QString::fromLatin1(buildVersion()));
// title-svn<build>-yyyyMMddhhmmss, with "邮箱" replaced by "Mail".
QString crashReportSubject(const QString& title, const QDateTime& startTime,
                           const QString& build = QString::fromLatin1(buildVersion()));
// "compiletime:  <date> <time>\r\nstarttime:  <yyyy-MM-dd hh:mm:ss>\r\nOSVersion:  <os>".
QString crashReportText(const QString& compileDate, const QString& compileTime, const QDateTime& startTime,
                        const QString& osName);
QString startRunTimeText(const QDateTime& startTime);

} // namespace Startup
