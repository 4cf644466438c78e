#pragma once
// The way back from a forgotten lock password: the person removes the client lock by proving one of
// their mail accounts with its mail password. The accounts are the engine's (their passwords as the
// keyring has already given them); nothing here asks the keyring or logs a password.
#include <QString>
#include <vector>

struct MailAccount;

namespace LockRemoval {

// The name the account box shows: the address, or for a public mailbox reached through a member
// account, that member account.
QString shownName(const MailAccount& account);
// The first account, in the given order, whose shown name is `name` and whose mail password (the
// member's, for such a public mailbox) is `password` exactly, as typed; -1 when none. An account whose
// password is not known (empty) is proved by nothing.
int matchingAccount(const std::vector<MailAccount>& accounts, const QString& name, const QString& password);

} // namespace LockRemoval
