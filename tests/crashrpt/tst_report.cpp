// Pending reports on disk, the report mailbox settings and the mail built from a report.
#include "crashrpt/CrashMailer.h"
#include "crashrpt/CrashReport.h"
#include "crashrpt/CrashReportSender.h"
#include "crashrpt/ReportMailbox.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Creates the parent folders first; a failed QVERIFY here returns only from this helper, but the
// failure is still recorded for the running test.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A report as the crash handler leaves it.
QString makeReport(const QString& root, const QString& name, const QString& liveSettings)
{
    // Lays out a report folder: crash.txt in key: value lines, message.txt with the mail text and
    // a crash-time copy of main.log. Its three File entries cover a source that is gone but has a
    // copy, a live file without a copy, and a copy name that climbs out of the folder.
    const QString dir = root + QLatin1Char('/') + name;
    writeFile(dir + QStringLiteral("/crash.txt"),
              "Application: Zedo\n"
              "Version: 2.6.4\n"
              "Subject: ZedoMail-svn2.6.4.34975-20261214062418\n"
              "Property-CompileVersion: svn2.6.4.34975\n"
              "Property-StartRunTime: 2026-12-14 06:24:18\n"
              "File: /nonexistent/log/main.log\tmain.log\n"
              "File: " + QFile::encodeName(liveSettings) + "\tsettings.ini\n"
              "File: /etc/passwd\t../../etc/passwd\n"
              "ProcessId: 4242\n"
              "Signal: SIGSEGV 11\n"
              "Backtrace:\n"
              "Zedo(+0x10)[0x1]\n"
              "Zedo(+0x20)[0x2]\n"
              "End\n");
    // The text keeps its CRLF line ends exactly; text() must return it unchanged.
    writeFile(dir + QStringLiteral("/message.txt"), "compiletime:  a b\r\nstarttime:  c\r\nOSVersion:  d");
    writeFile(dir + QStringLiteral("/main.log"), "copied at crash time\n");
    return dir;
}
}

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void parsesReport();
    void attachmentsPreferCrashTimeCopies();
    void foldersWithoutReportAreIgnored();
    void pruneKeepsNewest();
    void mailboxUrl_data();
    void mailboxUrl();
    void mailboxConfigured_data();
    void mailboxConfigured();
    void recipients();
    void headerText_data();
    void headerText();
    void messageHoldsTextAndAttachments();
    void unconfiguredMailboxKeepsReports();
};

void TestReport::parsesReport()
{
    QTemporaryDir tmp;
    const QString dir = makeReport(tmp.path(), QStringLiteral("100-1"), tmp.filePath(QStringLiteral("s.ini")));
    // Property-X lines are read through property("X"), other lines through value(), and the
    // backtrace is every line between "Backtrace:" and "End", each with its newline.
    const CrashReport r = CrashReport::load(dir);
    QVERIFY(r.isValid());
    QCOMPARE(r.subject(), QStringLiteral("ZedoMail-svn2.6.4.34975-20261214062418"));
    QCOMPARE(r.property(QStringLiteral("CompileVersion")), QStringLiteral("svn2.6.4.34975"));
    QCOMPARE(r.property(QStringLiteral("StartRunTime")), QStringLiteral("2026-12-14 06:24:18"));
    QCOMPARE(r.value(QStringLiteral("ProcessId")), QStringLiteral("4242"));
    QCOMPARE(r.text(), QStringLiteral("compiletime:  a b\r\nstarttime:  c\r\nOSVersion:  d"));
    QCOMPARE(r.backtrace(), QStringLiteral("Zedo(+0x10)[0x1]\nZedo(+0x20)[0x2]\n"));
}

void TestReport::attachmentsPreferCrashTimeCopies()
{
    QTemporaryDir tmp;
    const QString live = tmp.filePath(QStringLiteral("config/settings.ini"));
    writeFile(live, "[General]\nacclist=\n");
    const QString dir = makeReport(tmp.path(), QStringLiteral("100-1"), live);
    // A file named like the base name of the escaping entry is placed inside the report folder, to
    // check that it is still not attached.
    writeFile(tmp.filePath(QStringLiteral("100-1/passwd")), "not to be sent\n");
    const QStringList att = CrashReport::load(dir).attachments();
    // crash.txt and the copy of main.log. settings.ini had no copy, and a source path named in the
    // report is never read; an entry whose copy name leaves the folder is skipped.
    QCOMPARE(att, (QStringList{dir + QStringLiteral("/crash.txt"), dir + QStringLiteral("/main.log")}));
}

