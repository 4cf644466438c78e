/*
 * Mail server defaults per mail domain, taken from JSON tables: the user's table under the data
 * root's config folder is tried first, then the built-in resource table, which is loaded once.
 * fromJson turns one domain entry into a DOMAIN_INFO, applyTo copies the chosen protocol's
 * servers, ports and SSL flags into an account, and loginUserFor gives the login name when the
 * entry asks for the local part.
 */
#include "DomainDefaults.h"

#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/MailAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

static void initMarrowDomainResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this global helper.
    Q_INIT_RESOURCE(marrow);
}

namespace DomainDefaults {

namespace {

int portValue(const QJsonObject& entry, const char* key, int fallback)
{
    const QJsonValue v = entry.value(QLatin1String(key));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // 993 is taken; 0, 70000 and 993.5 fall back, as does the string "993", which is not a number.
    if (d < 1 || d > 65535 || d != int(d))
        return fallback;
    return int(d);
}

bool flagValue(const QJsonObject& entry, const char* key, bool fallback)
{
    const QJsonValue v = entry.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

std::string serverValue(const QJsonObject& entry, const char* key)
{
    return entry.value(QLatin1String(key)).toString().trimmed().toStdString();
}

// Reads a table file; an unreadable or malformed file is logged and counts as empty.
QJsonObject readTable(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (!doc.isObject()) {
        LOG_ERROR(0, "domain defaults %s not used: %s", qPrintable(path), qPrintable(error.errorString()));
        return QJsonObject();
    }
    return doc.object();
}

QJsonObject builtInTable()
{
    static QMutex mutex;
    // Loaded once under the mutex; a failed read stays empty for the rest of the run.
    static QJsonObject table;
    static bool loaded = false;
    QMutexLocker lock(&mutex);
    if (!loaded) {
        initMarrowDomainResources();
        table = readTable(QStringLiteral(":/marrow/domains.json"));
        loaded = true;
    }
    return table;
}

bool lookupIn(const QJsonObject& table, const QString& domain, const QString& baseFolder, DOMAIN_INFO& info)
{
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Table keys are trimmed and lower-cased, while domain comes already lowered from
        // domainOf; the first matching object entry decides, even when fromJson rejects it.
        if (it.key().trimmed().toLower() == domain && it.value().isObject())
            return fromJson(it.value().toObject(), baseFolder, info);
    }
    return false;
}

} // namespace

QString domainOf(const QString& address)
{
    const int at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return QString();
    return address.mid(at + 1).trimmed().toLower();
}

bool fromJson(const QJsonObject& entry, const QString& baseFolder, DOMAIN_INFO& info)
{
    // Fields start at DOMAIN_INFO's defaults, so a missing or invalid port or flag keeps the
    // default.
    DOMAIN_INFO d;
    d.imapServer = serverValue(entry, "imap");
    d.popServer = serverValue(entry, "pop");
    d.smtpServer = serverValue(entry, "smtp");
    // An entry without any server leaves info untouched.
    if (d.imapServer.empty() && d.popServer.empty() && d.smtpServer.empty())
        return false;
    d.imapPort = portValue(entry, "imapPort", d.imapPort);
    d.imapSSLPort = portValue(entry, "imapSSLPort", d.imapSSLPort);
    d.popPort = portValue(entry, "popPort", d.popPort);
    d.popSSLPort = portValue(entry, "popSSLPort", d.popSSLPort);
    d.smtpPort = portValue(entry, "smtpPort", d.smtpPort);
    d.smtpSSLPort = portValue(entry, "smtpSSLPort", d.smtpSSLPort);
    d.imapSSL = flagValue(entry, "imapSSL", d.imapSSL);
    d.popSSL = flagValue(entry, "popSSL", d.popSSL);
    d.smtpSSL = flagValue(entry, "smtpSSL", d.smtpSSL);
    const QString protocol = entry.value(QLatin1String("default")).toString().trimmed();
    // Any "default" other than POP (any case), including none, means IMAP.
    d.imapDefault = protocol.compare(QLatin1String("POP"), Qt::CaseInsensitive) != 0;
    // A domain that has no IMAP server can only default to POP.
    if (d.imapServer.empty() && !d.popServer.empty())
        d.imapDefault = false;
    d.loginWithLocalPart =
        entry.value(QLatin1String("login")).toString().trimmed().compare(QLatin1String("localpart"), Qt::CaseInsensitive) == 0;
    const QString caFile = entry.value(QLatin1String("caFile")).toString().trimmed();
    if (!caFile.isEmpty()) {
        // A relative caFile is resolved against the table's folder; the built-in table passes no
        // folder, so its path is kept as written.
        const QString path = QDir::isAbsolutePath(caFile) || baseFolder.isEmpty() ? caFile : QDir(baseFolder).filePath(caFile);
        d.trustedCertFile = QFile::encodeName(QDir::cleanPath(path)).toStdString();
    }
    info = d;
    return true;
}

QString userTableFile()
{
    return GetDataRoot() + QStringLiteral("/config/domains.json");
}

bool lookup(const QString& address, DOMAIN_INFO& info)
{
    const QString domain = domainOf(address);
    if (domain.isEmpty())
        return false;
    const QString userFile = userTableFile();
    // The user's table is read again on every lookup; without a usable entry there, the built-in
    // table is asked.
    if (QFileInfo::exists(userFile)
        && lookupIn(readTable(userFile), domain, QFileInfo(userFile).absolutePath(), info))
        return true;
    return lookupIn(builtInTable(), domain, QString(), info);
}

bool applyTo(const DOMAIN_INFO& info, MailAccount& account)
{
    const bool imap = info.imapDefault;
    const std::string& recvServer = imap ? info.imapServer : info.popServer;
    // On false the account is left untouched.
    if (recvServer.empty() || info.smtpServer.empty())
        return false;
    account.protocol = imap ? QStringLiteral("IMAP") : QStringLiteral("POP");
    account.recvServer = QString::fromStdString(recvServer);
    account.recvSSL = imap ? info.imapSSL : info.popSSL;
    // The port follows the protocol's SSL flag: IMAP with imapSSL set takes imapSSLPort.
    account.recvPort = imap ? (info.imapSSL ? info.imapSSLPort : info.imapPort)
                            : (info.popSSL ? info.popSSLPort : info.popPort);
    account.sendServer = QString::fromStdString(info.smtpServer);
    account.sendSSL = info.smtpSSL;
    account.sendPort = info.smtpSSL ? info.smtpSSLPort : info.smtpPort;
    return true;
}

QString loginUserFor(const QString& address, const DOMAIN_INFO& info)
{
    if (!info.loginWithLocalPart)
        return QString();
    return address.trimmed().left(address.trimmed().lastIndexOf(QLatin1Char('@')));
}

} // namespace DomainDefaults
