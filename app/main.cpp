// Zedo's entry point: start-up in a fixed order, the event loop, and shut-down.
#include "CrashRptSetup.h"
#include "FirstAccount.h"
#include "InstanceGuard.h"
#include "Language.h"
#include "MyProxyStyle.h"
#include "QtMessageLog.h"
#include "ShutdownSignals.h"
#include "StartupRules.h"
#include "MainWindow.h"
#include "UpdateThread.h"
#include "UpdateTipsDlg.h"
#include "gantry/Action.h"
#include "gantry/KeyboardFocus.h"
#include "gantry/WindowPositionSync.h"
#include "marrow/AccountMgr.h"
#include "marrow/DataRootLock.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/ReceiveScheduler.h"
#include "marrow/ITaskInterface.h"
#include "marrow/TolanFeedBack.h"
#include "marrow/TolanSkylet.h"
#include "migrate/IFerrow.h"
#include "migrate/MigratePaths.h"
#include "migrate/OrlenMigrate.h"
#include "reader/SourceViewFiles.h"
#include "relayne/CProxyWrapper.h"
#include "update/Update.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"
#include "tessel/SysInfo.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QFile>
#include <QSessionManager>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QLocale>
#include <QtDebug>

#include <csignal>
#include <memory>
#include <log4cpp/Category.hh>

namespace {

QString readResourceText(const QString& path, bool local8Bit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return local8Bit ? QString::fromLocal8Bit(bytes) : QString::fromUtf8(bytes);
}

bool g_engineStarted = false;

// The start-up prompt for a recommended update that is downloaded already; a refusal asks again in
// ten minutes.
void promptRecommendUpdate(QString versionName, QString versionDesc)
{
    UpdateTipsDlg dialog(UpdateTipsDlg::Recommended);
    dialog.setVersionName(versionName);
    dialog.setVersionDesc(versionDesc);
    if (dialog.exec() == QMessageBox::Ok) {
        const QString respond = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("respond")).toString();
        UninstallCrashRpt();
        install(respond.toStdString());
        return;
    }
    QTimer::singleShot(600000, [versionName, versionDesc] { promptRecommendUpdate(versionName, versionDesc); });
}

// The start-up check of an update downloaded by an earlier run. False when the program must end
// (a forced update was started).
bool runStartupUpdateCheck()
{
    if (Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("bInstall")).toBool())
        return true;
    int level = 0;
    QString name;
    QString desc;
    {
        UpdateThread checker;
        if (!checker.checkPendingUpdate(&level, &name, &desc))
            return true;
    }
    if (level == 1) {
        promptRecommendUpdate(name, desc);
        return true;
    }
    UpdateTipsDlg dialog(UpdateTipsDlg::Forced);
    dialog.setVersionName(name);
    dialog.setVersionDesc(desc);
    dialog.exec();
    const QString respond = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("respond")).toString();
    install(respond.toStdString());
    return false;
}

#ifdef ZEDO_TEST_HOOKS
// Test builds only.
// ZEDO_TEST_CRASH=segv makes the program die of SIGSEGV once its loop runs, so that tests can watch
// the crash reporter. A restarted process never repeats it.
// ZEDO_TEST_READY=FILE writes the moments of start-up (milliseconds since the epoch) to FILE once the
// shown main window has nothing left to do, then shuts down: the start-up benchmark reads them.
qint64 g_mainEntered = 0;
qint64 g_engineUp = 0;
qint64 g_windowBuilt = 0;

void armTestHooks(const QStringList& arguments, MainWindow* window)
{
    if (qgetenv("ZEDO_TEST_CRASH") == "segv" && !Startup::isRestartFromCrash(arguments))
        QTimer::singleShot(0, [] { ::raise(SIGSEGV); });
    const QString readyFile = QString::fromLocal8Bit(qgetenv("ZEDO_TEST_READY"));
    if (readyFile.isEmpty())
        return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, window,
                                   [window, readyFile, connection] {
        // The loop waits for the first time after the window ran its first round of work.
        if (!window->isInited() || !window->isVisible())
            return;
        QObject::disconnect(*connection);
        const qint64 ready = QDateTime::currentMSecsSinceEpoch();
        QFile out(readyFile);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QStringLiteral("main %1\nengine %2\nwindow %3\nready %4\n")
                          .arg(g_mainEntered).arg(g_engineUp).arg(g_windowBuilt).arg(ready).toLatin1());
        out.close();
        QTimer::singleShot(0, window, &MainWindow::shutDownNow);
    });
}
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef ZEDO_TEST_HOOKS
    g_mainEntered = QDateTime::currentMSecsSinceEpoch();
