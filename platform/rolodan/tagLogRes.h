#pragma once
// Result of a web API login: the session ("sid", "rmkey") and the service's code.
#include <string>

struct tagLogRes {
    int code = 11;           // 11 until a reply was understood; 0 after a successful login
    std::string rmkey;
    std::string sid;
    std::string userName;
    std::string errorText;
    int extra = 0;
};