void TestReport::foldersWithoutReportAreIgnored()
{
    QTemporaryDir tmp;
    // A folder without crash.txt is not a report, and a missing root folder gives an empty list.
    QDir().mkpath(tmp.filePath(QStringLiteral("empty")));
    makeReport(tmp.path(), QStringLiteral("100-1"), QString());
    const QList<CrashReport> pending = CrashReport::pending(tmp.path());
    QCOMPARE(pending.size(), 1);
    QVERIFY(pending.first().folder().endsWith(QStringLiteral("100-1")));
    QVERIFY(CrashReport::pending(tmp.filePath(QStringLiteral("nothing-here"))).isEmpty());
}

void TestReport::pruneKeepsNewest()
{
    QTemporaryDir tmp;
    // Folder names start with a number of seconds. prune(root, 2) keeps the two highest,
    // 1797229459-5 and 1797229460-3, and deletes 999-1 and 1797229458-7, so it returns 2. As text
    // "999" would sort last, so this checks numeric order. pending() lists the oldest first, and a
    // second prune finds nothing to delete.
    for (const char* name : {"1797229458-7", "999-1", "1797229460-3", "1797229459-5"})
        makeReport(tmp.path(), QString::fromLatin1(name), QString());
    QCOMPARE(CrashReport::prune(tmp.path(), 2), 2);
    const QList<CrashReport> left = CrashReport::pending(tmp.path());
    QCOMPARE(left.size(), 2);
    QVERIFY(left.at(0).folder().endsWith(QStringLiteral("/1797229459-5")));
    QVERIFY(left.at(1).folder().endsWith(QStringLiteral("/1797229460-3")));
    QCOMPARE(CrashReport::prune(tmp.path(), 2), 0);
}

void TestReport::mailboxUrl_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("url");
    // Only a bare host with an optional port in 1..65535 is accepted; no port means 25, port 465
    // selects smtps, and anything else gives an empty URL.
    QTest::newRow("host alone uses port 25") << "smtp.example.com" << "smtp://smtp.example.com:25";
    QTest::newRow("host and port") << "smtp.example.com:587" << "smtp://smtp.example.com:587";
    QTest::newRow("port 465 is TLS from the start") << "smtp.example.com:465" << "smtps://smtp.example.com:465";
    QTest::newRow("ip address") << "127.0.0.1:2525" << "smtp://127.0.0.1:2525";
    QTest::newRow("a url is not a host") << "smtp://evil/x" << "";
    QTest::newRow("blank inside") << "smtp example.com" << "";
    QTest::newRow("port out of range") << "example.com:70000" << "";
    QTest::newRow("empty") << "" << "";
}

void TestReport::mailboxUrl()
{
    QFETCH(QString, server);
    QFETCH(QString, url);
    ReportMailbox box;
    box.server = server;
    QCOMPARE(box.url(), url);
}

void TestReport::mailboxConfigured_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("configured");
    // A mailbox counts as configured only with server, login and password all set and a login in
    // address form.
    QTest::newRow("all set") << "smtp.example.com" << "crash@example.com" << "pw" << true;
    QTest::newRow("fresh install: nothing set") << "" << "" << "" << false;
    QTest::newRow("no password") << "smtp.example.com" << "crash@example.com" << "" << false;
    QTest::newRow("no login") << "smtp.example.com" << "" << "pw" << false;
    QTest::newRow("no server") << "" << "crash@example.com" << "pw" << false;
    QTest::newRow("login not an address") << "smtp.example.com" << "crash" << "pw" << false;
}

void TestReport::mailboxConfigured()
{
    QFETCH(QString, server);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, configured);
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(QStringLiteral("crashreport.ini"));
    {
        // The scope destroys the QSettings object so the values are written to the file before
        // load() reads it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("server"), server);
        s.setValue(QStringLiteral("login"), login);
        s.setValue(QStringLiteral("password"), password);
    }
    QCOMPARE(ReportMailbox::load(ini).isConfigured(), configured);
    // A missing file is an unconfigured mailbox.
    QVERIFY(!ReportMailbox::load(tmp.filePath(QStringLiteral("none.ini"))).isConfigured());
}

