#pragma once
// The configured network proxy, kept in config/proxy.ini under the data root (group "proxy"; the file is
// readable by its owner only, since it holds the proxy password).
#include <QString>
#include <mutex>

enum PROXY_TYPE {
    PROXY_NONE = 0,     // connect directly
    PROXY_SYSTEM = 1,   // the system's proxy (the http_proxy/https_proxy/no_proxy environment)
    PROXY_HTTP = 2,     // an HTTP proxy with optional user name and password
};

// One proxy's address and login.
struct Relayne {
    QString server;
    int port = 0;
    QString user;
    QString password;
};

class CProxyConfig {
public:
    CProxyConfig();   // loads the stored values

    // Reads the stored values again; a missing or unknown type reads as PROXY_SYSTEM.
    void load();
    // Writes the current values to the settings.
    void save() const;

    int getCurProxy() const;
    void setCurProxy(int type);
    // The values stored for that type; empty for PROXY_NONE and PROXY_SYSTEM.
    Relayne getProxy(const PROXY_TYPE& type) const;
    void setProxy(const PROXY_TYPE& type, const Relayne& proxy);

private:
    mutable std::mutex m_mutex;
    int m_type = PROXY_SYSTEM;
    Relayne m_http;
};
