#pragma once
// Small edits of a finished message's header block, without touching its body: the copy of a mass-to-single
// mail for one recipient, the read-receipt request of a queued mail, and the one address a read receipt
// may go to. Mail content is hostile input: nothing here throws, and values never span two fields.
#include <QByteArray>
#include <QString>

namespace marrow::net {

// Number of fields called `name` (any letter case) in the header block of raw.
int headerFieldCount(const QByteArray& raw, const QByteArray& name);

// The unfolded value of the first field called `name`, surrounding white space removed; empty when absent.
QByteArray headerFieldValue(const QByteArray& raw, const QByteArray& name);

// raw with every field called `name` removed and, when `field` is not empty, `field` (a whole "Name: value"
// field, folded with CRLF and without its final line end) put where the first of them stood, or at the top
// of the header when there was none. The line ends of raw are kept. raw without a header comes back as is.
QByteArray replaceHeaderField(const QByteArray& raw, const QByteArray& name, const QByteArray& field);

// A header field naming one mailbox (non-ASCII display names as RFC 2047 words), e.g. "To: Name <a@b.c>".
// Empty when the entry holds no usable address.
QByteArray mailboxField(const QByteArray& name, const QString& entry);

// The copy of a mass-to-single mail for one recipient: To names only that recipient, Cc and Bcc are gone.
// Empty when the recipient is no usable address.
QByteArray personalCopy(const QByteArray& raw, const QString& recipient);

// The address a read receipt for raw may be sent to: the bare address of its Disposition-Notification-To
// when the message has exactly one such field naming exactly one valid mailbox (no group, no list);
// empty otherwise.
QString readReceiptAddress(const QByteArray& raw);

}
