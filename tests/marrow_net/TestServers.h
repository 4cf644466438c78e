#pragma once
// Reads what servers.sh wrote (ports, password, test certificate) and builds configurations for the tests.
#include "net/ServerConfig.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest/QTest>

struct TestServers {
    QString state;

    static TestServers fromEnv() { return TestServers{qEnvironmentVariable("MARROW_NET_STATE")}; }

    static QString readText(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll()).trimmed();
    }
    // A seed message as a server hands it out: CRLF line ends.
    static QByteArray seed(const QString& relative)
    {
        QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + "/tests/data/marrow_net/maildir/" + relative);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray data = f.readAll();
        return data.replace("\n", "\r\n");
    }

    bool ready() const { return QFile::exists(state + "/ports/imap"); }
    int port(const QString& name) const { return readText(state + "/ports/" + name).toInt(); }
    QString password() const { return readText(state + "/password"); }
    QString caFile() const { return state + "/ca.pem"; }
    QString runtime() const { return readText(state + "/runtime"); }
    QString file(const QString& name) const { return readText(state + "/" + name); }

    marrow::net::ServerConfig config(const QString& portName, marrow::net::Security security, const QString& user,
                                     bool trustTestCa = true) const
    {
        marrow::net::ServerConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = port(portName);
        c.security = security;
        c.user = user;
        c.password = password();
        if (trustTestCa)
            c.extraTrustedCertFile = caFile();
        c.timeoutSeconds = 20;
        return c;
    }

    // Runs servers.sh with a command on this state folder; true when it succeeded.
    bool run(const QString& command, const QString& option = QString()) const
    {
        QStringList args{qEnvironmentVariable("MARROW_NET_SH"), command, state};
        if (!option.isEmpty())
            args.append(option);
        return QProcess::execute(QStringLiteral("bash"), args) == 0;
    }
    bool run(const QString& command, const QStringList& options) const
    {
        return QProcess::execute(QStringLiteral("bash"),
                                 QStringList{qEnvironmentVariable("MARROW_NET_SH"), command, state} + options)
            == 0;
    }
};
