/*
 * Builds the login request's path and JSON body from the credentials held in the object, the
 * default JSON header text, and percent-encoded query values.
 */
#include "CHttpRequest.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

bool CHttpRequest::StandardGenerateRequest(eRequestType type, const std::string& param, std::string& path,
                                           std::string& body) const
{
    (void)param;
    path.clear();
    body.clear();
    if (type != REQUEST_TYPE_LOGIN)
        return false;

    path = "/webmail/service/mail/data?func=user:login&appType=PC";
    rapidjson::StringBuffer buffer;
    // The rapidjson writer escapes quotes, backslashes and control characters, so any password
    // text still yields valid JSON, and the explicit lengths keep embedded NUL bytes.
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("account");
    writer.String(m_account.data(), rapidjson::SizeType(m_account.size()));
    writer.Key("password");
    writer.String(m_password.data(), rapidjson::SizeType(m_password.size()));
    writer.Key("loginType");
    writer.String(m_loginType.data(), rapidjson::SizeType(m_loginType.size()));
    writer.Key("appType");
    writer.String(m_appType.data(), rapidjson::SizeType(m_appType.size()));
    writer.EndObject();
    body.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

std::string CHttpRequest::GenerateDefaultHeaderInfo(std::size_t bodyLength, bool keepAlive)
{
    // CHttpBase::SplitHeaderLines drops the Content-Length line built here before sending, and
    // libcurl sets the length from the body.
    std::string header = "Accept: text/javascript\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: ";
    header += std::to_string(bodyLength);
    if (keepAlive)
        header += "\r\nConnection: keep-alive";
    return header;
}

// Every other byte, UTF-8 bytes included, becomes "%" and two upper-case hex digits: "a b@" gives
// "a%20b%40".
std::string CHttpRequest::UrlEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}
