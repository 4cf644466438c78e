#pragma once
// Configuration queries: QueryConfigure(type, 0) hands out an object that answers text values by key.
#include <map>
#include <string>

// Configuration kinds understood by QueryConfigure.
enum QueryConfigureType {
    QUERY_CONFIGURE_PRODUCT = 6,   // the product: executable names and the like
};

// Keys of the product configuration.
#define PLINTH_KEY_PROGRAM_NAME "软件名称"   // the main program's executable file name
#define PLINTH_KEY_UPDATER_NAME "UpdaterName"  // the updater program's executable file name

// One configuration's values: built-in defaults overlaid by the group "type<N>" of config/plinth.ini.
class vxQueryConfigure {
public:
    explicit vxQueryConfigure(int type);
    virtual ~vxQueryConfigure();

    int type() const { return m_type; }
    // The text value of key; false (and value untouched) when the configuration has no such key.
    bool get(const std::string& key, std::string& value) const;
    // The value of key, or fallback when there is none.
    std::string value(const std::string& key, const std::string& fallback = std::string()) const;

private:
    int m_type;
    std::map<std::string, std::string> m_values;
};

// A new query object for the configuration kind `type` (the caller owns it); null for an unknown kind.
// `reserved` is passed as 0.
vxQueryConfigure* QueryConfigure(int type, int reserved);
