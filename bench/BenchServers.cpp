/*
 * Runs local mail servers for benchmarks through the servers.sh script of the test sources,
 * keeping their files in the state directory m_state. start() brings up Dovecot only and succeeds
 * only if the script leaves a "ready" file there. startWithCorpus then fills alice's INBOX with
 * generated messages. config() builds an implicit-TLS client setting for localhost from the port,
 * password and CA files the script wrote. Every script call goes through run(), and the destructor
 * stops the servers once start() has been tried.
 */
#include "BenchServers.h"

#include "BenchTimes.h"
#include "RealisticMail.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A missing or unreadable file gives an empty string.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}
}

BenchServers::BenchServers() : m_script(QStringLiteral(ZEDO_SOURCE_DIR "/tests/marrow_net/servers.sh")) {}

BenchServers::~BenchServers()
{
    // m_started is set even when start() fails, so servers that came up only partly are stopped
    // too.
    if (m_started)
        run({QStringLiteral("stop"), m_state.path()});
}

bool BenchServers::start()
{
    m_started = true;
    // The steps stop at the first failure: an invalid state directory, then a failed script, then
    // no "ready" file.
    const bool up = m_state.isValid()
                    && run({QStringLiteral("start"), m_state.path(), QStringLiteral("dovecot-only")})
                    && QFile::exists(m_state.filePath(QStringLiteral("ready")));
    if (!up)
        std::fprintf(stderr, "the test servers did not start\n");
    return up;
}

bool BenchServers::startWithCorpus(int n)
{
    RealisticMail corpus;
    qint64 bytes = 0;
    if (!start()
        || !putMail(QStringLiteral("alice"), QStringLiteral("INBOX"), n,
                    [&corpus](int i) { return corpus.message(i); }, &bytes))
        return false;
    // The corpus size is in decimal megabytes (bytes / 1e6).
    std::printf("%d messages, %.1f MB of corpus; load average %.2f\n", n, bytes / 1e6, bench::loadAverage());
    return true;
}

bool BenchServers::putMail(const QString& user, const QString& folder, int count,
                           const std::function<QByteArray(int)>& message, qint64* bytes) const
{
    QByteArray out;
    // The script's mail-folder command prints the Maildir path of the user's folder on standard
    // output.
    if (!run({QStringLiteral("mail-folder"), m_state.path(), user, folder}, &out)) {
        std::fprintf(stderr, "no folder %s for %s on the server\n", qPrintable(folder), qPrintable(user));
        return false;
    }
    const QString target = QString::fromLocal8Bit(out).trimmed();
    // The mail belongs to whoever owns the folder (Dovecot reads it as that user).
    struct stat owner;
    // The owner of cur/ becomes the owner of every file written below.
    if (::stat(QFile::encodeName(target + QStringLiteral("/cur")).constData(), &owner) != 0)
        return false;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        // Names as servers.sh add-mail gives them: Dovecot numbers new files in the order of their names.
        const QString unique = QStringLiteral("%1.M%2P%3.zedo").arg(1800000000 + i + 1).arg(i + 1).arg(::getpid());
        const QString tmp = target + QStringLiteral("/tmp/") + unique;
        const QByteArray raw = message(i);
        QFile f(tmp);
        // A short write counts as a failure.
        const bool written = f.open(QIODevice::WriteOnly) && f.write(raw) == raw.size();
        f.close();
        // Each file is written into tmp/, given the folder's owner, and then renamed into cur/
        // with the ":2," suffix, so a finished file appears in one step.
        if (!written || ::chown(QFile::encodeName(tmp).constData(), owner.st_uid, owner.st_gid) != 0
            || !QFile::rename(tmp, target + QStringLiteral("/cur/") + unique + QStringLiteral(":2,"))) {
            std::fprintf(stderr, "cannot put mail %d into %s\n", i, qPrintable(target));
            return false;
        }
        total += raw.size();
    }
    *bytes = total;
    return true;
}

marrow::net::ServerConfig BenchServers::config(const QString& portName, const QString& user) const
{
    marrow::net::ServerConfig c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port(portName);
    c.security = marrow::net::Security::ImplicitTls;
    c.user = user;
    c.password = password();
    c.extraTrustedCertFile = caFile();
    return c;
}

QString BenchServers::password() const
{
    return readText(m_state.filePath(QStringLiteral("password")));
}

QString BenchServers::caFile() const
{
    return m_state.filePath(QStringLiteral("ca.pem"));
}

int BenchServers::port(const QString& portName) const
{
    // A missing port file gives an empty string, which toInt() turns into 0.
    return readText(m_state.filePath(QStringLiteral("ports/") + portName)).toInt();
}

bool BenchServers::run(const QStringList& args, QByteArray* out) const
{
    QProcess p;
    // With an output buffer, stdout is captured and stderr still reaches the console; otherwise
    // both are forwarded.
    p.setProcessChannelMode(out ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{m_script} + args);
    // The script gets up to 600000 ms. A timeout, a crash or a non-zero exit code counts as
    // failure, and the output is still read.
    const bool ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}
