#pragma once
// Applies the configured proxy (CProxyConfig) to the program's Qt networking and to libcurl handles.
#include <string>

typedef void CURL;   // as libcurl declares it

class CProxyWrapper {
public:
    // Reads the proxy settings again and makes them the Qt application proxy.
    void LoadProxy();

    // Sets the proxy options of one curl handle from the configuration. `useType` names the caller's kind of
    // traffic (kept for callers; every kind uses the same proxy). When `directForLocal` is true, a loopback
    // `host` is always reached directly. Returns false when curl refused an option.
    bool SetProxyFromConfig(CURL* curl, int useType = 2, const std::string& host = std::string(),
                            bool directForLocal = true);
};

// True for "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool IsLoopbackHost(const std::string& host);
