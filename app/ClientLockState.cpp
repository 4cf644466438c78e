#include "ClientLockState.h"

#include "marrow/AccountMgr.h"
#include "marrow/SettingsReaders.h"

namespace ClientLockState {

bool isLocked()
{
    // The state counts only with a password behind it: without one nothing could open the lock.
    return SettingsReaders::clientLocked() && AccountMgr::Instance()->hasLockPassword();
}

} // namespace ClientLockState
