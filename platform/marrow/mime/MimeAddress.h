#pragma once
// Address-list header values (From, To, Cc, ...) read without any help from the network: an address is
// kept as written, never completed with a domain, and a broken display name never costs the address.
#include <QByteArray>
#include <QList>
#include <QString>

namespace marrow::mime {

struct Mailbox {
    QByteArray name;      // display name as written: quotes removed, RFC 2047 words still encoded
    QByteArray address;   // the bare address as written, without angle brackets, blanks or comments; may be empty

    // "Name <addr>", "addr", or the name alone when no address was given; empty for "<>".
    QString format(const QString& rawCharsetHint) const;
};

// The mailboxes of an address-list value in order; group names are dropped, their members kept.
QList<Mailbox> splitAddressList(const QByteArray& value);

} // namespace marrow::mime
