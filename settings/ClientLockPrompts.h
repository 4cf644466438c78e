#pragma once
// The client lock's questions to the user, on the lock password dialog, and which windows a lock hides.
// The main window locks and unlocks; these decide whether it may.
#include <QString>
#include <Qt>

namespace ClientLockPrompts {

enum class UnlockOutcome { StillLocked, Unlocked, LockRemoved, Quit };

// Asks for the lock password; the dialog's remove-lock button leads to the removal (proved with a mail
// account's password), and a cancelled removal back to the password. A confirmed removal is told
// with a warning box. offerQuit: the prompt also offers "Quit" (Quit is the outcome then).
UnlockOutcome askUnlock(bool offerQuit = false);
// Asks for a new lock password; true when one is now set.
bool askNewLockPassword();

// Whether a visible window stays while the client is locked: open menus, combo-box lists, contact cards,
// other pop-ups and tool tips; tool windows such as a pushed notice are hidden with the rest.
bool windowStaysWhileLocked(const QString& objectName, Qt::WindowFlags flags);

} // namespace ClientLockPrompts
