/*
 * Keeps one contact card dialog for the whole program in a guarded pointer. show creates it on
 * first use, fills it for the address and brings it to the front. card hands that dialog out, and
 * a write-mail request from the card opens a new mail to the entry.
 */
#include "ContactCard.h"

#include "WriterHandoff.h"
#include "pinfold/AddressBook.h"
#include "pinfold/WContactInfoDialog.h"

#include <QPointer>

namespace ContactCard {

namespace {
// QPointer turns null when the dialog is destroyed, so the next show builds a new one.
QPointer<WContactInfoDialog> s_contactCard;
}

void show(const QString& accountAddress, const QString& address, const QString& name, int accountId)
{
    if (address.isEmpty())
        return;
    if (!s_contactCard) {
        s_contactCard = new WContactInfoDialog(accountAddress, address, WContactInfoDialog::FromMailHeader, nullptr);
        // Not deleted on close, so the close() in show only hides it.
        s_contactCard->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(s_contactCard.data(), &WContactInfoDialog::sigWriteMail, s_contactCard.data(),
                         [](const QString& entry) { WriterHandoff::newMailTo(entry); });
    }
    s_contactCard->setAccountId(accountId);
    if (!s_contactCard->initContactInfo(accountAddress, address, name))
        return;
    // Closed and shown again, so it comes up fresh and in front.
    s_contactCard->close();
    s_contactCard->show();
    s_contactCard->raise();
    s_contactCard->activateWindow();
}

WContactInfoDialog* card()
{
    return s_contactCard.data();
}

void offerToAddressBook(const QString& entry, int accountId)
{
    AddressBook::instance()->newContact(entry, accountId);
}

} // namespace ContactCard
