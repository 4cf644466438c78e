#include "TolanSkylet.h"

#include "MarrowCore.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QVariant>

TolanSkylet::TolanSkylet() = default;

bool TolanSkylet::getSkylet(int accountId)
{
    const QString server = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("webApiServer")).toString().trimmed();
    if (server.isEmpty())
        m_lastError = QStringLiteral("no web API server configured");
    else
        m_lastError = QStringLiteral("pushed notices are not available in this engine");
    LOG_INFO(1, "pushed notices of account %d not fetched: %s", accountId, qPrintable(m_lastError));
    return false;
}

int TolanSkylet::requestAll()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    const QString server = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("webApiServer")).toString().trimmed();
    if (server.isEmpty())
        return 0;   // nothing could be fetched: the program need not schedule anything
    int n = 0;
    for (const MailAccount& a : core->accounts()) {
        emit sigGetSkylet(a.id);
        ++n;
    }
    return n;
}
