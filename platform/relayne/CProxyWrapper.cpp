/*
 * Applies the stored proxy choice to two network paths. LoadProxy reloads the shared CProxyConfig
 * from disk and sets Qt's application-wide proxy. SetProxyFromConfig sets proxy options on one
 * libcurl handle from the values already in memory. Both fall back to a direct connection when
 * HTTP is chosen without a server or a positive port. SetProxyFromConfig does not reload, so it
 * sees changes to the file only after a load.
 */
#include "CProxyWrapper.h"

#include "CProxyConfig.h"

#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <curl/curl.h>

bool IsLoopbackHost(const std::string& host)
{
    QString h = QString::fromStdString(host).trimmed().toLower();
    // The brackets of an IPv6 literal are stripped, so "[::1]" is checked as ::1.
    if (h.startsWith('[') && h.endsWith(']'))
        h = h.mid(1, h.size() - 2);
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress addr;
    return addr.setAddress(h) && addr.isLoopback();
}

void CProxyWrapper::LoadProxy()
{
    CProxyConfig* config = Singleton<CProxyConfig>::instance();
    config->load();
    const int type = config->getCurProxy();
    if (type == PROXY_HTTP) {
        const Relayne p = config->getProxy(PROXY_HTTP);
        if (!p.server.isEmpty() && p.port > 0) {
            // Turns off the system factory before setting the application proxy, so the explicit
            // proxy is the one Qt uses.
            QNetworkProxyFactory::setUseSystemConfiguration(false);
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, p.server, static_cast<quint16>(p.port), p.user, p.password));
            LOG_INFO(0, "proxy: HTTP proxy %s:%d", qPrintable(p.server), p.port);
            return;
        }
        // Falls through: the type is HTTP, not SYSTEM, so the code below selects no proxy.
        LOG_ERROR(0, "proxy: HTTP proxy chosen without server or port; connecting directly");
    }
    if (type == PROXY_SYSTEM) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        LOG_INFO(0, "proxy: system proxy");
        return;
    }
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    LOG_INFO(0, "proxy: none");
}

bool CProxyWrapper::SetProxyFromConfig(CURL* curl, int /*useType*/, const std::string& host, bool directForLocal)
{
    if (!curl)
        return false;
    CProxyConfig* config = Singleton<CProxyConfig>::instance();
    const int type = config->getCurProxy();
    const Relayne p = config->getProxy(PROXY_HTTP);

    // An empty proxy text switches off every proxy, the environment's included.
    const bool direct = type == PROXY_NONE || (directForLocal && IsLoopbackHost(host))
                        || (type == PROXY_HTTP && (p.server.isEmpty() || p.port <= 0));
    if (direct)
        return curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK;
    if (type == PROXY_SYSTEM)
        return true;   // libcurl reads http_proxy, https_proxy and no_proxy itself

    const std::string server = p.server.toStdString();
    const std::string user = p.user.toStdString();
    const std::string password = p.password.toStdString();
    // The chain stops at the first failing option and returns false; options already set stay on
    // the handle.
    bool ok = curl_easy_setopt(curl, CURLOPT_PROXY, server.c_str()) == CURLE_OK
              && curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(p.port)) == CURLE_OK
              && curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)) == CURLE_OK;
    // Credentials are set only for a non-empty user name. CURLAUTH_ANY lets libcurl pick an
    // authentication method the proxy offers.
    if (ok && !user.empty()) {
        ok = curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str()) == CURLE_OK
             && curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str()) == CURLE_OK
             && curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY)) == CURLE_OK;
    }
    return ok;
}
