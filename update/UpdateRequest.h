#pragma once
// The update-check request: built-in defaults, overrides from config/update.json, the account list from
// the "acclist" setting. Rebuilt for every request.
#include <string>
#include <vector>

class UpdateRequest {
public:
    // Loads the record; `path` is the configuration file (see defaultConfigPath()).
    explicit UpdateRequest(const std::string& path = defaultConfigPath());

    // config/update.json under the data root.
    static std::string defaultConfigPath();
    // The build number taken from the built-in product version text ("2.6.4.34975" -> "34975").
    static std::string defaultVersionNo();
    // The same rule for any version text; "27551" when it yields no positive number.
    static std::string versionNoFromText(const std::string& productVersion);

    // The request body as jsoncpp's StyledWriter writes it; "url" only when withUrl is true.
    std::string toJson(bool withUrl) const;
    // The URL to send to, with the standard host replaced by tolan_update_server.ini's /set/Server.
    std::string requestUrl() const;
    // Writes toJson(true) to configPath(); false when the file cannot be written.
    bool save() const;

    const std::string& OSType() const { return m_OSType; }
    const std::string& packageName() const { return m_packageName; }
    const std::string& productId() const { return m_productId; }
    const std::string& productName() const { return m_productName; }
    const std::string& channelName() const { return m_channelName; }
    const std::vector<std::string>& emails() const { return m_emails; }
    const std::string& needCtrlUp() const { return m_needCtrlUp; }
    const std::string& versionNo() const { return m_versionNo; }
    const std::string& url() const { return m_url; }
    const std::string& configPath() const { return m_configPath; }

    void setOSType(const std::string& v) { m_OSType = v; }
    void setPackageName(const std::string& v) { m_packageName = v; }
    void setProductId(const std::string& v) { m_productId = v; }
    void setProductName(const std::string& v) { m_productName = v; }
    void setChannelName(const std::string& v) { m_channelName = v; }
    void setEmails(const std::vector<std::string>& v) { m_emails = v; }
    void setNeedCtrlUp(const std::string& v) { m_needCtrlUp = v; }
    void setVersionNo(const std::string& v) { m_versionNo = v; }
    void setUrl(const std::string& v) { m_url = v; }
    void setConfigPath(const std::string& v) { m_configPath = v; }

    // The built-in check URL and the host name that the override file may replace (build settings).
    static std::string builtInUrl();
    // The check address on a server (empty for no server).
    static std::string urlForServer(const std::string& server);
    static std::string standardHost();
    // tolan_update_server.ini under the data root.
    static std::string hostOverridePath();

private:
    void loadFile(const std::string& path);

    std::string m_OSType = "4";
    std::string m_packageName = "cn.morvane";
    std::string m_productId = "QBXNAVELT05";
    std::string m_productName = "olMail Update";
    std::string m_channelName = "olFreight_Release";
    std::vector<std::string> m_emails;
    std::string m_needCtrlUp = "false";
    std::string m_versionNo = "1";
    std::string m_url;
    std::string m_configPath;
};
