#pragma once
// Decisions of the address book that need no window: which entries a search shows, how an entry
// reads in the list, and what an edited entry must satisfy.
#include "marrow/ServiceRecords.h"

#include <QString>
#include <QVector>

namespace AddressBookRules {

// The entries whose name or address contains every blank-separated word of the search text, in the
// given order; all entries for an empty text. Case does not matter.
QVector<ContactRecord> filter(const QVector<ContactRecord>& entries, const QString& searchText);

// "Name <address>" for the composer's recipient field; the bare address when there is no name.
QString recipientText(const ContactRecord& contact);

// The reason an entered contact cannot be stored, empty when it can.
QString contactProblem(const QString& name, const QString& email);

} // namespace AddressBookRules
