#pragma once
// Which accounts may go onto a portable drive: those of the mail service's own domain (setting
// "ServiceMailDomain", matched case-sensitively as "@domain" at the end of the address); every account
// when no service domain is set.
#include "tessel/MailAccount.h"

#include <QString>
#include <vector>

namespace UDiskAccounts {

QString serviceSuffix();
bool qualifies(const QString& address, const QString& suffix);
// The qualifying accounts in the user's order.
std::vector<MailAccount> copyable();
bool hasCopyable();

}
