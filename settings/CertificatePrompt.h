#pragma once
// Asking the person whether to trust a server certificate that the system does not trust (self-signed,
// a private CA, another host name): the certificate is shown (subject, issuer, validity, SHA-256
// fingerprint) and, when trusted, pinned for that server by its fingerprint. The new-account dialog and
// the account settings call it when a login failed on the certificate.
#include <QString>

class QDateTime;
class QWidget;

namespace marrow::net { struct CertificateInfo; }

namespace CertificatePrompt {

// "host:port" -> host and port; false when it is not of that form.
bool splitServer(const QString& server, QString* host, int* port);

// Why the certificate is not trusted, in the person's language: another server name, expired, not
// valid yet, signed by the server itself, or by no authority this computer trusts.
QString reasonText(const marrow::net::CertificateInfo& certificate, const QDateTime& now);

// The text shown: server, reason, subject, issuer, validity and fingerprint, each on its own line.
QString describe(const QString& server, const marrow::net::CertificateInfo& certificate);

// Shows the certificate refused for `server` and asks; true when the person trusted it. Pins nothing.
bool confirm(const QString& server, const marrow::net::CertificateInfo& certificate, QWidget* parent = nullptr);

// For a failed login with `server` ("host:port") that refused a certificate: shows it and asks. True
// when the person trusted it (it is pinned then and the login can be tried again); false when there is
// no refused certificate for that server or the person declined.
bool askToTrust(const QString& server, QWidget* parent = nullptr);

}
