#include "ClientLockState.h"

#include "SettingsReaders.h"
#include "marrow/CConfigMgr.h"
#include "tessel/Singleton.h"

#include <QString>

namespace ClientLockState {

bool isLocked()
{
    return SettingsReaders::clientIsLocked(Singleton<CConfigMgr>::instance()->get(QStringLiteral("isLock")));
}

} // namespace ClientLockState
