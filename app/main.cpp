// Zedo's entry point: start-up in a fixed order, the event loop, and shut-down.
#include "CrashRptSetup.h"
#include "InstanceGuard.h"
#include "MyProxyStyle.h"
#include "QtMessageLog.h"
#include "StartupRules.h"
#include "StartupWindow.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/SysInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtDebug>

#include <csignal>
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

void cleanupBeforeExit()
{
    DeleteAllNotify();
    UninstallCrashRpt();
}

#ifdef ZEDO_TEST_HOOKS
// Test builds only: ZEDO_TEST_CRASH=segv makes the program die of SIGSEGV once its loop runs, so
// that tests can watch the crash reporter. A restarted process never repeats it.
void armTestHooks(const QStringList& arguments)
{
    if (qgetenv("ZEDO_TEST_CRASH") == "segv" && !Startup::isRestartFromCrash(arguments))
        QTimer::singleShot(0, [] { ::raise(SIGSEGV); });
}
#endif

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = Startup::argumentsFrom(argc, argv);
    const bool autoRun = Startup::isAutoRun(arguments);

    // Qt gets the program path only: our own arguments are not Qt's, and QT_QPA_PLATFORM keeps working.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::addLibraryPath(QApplication::applicationDirPath() + QStringLiteral("/plugins"));
    QDir::setCurrent(QApplication::applicationDirPath());
    app.setQuitOnLastWindowClosed(false);

    QTranslator translator;
    if (translator.load(QStringLiteral(":/rs/zh_CN.qm")))
        app.installTranslator(&translator);
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral(":/rs/qt_zh_CN.qm")))
        app.installTranslator(&qtTranslator);

    app.setStyleSheet(readResourceText(QStringLiteral(":/qss/common.qss"), true)
                      + readResourceText(QStringLiteral(":/qss/dialog.qss"), false));
    app.setStyle(new MyProxyStyle);

    std::string error;
    if (LogInit::InitLog(error) != 0)
        qDebug() << error.c_str();
    qInstallMessageHandler(qtMessageToLog);
    qDebug() << "main" << "libraryPaths:" << QApplication::libraryPaths();
    qWarning() << "main" << "Thread ID:" << QThread::currentThreadId();

    mainlog.info("main enter.");

    InstanceGuard guard(QApplication::applicationDirPath(), GetDataRoot());
    if (!guard.tryAcquire()) {
        guard.triggerShow(arguments);
        return 0;
    }

    const QString softVersion = Startup::softVersionFromBuild();
    qWarning() << Startup::titleVersionText(Startup::programTitle());

    LOG_INFO(0, "before InstallCrashRpt.");
    InstallCrashRpt(softVersion, Startup::isRestartFromCrash(arguments));

    QSslSocket sslSocket;   // loads the TLS libraries once, early
    Q_UNUSED(sslSocket);

    Singleton<SysInfo>::instance()->SetSoftVersion(softVersion);

    LOG_INFO(0, "before MainWindow::instance().");
    StartupWindow window;
    QObject::connect(&guard, &InstanceGuard::sigShowRequested, &window, &StartupWindow::onShowRequested);
    QObject::connect(&guard, &InstanceGuard::sigOpenPathRequested, &window, &StartupWindow::onOpenPathRequested);
    LOG_INFO(0, "after MainWindow::instance().");

    if (autoRun)
        window.setProperty("autoRun", true);   // started with the session: stay hidden until asked
    else
        window.show();
    LOG_INFO(0, "log module configure OK");

    if (!arguments.isEmpty())
        window.onOpenPathRequested(arguments.first());

#ifdef ZEDO_TEST_HOOKS
    armTestHooks(arguments);
#endif

    app.exec();
    cleanupBeforeExit();
    return 0;
}
