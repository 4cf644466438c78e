/*
 * Runs a Python web API script as a child process on a loopback port and steers it through files
 * in a private temporary folder. start launches the script with that folder and reads the port
 * from the first line it prints; startTls first makes a self-signed certificate and key in the
 * same folder. setReply and setDelay leave files named after a request name, and requests reads
 * back the log the script keeps there, one JSON object per line. The folder and the process live
 * as long as the object, and the destructor kills a child that still runs.
 */
#pragma once
// Starts tests/push/webapi_server.py on a free loopback port and scripts its answers.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// One request as the script logged it; header lines keep their CRLF, so tests can check the exact
// framing.
struct RecordedRequest {
    QString requestLine;     // with its line ending
    QStringList headerLines; // raw, with their line endings
    QString body;
    QString name;            // "login", "icon", "bubble" or "other"

    // The second space-separated field of the request line, the path with its query; empty when
    // the line has fewer fields.
    QString target() const { return requestLine.section(' ', 1, 1); }
    // Matches a whole header line only: the stored lines end in CRLF and the argument gets it
    // added before the search.
    bool hasHeaderLine(const QString& line) const { return headerLines.contains(line + QStringLiteral("\r\n")); }
};

class WebApiServer {
public:
    // certificate/key: serve TLS with them.
    bool start(const QString& certificate = QString(), const QString& key = QString())
    {
        // An environment variable overrides the source folder fixed at build time.
        QString source = QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR"));
        if (source.isEmpty())
            source = QStringLiteral(ZEDO_TEST_SOURCE_DIR);
        const QString script = source + QStringLiteral("/tests/push/webapi_server.py");
        // The script gets the control folder first and, for TLS, the certificate and key after it;
        // the key is passed only with a certificate.
        QStringList args{script, m_dir.path()};
        if (!certificate.isEmpty())
            args << certificate << key;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000))
            return false;
        // Waits in 200 ms steps for a full first line; if the child exits first the loop ends,
        // readLine gives nothing and the check below fails.
        while (m_process.state() == QProcess::Running && !m_process.canReadLine())
            m_process.waitForReadyRead(200);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        // 'PORT 8443' gives 8443; text that does not parse as a number gives 0 and start reports
        // failure.
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }

    // Serves TLS with a fresh self-signed certificate for 127.0.0.1 (certificatePath() names it, for
    // the "webApiCaFile" setting).
    bool startTls()
    {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificatePath(), "-days",
                       "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // A missing openssl or a nonzero exit makes the TLS start fail without launching the
        // script.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        return start(certificatePath(), key);
    }
    QString certificatePath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    ~WebApiServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();  // by the child's pid
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    std::string address(const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port);
    }

    // Leaves the reply body in name.reply and the status in name.status, truncating each file so
    // the last call wins.
    void setReply(const QString& name, const QByteArray& reply, int status = 200)
    {
        write(name + QStringLiteral(".reply"), reply);
        write(name + QStringLiteral(".status"), QByteArray::number(status));
    }
    void setDelay(const QString& name, double seconds) { write(name + QStringLiteral(".delay"), QByteArray::number(seconds)); }
    // Removing the log starts a fresh record; requests returns an empty list until the script
    // writes again.
    void clearRequests() { QFile::remove(m_dir.filePath(QStringLiteral("requests.log"))); }

    QList<RecordedRequest> requests() const
    {
        QList<RecordedRequest> out;
        QFile f(m_dir.filePath(QStringLiteral("requests.log")));
        // No log yet means no requests.
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            // A line that does not parse yields an empty object and so a request with empty
            // fields.
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            RecordedRequest r;
            r.requestLine = o.value(QStringLiteral("request_line")).toString();
            r.body = o.value(QStringLiteral("body")).toString();
            r.name = o.value(QStringLiteral("name")).toString();
            for (const auto v : o.value(QStringLiteral("header_lines")).toArray())
                r.headerLines << v.toString();
            out << r;
        }
        return out;
    }

private:
    // If the file cannot be opened nothing is written and nothing is reported.
    void write(const QString& file, const QByteArray& data)
    {
        QFile f(m_dir.filePath(file));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(data);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
