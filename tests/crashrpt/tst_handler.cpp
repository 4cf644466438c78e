// The crash handler in a real dying process: report contents, copies of attached files, the restart.
#include "crashrpt/CrashRpt.h"
#include "crashrpt/CrashReport.h"
#include "crashrpt/SignalSafe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Tests that end in a fatal signal run their crash inside a forked child, so the test process
// itself survives and can then inspect the report folder left on disk.
class TestHandler : public QObject {
    Q_OBJECT
private slots:
    void formatDecimal_data();
    void formatDecimal();
    void formatHex();
    void appendNeverOverflows();
    void restartAllowed_data();
    void restartAllowed();
    void fatalSignalWritesReportAndRestarts_data();
    void fatalSignalWritesReportAndRestarts();
    void largeFileKeepsItsTail();
    void pictureOfTheWindowGoesIntoTheReport_data();
    void pictureOfTheWindowGoesIntoTheReport();
    void uninstalledWritesNothing();

private:
    // Runs body in a child process and returns its wait status.
    template <typename F>
    int inChild(F body);
    QString writeRestartScript(const QString& dir, const QString& marker);
};

template <typename F>
int TestHandler::inChild(F body)
{
    // The child runs body and leaves through _exit, so no atexit handlers or destructors of the
    // copied parent state run; if body raises a fatal signal, the returned status shows it for
    // WIFSIGNALED and WTERMSIG.
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The script takes the place of the program as the restart executable: it writes the arguments it
// was started with into marker, so the test can see both that a restart happened and with which
// arguments.
QString TestHandler::writeRestartScript(const QString& dir, const QString& marker)
{
    const QString path = dir + QStringLiteral("/restart.sh");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(marker) + "'\n");
    f.close();
    // Only the owner gets read, write and execute; without the execute bit the restart could not
    // run the script.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void TestHandler::formatDecimal_data()
{
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0LL << "0";
    QTest::newRow("positive") << 1797229458LL << "1797229458";
    QTest::newRow("negative") << -42LL << "-42";
    QTest::newRow("smallest") << std::numeric_limits<qlonglong>::min() << "-9223372036854775808";
    QTest::newRow("largest") << std::numeric_limits<qlonglong>::max() << "9223372036854775807";
}

// The full buffer must give the exact text and a return value equal to its length; the 4-byte
// buffer keeps 3 characters plus the terminator, so -42 stays "-42" and the smallest value becomes
// "-92".
void TestHandler::formatDecimal()
{
    QFETCH(qlonglong, value);
    QFETCH(QString, text);
    char buf[32];
    const std::size_t n = SignalSafe::formatDecimal(buf, sizeof buf, value);
    QCOMPARE(QString::fromLatin1(buf), text);
    QCOMPARE(int(n), text.size());
    // A short buffer is cut, never overrun.
    char small[4];
    SignalSafe::formatDecimal(small, sizeof small, value);
    QCOMPARE(QString::fromLatin1(small), text.left(3));
}

void TestHandler::formatHex()
{
    char buf[24];
    // Lower-case digits after "0x" with no leading zeros; zero still prints one digit.
    SignalSafe::formatHex(buf, sizeof buf, 0xdeadbeefULL);
    QCOMPARE(QByteArray(buf), QByteArray("0xdeadbeef"));
    SignalSafe::formatHex(buf, sizeof buf, 0);
    QCOMPARE(QByteArray(buf), QByteArray("0x0"));
}

void TestHandler::appendNeverOverflows()
{
    // The 8-byte buffer already holds "ab", so only "cdefg" fits before the terminator; the return
    // value 7 is the resulting string length, not the number of bytes appended.
    char buf[8] = "ab";
    QCOMPARE(int(SignalSafe::append(buf, sizeof buf, "cdefghijk")), 7);
    QCOMPARE(QByteArray(buf), QByteArray("abcdefg"));
}

void TestHandler::restartAllowed_data()
{
    QTest::addColumn<bool>("startedFromCrash");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("allowed");
    // A normal start always allows a restart; a process that was itself restarted must have run at
    // least the 60 s limit, so 59 s refuses and 60 s allows.
    QTest::newRow("normal start, early crash") << false << 0 << true;
    QTest::newRow("restart, crash at once") << true << 0 << false;
    QTest::newRow("restart, crash after 59 s") << true << 59 << false;
    QTest::newRow("restart, crash after 60 s") << true << 60 << true;
}

void TestHandler::restartAllowed()
{
    QFETCH(bool, startedFromCrash);
    QFETCH(int, seconds);
    QFETCH(bool, allowed);
    QCOMPARE(crRestartAllowed(startedFromCrash, seconds, 60), allowed);
}

void TestHandler::fatalSignalWritesReportAndRestarts_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGABRT") << int(SIGABRT);
    QTest::newRow("SIGBUS") << int(SIGBUS);
    QTest::newRow("SIGFPE") << int(SIGFPE);
    QTest::newRow("SIGILL") << int(SIGILL);
}

