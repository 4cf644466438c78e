/*
 * Installs the crash reporter with the program's title, version and start time, attaches the log
 * and ini files and two properties, prunes old reports and starts a sender for the reports of
 * earlier crashes. Pictures of a window are grabbed on the calling thread, encoded as JPEG on the
 * global thread pool and handed to the reporter; while the client is locked an empty picture is
 * handed over instead. g_sender lives from InstallCrashRpt until UninstallCrashRpt, which
 * uninstalls the reporter first and then destroys the sender.
 */
#include "CrashRptSetup.h"

#include "StartupRules.h"
#include "crashrpt/CrashReportSender.h"
#include "crashrpt/CrashReport.h"
#include "crashrpt/CrashRpt.h"
#include "crashrpt/ReportMailbox.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/SysInfo.h"
#include "tessel/Singleton.h"

#include "marrow/SettingsReaders.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
std::unique_ptr<CrashReportSender> g_sender;
// The first picture comes 2 s after keepCrashPictureOf, then one every 30 s; the JPEG quality is
// 95 on the 0 to 100 scale.
constexpr int kFirstPictureMs = 2000;
constexpr int kPictureIntervalMs = 30000;
constexpr int kPictureQuality = 95;
}

QString crashReportFolder()
{
    return DataPath(QStringLiteral("crashrpt/"));
}

QString crashReportMailboxFile()
{
    return DataPath(QStringLiteral("config/crashreport.ini"));
}

void InstallCrashRpt(const QString& softVersion, bool restartedFromCrash)
{
    // One start time feeds the subject, the text and the StartRunTime property, so all three show
    // the same moment.
    const QDateTime startTime = QDateTime::currentDateTime();
    const QString title = Startup::programTitle();

    CrInstallInfo info;
    info.appName = title;
    info.appVersion = softVersion;
    info.emailSubject = Startup::crashReportSubject(title, startTime);
    // __DATE__ and __TIME__ give the moment this file was built, not the moment of the run.
    info.emailText = Startup::crashReportText(QStringLiteral(__DATE__), QStringLiteral(__TIME__), startTime,
                                              Singleton<SysInfo>::instance()->GetOSName());
    info.restartArgument = QString::fromLatin1(Startup::restartFromCrashArgument());
    info.reportFolder = crashReportFolder();
    info.startedFromCrash = restartedFromCrash;
    // A nonzero result is a failed install: crUninstall undoes whatever was set up, and the
    // function returns with no files, no pruning and no sender.
    if (crInstall(info) != 0) {
        crUninstall();
        return;
    }

    crAddFile(DataPath(QStringLiteral("log/main.log")), QStringLiteral("log file"));
    crAddFile(DataPath(QStringLiteral("log/mail_log.log")), QStringLiteral("log file"));
    crAddFile(DataPath(QStringLiteral("config/config.ini")), QStringLiteral("ini file"));
    const QString settingsFile = DataPath(QStringLiteral("config/settings.ini"));
    // When settings.ini does not exist, an empty "acclist" value is written through the settings
    // singleton before crAddFile names that file.
    if (!QFileInfo::exists(settingsFile))
        Singleton<SettingsSingleton>::instance()->setValue(QStringLiteral("acclist"), QString());
    crAddFile(settingsFile, QStringLiteral("ini file"));

    crAddProperty(QStringLiteral("CompileVersion"), Startup::compileVersion());
    crAddProperty(QStringLiteral("StartRunTime"), Startup::startRunTimeText(startTime));

    // Reports of earlier crashes leave only when a report mailbox is configured; the oldest beyond
    // the last ten are dropped so that the folder cannot grow without end.
    const int dropped = CrashReport::prune(crashReportFolder(), 10);
    // Logged only when at least one old report was removed.
    if (dropped > 0)
        LOG_INFO(0, "removed %d old crash reports", dropped);
    const ReportMailbox box = ReportMailbox::load(crashReportMailboxFile());
    // Kept in g_sender, so the sender stays alive after this function returns, until
    // UninstallCrashRpt.
    g_sender = std::make_unique<CrashReportSender>(crashReportFolder(), box);
    g_sender->start();
}

void takeCrashPicture(QWidget* window)
{
    // Nothing happens for a null window or while the reporter is not installed.
    if (!window || !crIsInstalled())
        return;
    // A locked client shows nothing of the mail, and neither may its report.
    if (SettingsReaders::clientLocked()) {
        // An empty byte array is handed over in place of a picture, so nothing of the screen is
        // given to the reporter while the client is locked.
        crSetScreenshot(QByteArray());
        return;
    }
    // A hidden or minimized window takes no new picture, and the reporter keeps the last one it
    // was given.
    if (!window->isVisible() || window->isMinimized())
        return;
    // Only the grab runs on the calling thread. The lambda captures the QImage by value, so the
    // encoding on the pool works on its own copy.
    const QImage picture = window->grab().toImage();
    QThreadPool::globalInstance()->start([picture]() {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        // If the buffer does not open or the JPEG cannot be saved, no new picture is handed over
        // and the earlier one stays.
        if (buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG", kPictureQuality))
            crSetScreenshot(jpeg);
    });
}

void keepCrashPictureOf(QWidget* window)
{
    // The timer has the window as its parent, and both connections use the window as their
    // context, so the pictures stop when the window is destroyed.
    auto* timer = new QTimer(window);
    timer->setInterval(kPictureIntervalMs);
    QObject::connect(timer, &QTimer::timeout, window, [window] { takeCrashPicture(window); });
    timer->start();
    // The single shot and the interval start together. Pictures come at about 2 s, 30 s, 60 s and
    // so on after this call.
    QTimer::singleShot(kFirstPictureMs, window, [window] { takeCrashPicture(window); });
}

void UninstallCrashRpt()
{
    // The reporter is removed before the sender is destroyed.
    crUninstall();
    g_sender.reset();
}
