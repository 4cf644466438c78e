#include "LockRemoval.h"

#include "tessel/MailAccount.h"

#include <QCryptographicHash>

namespace LockRemoval {

namespace {
bool reachedThroughMember(const MailAccount& account)
{
    return account.publicMailbox && !account.memberAccount.isEmpty();
}

// Compared as digests, every byte of them: the time taken tells nothing about how much of a typed
// password was right, nor how long the stored one is.
bool samePassword(const QString& stored, const QString& typed)
{
    const QByteArray a = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

QString shownName(const MailAccount& account)
{
    return reachedThroughMember(account) ? account.memberAccount : account.address;
}

int matchingAccount(const std::vector<MailAccount>& accounts, const QString& name, const QString& password)
{
    for (size_t i = 0; i < accounts.size(); ++i) {
        const MailAccount& account = accounts[i];
        const QString& stored = reachedThroughMember(account) ? account.memberPassword : account.password;
        if (stored.isEmpty() || shownName(account) != name)
            continue;
        if (samePassword(stored, password))
            return int(i);
    }
    return -1;
}

} // namespace LockRemoval
