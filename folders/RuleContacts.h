#pragma once
// Turns contacts picked for a filter rule's sender or recipient keywords into "name<address>" entries:
// contacts in order, groups expanded recursively, each group at most once (a group that contains
// itself, directly or through another, is not entered again).
#include <QList>
#include <QString>
#include <QStringList>

namespace RuleContacts {

// Directory kinds as the address book gives them.
enum Kind { Contact = 1, Group = 2, OtherContact = 3 };

// One "name<address>" entry; separators that the keyword list gives a meaning (";", "<", ">") become
// blanks in the name.
QString entry(const QString& name, const QString& address);

// Expands the chosen directory ids; fills addresses (one entry per contact reached, a contact reached
// through two groups twice) and ids (the contacts and groups met).
void expand(const QList<int>& chosen, QStringList* addresses, QList<int>* ids);

// The keyword text with the entries appended, each followed by ";" (a text that does not end with
// ";" gets one first).
QString appendEntries(const QString& text, const QStringList& entries);

}
