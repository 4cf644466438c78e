/*
 * Sets up what the update tests run against: a throwaway data root that the settings and proxy
 * singletons are rebuilt on, a Python update server run as a child process, and openssl runs that
 * make keys, signatures and TLS files. The server is driven only through files in its own
 * temporary folder. Routes go to routes.json, which is rewritten whole on every change. Each
 * request it sees is appended to log.jsonl, which requests() parses. It reports its port through a
 * port file that start() polls. Keys and statements are named from the given name inside the given
 * directory, so makeKeyPair must run before sign for the same name.
 */
#include "UpdateTestSupport.h"

#include <QCryptographicHash>

#include "relayne/CProxyConfig.h"
#include "tessel/AppPaths.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

// ZEDO_HOME is set before the cached root is reset and the singletons are dropped, so the next
// GetDataRoot call and the next settings and proxy instances are built on the new temporary
// folder.
TestDataRoot::TestDataRoot()
{
    qputenv("ZEDO_HOME", m_dir.path().toLocal8Bit());
    ResetDataRootForTests();
    Singleton<SettingsSingleton>::clear();
    Singleton<CProxyConfig>::clear();
}

// Runs before the QTemporaryDir member is destroyed, so the singletons and the cached root are let
// go while the folder still exists. ZEDO_HOME itself stays set to the old path.
TestDataRoot::~TestDataRoot()
{
    Singleton<SettingsSingleton>::clear();
    Singleton<CProxyConfig>::clear();
    ResetDataRootForTests();
}

QString TestDataRoot::file(const QString& relative) const
{
    // Built on GetDataRoot rather than on m_dir, so the path follows whatever root the ZEDO_HOME
    // reset produced.
    return GetDataRoot() + '/' + relative;
}

void TestDataRoot::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString full = file(relative);
    // Missing parent folders are created first. If the open fails, nothing is written and no error
    // reaches the caller.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QString SeenRequest::header(const QString& name) const
{
    // A linear scan in header order with a case-insensitive name match. For a repeated header only
    // the first value is returned, and a null QString is returned when none matches.
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QString();
}

TestServer::TestServer() = default;

