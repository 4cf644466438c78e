#pragma once
// The server defaults of known mail domains: a built-in table, to which the file
// "config/domains.json" below the data root may add domains or replace them. Both have the same form:
//   { "example.com": { "imap": "imap.example.com", "imapPort": 143, "imapSSLPort": 993, "imapSSL": true,
//                      "pop": ..., "popPort": ..., "popSSLPort": ..., "popSSL": ...,
//                      "smtp": ..., "smtpPort": ..., "smtpSSLPort": ..., "smtpSSL": ...,
//                      "default": "IMAP" | "POP", "login": "address" | "localpart",
//                      "caFile": "trusted.pem" } }
// Missing or unusable values take the DOMAIN_INFO defaults; a relative caFile is taken from the file's folder.
#include "MarrowTypes.h"

#include <QString>

class QJsonObject;
struct MailAccount;

namespace DomainDefaults {

// The domain part of an address, lower case; empty without an at sign or domain.
QString domainOf(const QString& address);
// One table entry; false when it is no usable entry (no server name at all).
bool fromJson(const QJsonObject& entry, const QString& baseFolder, DOMAIN_INFO& info);
// The defaults for the address's domain; false when neither table knows it.
bool lookup(const QString& address, DOMAIN_INFO& info);
// The user's own table file.
QString userTableFile();
// Fills protocol, servers, ports and SSL flags of a quick creation from the defaults: the domain's
// default receive protocol, each server on the port its SSL flag picks. False when the domain has no
// server for that protocol or no sending server.
bool applyTo(const DOMAIN_INFO& info, MailAccount& account);
// The login name the servers expect for the address: empty for the address itself.
QString loginUserFor(const QString& address, const DOMAIN_INFO& info);

} // namespace DomainDefaults