void TestHandler::fatalSignalWritesReportAndRestarts()
{
    QFETCH(int, sig);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString reports = tmp.filePath(QStringLiteral("reports"));
    const QString marker = tmp.filePath(QStringLiteral("restarted"));
    const QString logFile = tmp.filePath(QStringLiteral("main.log"));
    // Same file name as logFile in another folder, to check that both copies survive in one report
    // folder.
    const QString otherLog = tmp.filePath(QStringLiteral("sub/main.log"));   // same name, other folder
    QDir().mkpath(tmp.filePath(QStringLiteral("sub")));
    {
        QFile f(logFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("last line before the crash\n");
        QFile g(otherLog);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("second log\n");
    }
    CrInstallInfo info;
    info.appName = QStringLiteral("Zedo");
    info.appVersion = QStringLiteral("2.6.4");
    info.emailSubject = QStringLiteral("Zedo-svn2.6.4.34975-20261214062418");
    info.emailText = QStringLiteral("compiletime:  x y\r\nstarttime:  z\r\nOSVersion:  os");
    info.restartArgument = QStringLiteral("-restartfromcrash");
    info.reportFolder = reports;
    // With the script as executable, the restart writes the marker instead of launching a real
    // program.
    info.executable = writeRestartScript(tmp.path(), marker);

    // The child installs the handler, attaches two logs and one file that does not exist, adds two
    // properties and raises the signal; _exit(4) is reached only if the signal returns, which the
    // WIFSIGNALED check below then rejects.
    const int status = inChild([&] {
        if (crInstall(info) != 0)
            ::_exit(3);
        crAddFile(logFile, QStringLiteral("log file"));
        crAddFile(otherLog, QStringLiteral("log file"));
        crAddFile(tmp.filePath(QStringLiteral("missing.ini")), QStringLiteral("ini file"));
        crAddProperty(QStringLiteral("CompileVersion"), QStringLiteral("svn2.6.4.34975"));
        crAddProperty(QStringLiteral("StartRunTime"), QStringLiteral("2026-12-14 06:24:18"));
        ::raise(sig);
        ::_exit(4);
    });
    // The handler must let the child die of the same signal after writing the report, not exit
    // normally.
    QVERIFY2(WIFSIGNALED(status), "the process must die of the signal");
    QCOMPARE(WTERMSIG(status), sig);

    const QList<CrashReport> pending = CrashReport::pending(reports);
    QCOMPARE(pending.size(), 1);
    const CrashReport& r = pending.first();
    QCOMPARE(r.value(QStringLiteral("Application")), QStringLiteral("Zedo"));
    QCOMPARE(r.value(QStringLiteral("Version")), QStringLiteral("2.6.4"));
    QCOMPARE(r.subject(), info.emailSubject);
    QCOMPARE(r.text(), info.emailText);
    QCOMPARE(r.property(QStringLiteral("CompileVersion")), QStringLiteral("svn2.6.4.34975"));
    QCOMPARE(r.property(QStringLiteral("StartRunTime")), QStringLiteral("2026-12-14 06:24:18"));
    // The Signal entry ends in a blank and the number, for example "SIGSEGV 11".
    QVERIFY(r.value(QStringLiteral("Signal")).endsWith(QLatin1Char(' ') + QString::number(sig)));
    QVERIFY2(!r.backtrace().isEmpty(), "a backtrace is written");
    QFile raw(r.folder() + QStringLiteral("/crash.txt"));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Each attached file appears in crash.txt as "File: " followed by source path, copy name and
    // description, separated by tabs.
    QVERIFY(raw.readAll().contains("File: " + QFile::encodeName(logFile) + "\tmain.log\tlog file\n"));

    // Attached files are copied at crash time; two files of one name both survive.
    const QStringList att = r.attachments();
    QCOMPARE(att.size(), 3);   // crash.txt and the two logs; the missing file is left out
    // Index 0 is crash.txt, so index 1 is the copy of the first log added.
    QFile copy(att.at(1));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("last line before the crash\n"));
    QVERIFY(att.at(1).startsWith(r.folder()));
    QVERIFY(att.at(2).startsWith(r.folder()));
    QVERIFY(att.at(1) != att.at(2));

    // The program is started again with the restart argument once the crashed one is gone.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker) && QFileInfo(marker).size() > 0, 20000);
    QFile m(marker);
    QVERIFY(m.open(QIODevice::ReadOnly));
    // The script echoes "$@", so the marker holds exactly the restart argument.
    QCOMPARE(m.readAll().trimmed(), QByteArray("-restartfromcrash"));
}

