// A crash of the real program: the report it leaves and the restart with "-restartfromcrash". Also the
// start-up report of the same test build, which the start-up benchmark reads.
#include "LoopbackSmtp.h"
#include "ZedoProcess.h"

#include <QDir>
#include <QSettings>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ZedoProcess;

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void crashLeavesReportAndRestarts();
    void reportMailedByTheRestartedProgram();
    void readyReportGivesStartUpInOrderThenEnds();
};

void TestCrash::readyReportGivesStartUpInOrderThenEnds()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString report = tmp.filePath(QStringLiteral("ready"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QProcess p;
    start(p, home, {}, {QStringLiteral("ZEDO_TEST_READY=") + report});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QFile f(report);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QMap<QByteArray, qint64> moments;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            moments.insert(parts[0], parts[1].toLongLong());
    }
    QCOMPARE(moments.keys(), (QList<QByteArray>{"engine", "main", "ready", "window"}));
    QVERIFY(before <= moments["main"]);
    QVERIFY(moments["main"] <= moments["engine"]);
    QVERIFY(moments["engine"] <= moments["window"]);
    QVERIFY(moments["window"] <= moments["ready"]);
    QVERIFY(moments["ready"] <= QDateTime::currentMSecsSinceEpoch());
    // It ended by the orderly shut-down, not by being killed.
    QVERIFY(countInLog(home, "orderly shut-down requested") > 0);
}

void TestCrash::crashLeavesReportAndRestarts()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    auto cleanupRestarted = qScopeGuard([&] {
        for (qint64 pid : guardHolders(home))
            killPid(pid);
    });

    QProcess crashing;
    start(crashing, home, {}, {QStringLiteral("ZEDO_TEST_CRASH=segv")});
    const qint64 crashedPid = crashing.processId();
    QVERIFY(crashedPid > 0);
    QVERIFY(crashing.waitForFinished(30000));
    QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
    QCOMPARE(crashing.exitCode(), int(SIGSEGV));

    // One report folder with the report, the mail text and the files copied at crash time.
    const QDir reports(home + QStringLiteral("/crashrpt"));
    const QStringList folders = reports.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    const QDir report(reports.filePath(folders.first()));
    QFile crash(report.filePath(QStringLiteral("crash.txt")));
    QVERIFY(crash.open(QIODevice::ReadOnly));
    const QByteArray text = crash.readAll();
    QVERIFY2(text.contains("Version: 2.6.4\n"), text.constData());
    QVERIFY(text.contains("Subject: Zedo-svn2.6.4.34975-"));
    QVERIFY(text.contains("Property-CompileVersion: svn2.6.4.34975\n"));
    QVERIFY(text.contains("Property-StartRunTime: 20"));
    QVERIFY(text.contains("Signal: SIGSEGV 11\n"));
    QVERIFY(text.contains("Backtrace:\n"));
    QVERIFY(text.contains("\nEnd\n"));
    QFile message(report.filePath(QStringLiteral("message.txt")));
    QVERIFY(message.open(QIODevice::ReadOnly));
    const QByteArray body = message.readAll();
    QVERIFY(body.startsWith("compiletime:  "));
    QVERIFY(body.contains("\r\nstarttime:  20"));
    QVERIFY(body.contains("\r\nOSVersion:  "));
    QFile log(report.filePath(QStringLiteral("main.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readAll().contains("before InstallCrashRpt."), "the main log is copied at crash time");
    QVERIFY(QFileInfo::exists(report.filePath(QStringLiteral("settings.ini"))));

    // The program comes back by itself with the restart argument and holds the guard. The argument is
    // handled like any other (a file that does not exist) at the very end of the start-up, after the line
    // that says the program is up: the wait is for the argument's line, not for the earlier one.
    qint64 restarted = 0;
    QTRY_VERIFY_WITH_TIMEOUT((restarted = guardHolders(home).value(0)) != 0
                                 && restarted != crashedPid && isAlive(restarted)
                                 && mainLog(home).contains("open request received: -restartfromcrash\n"),
                             30000);
    QCOMPARE(countInLog(home, "log module configure OK"), 2);
    QCOMPARE(commandLineOf(restarted), QFile::encodeName(binary()) + " -restartfromcrash");
    // Without a report mailbox the report stays where it is.
    QTRY_VERIFY_WITH_TIMEOUT(mainLog(home).contains("(no report mailbox configured)"), 20000);
    QVERIFY(report.exists(QStringLiteral("crash.txt")));

    // The restarted program answers a second start.
    QCOMPARE(runToEnd(home), 0);
    QTRY_VERIFY_WITH_TIMEOUT(mainLog(home).contains("show request received"), 20000);
    killPid(restarted);
}

void TestCrash::reportMailedByTheRestartedProgram()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    auto cleanupRestarted = qScopeGuard([&] {
        for (qint64 pid : guardHolders(home))
            killPid(pid);
    });
    LoopbackSmtp smtp(tmp.filePath(QStringLiteral("smtp")), QStringLiteral("crash@example.com"),
                      QStringLiteral("mailbox-password-42"));
    QVERIFY(smtp.start());
    {
        QDir().mkpath(home + QStringLiteral("/config"));
        QSettings box(home + QStringLiteral("/config/crashreport.ini"), QSettings::IniFormat);
        box.setValue(QStringLiteral("server"), QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
        box.setValue(QStringLiteral("login"), QStringLiteral("crash@example.com"));
        box.setValue(QStringLiteral("password"), QStringLiteral("mailbox-password-42"));
        box.setValue(QStringLiteral("recipients"), QStringLiteral("dev@example.com"));
        box.setValue(QStringLiteral("cafile"), smtp.caFile());
    }

    QProcess crashing;
    start(crashing, home, {}, {QStringLiteral("ZEDO_TEST_CRASH=segv")});
    QVERIFY(crashing.waitForFinished(30000));
    QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);

    // The restarted program finds the report, mails it and removes it.
    QTRY_VERIFY_WITH_TIMEOUT(!smtp.mail(1).isEmpty(), 60000);
    const QByteArray mail = smtp.mail(1);
    QVERIFY(mail.contains("X-Envelope-To: crash@example.com,dev@example.com"));
    QVERIFY(mail.contains("Subject: Zedo-svn2.6.4.34975-"));
    for (const char* name : {"crash.txt", "main.log", "mail_log.log", "settings.ini"})
        QVERIFY2(mail.contains(QByteArray("filename=\"") + name + '"'), name);
    QVERIFY2(!mail.contains("mailbox-password-42"), "the mailbox settings are not among the attachments");
    QTRY_VERIFY_WITH_TIMEOUT(QDir(home + QStringLiteral("/crashrpt")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(mainLog(home).contains(" sent\n"), 20000);
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
