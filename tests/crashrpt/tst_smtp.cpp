// Report mail against a real SMTP server on loopback (STARTTLS and login required).
#include "LoopbackSmtp.h"
#include "crashrpt/CrashReport.h"
#include "crashrpt/CrashReportSender.h"
#include "crashrpt/ReportMailbox.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Every slot sends through one loopback SMTP server started in initTestCase, and all report
// folders sit under reports/ in the same temporary directory.
class TestSmtp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendsAndRemovesReport();
    void wrongPasswordKeepsReport();
    void untrustedCertificateKeepsReport();

private:
    QString makeReport(const QString& name);
    ReportMailbox mailbox() const;

    QTemporaryDir m_tmp;
    std::unique_ptr<LoopbackSmtp> m_smtp;
};

void TestSmtp::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // The variable is set before ResetDataRootForTests is called, so that the reset sees the
    // temporary home and not one set earlier.
    qputenv("ZEDO_HOME", QFile::encodeName(m_tmp.filePath(QStringLiteral("home"))));
    ResetDataRootForTests();
    // The login and password given here must match those that mailbox() fills in;
    // wrongPasswordKeepsReport changes only the password and expects the login to be refused.
    m_smtp.reset(new LoopbackSmtp(m_tmp.filePath(QStringLiteral("smtp")), QStringLiteral("crash@example.com"),
                                  QStringLiteral("s3cret pass")));
    QVERIFY(m_smtp->start());
}

void TestSmtp::cleanupTestCase()
{
    // Stops the server before m_tmp goes, because the server was given a folder under it.
    m_smtp.reset();
}

QString TestSmtp::makeReport(const QString& name)
{
    // sendPending is given the whole reports folder, so any report a test leaves behind would be
    // picked up again by the next send; the failing tests remove their folders for this reason.
    const QString dir = m_tmp.filePath(QStringLiteral("reports/") + name);
    QDir().mkpath(dir);
    QFile c(dir + QStringLiteral("/crash.txt"));
    c.open(QIODevice::WriteOnly);
    // The Subject and the attachment line written here are what sendsAndRemovesReport later looks
    // for in the mail the server received; the log it names is written beside it below.
    c.write("Application: Zedo\nSubject: Zedo-svn2.6.4.34975-20261214062418\nFile: /x/main.log\tmain.log\n"
            "Backtrace:\nZedo(+0x10)[0x1]\nEnd\n");
    c.close();
    QFile m(dir + QStringLiteral("/message.txt"));
    m.open(QIODevice::WriteOnly);
    // The lines end in CRLF, and the last line has no line end.
    m.write("compiletime:  a b\r\nstarttime:  c\r\nOSVersion:  d");
    m.close();
    QFile l(dir + QStringLiteral("/main.log"));
    l.open(QIODevice::WriteOnly);
    l.write("the last log lines\n");
    return dir;
}

ReportMailbox TestSmtp::mailbox() const
{
    ReportMailbox box;
    // The port is only known once the server has started, so the mailbox is built on each call and
    // not stored.
    box.server = QStringLiteral("127.0.0.1:") + QString::number(m_smtp->port());
    box.login = QStringLiteral("crash@example.com");
    box.password = QStringLiteral("s3cret pass");
    box.recipients = QStringList{QStringLiteral("dev@example.com")};
    // With this CA file the sender can trust the loopback server's certificate;
    // untrustedCertificateKeepsReport clears it.
    box.caFile = m_smtp->caFile();
    return box;
}

void TestSmtp::sendsAndRemovesReport()
{
    const QString dir = makeReport(QStringLiteral("200-1"));
    // sendPending returns the number of reports delivered; only one report folder exists at this
    // point.
    const int sent = CrashReportSender::sendPending(m_tmp.filePath(QStringLiteral("reports")), mailbox(), nullptr);
    QCOMPARE(sent, 1);
    QVERIFY2(!QFileInfo::exists(dir), "a delivered report is removed");
    const QByteArray text = m_smtp->mail(1);
    // The envelope lines show the login address put among the recipients, ahead of the configured
    // recipient.
    QVERIFY(text.contains("X-Envelope-From: crash@example.com"));
    QVERIFY(text.contains("X-Envelope-To: crash@example.com,dev@example.com"));
    QVERIFY(text.contains("Subject: Zedo-svn2.6.4.34975-20261214062418"));
    QVERIFY(text.contains("filename=\"main.log\""));
    // The log is checked in base64 form, the encoding the attachment is expected to carry.
    QVERIFY(text.contains(QByteArray("the last log lines\n").toBase64()));
}

void TestSmtp::wrongPasswordKeepsReport()
{
    const QString dir = makeReport(QStringLiteral("201-1"));
    ReportMailbox box = mailbox();
    box.password = QStringLiteral("wrong");
    // A refused login counts as no report sent, and the report folder stays in place for a later
    // try.
    QCOMPARE(CrashReportSender::sendPending(m_tmp.filePath(QStringLiteral("reports")), box, nullptr), 0);
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/crash.txt")));
    // Removed by hand so that the next test's send does not find this report again.
    QDir(dir).removeRecursively();
}

void TestSmtp::untrustedCertificateKeepsReport()
{
    // Without the test CA the server's certificate is not trusted, and the password is never sent.
    const QString dir = makeReport(QStringLiteral("202-1"));
    ReportMailbox box = mailbox();
    box.caFile.clear();
    QCOMPARE(CrashReportSender::sendPending(m_tmp.filePath(QStringLiteral("reports")), box, nullptr), 0);
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/crash.txt")));
    QDir(dir).removeRecursively();
}

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
