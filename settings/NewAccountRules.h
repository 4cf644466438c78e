#pragma once
// What the new-account dialog decides without a window: the answer texts, which answer is its own,
// the derived server names and the checks of the manual server page.
#include <QString>
#include <QVector>

struct DOMAIN_INFO;
struct MailAccount;

namespace NewAccountRules {

// True for the results after which the dialog waits for the engine's answer on the bus (-10, 0).
bool waitsForAnswer(int code);
// The status text for an answer: success, "The account already exists!" (-12), else the engine's reason
// (in the person's language, naming the account and the server that failed) without the address the
// answer starts with for `account`, or "Check Fail!" when it sent none.
QString resultText(int code, const QString& message, const QString& account = QString());
// The icon resource shown with the answer.
QString resultIcon(int code);
// Whether an answer's message belongs to the request for this address: the engine starts the message
// with the address, alone or followed by ":" (compared without regard to case).
bool isAnswerFor(const QString& requestAddress, const QString& message);
// Exactly one at sign.
bool isPlausibleAddress(const QString& address);
// Whether "create" may be pressed.
bool createEnabled(bool personalTab, const QString& address, const QString& password, const QString& member);
// The type in lower case, ".", and the part after the last at sign (the whole text when there is none).
QString serverNameFor(const QString& address, const QString& type);
// The account among `accounts` whose address has the same domain as `address` (any case), one of
// `protocol` ("IMAP" or "POP") first when given; -1 when none. A second account of a domain the program
// has no defaults for takes the first one's servers.
int sameDomainAccount(const QString& address, const QVector<MailAccount>& accounts, const QString& protocol = QString());
// The receive port of a domain's defaults for the protocol (IMAP or POP) and SSL state.
int recvPortFor(const DOMAIN_INFO& info, bool imap, bool ssl);
// The first failing check of the manual page, or an empty text when all pass.
QString manualCheckText(const QString& receivePort, const QString& sendPort, const QString& receiveServer,
                        const QString& sendServer);

} // namespace NewAccountRules
