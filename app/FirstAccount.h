#pragma once
// The start-up steps around the first mail account: without an account the new-account dialog runs
// before the main window exists; a cancel there ends the program after the engine was taken down.
#include <functional>
#include <vector>

class QString;

struct MailAccount;
struct StoreDamage;

namespace Startup {

// What the start-up steps ask of the main window, which the program builds after them: the program sets
// these before the first step; an unset hook is skipped.
struct WindowHooks {
    std::function<void(int folderId)> collectOldMail;   // MainWindow::collectOldMail (builds the window)
    std::function<void()> releaseWindow;                // stops the window's updates, frees its shared parts

    static WindowHooks& instance()
    {
        static WindowHooks hooks;
        return hooks;
    }
};

enum class FirstAccountResult {
    HadAccounts,   // the engine held accounts already
    Created,       // the dialog created the first account
    Cancelled,     // the user gave up: the program must end with -1
    NotRead        // the store's accounts were not read whole: no first account is asked for
};

// Reads the accounts (into `accounts`, in the engine's order); without any, disables "Lock Client" and
// runs the new-account dialog modally, unless the store's accounts were not read whole (accountsWhole
// false: the store may hold accounts, and their mail, that the read missed). Afterwards "acclist" holds
// the account addresses (after a first creation only that account's; untouched after a read that was not
// whole), and the older mail of a newly created account is asked for (through WindowHooks::collectOldMail).
FirstAccountResult ensureFirstAccount(std::vector<MailAccount>& accounts, bool accountsWhole = true);

// Tells the user that the mail engine could not start (the reason names the store and the cause) and
// logs it; the program then ends instead of running without its mail.
void reportEngineStartFailure(const QString& reason);

// The words that tell the person another copy of the program (holder: "<process id> <program>", as
// DataRootLock wrote it; may be empty) uses the data folder, so this copy ends without opening it.
QString dataRootInUseText(const QString& dataFolder, const QString& holder);
// Tells the person so and logs it.
void reportDataRootInUse(const QString& dataFolder, const QString& holder);

// Tells the user that the file in the older version's mail store's place (storeFile) is not a store of
// that version: its accounts came over, no mail, folders, rules or labels; the file is kept.
void reportUnreadableOldStore(const QString& storeFile);

// The words that tell the person the mail store is damaged (its reads stopped short, so nothing was taken
// as gone: the mails read are shown, message files of mail not read stay as they are in mailFolder), or
// that message files name mail the store does not hold (a store older than its files); what the person can
// do (keep the data folder dataFolder as it is, restore a backup), and that the words come again at each
// start while it stays so.
QString damagedStoreText(const StoreDamage& damage, const QString& dataFolder, const QString& mailFolder);
// Tells the person so (once, at the start) and logs it.
void reportDamagedStore(const StoreDamage& damage, const QString& dataFolder, const QString& mailFolder);

// What the person hears of the store at the start, after the engine's start (engineStarted): a disk too
// full to open or read the store (told as such, with the space left, not as damage), a store that could
// not be opened (reportEngineStartFailure), a damaged store or message files without a mail
// (reportDamagedStore). False when the program must end (the engine did not start, or the disk is full).
bool reportStoreAtStart(bool engineStarted, const QString& dataFolder);

// Shut-down after the event loop or a cancelled first account: bus registrations, the main window's
// shared resources (WindowHooks::releaseWindow), the engine (when it was started), the crash reporter.
void cleanupBeforeExit(bool engineStarted);

} // namespace Startup
