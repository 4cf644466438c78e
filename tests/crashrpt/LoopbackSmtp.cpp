/*
 * Runs a mail server on the loopback address for tests. start() first has openssl make a
 * self-signed certificate and key in the work folder. It then launches the Python server script
 * with the certificate, key, login, password and inbox folder, and reads the port that the script
 * announces on its first output line. caFile(), inbox() and mail() only build paths under the work
 * folder, so they can be called before start(). The destructor stops a server that is still
 * running.
 */
#include "LoopbackSmtp.h"

#include <QDir>
#include <QFile>

#include <csignal>

LoopbackSmtp::LoopbackSmtp(const QString& workDir, const QString& login, const QString& password)
    : m_dir(workDir), m_login(login), m_password(password)
{
}

LoopbackSmtp::~LoopbackSmtp()
{
    // SIGTERM lets the script end by itself; SIGKILL follows only after 5 s, and the final wait
    // reaps the child either way.
    if (m_server.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_server.processId()), SIGTERM);
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString LoopbackSmtp::caFile() const
{
    return m_dir + QStringLiteral("/cert.pem");
}

QString LoopbackSmtp::inbox() const
{
    return m_dir + QStringLiteral("/inbox");
}

QByteArray LoopbackSmtp::mail(int n) const
{
    QFile f(inbox() + QStringLiteral("/%1.eml").arg(n));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool LoopbackSmtp::start()
{
    QDir().mkpath(inbox());
    const QString key = m_dir + QStringLiteral("/key.pem");
    const int rc = QProcess::execute(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
         QStringLiteral("-keyout"), key, QStringLiteral("-out"), caFile()});
    if (rc != 0)
        return false;
    const QString script = QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR")) + QStringLiteral("/tests/crashrpt/smtp_server.py");
    // Only stderr is forwarded to the test output; stdout stays readable for the port line.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("/usr/bin/python3"), {script, caFile(), key, m_login, m_password, inbox()});
    if (!m_server.waitForStarted(10000))
        return false;
    QByteArray line;
    // Collects output until a whole line has arrived; if no data comes for 20 s the loop ends and
    // the prefix check below fails.
    while (!line.endsWith('\n') && m_server.waitForReadyRead(20000))
        line += m_server.readLine();
    if (!line.startsWith("PORT "))
        return false;
    // For example "PORT 2525\n" gives mid(5) "2525\n", trimmed to 2525; a line that is not a
    // number yields 0, and start() returns false.
    m_port = line.mid(5).trimmed().toInt();
    return m_port > 0;
}