#endif
    const QStringList arguments = Startup::argumentsFrom(argc, argv);
    const bool autoRun = Startup::isAutoRun(arguments);

    // Qt gets the program path only: our own arguments are not Qt's, and QT_QPA_PLATFORM keeps working.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::addLibraryPath(QApplication::applicationDirPath() + QStringLiteral("/plugins"));
    QDir::setCurrent(QApplication::applicationDirPath());
    app.setQuitOnLastWindowClosed(false);

    // One language: the person's locale, unless the "language" start-up setting names one.
    const QString language = Language::choose(
        QLocale::system().uiLanguages(),
        Singleton<SettingsSingleton>::instance()->getValue(QString::fromLatin1(Language::settingKey())).toString());
    const QString installedLanguage = Language::install(&app, language);

    app.setStyleSheet(readResourceText(QStringLiteral(":/qss/common.qss"), true)
                      + readResourceText(QStringLiteral(":/qss/dialog.qss"), false));
    app.setStyle(new MyProxyStyle);
    // The style sheets show the focus of a control the person moved to with the keyboard.
    KeyboardFocus::watch();
    // Pop-ups and dialogs open at the window they belong to, whenever the window manager framed it.
    WindowPositionSync::install();

    // SIGTERM, SIGINT and SIGHUP end the program in order: before the main window exists every event loop
    // (a start-up dialog's too) ends; afterwards the window closes everything without questions. The
    // store is closed by the shut-down after the loop, and queued mail stays queued in it.
    ShutdownSignals* const shutdownWatcher = ShutdownSignals::install();
    if (ShutdownSignals* watcher = shutdownWatcher) {
        QObject::connect(watcher, &ShutdownSignals::sigShutdownRequested, &app, [](int signalNumber) {
            LOG_INFO(0, "signal %d received: shutting down", signalNumber);
            if (Singleton<MainWindow>::exists())
                Singleton<MainWindow>::instance()->shutDownNow();
            else
                QCoreApplication::quit();
        });
    }

    // A quit asked for while a start-up box or dialog ran ended that box's loop only: the start-up stops
    // at the next step instead of opening the main window and running on.
    auto startupStopped = [shutdownWatcher](const char* step) {
        if (!shutdownWatcher || !shutdownWatcher->shutdownRequested())
            return false;
        LOG_INFO(0, "start-up stops %s: the program was asked to end", step);
        return true;
    };

    // The start-up steps reach the main window only through these.
    Startup::WindowHooks& windowHooks = Startup::WindowHooks::instance();
    windowHooks.collectOldMail = [](int folderId) { Singleton<MainWindow>::instance()->collectOldMail(folderId); };
    windowHooks.releaseWindow = [] {
        if (Singleton<MainWindow>::exists())
            Singleton<MainWindow>::instance()->stopUpdateThread();
        MainWindow::clear2();
    };

    std::string error;
    if (LogInit::InitLog(error) != 0)
        qDebug() << error.c_str();
    qInstallMessageHandler(qtMessageToLog);
    qDebug() << "main" << "libraryPaths:" << QApplication::libraryPaths();
    LOG_INFO(0, "interface language: %s", installedLanguage.isEmpty() ? "source texts" : qPrintable(installedLanguage));
    qWarning() << "main" << "Thread ID:" << QThread::currentThreadId();

    if (!runStartupUpdateCheck())
        return 0;
    if (startupStopped("after the update check"))
        return 0;

    mainlog.info("main enter.");

    InstanceGuard guard(QApplication::applicationDirPath(), GetDataRoot());
    if (!guard.tryAcquire()) {
        guard.triggerShow(arguments);
        return 0;
    }
    // A copy from another folder (another install, another version) passes the guard above; on the same data
    // root it would share the store and its files with the first. The lock on the data root comes before
    // anything below it is opened or removed, and is held until the program ends.
    QString rootLockError;
    DataRootLock::Hold rootLock(GetDataRoot(), &rootLockError);
    if (rootLock.outcome() == DataRootLock::Outcome::InUse) {
        Startup::reportDataRootInUse(QDir::toNativeSeparators(GetDataRoot()), DataRootLock::holder(GetDataRoot()));
        return 1;
    }
    if (rootLock.outcome() == DataRootLock::Outcome::Failed)
        LOG_ERROR(0, "the data root's lock was not taken: %s", qPrintable(rootLockError));
    // Source views a killed run left behind hold whole mails: they go before anything else.
    if (const int leftovers = SourceViewFiles::removeLeftovers())
        LOG_INFO(0, "removed %d source-view files left by an earlier run", leftovers);

    const QString softVersion = Startup::softVersionFromBuild();
    qWarning() << Startup::titleVersionText(Startup::programTitle());

    LOG_INFO(0, "before InstallCrashRpt.");
    InstallCrashRpt(softVersion, Startup::isRestartFromCrash(arguments));

    QSslSocket sslSocket;   // loads the TLS libraries once, early
    Q_UNUSED(sslSocket);

    // libcurl (update checks, pushed notices, crash reports) is set up once, then the configured proxy applies.
    Singleton<ITaskInterface>::instance()->initLibCurl();
    Singleton<CProxyWrapper>::instance()->LoadProxy();

    Singleton<SysInfo>::instance()->SetSoftVersion(softVersion);

    // Mail shows at once: every account is received at start and right after it is created, then at
    // its interval.
    ReceiveScheduler::setReceiveAtOnce(true);
    LOG_INFO(0, "StartupMarrowEnv begin.");
    g_engineStarted = StartupMarrowEnv();
    LOG_INFO(0, "StartupMarrowEnv end.");
