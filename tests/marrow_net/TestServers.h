#pragma once
// Reads what servers.sh wrote (ports, password, test certificate) and builds configurations for the tests.
#include "net/ServerConfig.h"
#include "tessel/ReadResult.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include <unistd.h>

// A mail an SMTP sink took: its bytes as received and, from the sinks that keep one, its envelope.
// A test that plays another client removes on the server on its own word (it knows what the folder holds):
// the proof the removers take, as a reader that read it whole would hand it out.
inline marrow::WholeRead anotherClientsWord()
{
    return *marrow::ReadResult<bool>::complete(true).proof();
}

struct SinkMessage {
    QString path;
    QByteArray raw;
    QString mailFrom;
    QStringList rcptTos;
    QString login;
};

struct TestServers {
    QString state;

    // MARROW_NET_STATE names a state folder of servers started by hand, or the root under which a fixture
    // keeps one folder per ctest run (servers.sh fixture-start): the run is told by the ctest process, which
    // is the parent of the fixture's script and of this test alike.
    static TestServers fromEnv()
    {
        const QString given = qEnvironmentVariable("MARROW_NET_STATE");
        if (QFile::exists(given + QStringLiteral("/ready")))
            return TestServers{given};
        return TestServers{given + QLatin1Char('/') + runFolder(getppid())};
    }

    // "run-<pid>-<start time>", as servers.sh names it; the start time tells a process from a later one
    // that got the same number.
    static QString runFolder(qint64 pid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray stat = f.readAll();
        // The command name may hold spaces and brackets: the fields that follow start after its last ')'.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
        return fields.size() > 19 ? QStringLiteral("run-%1-%2").arg(pid).arg(QString::fromLatin1(fields.at(19)))
                                  : QString();
    }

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

    // servers.sh writes "ready" last, once every server answers on its port.
    bool ready() const { return QFile::exists(state + "/ready"); }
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

    // Every mail a sink's store holds that contains marker, in the order the sink took them. The sinks
    // write a mail under a temporary name and rename it when it is complete (smtp_sink.py: NNNN.json,
    // then NNNN.eml; the plain sink's Maildir: tmp/, then new/), so only final names are read: a file
    // still being written is never taken, and a NNNN.eml always has its NNNN.json.
    static QList<SinkMessage> sinkMessages(const QString& store, const QByteArray& marker)
    {
        QStringList paths;
        const QDir dir(store);
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
            paths << dir.filePath(name);
        for (const char* sub : {"new", "cur"}) {
            const QDir maildir(dir.filePath(QLatin1String(sub)));
            for (const QString& name : maildir.entryList(QDir::Files, QDir::Name))
                paths << maildir.filePath(name);
        }
        QList<SinkMessage> out;
        for (const QString& path : qAsConst(paths)) {
            SinkMessage m;
            m.path = path;
            m.raw = readBytes(path);
            if (!m.raw.contains(marker))
                continue;
            if (path.endsWith(QLatin1String(".eml"))) {
                const QJsonObject env =
                    QJsonDocument::fromJson(readBytes(path.left(path.size() - 4) + QStringLiteral(".json"))).object();
                m.mailFrom = env.value(QStringLiteral("mail_from")).toString();
                for (const auto& v : env.value(QStringLiteral("rcpt_tos")).toArray())
                    m.rcptTos << v.toString();
                m.login = env.value(QStringLiteral("login")).toString();
            }
            out << m;
        }
        return out;
    }
    static QList<SinkMessage> sinkMessages(const QString& store, const QString& marker)
    {
        return sinkMessages(store, marker.toUtf8());
    }
    // The file of the first mail with marker, empty when the sink has none.
    static QString sinkPath(const QString& store, const QString& marker)
    {
        const QList<SinkMessage> found = sinkMessages(store, marker);
        return found.isEmpty() ? QString() : found.first().path;
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
