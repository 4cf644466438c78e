/*
 * Keeps the proxy choice and the HTTP proxy login in memory behind one mutex and mirrors them to
 * config/proxy.ini. load reads and checks the file outside the lock, then swaps the result in.
 * save copies the values under the lock and writes them without it, so file access never blocks
 * the getters. Only the HTTP type stores an address.
 */
#include "CProxyConfig.h"

#include "tessel/AppPaths.h"

#include <QFile>
#include <QSettings>

namespace {
const char* kType = "proxy/type";
const char* kServer = "proxy/server";
const char* kPort = "proxy/port";
const char* kUser = "proxy/user";
const char* kPassword = "proxy/password";

// Kept apart from settings.ini, which crash reports carry along, and readable by the user alone.
QString proxyFile()
{
    return DataPath(QStringLiteral("config/proxy.ini"));
}

// Anything that does not parse or falls outside 0..2 becomes the system proxy. For example, "5" or
// "" gives PROXY_SYSTEM, while " 2 " gives PROXY_HTTP.
int typeFromSetting(const QVariant& v)
{
    bool ok = false;
    const int t = v.toString().trimmed().toInt(&ok);
    if (!ok || t < PROXY_NONE || t > PROXY_HTTP)
        return PROXY_SYSTEM;
    return t;
}
}

CProxyConfig::CProxyConfig()
{
    load();
}

void CProxyConfig::load()
{
    QSettings ini(proxyFile(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    Relayne http;
    http.server = ini.value(QString::fromLatin1(kServer)).toString().trimmed();
    // A non-numeric or out-of-range port reads as 0, which CProxyWrapper treats as no usable HTTP
    // proxy.
    http.port = ini.value(QString::fromLatin1(kPort)).toString().trimmed().toInt();
    if (http.port < 0 || http.port > 65535)
        http.port = 0;
    http.user = ini.value(QString::fromLatin1(kUser)).toString();
    http.password = ini.value(QString::fromLatin1(kPassword)).toString();
    const int type = typeFromSetting(ini.value(QString::fromLatin1(kType)));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_type = type;
    m_http = http;
}

void CProxyConfig::save() const
{
    int type;
    Relayne http;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        type = m_type;
        http = m_http;
    }
    const QString path = proxyFile();
    // Creates the file first so its permissions can be narrowed before QSettings writes the
    // password into it.
    if (!QFile::exists(path)) {
        QFile create(path);
        create.open(QIODevice::WriteOnly);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(QString::fromLatin1(kType), type);
    ini.setValue(QString::fromLatin1(kServer), http.server);
    ini.setValue(QString::fromLatin1(kPort), http.port);
    ini.setValue(QString::fromLatin1(kUser), http.user);
    ini.setValue(QString::fromLatin1(kPassword), http.password);
    ini.sync();
    // Applied again after sync, so the written file ends up owner-only whatever QSettings did
    // while writing.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int CProxyConfig::getCurProxy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_type;
}

void CProxyConfig::setCurProxy(int type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Invalid types are stored as PROXY_SYSTEM, matching load's fallback; for example,
    // setCurProxy(7) selects the system proxy.
    m_type = (type < PROXY_NONE || type > PROXY_HTTP) ? PROXY_SYSTEM : type;
}

Relayne CProxyConfig::getProxy(const PROXY_TYPE& type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the HTTP slot exists: other types read as an empty Relayne, and setProxy drops writes
    // for them.
    return type == PROXY_HTTP ? m_http : Relayne();
}

void CProxyConfig::setProxy(const PROXY_TYPE& type, const Relayne& proxy)
{
    if (type != PROXY_HTTP)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_http = proxy;
}