#ifdef ZEDO_TEST_HOOKS
    g_engineUp = QDateTime::currentMSecsSinceEpoch();
#endif
    // A full disk, a store that could not be opened or was read short: the person hears it before anything
    // else; the program ends unless the store is there.
    if (!Startup::reportStoreAtStart(g_engineStarted, QDir::toNativeSeparators(GetDataRoot()))) {
        Startup::cleanupBeforeExit(g_engineStarted);
        return -1;
    }
    if (startupStopped("after the damaged store's box")) {
        Startup::cleanupBeforeExit(g_engineStarted);
        return 0;
    }

    // An older version's data in the data root: its accounts, folders, rules and labels are taken over
    // now (the engine holds them from here on), its mail later in the background.
    if (IFerrow::instance()->oldStoreUnreadable())
        Startup::reportUnreadableOldStore(QDir::toNativeSeparators(MigratePaths::oldStoreFile()));
    if (startupStopped("after the older store's box")) {
        Startup::cleanupBeforeExit(g_engineStarted);
        return 0;
    }

    // A signal ends the new-account dialog's loop as a cancel would: the program was asked to end, which is
    // no failure.
    std::vector<MailAccount> accounts;
    const MarrowCore* engine = MarrowCore::get();
    const Startup::FirstAccountResult firstAccount =
        Startup::ensureFirstAccount(accounts, !engine || engine->storeDamage().accountsWhole);
    if (startupStopped("after the first account")) {
        Startup::cleanupBeforeExit(g_engineStarted);
        return 0;
    }
    if (firstAccount == Startup::FirstAccountResult::Cancelled) {
        Startup::cleanupBeforeExit(g_engineStarted);
        return -1;
    }

    LOG_INFO(0, "before MainWindow::instance().");
    MainWindow* window = Singleton<MainWindow>::instance();
    QObject::connect(&guard, &InstanceGuard::sigShowRequested, window, &MainWindow::onShowRequested);
    QObject::connect(&guard, &InstanceGuard::sigOpenPathRequested, window, &MainWindow::onOpenPathRequested);
    LOG_INFO(0, "after MainWindow::instance().");
#ifdef ZEDO_TEST_HOOKS
    g_windowBuilt = QDateTime::currentMSecsSinceEpoch();
#endif

    if (autoRun)
        window->setProperty("autoRun", true);   // started with the session: stay in the tray
    window->markReady();
    keepCrashPictureOf(window);
    window->startUpdateThread();
    window->startCheckMailSize();
    Singleton<TolanSkylet>::instance();
    Singleton<TolanFeedBack>::instance();
    LOG_INFO(0, "log module configure OK");

    if (AccountMgr::Instance()->hasLockPassword()) {
        window->lockClient();
        window->promptUnlock();
    }
    window->openCommandLineFile(arguments);
    emit window->sigInited();

#ifdef ZEDO_TEST_HOOKS
    armTestHooks(arguments, window);
#endif

    // The end of the session shuts down in order, without questions (hidden windows cancel no log-out).
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window, [window](QSessionManager&) {
        window->shutDownNow();
    }, Qt::DirectConnection);

    // A quit asked for during the unlock prompt or another box of the last steps: no loop is started.
    if (!startupStopped("before the event loop"))
        app.exec();
    // A running migration ends after the mail it is reading, before the engine goes.
    if (auto* migration = dynamic_cast<OrlenMigrate*>(IFerrow::instance())) {
        migration->stopMigrate();
        migration->waitForStage(35000);
    }
    Startup::cleanupBeforeExit(g_engineStarted);
    return 0;
}
