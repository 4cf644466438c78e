#pragma once
// What a mail transport (IMAP/POP3/SMTP sessions) provides to the engine. IMailSender and IMailReceiver
// call it on the engine's worker thread; until one is installed they answer with an error.
#include "tessel/MailAccount.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Sends one queued message to the envelope recipients (To, Cc and Bcc); false with the reason on
    // failure, and loginFailed set when the server refused the account's name or password. errorCode, when
    // given, gets the failure's marrow::net::TransportErrorCode (0 on success).
    virtual bool send(const MailAccount& account, const QByteArray& raw, const QStringList& recipients,
                      QString* error, bool* loginFailed, int* errorCode = nullptr) = 0;
    // Fetches new mail of one account into the store; the number fetched, -1 with the reason on failure.
    virtual int receive(const MailAccount& account, QString* error, int* errorCode = nullptr) = 0;
};

namespace MailTransportRegistry {
void install(std::shared_ptr<MailTransport> transport);
std::shared_ptr<MailTransport> current();
}