void TestHandler::largeFileKeepsItsTail()
{
    QTemporaryDir tmp;
    const QString big = tmp.filePath(QStringLiteral("big.log"));
    // The file is crMaxCopiedBytes() + 1000 bytes of 'a' with "tail" as its last four bytes; the
    // copy must be exactly crMaxCopiedBytes() long and end in "tail", so the first 1000 bytes are
    // the ones dropped.
    QByteArray content(int(crMaxCopiedBytes()) + 1000, 'a');
    content.replace(content.size() - 4, 4, "tail");
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    CrInstallInfo info;
    info.appName = QStringLiteral("Zedo");
    info.reportFolder = tmp.filePath(QStringLiteral("reports"));
    const int status = inChild([&] {
        if (crInstall(info) != 0)
            ::_exit(3);
        crAddFile(big, QStringLiteral("log file"));
        ::raise(SIGSEGV);
    });
    QVERIFY(WIFSIGNALED(status));
    const QList<CrashReport> pending = CrashReport::pending(info.reportFolder);
    QCOMPARE(pending.size(), 1);
    // value(1) gives an empty path when there is no second attachment, so the open fails instead
    // of the list access going out of range.
    QFile copy(pending.first().attachments().value(1));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray copied = copy.readAll();
    QCOMPARE(qint64(copied.size()), qint64(crMaxCopiedBytes()));
    QVERIFY(copied.endsWith("tail"));
}

void TestHandler::pictureOfTheWindowGoesIntoTheReport_data()
{
    QTest::addColumn<int>("pictures");   // how many were set before the crash; the last one counts
    QTest::addColumn<bool>("clearedAfter");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("replaced twice") << 3 << false;
    // Two pictures are set and then cleared with an empty array, so no picture must remain at
    // crash time.
    QTest::newRow("taken away (client locked)") << 2 << true;
}

void TestHandler::pictureOfTheWindowGoesIntoTheReport()
{
    QFETCH(int, pictures);
    QFETCH(bool, clearedAfter);
    QTemporaryDir tmp;
    CrInstallInfo info;
    info.appName = QStringLiteral("Zedo");
    info.reportFolder = tmp.filePath(QStringLiteral("reports"));
    // Each picture starts with the same four fixed bytes, carries its number and 70000 filler
    // bytes, so pictures differ from one another and are large.
    auto picture = [](int n) { return QByteArray("\xff\xd8\xff\xe0 picture ") + QByteArray::number(n) + QByteArray(70000, 'p'); };
    // Called in the test process before any install, where the handler refuses the picture and
    // returns 1.
    QCOMPARE(crSetScreenshot(picture(0)), 1);   // not installed: refused
    const int status = inChild([&] {
        if (crInstall(info) != 0)
            ::_exit(3);
        for (int n = 1; n <= pictures; ++n)
            crSetScreenshot(picture(n));
        if (clearedAfter)
            crSetScreenshot(QByteArray());
        ::raise(SIGSEGV);
    });
    QVERIFY(WIFSIGNALED(status));
    const QList<CrashReport> pending = CrashReport::pending(info.reportFolder);
    QCOMPARE(pending.size(), 1);
    const QString file = pending.first().folder() + QLatin1Char('/') + QLatin1String(crScreenshotFileName());
    // A file is expected only when at least one picture was set and none was cleared afterwards;
    // its contents must equal the last picture set.
    const bool expected = pictures > 0 && !clearedAfter;
    QCOMPARE(QFileInfo::exists(file), expected);
    QCOMPARE(pending.first().attachments().contains(file), expected);
    if (expected) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), picture(pictures));
        // The saved picture must not be readable by group or others.
        QCOMPARE(int(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)), 0);
    }
}

void TestHandler::uninstalledWritesNothing()
{
    QTemporaryDir tmp;
    CrInstallInfo info;
    info.appName = QStringLiteral("Zedo");
    info.reportFolder = tmp.filePath(QStringLiteral("reports"));
    const int status = inChild([&] {
        ::signal(SIGSEGV, SIG_DFL);   // the test framework's own handler would otherwise come back
        if (crInstall(info) != 0)
            ::_exit(3);
        // After crUninstall the signal must take its default action and leave no report behind.
        crUninstall();
        ::raise(SIGSEGV);
    });
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), int(SIGSEGV));
    // pending() on a folder that was never created returns an empty list.
    QVERIFY(CrashReport::pending(info.reportFolder).isEmpty());
}

QTEST_GUILESS_MAIN(TestHandler)
#include "tst_handler.moc"
