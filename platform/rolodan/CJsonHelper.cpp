/*
 * Parses the login reply into tagLogRes. The reply must be a JSON object with a readable code, and
 * a success code must come with a session.
 */
#include "CJsonHelper.h"

#include "tagLogRes.h"
#include "tessel/Log.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Accepts an integer, or decimal text of at most 10 characters that strtol reads completely and
// that fits in int: "42" gives 42, while "4x" and "9999999999" are refused.
bool readCode(const rapidjson::Value& root, int& code)
{
    const auto it = root.FindMember("code");
    if (it == root.MemberEnd())
        return false;
    if (it->value.IsInt()) {
        code = it->value.GetInt();
        return true;
    }
    if (it->value.IsString()) {
        const std::string text(it->value.GetString(), it->value.GetStringLength());
        if (text.empty() || text.size() > 10)
            return false;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (errno || *end || v < INT_MIN || v > INT_MAX)
            return false;
        code = int(v);
        return true;
    }
    return false;
}

bool readText(const rapidjson::Value& root, const char* name, std::string& out)
{
    const auto it = root.FindMember(name);
    if (it == root.MemberEnd() || !it->value.IsString())
        return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

} // namespace

bool CJsonHelper::tolanParseLoginResult(const std::string& reply, tagLogRes& res)
{
    rapidjson::Document doc;
    // Iterative parsing keeps stack use flat however deeply the reply nests.
    doc.Parse<rapidjson::kParseIterativeFlag>(reply.data(), reply.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        LOG_ERROR(1, "tolanParseLoginResult: the reply is not a JSON object");
        return false;
    }
    int code = 0;
    if (!readCode(doc, code)) {
        LOG_ERROR(1, "tolanParseLoginResult: the reply carries no code");
        return false;
    }
    std::string summary;
    // errorText is taken before the session check, so it is set even when the call then returns
    // false.
    if (readText(doc, "summary", summary))
        res.errorText = summary;
    if (code == 0) {
        std::string sid, rmkey;
        // rmkey must be a string but may be empty, while sid must be non-empty.
        if (!readText(doc, "sid", sid) || !readText(doc, "rmkey", rmkey) || sid.empty()) {
            LOG_ERROR(1, "tolanParseLoginResult: success without a session");
            return false;
        }
        res.sid = sid;
        res.rmkey = rmkey;
    }
    // code is written only here, so every false return leaves res.code as it was.
    res.code = code;
    return true;
}
