/*
 * Builds one configuration's key/value table. The product kind starts with built-in defaults; then
 * every key of the group "type<N>" in config/plinth.ini under the data root adds to them or
 * overwrites them. QueryConfigure creates the object only for the product kind. get and value then
 * look keys up in the table, which nothing changes after construction.
 */
#include "QueryConfigure.h"

#include "tessel/AppPaths.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {
// Any kind other than QUERY_CONFIGURE_PRODUCT starts with an empty table.
std::map<std::string, std::string> builtInValues(int type)
{
    std::map<std::string, std::string> values;
    if (type == QUERY_CONFIGURE_PRODUCT) {
        values[PLINTH_KEY_PROGRAM_NAME] = "Zedo";
        values[PLINTH_KEY_UPDATER_NAME] = "UpdateApp";
    }
    return values;
}
}

vxQueryConfigure::vxQueryConfigure(int type)
    : m_type(type)
    , m_values(builtInValues(type))
{
    const QString path = GetDataRoot() + QStringLiteral("/config/plinth.ini");
    // A missing file is not an error: the object then keeps only the built-in values.
    if (!QFileInfo::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(QStringLiteral("type%1").arg(type));
    const QStringList keys = ini.childKeys();
    for (const QString& key : keys)
        m_values[key.toStdString()] = ini.value(key).toString().toStdString();
    ini.endGroup();
}

vxQueryConfigure::~vxQueryConfigure() = default;

bool vxQueryConfigure::get(const std::string& key, std::string& value) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    value = it->second;
    return true;
}

std::string vxQueryConfigure::value(const std::string& key, const std::string& fallback) const
{
    std::string v;
    return get(key, v) ? v : fallback;
}

vxQueryConfigure* QueryConfigure(int type, int /*reserved*/)
{
    // Only the product kind is served; for example, QueryConfigure(7, 0) returns null and
    // allocates nothing.
    if (type != QUERY_CONFIGURE_PRODUCT)
        return nullptr;
    return new vxQueryConfigure(type);
}
