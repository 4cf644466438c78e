#pragma once
// Builds the web API requests that need the account's credentials (path, body and header).
#include "SyncCode.h"

#include <cstddef>
#include <string>

class CHttpRequest {
public:
    std::string m_account;   // full mail address used by the login
    std::string m_password;
    std::string m_loginType = "2";
    std::string m_appType = "1";

    // Path and body of a request of the given type; param is the type's extra text (unused by
    // the login). False for a type this builder does not know; path and body are then empty.
    // The credentials travel in the JSON body, never in the path.
    bool StandardGenerateRequest(eRequestType type, const std::string& param, std::string& path,
                                 std::string& body) const;

    // "Accept", "Content-Type" (JSON) and "Content-Length" lines, CR LF separated; keepAlive adds
    // "Connection: keep-alive".
    static std::string GenerateDefaultHeaderInfo(std::size_t bodyLength, bool keepAlive);

    // Percent-encoding of everything but RFC 3986 unreserved characters, for query values.
    static std::string UrlEncode(const std::string& text);
};