void TestReport::recipients()
{
    ReportMailbox box;
    box.login = QStringLiteral("crash@example.com");
    // Expected: the login comes first, then the recipients in order, without the entry that
    // differs from the login only in case and without the entry holding CR/LF.
    box.recipients = QStringList{QStringLiteral("dev@example.com"), QStringLiteral("CRASH@example.com"),
                                 QStringLiteral("bad\r\nRCPT TO:<x@y>"), QStringLiteral("qa@example.com")};
    QCOMPARE(box.allRecipients(),
             (QStringList{QStringLiteral("crash@example.com"), QStringLiteral("dev@example.com"),
                          QStringLiteral("qa@example.com")}));
}

void TestReport::headerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    // Plain ASCII passes unchanged, CR and LF are removed so no extra header line can start, and
    // non-ASCII text becomes one base64 UTF-8 encoded word.
    QTest::newRow("ascii unchanged") << "Zedo-svn2.6.4.34975-20261214062418"
                                     << QByteArray("Zedo-svn2.6.4.34975-20261214062418");
    QTest::newRow("line breaks dropped") << "a\r\nBcc: x@y" << QByteArray("aBcc: x@y");
    QTest::newRow("utf-8 as encoded word") << QString::fromUtf8("邮箱")
                                           << QByteArray("=?UTF-8?B?") + QString::fromUtf8("邮箱").toUtf8().toBase64() + "?=";
}

void TestReport::headerText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(CrashMailer::encodeHeaderText(text), encoded);
}

void TestReport::messageHoldsTextAndAttachments()
{
    QTemporaryDir tmp;
    const QString dir = makeReport(tmp.path(), QStringLiteral("100-1"), QString());
    ReportMailbox box;
    box.server = QStringLiteral("smtp.example.com");
    box.login = QStringLiteral("crash@example.com");
    box.password = QStringLiteral("secret-password");
    box.recipients = QStringList{QStringLiteral("dev@example.com")};
    // A fixed date and boundary make the message deterministic, so headers and the closing
    // boundary can be matched literally.
    const QByteArray msg = CrashMailer::buildMessage(CrashReport::load(dir), box,
                                                     QDateTime(QDate(2026, 12, 14), QTime(6, 30), Qt::UTC), "BOUNDARY");
    QVERIFY(msg.contains("From: <crash@example.com>\r\n"));
    // The To header lists allRecipients(), the login first.
    QVERIFY(msg.contains("To: <crash@example.com>, <dev@example.com>\r\n"));
    QVERIFY(msg.contains("Subject: ZedoMail-svn2.6.4.34975-20261214062418\r\n"));
    QVERIFY(msg.contains("Date: Mon, 14 Dec 2026 06:30:00 +0000\r\n"));
    QVERIFY(msg.contains("Content-Type: multipart/mixed; boundary=\"BOUNDARY\""));
    // The report text is carried in base64, so the test looks for the encoded form.
    QVERIFY(msg.contains(QByteArray("compiletime:  a b\r\nstarttime:  c\r\nOSVersion:  d").toBase64()));
    QVERIFY(msg.contains("filename=\"crash.txt\""));
    QVERIFY(msg.contains("filename=\"main.log\""));
    QVERIFY(msg.endsWith("--BOUNDARY--\r\n"));
    QVERIFY2(!msg.contains("secret-password"), "the mailbox password never goes into the mail");
}

void TestReport::unconfiguredMailboxKeepsReports()
{
    QTemporaryDir tmp;
    // ZEDO_HOME and the reset send data-root paths into the temporary folder for this test.
    qputenv("ZEDO_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("home"))));
    ResetDataRootForTests();
    makeReport(tmp.filePath(QStringLiteral("reports")), QStringLiteral("100-1"), QString());
    // A default ReportMailbox is not configured; start() and wait() run the sender to its end,
    // which must send nothing and leave the report pending.
    CrashReportSender sender(tmp.filePath(QStringLiteral("reports")), ReportMailbox());
    sender.start();
    sender.wait();
    QCOMPARE(sender.sentCount(), 0);
    QCOMPARE(CrashReport::pending(tmp.filePath(QStringLiteral("reports"))).size(), 1);
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
