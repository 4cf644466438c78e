// Report mail against a real SMTP server on loopback (STARTTLS and login required).
#include "crashrpt/CrashReport.h"
#include "crashrpt/CrashReportSender.h"
#include "crashrpt/ReportMailbox.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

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
    QProcess m_server;
    int m_port = 0;
};

void TestSmtp::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("ZEDO_HOME", QFile::encodeName(m_tmp.filePath(QStringLiteral("home"))));
    ResetDataRootForTests();
    QDir().mkpath(m_tmp.filePath(QStringLiteral("inbox")));
    const int rc = QProcess::execute(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
         QStringLiteral("-keyout"), m_tmp.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
         m_tmp.filePath(QStringLiteral("cert.pem"))});
    QCOMPARE(rc, 0);
    const QString script = QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR")) + QStringLiteral("/tests/crashrpt/smtp_server.py");
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("/usr/bin/python3"),
                   {script, m_tmp.filePath(QStringLiteral("cert.pem")), m_tmp.filePath(QStringLiteral("key.pem")),
                    QStringLiteral("crash@example.com"), QStringLiteral("s3cret pass"), m_tmp.filePath(QStringLiteral("inbox"))});
    QVERIFY(m_server.waitForStarted(10000));
    QByteArray line;
    while (!line.endsWith('\n') && m_server.waitForReadyRead(20000))
        line += m_server.readLine();
    QVERIFY2(line.startsWith("PORT "), line.constData());
    m_port = line.mid(5).trimmed().toInt();
    QVERIFY(m_port > 0);
}

void TestSmtp::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_server.processId()), SIGTERM);
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString TestSmtp::makeReport(const QString& name)
{
    const QString dir = m_tmp.filePath(QStringLiteral("reports/") + name);
    QDir().mkpath(dir);
    QFile c(dir + QStringLiteral("/crash.txt"));
    c.open(QIODevice::WriteOnly);
    c.write("Application: Zedo\nSubject: Zedo-svn2.6.4.34975-20261214062418\nFile: /x/main.log\tmain.log\n"
            "Backtrace:\nZedo(+0x10)[0x1]\nEnd\n");
    c.close();
    QFile m(dir + QStringLiteral("/message.txt"));
    m.open(QIODevice::WriteOnly);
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
    box.server = QStringLiteral("127.0.0.1:") + QString::number(m_port);
    box.login = QStringLiteral("crash@example.com");
    box.password = QStringLiteral("s3cret pass");
    box.recipients = QStringList{QStringLiteral("dev@example.com")};
    box.caFile = m_tmp.filePath(QStringLiteral("cert.pem"));
    return box;
}

void TestSmtp::sendsAndRemovesReport()
{
    const QString dir = makeReport(QStringLiteral("200-1"));
    const int sent = CrashReportSender::sendPending(m_tmp.filePath(QStringLiteral("reports")), mailbox(), nullptr);
    QCOMPARE(sent, 1);
    QVERIFY2(!QFileInfo::exists(dir), "a delivered report is removed");
    QFile mail(m_tmp.filePath(QStringLiteral("inbox/1.eml")));
    QVERIFY(mail.open(QIODevice::ReadOnly));
    const QByteArray text = mail.readAll();
    QVERIFY(text.contains("X-Envelope-From: crash@example.com"));
    QVERIFY(text.contains("X-Envelope-To: crash@example.com,dev@example.com"));
    QVERIFY(text.contains("Subject: Zedo-svn2.6.4.34975-20261214062418"));
    QVERIFY(text.contains("filename=\"main.log\""));
    QVERIFY(text.contains(QByteArray("the last log lines\n").toBase64()));
}

void TestSmtp::wrongPasswordKeepsReport()
{
    const QString dir = makeReport(QStringLiteral("201-1"));
    ReportMailbox box = mailbox();
    box.password = QStringLiteral("wrong");
    QCOMPARE(CrashReportSender::sendPending(m_tmp.filePath(QStringLiteral("reports")), box, nullptr), 0);
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/crash.txt")));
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
