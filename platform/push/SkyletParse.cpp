/*
 * Turns the web API's icon and bubble replies into skyletBack fields. Both parsers share
 * loadReply, which parses with rapidjson, retries once with single quotes turned into double
 * quotes, and requires an object root. Each parser then checks the "code" status and reads the
 * "var" payload: an object for the icon, and the first element of an array for the bubble. Strings
 * come through FindValue, which yields "" for anything missing or not a string, and integers come
 * through readInt. Failures show only in back.code and the false result; server texts pass through
 * forLog before logging.
 */
#include "SkyletParse.h"

#include "skyletBack.h"
#include "tessel/Log.h"

#include <rapidjson/document.h>

#include <cstring>
#include <exception>

namespace {

// ASCII-only case folding, so "s_ok" matches "S_OK" whatever the locale. Lengths must match first,
// so "S_OKX" fails without entering the loop.
bool equalsNoCase(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Server texts go into one log line each: no line breaks or control bytes, bounded length.
std::string forLog(const std::string& text)
{
    // For example, a 300-byte summary logs its first 256 bytes plus "...", with tabs and newlines
    // turned into spaces.
    std::string out = text.substr(0, 256);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    if (text.size() > out.size())
        out += "...";
    return out;
}

// An integer member: missing or null reads as 0; any other type than an int is a malformed reply.
bool readInt(const rapidjson::Value& object, const char* name, int& out)
{
    const auto it = object.FindMember(name);
    // Absent and null both read as 0, so a missing count does not fail the reply; 3.0 or "3" does
    // fail it.
    if (it == object.MemberEnd() || it->value.IsNull()) {
        out = 0;
        return true;
    }
    if (!it->value.IsInt())
        return false;
    out = it->value.GetInt();
    return true;
}

} // namespace

SkyletParse::SkyletParse() = default;
SkyletParse::~SkyletParse() = default;
SkyletParse::SkyletParse(const SkyletParse&) = default;
SkyletParse& SkyletParse::operator=(const SkyletParse&) = default;

bool SkyletParse::parseJsonRoot(const char* json, rapidjson::Document& document)
{
    // Null or empty text fails before parsing, which loadReply reports as code 1.
    if (!json || !*json)
        return false;
    // A syntax error does not throw: it stays in the document for the caller to read through
    // HasParseError, and this still returns true.
    try {
        // Iterative parsing: a deeply nested hostile reply must not exhaust the stack.
        document.Parse<rapidjson::kParseIterativeFlag>(json);
    } catch (const std::exception&) {
        LOG_ERROR(1, "parseJsonRoot exception");
        return false;
    } catch (...) {
        LOG_ERROR(1, "parseJsonRoot exception");
        return false;
    }
    return true;
}

std::string SkyletParse::FindValue(const rapidjson::Value& value, const char* name)
{
    // Non-object values and non-string members both read as "", so callers cannot tell a missing
    // member from an empty one.
    if (!value.IsObject())
        return std::string();
    const auto it = value.FindMember(name);
    if (it == value.MemberEnd() || !it->value.IsString())
        return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

namespace {

// Steps shared by both replies: parse, repair apostrophes once, and insist on an object root.
// Returns 0 when the document holds an object, else the failure code (1 or 2).
template <typename ParseFn>
int loadReply(const char* json, rapidjson::Document& doc, const char* who, ParseFn parseRoot)
{
    if (!parseRoot(json, doc))
        return 1;
    // The repair runs only after a failed parse, and only once. It also changes apostrophes inside
    // strings, so {'a':'it's'} still fails and gives code 2.
    if (doc.HasParseError()) {
        // Repairs a copy of the original text; doc is parsed again in place.
        std::string repaired(json);
        for (char& c : repaired) {
            if (c == '\'')
                c = '"';
        }
        if (!parseRoot(repaired.c_str(), doc))
            return 1;
        if (doc.HasParseError()) {
            LOG_ERROR(1, "%s parse json error errorcode = %d", who, int(doc.GetParseError()));
            return 2;
        }
    }
    // A valid array or number root would otherwise reach the FindMember calls, which rapidjson
    // allows only on objects.
    if (!doc.IsObject()) {
        LOG_ERROR(1, "%s reply is not a JSON object", who);
        return 2;
    }
    return 0;
}

} // namespace

bool SkyletParse::ParseSkyletIconInfo(const char* json, skyletBack& back)
{
    rapidjson::Document doc;
    const int failure = loadReply(json, doc, "ParseSkyletIconInfo", &SkyletParse::parseJsonRoot);
    if (failure) {
        back.code = failure;
        return false;
    }

    // A missing or non-string "code" reads as "" and therefore takes the failure branch with code
    // 9.
    const std::string status = FindValue(doc, "code");
    if (!equalsNoCase(status, "S_OK")) {
        if (equalsNoCase(status, "INVALID_REQUEST")) {
            back.code = 8;
            back.summary = FindValue(doc, "summary");
            LOG_DEBUG(1, "ParseSkyletIconInfo strCode %s ,summary:%s", forLog(status).c_str(),
                      forLog(back.summary).c_str());
        } else {
            back.code = 9;
            back.summary = FindValue(doc, "summary");
            back.errorCode = FindValue(doc, "errorCode");
            LOG_DEBUG(1, "ParseSkyletIconInfo strCode %s ,summary:%s, errorCode:%s", forLog(status).c_str(),
                      forLog(back.summary).c_str(), forLog(back.errorCode).c_str());
        }
        return false;
    }

    const auto var = doc.FindMember("var");
    // "S_OK" without a "var" payload counts as success with no fields set, so picIcon stays empty
    // on a fresh back and no picture is written.
    if (var == doc.MemberEnd() || var->value.IsNull())
        return true;
    if (!var->value.IsObject()) {
        LOG_ERROR(1, "ParseSkyletIconInfo \"var\" is not an object");
        back.code = 2;
        return false;
    }
    int activityId = 0;
    if (!readInt(var->value, "activityId", activityId)) {
        LOG_ERROR(1, "ParseSkyletIconInfo \"activityId\" is not an integer");
        back.code = 2;
        return false;
    }
    // Fields are copied only after the integer check has passed, so a rejected payload leaves
    // back's payload fields untouched.
    back.activityId = activityId;
    back.picIcon = FindValue(var->value, "picIcon");
    back.picIconUrl = FindValue(var->value, "picIconUrl");
    back.subject = FindValue(var->value, "subject");
    return true;
}

bool SkyletParse::ParseSkyletBubbleInfo(const char* json, skyletBack& back)
{
    rapidjson::Document doc;
    const int failure = loadReply(json, doc, "ParseSkyletBubbleInfo", &SkyletParse::parseJsonRoot);
    if (failure) {
        back.code = failure;
        return false;
    }

    const std::string status = FindValue(doc, "code");
    if (!equalsNoCase(status, "S_OK")) {
        back.code = 9;
        back.summary = FindValue(doc, "summary");
        back.errorCode = FindValue(doc, "errorCode");
        LOG_DEBUG(1, "ParseSkyletBubbleInfo strCode %s ,summary:%s, errorCode:%s", forLog(status).c_str(),
                  forLog(back.summary).c_str(), forLog(back.errorCode).c_str());
        return false;
    }

    const auto var = doc.FindMember("var");
    if (var == doc.MemberEnd() || var->value.IsNull())
        return true;
    if (!var->value.IsArray()) {
        LOG_ERROR(1, "ParseSkyletBubbleInfo \"var\" is not an array");
        back.code = 2;
        return false;
    }
    // An empty array is a success with no pictures appended. Only element 0 is read; later
    // elements are ignored.
    if (var->value.Empty())
        return true;
    const rapidjson::Value& first = var->value[0];
    if (!first.IsObject()) {
        LOG_ERROR(1, "ParseSkyletBubbleInfo \"var\" holds no object");
        back.code = 2;
        return false;
    }
    int activityId = 0, showTimes = 0, duration = 0, turnsSec = 0;
    // The reads stop at the first non-integer member, and nothing is copied into back in that
    // case.
    if (!readInt(first, "activityId", activityId) || !readInt(first, "bubbleShowTimes", showTimes)
        || !readInt(first, "bubbleDuration", duration) || !readInt(first, "bubbleTurnsSec", turnsSec)) {
        LOG_ERROR(1, "ParseSkyletBubbleInfo a count is not an integer");
        back.code = 2;
        return false;
    }
    back.activityId = activityId;
    back.bubbleShowTimes = showTimes;
    back.bubbleDuration = duration;
    back.bubbleTurnsSec = turnsSec;
    back.picBubbleUrl = FindValue(first, "picBubbleUrl");
    // Five slots are appended each time, "" for any missing picture, which keeps their positions
    // for the file numbering in getBubbleInfo.
    static const char* const pictures[] = {"picBubble1", "picBubble2", "picBubble3", "picBubble4", "picBubble5"};
    for (const char* name : pictures)
        back.bubblePictures.push_back(FindValue(first, name));
    back.subject = FindValue(first, "subject");
    return true;
}
