#pragma once
// Account passwords in the desktop keyring (the freedesktop Secret Service, KWallet) through QtKeychain,
// so that they are not kept in the store. The store keeps them itself, as before, only where no keyring
// answers. Each secret is filed under the store it belongs to, so that copies of the program with
// their own data (a portable drive, tests) never read each other's passwords.
//
// Every call to the keyring runs on one thread of its own, one after the other. The waiting calls below
// wait a bounded time (a keyring may ask the person to unlock it, or not answer at all) and are never
// made while the caller holds an engine lock; queue() hands a job over and returns at once.
#include <QString>
#include <functional>

namespace AccountSecrets {

enum class Field { Password, MemberPassword };
enum class Availability { Unknown, Yes, No };

// Whether a keyring answers on this session. Asked once per run (tests may ask again); waits.
bool keyringAvailable();
// What is known of it without asking.
Availability knownAvailability();
void forgetAvailabilityForTests();

// storePath: the store's file, which tells stores apart. False when the keyring did not take it. Waits.
bool write(const QString& storePath, int accountId, Field field, const QString& secret);
// ok false when the keyring did not answer (in time, or before cancelled() turned true) or holds nothing
// for it; answered false only in the first case. Waits.
QString read(const QString& storePath, int accountId, Field field, bool* ok,
             const std::function<bool()>& cancelled = nullptr, bool* answered = nullptr);
// Waits.
void remove(const QString& storePath, int accountId);

// Runs job on the keyring's thread after every job queued before it; returns at once. The job may make
// the waiting calls above.
void queue(std::function<void()> job);

}
