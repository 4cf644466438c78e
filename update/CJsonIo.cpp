/*
 * Turns an update-check reply into a CJsonIo record. parse reads the whole object into locals
 * through JsonText and copies them into the fields only after every member has the right type, so
 * a failed parse leaves the defaults in place. IsUsableNewVersion then judges a parsed record for
 * the download flow.
 */
#include "CJsonIo.h"

#include "JsonText.h"

#include <json/json.h>

#include <cstring>
#include <limits>

CJsonIo::CJsonIo() = default;

CJsonIo::CJsonIo(const char* text)
{
    // Null or empty text leaves the record without data and with the -1 defaults.
    if (!text || !*text)
        return;
    if (!parse(text)) {
        // A reply that cannot be read as a whole announces nothing.
        *this = CJsonIo();
    }
}

bool CJsonIo::parse(const std::string& text)
{
    Json::Value root;
    if (!JsonText::parseObject(text, root))
        return false;

    std::string code, summary, name, address, description;
    if (!JsonText::memberText(root, "code", code) || !JsonText::memberText(root, "summary", summary))
        return false;

    // Without a "var" object these stay 0, so a reply with only code and summary gives
    // haveNewVersion 0 rather than -1, and IsUsableNewVersion rejects it.
    int64_t have = 0, number = 0, size = 0, level = 0;
    const Json::Value& var = root["var"];
    if (!var.isNull()) {
        if (!var.isObject())
            return false;
        const int64_t i32min = std::numeric_limits<int32_t>::min();
        const int64_t i32max = std::numeric_limits<int32_t>::max();
        // The int32 fields are limited to the int32 range, so the casts below cannot truncate.
        // fileSize accepts any int64, negatives included, and only IsUsableNewVersion demands that
        // it be positive.
        if (!JsonText::memberInteger(var, "haveNewVersion", have, i32min, i32max)
            || !JsonText::memberInteger(var, "latestVersionNo", number, i32min, i32max)
            || !JsonText::memberInteger(var, "fileSize", size, std::numeric_limits<int64_t>::min(),
                                        std::numeric_limits<int64_t>::max())
            || !JsonText::memberInteger(var, "upgradeLevel", level, i32min, i32max)
            || !JsonText::memberText(var, "latestVersionName", name)
            || !JsonText::memberText(var, "url", address)
            || !JsonText::memberText(var, "desc", description))
            return false;
    }

    code.swap(this->code);
    summary.swap(this->summary);
    haveNewVersion = static_cast<int32_t>(have);
    latestVersionNo = static_cast<int32_t>(number);
    fileSize = size;
    upgradeLevel = static_cast<int32_t>(level);
    latestVersionName = name;
    url = address;
    desc = description;
    // Example: "upgradeLevel": 2 keeps the reply text in respond, while level 0 leaves respond
    // empty.
    if (upgradeLevel == 1 || upgradeLevel == 2)
        respond = text;
    m_parsed = true;
    return true;
}

bool IsUsableNewVersion(const CJsonIo& io)
{
    return io.haveNewVersion >= 1 && io.code == "S_OK" && io.latestVersionNo >= 1 && io.fileSize > 0;
}
