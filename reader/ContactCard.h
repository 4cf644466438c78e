#pragma once
// What the header block's address clicks lead to: the one contact card shared by every reading
// pane, and the senders of the operator's own domain offered to the address book.
#include <QString>

class WContactInfoDialog;

namespace ContactCard {

// Opens the card for an address (name as the mail gives it) of the current account; nothing is
// shown when the address is not a valid one.
void show(const QString& accountAddress, const QString& address, const QString& name, int accountId);
// The shared card once it was opened, else null.
WContactInfoDialog* card();
// Adds a sender ("Name <address>") to the address book unless it is there already.
void offerToAddressBook(const QString& entry, int accountId);

} // namespace ContactCard