TestServer::~TestServer()
{
    // Asks the server to end first and waits up to 5 seconds. Only then is it killed, with another
    // 5-second wait.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool TestServer::start(const QString& certFile, const QString& keyFile)
{
    // The script is looked up under ZEDO_SOURCE_DIR, so the test environment has to set that
    // variable.
    const QString script = QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR")) + "/tests/update/update_server.py";
    // HTTPS is chosen by the certificate path alone; keyFile is passed on without being checked.
    m_https = !certFile.isEmpty();
    // Writing the routes before launch means a routes file, possibly an empty object, is already
    // there when the server starts.
    writeRoutes();
    QStringList args{script, "--routes", m_dir.filePath("routes.json"), "--log", m_dir.filePath("log.jsonl"),
                     "--port-file", m_dir.filePath("port")};
    if (m_https)
        args << "--cert" << certFile << "--key" << keyFile;
    // The server's stderr goes straight to the test output, while stdout stays with the QProcess.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("/usr/bin/python3", args);
    if (!m_process.waitForStarted(10000))
        return false;
    // Ready once the port file exists (written after the socket listens).
    for (int i = 0; i < 300 && !QFileInfo::exists(m_dir.filePath("port")); ++i) {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    QFile f(m_dir.filePath("port"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Unparsable or empty port text gives 0, which makes start return false.
    m_port = f.readAll().trimmed().toInt();
    return m_port > 0;
}

QString TestServer::baseUrl() const
{
    // Uses the numeric loopback address, which is one of the subjectAltName entries makeTlsFiles
    // puts in the server certificate.
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_https ? "https" : "http").arg(m_port);
}

void TestServer::setRoute(const QString& path, int status, const QByteArray& body, bool noLength,
                          bool requireProxyAuth)
{
    // The body is stored as UTF-8 text inside the JSON, so binary payloads belong in setFileRoute.
    // Inserting an existing path replaces its earlier route.
    QJsonObject r{{"status", status}, {"body", QString::fromUtf8(body)}, {"noLength", noLength},
                  {"requireProxyAuth", requireProxyAuth}};
    m_routes.insert(path, r);
    writeRoutes();
}

void TestServer::setFileRoute(const QString& path, const QString& file, int status, bool noLength)
{
    // Only the file's path goes into the routes, not its contents.
    QJsonObject r{{"status", status}, {"file", file}, {"noLength", noLength}};
    m_routes.insert(path, r);
    writeRoutes();
}

void TestServer::clearRoutes()
{
    // Writes an empty object, so no path has a route afterwards.
    m_routes = QJsonObject();
    writeRoutes();
}

void TestServer::writeRoutes()
{
    const QString path = m_dir.filePath("routes.json");
    // The JSON goes to a .tmp sibling and is then renamed onto routes.json, so the file is never
    // seen partly written. QFile::rename does not overwrite an existing target, which is why the
    // old file is removed first.
    QFile f(path + ".tmp");
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(m_routes).toJson());
        f.close();
        QFile::remove(path);
        f.rename(path);
    }
}

QList<SeenRequest> TestServer::requests() const
{
    QList<SeenRequest> list;
    // The whole log is re-read on every call, and a missing log gives an empty list.
    QFile f(m_dir.filePath("log.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // Each non-blank line is one JSON object. A line that does not parse still yields a
        // SeenRequest, with empty fields.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        SeenRequest r;
        r.method = o.value("method").toString();
        r.path = o.value("path").toString();
        // Headers arrive as [name, value] pairs, which keeps their order and any duplicates.
        for (const QJsonValue& h : o.value("headers").toArray())
            r.headers.append(qMakePair(h.toArray().at(0).toString(), h.toArray().at(1).toString()));
        // The body is base64 in the log, so binary bodies come back byte for byte.
        r.body = QByteArray::fromBase64(o.value("body").toString().toLatin1());
        list.append(r);
    }
    return list;
}

namespace TestKeys {

bool run(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess p;
    p.start(program, arguments);
    // Waits up to 60 seconds. A timeout or a failed start returns false before any output is read.
    if (!p.waitForFinished(60000))
        return false;
    // Only stdout is handed back; stderr is printed just when the exit is abnormal or nonzero.
    if (output)
        *output = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

QByteArray makeKeyPair(const QString& dir, const QString& name, bool rsa)
{
    // The key is written to dir/name.key and the public key to dir/name.pub, which is the path
    // sign later reads.
    const QString key = dir + '/' + name + ".key";
    const QString pub = dir + '/' + name + ".pub";
    QStringList gen{"genpkey", "-algorithm", rsa ? "RSA" : "ed25519", "-out", key};
    // Ed25519 takes no options; RSA gets a 2048-bit modulus.
    if (rsa)
        gen << "-pkeyopt" << "rsa_keygen_bits:2048";
    if (!run("openssl", gen) || !run("openssl", {"pkey", "-in", key, "-pubout", "-out", pub}))
        return QByteArray();
    QFile f(pub);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool sign(const QString& dir, const QString& name, const QString& file, const QString& sigFile, bool rsa,
          qint64 version)
{
    const QString key = dir + '/' + name + ".key";
    QFile data(file);
    if (!data.open(QIODevice::ReadOnly))
        return false;
    // The statement carries a fixed title line, the version and the lowercase hex SHA-256 of the
    // file. One signature therefore binds the installer bytes to one version number.
    const QByteArray hash = QCryptographicHash::hash(data.readAll(), QCryptographicHash::Sha256).toHex();
    const QString statement = dir + "/statement-" + name;
    // There is one statement file per key name, truncated on each call.
    QFile out(statement);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write("Zedo installer\nversion: " + QByteArray::number(version) + "\nsha256: " + hash + "\n");
    out.close();
    if (rsa) {
        // RSA signs a SHA-256 digest of the statement with PSS and a 32-byte salt.
        return run("openssl", {"dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt",
                               "rsa_pss_saltlen:32", "-sign", key, "-out", sigFile, statement});
    }
    // Ed25519 signs the raw statement bytes (-rawin) rather than a digest.
    return run("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", statement, "-out", sigFile});
}

bool makeTlsFiles(const QString& dir)
{
    const QString ca = dir + "/ca.pem", caKey = dir + "/ca.key";
    const QString key = dir + "/server.key", csr = dir + "/server.csr", cert = dir + "/server.pem";
    const QString ext = dir + "/ext.cnf";
    QFile e(ext);
    if (!e.open(QIODevice::WriteOnly))
        return false;
    // The extension file gives the server certificate the loopback IP and localhost as alternative
    // names and marks it as not a CA.
    e.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    e.close();
    // First a self-signed CA valid for 2 days, then the server key and request, then the CA signs
    // the request. The && chain stops at the first failing step. -CAcreateserial also leaves a
    // serial file in dir.
    return run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-days",
                           "2", "-subj", "/CN=Zedo Test CA"})
           && run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj",
                              "/CN=127.0.0.1"})
           && run("openssl", {"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out",
                              cert, "-days", "2", "-extfile", ext});
}

}

QByteArray replyJson(int have, int number, const QString& name, qint64 size, int level, const QString& url,
                     const QString& code, const QString& desc)
{
    // The offer fields are wrapped under "var", next to code and a fixed summary of "summary
    // text". codeInLowerCaseRefused expects that summary back from getlasterr.
    QJsonObject var{{"haveNewVersion", have}, {"latestVersionNo", number}, {"latestVersionName", name},
                    {"fileSize", size}, {"upgradeLevel", level}, {"url", url}, {"desc", desc}};
    QJsonObject root{{"code", code}, {"summary", "summary text"}, {"var", var}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
