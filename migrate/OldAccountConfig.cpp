/*
 * Reads one older account's settings from config.ini into a MailAccount, and can strip its stored
 * password afterwards. Both functions find their keys through section, which builds the INI group
 * name. accountFromIni reads each key under that group and falls back to the domain defaults from
 * AccountMgr for SSL, servers and ports.
 */
#include "OldAccountConfig.h"

#include "marrow/AccountMgr.h"
#include "tessel/MailAccount.h"

#include <QSettings>

namespace OldAccountConfig {

QString section(const QString& name, bool imap)
{
    return name + (imap ? QStringLiteral("_IMAP") : QStringLiteral("_POP"));
}

bool accountFromIni(QSettings& ini, const QString& name, const QString& address, bool imap, MailAccount& account)
{
    const QString s = section(name, imap) + QLatin1Char('/');
    account.address = address.trimmed();
    account.protocol = imap ? QStringLiteral("IMAP") : QStringLiteral("POP");
    account.password = ini.value(s + QStringLiteral("password")).toString();
    account.displayName = ini.value(s + QStringLiteral("display_name")).toString();
    account.senderName = ini.value(s + QStringLiteral("sender_name"), account.displayName).toString();
    const int interval = ini.value(s + QStringLiteral("interval"), 0).toInt();
    // A missing, zero or negative interval leaves the account's existing recvInterval untouched.
    if (interval > 0)
        account.recvInterval = interval;

    DOMAIN_INFO defaults;
    // The defaults are used whether or not the domain is known; known only matters for the return
    // value.
    const bool known = AccountMgr::Instance()->GetService(account.address, defaults);
    account.recvSSL = ini.value(s + QStringLiteral("ssl_in"), imap ? defaults.imapSSL : defaults.popSSL).toBool();
    account.sendSSL = ini.value(s + QStringLiteral("ssl_out"), defaults.smtpSSL).toBool();
    const QString defaultIn = QString::fromStdString(imap ? defaults.imapServer : defaults.popServer);
    // The default port follows the SSL flag read just above, so ssl_in must be read before
    // port_in.
    const int defaultInPort = imap ? (account.recvSSL ? defaults.imapSSLPort : defaults.imapPort)
                                   : (account.recvSSL ? defaults.popSSLPort : defaults.popPort);
    account.recvServer = ini.value(s + QStringLiteral("server_in"), defaultIn).toString();
    account.recvPort = ini.value(s + QStringLiteral("port_in"), defaultInPort).toInt();
    account.sendServer =
        ini.value(s + QStringLiteral("server_out"), QString::fromStdString(defaults.smtpServer)).toString();
    account.sendPort =
        ini.value(s + QStringLiteral("port_out"), account.sendSSL ? defaults.smtpSSLPort : defaults.smtpPort).toInt();
    // An unknown domain still succeeds when the section itself names both an incoming and an
    // outgoing server.
    return known || (!account.recvServer.isEmpty() && !account.sendServer.isEmpty());
}

void forgetPassword(QSettings& ini, const QString& name, bool imap)
{
    ini.remove(section(name, imap) + QStringLiteral("/password"));
}

} // namespace OldAccountConfig
