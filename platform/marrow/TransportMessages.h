#pragma once
// What a person is shown when a background receive or send, or the check of an account's servers, failed:
// one translatable sentence per kind of failure, naming the account and the server. The transport's own
// wording (library and system texts, a server's reply) goes to the log only.
#include "net/TransportError.h"
#include "tessel/MailAccount.h"

#include <QString>

namespace TransportMessages {

// Check: logging in to both servers of an account being added or changed (the server named is the one
// that failed).
enum class Work { Receive, Send, Check };

// "host:port" of the server the work talks to (the account's receiving or sending server; for a check
// the receiving one).
QString serverOf(const MailAccount& account, Work work);
// The sentence for a failure of that kind (code: a marrow::net::TransportErrorCode; 0 or an unknown code
// for a failure here rather than on the line).
QString failure(Work work, const QString& account, const QString& server, int code);
QString failure(Work work, const MailAccount& account, int code);

// The line of a receive's warning that names the folders which could not be received (by the names the folder
// list shows) while the other folders were.
QString foldersNotReceived(const QStringList& folders);

// The line of a failed send's warning that says where the mail is kept: in Drafts, sent again by itself
// later (sentAgain) or waiting for the person (a refusal for good).
QString keptInDrafts(bool sentAgain);
// A mail that went out but stays in Drafts, because no Sent folder of its account is known here.
QString sentCopyKeptInDrafts(const QString& account, const QString& subject);

}
