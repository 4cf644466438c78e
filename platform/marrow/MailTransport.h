#pragma once
// What a mail transport (IMAP/POP3/SMTP sessions) provides to the engine. IMailSender and IMailReceiver
// call it on the engine's worker thread; until one is installed they answer with an error.
#include "tessel/MailAccount.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Sends one queued message to the envelope recipients (To, Cc and Bcc); false with the reason on
    // failure, and loginFailed set when the server refused the account's name or password. errorCode, when
    // given, gets the failure's marrow::net::TransportErrorCode (0 on success).
    virtual bool send(const MailAccount& account, const QByteArray& raw, const QStringList& recipients,
                      QString* error, bool* loginFailed, int* errorCode = nullptr) = 0;
    // Mass-to-single: one copy of raw per recipient, each naming only that recipient in To. served is called
    // at once for every copy the server took, before the next one goes out. Returns the reasons of the
    // copies that failed, as "recipient: reason" (empty when every copy went out). No Sent copy is stored.
    virtual QStringList sendEach(const MailAccount& account, const QByteArray& raw, const QStringList& recipients,
                                 const std::function<void(const QString&)>& served, bool* loginFailed,
                                 int* errorCode = nullptr) = 0;
    // Keeps the copy of a sent message in the server's Sent folder when the account keeps sent mail there.
    virtual void storeSentCopy(const MailAccount& account, const QByteArray& raw) = 0;
    // Sends a message that is kept nowhere (a read receipt) to one recipient.
    virtual bool sendNotice(const MailAccount& account, const QByteArray& raw, const QString& recipient,
                            QString* error, bool* loginFailed, int* errorCode = nullptr) = 0;
    // Fetches new mail of one account into the store; the number fetched, -1 with the reason on failure.
    // failedFolders: the local folders that could not be received while the others were.
    virtual int receive(const MailAccount& account, QString* error, int* errorCode = nullptr,
                        QVector<int>* failedFolders = nullptr) = 0;
};

namespace MailTransportRegistry {
void install(std::shared_ptr<MailTransport> transport);
std::shared_ptr<MailTransport> current();
}
