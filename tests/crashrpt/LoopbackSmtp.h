#pragma once
// An SMTP server on loopback for tests (smtp_server.py): STARTTLS with a fresh self-signed
// certificate, one accepted login, each received mail saved as <inbox>/<n>.eml.
#include <QProcess>
#include <QString>

class LoopbackSmtp {
public:
    LoopbackSmtp(const QString& workDir, const QString& login, const QString& password);
    ~LoopbackSmtp();   // stops the server by its process id
    bool start();      // false when openssl or the server could not start
    int port() const { return m_port; }
    QString caFile() const;
    QString inbox() const;
    QByteArray mail(int n) const;   // empty when not (yet) received

private:
    QString m_dir;
    QString m_login;
    QString m_password;
    QProcess m_server;
    int m_port = 0;
};
