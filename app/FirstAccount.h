#pragma once
// The start-up steps around the first mail account: without an account the new-account dialog runs
// before the main window exists; a cancel there ends the program after the engine was taken down.
#include <vector>

struct MailAccount;

namespace Startup {

enum class FirstAccountResult {
    HadAccounts,   // the engine held accounts already
    Created,       // the dialog created the first account
    Cancelled      // the user gave up: the program must end with -1
};

// Reads the accounts (into `accounts`, in the engine's order); without any, disables "Lock Client" and
// runs the new-account dialog modally. Afterwards "acclist" holds the account addresses (after a first
// creation only that account's), and the older mail of a newly created account is asked for.
FirstAccountResult ensureFirstAccount(std::vector<MailAccount>& accounts);

// Shut-down after the event loop or a cancelled first account: bus registrations, the main window's
// shared resources, the engine (when it was started), the crash reporter.
void cleanupBeforeExit(bool engineStarted);

} // namespace Startup
