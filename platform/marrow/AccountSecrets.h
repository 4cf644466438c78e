#pragma once
// Account passwords in the desktop keyring (the freedesktop Secret Service, KWallet) through QtKeychain,
// so that they are not kept in the store. The store keeps them itself, as before, only where no keyring
// answers. Each secret is filed under the store it belongs to, so that copies of the program with
// their own data (a portable drive, tests) never read each other's passwords.
// Blocking calls: each waits for the keyring (a local event loop) at most a bounded time.
#include <QString>

namespace AccountSecrets {

enum class Field { Password, MemberPassword };

// Whether a keyring answers on this session. Asked once per run (tests may ask again).
bool keyringAvailable();
void forgetAvailabilityForTests();

// storePath: the store's file, which tells stores apart. False when the keyring did not take it.
bool write(const QString& storePath, int accountId, Field field, const QString& secret);
// ok false when the keyring did not answer or holds nothing for it.
QString read(const QString& storePath, int accountId, Field field, bool* ok);
void remove(const QString& storePath, int accountId);

}
