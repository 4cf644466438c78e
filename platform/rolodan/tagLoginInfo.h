#pragma once
// Parameters of a web API login, filled by the caller.
#include <cstdint>
#include <string>

struct tagLoginClientSettings {
    std::string clientName;
    std::string clientVersion;
    std::string loginType = "2";
    std::string appType = "1";
};

struct tagLoginInfo {
    tagLoginInfo();

    std::string server;    // web API server address; empty: the "webApiServer" setting
    std::string account;   // full mail address
    std::string password;
    tagLoginClientSettings settings;
    bool rememberPassword = false;
    bool autoLogin = false;
    std::uint64_t createdTick = 0;  // milliseconds of the monotonic clock at construction
};
