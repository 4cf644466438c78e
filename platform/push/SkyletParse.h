#pragma once
// Reads the web API's icon and bubble replies into a skyletBack.
#include "SkyletExport.h"

#include <rapidjson/fwd.h>

#include <string>

struct skyletBack;

class SKYLET_EXPORT SkyletParse {
public:
    SkyletParse();
    ~SkyletParse();
    SkyletParse(const SkyletParse&);
    SkyletParse& operator=(const SkyletParse&);

    // True for an "S_OK" reply (fields filled); false with back.code 1 (no text or not JSON),
    // 2 (malformed or unexpected types), 8 ("INVALID_REQUEST") or 9 (other status).
    static bool ParseSkyletIconInfo(const char* json, skyletBack& back);
    // As above for the bubble; any status but "S_OK" gives 9. Appends five picture texts.
    static bool ParseSkyletBubbleInfo(const char* json, skyletBack& back);

private:
    static bool parseJsonRoot(const char* json, rapidjson::Document& document);
    static std::string FindValue(const rapidjson::Value& value, const char* name);
};
