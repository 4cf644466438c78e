#pragma once
// Links whose visible text names one address while they lead to another ("www.bank.example" pointing
// at a lookalike host): the reader shows the real target and asks before opening them.
#include <QString>

class QUrl;

namespace LinkTarget {

// The host that a link's visible text names ("https://bank.example/x", "www.bank.example", "bank.example"),
// lower case; empty when the text does not read as a web address.
QString shownHost(const QString& text);
// True when the text shows a web address on another host than the target's.
bool isMisleading(const QString& text, const QUrl& target);

} // namespace LinkTarget
