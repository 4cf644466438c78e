/*
 * Wraps jsoncpp reading for the update reply. parseObject yields a root object, and memberText and
 * memberInteger pull single members out of it. A missing or null member reads as empty text or 0;
 * false comes only for values of a kind they cannot convert.
 */
#include "JsonText.h"

#include <json/json.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace JsonText {

bool parseObject(const std::string& text, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    // Comments in the reply are accepted but discarded.
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value value;
    try {
        // Any exception from the reader counts as a parse failure rather than escaping the call.
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    if (!value.isObject())
        return false;
    // root changes only on success; a failed or non-object parse leaves it as it was.
    root.swap(value);
    return true;
}

bool memberText(const Json::Value& object, const char* name, std::string& out)
{
    const Json::Value* v = object.find(name, name + std::strlen(name));
    if (!v || v->isNull()) {
        out.clear();
        return true;
    }
    switch (v->type()) {
    case Json::stringValue:
        out = v->asString();
        return true;
    case Json::intValue:
        out = std::to_string(v->asLargestInt());
        return true;
    case Json::uintValue:
        out = std::to_string(v->asLargestUInt());
        return true;
    case Json::realValue: {
        const double d = v->asDouble();
        // Whole numbers below 9e15 in magnitude are held exactly by a double, so 3.0 becomes "3";
        // other reals, such as 2.5, keep jsoncpp's own text.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            out = std::to_string(static_cast<long long>(d));
        else
            out = v->asString();
        return true;
    }
    case Json::booleanValue:
        out = v->asBool() ? "true" : "false";
        return true;
    default:
        return false;
    }
}

bool memberInteger(const Json::Value& object, const char* name, int64_t& out, int64_t min, int64_t max)
{
    const Json::Value* v = object.find(name, name + std::strlen(name));
    if (!v || v->isNull()) {
        out = 0;
        return true;
    }
    int64_t n = 0;
    switch (v->type()) {
    case Json::intValue:
        n = v->asInt64();
        break;
    case Json::uintValue:
        // Unsigned values above INT64_MAX cannot become int64_t and are rejected.
        if (!v->isInt64())
            return false;
        n = v->asInt64();
        break;
    case Json::realValue: {
        const double d = v->asDouble();
        // The 9e18 bound stays below 2^63, so the cast cannot overflow: 7.0 becomes 7, while 7.5
        // is refused.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18)
            return false;
        n = static_cast<int64_t>(d);
        break;
    }
    case Json::booleanValue:
        n = v->asBool() ? 1 : 0;
        break;
    default:
        return false;
    }
    // out is written only when the value is in range; a rejected member leaves it untouched.
    if (n < min || n > max)
        return false;
    out = n;
    return true;
}

}
