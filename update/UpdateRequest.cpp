/*
 * Assembles the update-check request from built-in member defaults, the account list kept in the
 * "acclist" setting and, when the given path is an existing file, the eight members of a JSON
 * object in that file. toJson serialises the record, requestUrl applies the host override file
 * each time it is called, and save writes the record back to the config path through QSaveFile.
 */
#include "UpdateRequest.h"

#include "JsonText.h"

#include "tessel/AppPaths.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include <json/json.h>

namespace {
// The "acclist" setting, whether it was stored as one text or read back as a list.
QString accountListSetting()
{
    const QVariant v = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("acclist"));
    // A setting stored as a list is joined with commas, so both stored forms are split the same
    // way in the constructor.
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(',');
    return v.toString();
}

Json::Value textMember(const std::string& s)
{
    return Json::Value(s);
}
}

UpdateRequest::UpdateRequest(const std::string& path)
    : m_url(builtInUrl())
{
    // Empty pieces are skipped, so "a@x,,b@y" yields two addresses.
    const QStringList parts = accountListSetting().split(',', Qt::SkipEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts)
        m_emails.push_back(part.toUtf8().toStdString());

    // A missing or non-file path still records the default config path, so save() has a target,
    // and every built-in default stays in place.
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) {
        m_configPath = defaultConfigPath();
        return;
    }
    m_configPath = path;
    loadFile(path);
}

void UpdateRequest::loadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // Everything from the first NUL byte on is dropped before parsing; a file that is empty by
    // then changes nothing.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.isEmpty())
        return;

    Json::Value root;
    if (!JsonText::parseObject(bytes.toStdString(), root))
        return;

    // All eight members or none: a member that has no text form leaves every default in place.
    std::string values[8];
    const char* names[8] = {"OSType", "packageName", "productId", "productName",
                            "channelName", "needCtrlUp", "versionNo", "url"};
    for (int i = 0; i < 8; ++i) {
        if (!JsonText::memberText(root, names[i], values[i]))
            return;
    }
    m_OSType = values[0];
    m_packageName = values[1];
    m_productId = values[2];
    m_productName = values[3];
    m_channelName = values[4];
    m_needCtrlUp = values[5];
    m_versionNo = values[6];
    m_url = values[7];
    // A versionNo that does not read as a positive number falls back to the one derived from the
    // built-in product version.
    if (CTrans::STOI(m_versionNo) <= 0)
        m_versionNo = defaultVersionNo();
}

std::string UpdateRequest::defaultConfigPath()
{
    return (GetDataRoot() + QStringLiteral("/config/update.json")).toStdString();
}

std::string UpdateRequest::hostOverridePath()
{
    return (GetDataRoot() + QStringLiteral("/tolan_update_server.ini")).toStdString();
}

std::string UpdateRequest::builtInUrl()
{
    return urlForServer(ZEDO_UPDATE_SERVER_ADDRESS);
}

std::string UpdateRequest::urlForServer(const std::string& server)
{
    if (server.empty())
        return std::string();   // no update server
    // TLS: the reply decides what is downloaded and offered to the user.
    return std::string("https://") + server + ":8099/AppClientUpgrade/upgradeCheck.do";
}

std::string UpdateRequest::standardHost()
{
    return ZEDO_UPDATE_STANDARD_HOST;
}

std::string UpdateRequest::defaultVersionNo()
{
    return versionNoFromText(ZEDO_PRODUCT_VERSION);
}

std::string UpdateRequest::versionNoFromText(const std::string& productVersion)
{
    std::string result = productVersion;
    // For "2.6.4.34975" there is no dash, so the text after the last dot, "34975", is taken; for
    // "1.2-345" the dash wins and gives "345". A dash or dot at position 0 is ignored and the
    // whole text is tried.
    const std::string::size_type dash = productVersion.rfind('-');
    const std::string::size_type dot = productVersion.rfind('.');
    if (dash != std::string::npos && dash >= 1)
        result = productVersion.substr(dash + 1);
    else if (dot != std::string::npos && dot >= 1)
        result = productVersion.substr(dot + 1);
    // When the chosen piece is not a positive number, the fixed fallback build number is used
    // instead.
    if (CTrans::STOI(result) < 1)
        result = "27551";
    return result;
}

std::string UpdateRequest::toJson(bool withUrl) const
{
    Json::Value root(Json::objectValue);
    root["OSType"] = textMember(m_OSType);
    root["packageName"] = textMember(m_packageName);
    root["productId"] = textMember(m_productId);
    root["productName"] = textMember(m_productName);
    root["channelName"] = textMember(m_channelName);
    root["needCtrlUp"] = textMember(m_needCtrlUp);
    root["versionNo"] = textMember(m_versionNo);
    if (withUrl)
        root["url"] = textMember(m_url);
    if (!m_emails.empty()) {
        Json::Value list(Json::arrayValue);
        for (const std::string& e : m_emails)
            list.append(Json::Value(e));
        root["emails"] = list;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;   // the server expects exactly this layout
    return writer.write(root);
#pragma GCC diagnostic pop
}

std::string UpdateRequest::requestUrl() const
{
    std::string target = m_url;
    const QString ini = QString::fromStdString(hostOverridePath());
    if (!QFileInfo(ini).isFile())
        return target;
    const std::string server =
        QSettings(ini, QSettings::IniFormat).value(QStringLiteral("/set/Server")).toString().toStdString();
    const std::string host = standardHost();
    if (server.empty() || host.empty())
        return target;
    // Every occurrence of the standard host is replaced; the search resumes after the inserted
    // server text, so a server name that contains the host is not replaced again.
    for (std::string::size_type at = target.find(host); at != std::string::npos;
         at = target.find(host, at + server.size())) {
        target.replace(at, host.size(), server);
    }
    return target;
}

bool UpdateRequest::save() const
{
    const QString path = QString::fromStdString(m_configPath);
    // The folder is created first because QSaveFile writes to a temporary file beside the target;
    // the target is replaced only by commit(), so a failed write leaves the old file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string body = toJson(true);
    if (file.write(body.data(), static_cast<qint64>(body.size())) != static_cast<qint64>(body.size()))
        return false;
    return file.commit();
}
