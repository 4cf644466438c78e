#pragma once
// One update-check reply as the server sent it: {"code", "summary", "var": {...}}.
#include <cstdint>
#include <string>

class CJsonIo {
public:
    CJsonIo();                          // a record without data
    explicit CJsonIo(const char* text); // parses a reply; empty, unparsable or ill-typed text gives no data

    bool hasData() const { return m_parsed; }

    int32_t haveNewVersion = -1;
    int32_t latestVersionNo = -1;
    std::string latestVersionName;
    int64_t fileSize = -1;
    int32_t upgradeLevel = -1;
    std::string url;
    std::string desc;
    std::string code;
    std::string summary;
    std::string respond;   // the whole reply, kept only for recommended (1) and forced (2) updates

private:
    bool parse(const std::string& text);
    bool m_parsed = false;
};

// The download flow's rule: a newer version with code "S_OK", a version number and a size.
bool IsUsableNewVersion(const CJsonIo& io);
