#pragma once
// Shared pieces of the update tests: a private data root per test, the loopback update server, and
// keys and signatures made with the openssl tool.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A fresh data root (ZEDO_HOME) with fresh settings and proxy objects; the previous ones are dropped.
class TestDataRoot {
public:
    TestDataRoot();
    ~TestDataRoot();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// One request as the server saw it.
struct SeenRequest {
    QString method;
    QString path;
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    QString header(const QString& name) const;
};

// tests/update/update_server.py on a free loopback port, stopped (by its pid) when destroyed.
class TestServer {
public:
    TestServer();
    ~TestServer();
    // Starts plain HTTP, or HTTPS with the given certificate chain and key. False when it did not come up.
    bool start(const QString& certFile = QString(), const QString& keyFile = QString());
    int port() const { return m_port; }
    QString baseUrl() const;   // "http://127.0.0.1:<port>" (or https)

    // Answers `path` with status and body (or a file), optionally without a Content-Length.
    void setRoute(const QString& path, int status, const QByteArray& body, bool noLength = false,
                  bool requireProxyAuth = false);
    void setFileRoute(const QString& path, const QString& file, int status = 200, bool noLength = false);
    void clearRoutes();
    QList<SeenRequest> requests() const;

private:
    void writeRoutes();
    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_routes;
    int m_port = 0;
    bool m_https = false;
};

namespace TestKeys {
// Runs a program; true when it ended with exit code 0.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
// Makes an Ed25519 (or RSA 2048) key pair in dir; the PEM of the public key, or empty on failure.
QByteArray makeKeyPair(const QString& dir, const QString& name, bool rsa = false);
// The version number the tests' update server offers; newer than the build this program runs as.
const qint64 kOfferedVersion = 47600;
// Signs the statement of `version` and file's SHA-256 (what the update library checks) with dir/<name>.key
// into sigFile (Ed25519 raw, RSA with PSS over SHA-256).
bool sign(const QString& dir, const QString& name, const QString& file, const QString& sigFile, bool rsa = false,
          qint64 version = kOfferedVersion);
// A test CA and a server certificate for 127.0.0.1/localhost signed by it, in dir: ca.pem, server.pem,
// server.key.
bool makeTlsFiles(const QString& dir);
}

// The reply the update server gives, as JSON text.
QByteArray replyJson(int have, int number, const QString& name, qint64 size, int level, const QString& url,
                     const QString& code = QStringLiteral("S_OK"), const QString& desc = QStringLiteral("new"));
