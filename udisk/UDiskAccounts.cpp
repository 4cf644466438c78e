/*
 * Decides which accounts qualify for a portable copy. serviceSuffix builds "@domain" from the
 * setting, qualifies tests one address against it, copyable filters the account manager's list and
 * hasCopyable reduces that list to yes or no.
 */
#include "UDiskAccounts.h"

#include "marrow/AccountMgr.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Singleton.h"

namespace UDiskAccounts {

QString serviceSuffix()
{
    const QString domain = SettingsReaders::serviceMailDomain();
    // An empty domain gives an empty suffix, which qualifies treats as matching every address.
    return domain.isEmpty() ? QString() : QLatin1Char('@') + domain;
}

bool qualifies(const QString& address, const QString& suffix)
{
    return suffix.isEmpty() || address.endsWith(suffix, Qt::CaseSensitive);
}

std::vector<MailAccount> copyable()
{
    std::vector<MailAccount> all;
    std::vector<MailAccount> out;
    AccountMgr* accounts = AccountMgr::Instance();
    // With no manager instance the result is an empty list.
    if (!accounts)
        return out;
    accounts->GetAllBySeq(all);
    const QString suffix = serviceSuffix();
    for (const MailAccount& a : all)
        if (qualifies(a.address, suffix))
            out.push_back(a);
    return out;
}

bool hasCopyable()
{
    return !copyable().empty();
}

}
