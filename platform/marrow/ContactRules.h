#pragma once
// The address book's rules, free of the store: which addresses a mail contributes, how an address is
// compared, and how search matches are ranked.
#include "ServiceRecords.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

struct MailRecord;

namespace ContactRules {

// The form addresses are compared in: trimmed, lower case.
QString addressKey(const QString& email);
// A plain check that the text is one address: local part, "@", a domain with a dot, no blanks or brackets.
bool isValidAddress(const QString& email);

struct Collected {
    QString name;     // display name, empty when the mail gave none
    QString email;
};

// Splits one header entry ("Name <a@b.c>", "a@b.c", "\"Last, First\" <a@b.c>") into name and address;
// false when it holds no valid address.
bool splitEntry(const QString& entry, Collected* out);

// The addresses a stored mail brings to the address book: the recipients of mail the user sent
// (outgoing), otherwise the sender. Each address once, the first form seen.
QVector<Collected> addressesOf(const QString& from, const QStringList& recipients, bool outgoing);

// Whether a mail counts as sent by the user: it lies in a sent folder, waits in the outbox, or its
// sender is one of the user's own addresses (keys as addressKey gives them).
bool isOutgoing(int folderType, bool queued, const QString& from, const QSet<QString>& ownAddresses);

// How well a contact matches a search key (case-insensitive): 0 the name or the address starts with the
// key, 1 a word of the name or a part of the address starts with it, 2 it is found elsewhere, -1 no match.
// Groups are matched by name only.
int matchTier(const ContactRecord& c, const QString& key);

// The ids of the contacts matching key, best first: by tier, then by use (more mails first, then the
// newest), then those of preferAccount, then by name and address.
QVector<int> rank(const QVector<ContactRecord>& contacts, const QString& key, int preferAccount = -1);

}
