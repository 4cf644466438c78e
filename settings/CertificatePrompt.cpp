/*
 * Turns a certificate that the transport refused into a question for the user and, on a yes, pins
 * it. askToTrust() splits "host:port", fetches the refused certificate from NetTransport and shows
 * it through confirm(). Only after a yes does it ask NetTransport to trust the certificate's
 * SHA-256 fingerprint. describe() builds the dialog text, and reasonText() picks the one reason
 * shown in it.
 */
#include "CertificatePrompt.h"

#include "gantry/Messagebox.h"
#include "marrow/NetTransport.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace CertificatePrompt {

bool splitServer(const QString& server, QString* host, int* port)
{
    // The last colon splits the text: "mail.example.org:993" gives host "mail.example.org" and
    // port 993. No colon (-1) or a colon at index 0 (an empty host) fails, and so does a port that
    // is not a number or is not above 0.
    const int colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    *port = server.mid(colon + 1).toInt(&ok);
    *host = server.left(colon);
    return ok && *port > 0;
}

namespace {

QString dateText(const QDateTime& when)
{
    return QLocale().toString(when.toLocalTime(), QLocale::ShortFormat);
}

} // namespace

// Only the first reason that applies is shown, in this order: name mismatch, expired, not yet
// valid, self-signed, untrusted signer. So a certificate that is both for another name and expired
// is reported as the mismatch. A date that is not valid skips its test.
QString reasonText(const marrow::net::CertificateInfo& certificate, const QDateTime& now)
{
    // Worded here from what the certificate holds; the check's own words go to the log only.
    if (certificate.hostMismatch)
        return QCoreApplication::translate("CertificatePrompt", "It was issued for another server name.");
    if (certificate.notAfter.isValid() && certificate.notAfter < now)
        return QCoreApplication::translate("CertificatePrompt", "It has expired.");
    if (certificate.notBefore.isValid() && certificate.notBefore > now)
        return QCoreApplication::translate("CertificatePrompt", "It is not valid yet.");
    // Equal subject and issuer count as self-signed. An empty subject never counts, so a
    // certificate without one falls through to the general reason.
    if (!certificate.subject.isEmpty() && certificate.subject == certificate.issuer)
        return QCoreApplication::translate("CertificatePrompt", "It is signed by the server itself, not by an authority this computer trusts.");
    return QCoreApplication::translate("CertificatePrompt", "It is not signed by an authority this computer trusts.");
}

QString describe(const QString& server, const marrow::net::CertificateInfo& certificate)
{
    QStringList lines;
    lines << QCoreApplication::translate("CertificatePrompt", "The server %1 presented a certificate that is not trusted:").arg(server);
    // Judged against the current time in UTC; QDateTime comparisons compare instants, so the
    // certificate's own time zone does not matter.
    lines << reasonText(certificate, QDateTime::currentDateTimeUtc());
    lines << QString();
    lines << QCoreApplication::translate("CertificatePrompt", "Subject: %1").arg(certificate.subject);
    lines << QCoreApplication::translate("CertificatePrompt", "Issuer: %1").arg(certificate.issuer);
    lines << QCoreApplication::translate("CertificatePrompt", "Valid from %1 to %2").arg(dateText(certificate.notBefore), dateText(certificate.notAfter));
    // The label and the fingerprint go on separate lines, so the fingerprint stands alone for
    // comparing.
    lines << QCoreApplication::translate("CertificatePrompt", "SHA-256 fingerprint:") << certificate.sha256;
    lines << QString();
    lines << QCoreApplication::translate("CertificatePrompt", "Trust this certificate for this server? Only do so when the fingerprint is the one your "
                "mail provider or administrator gave you. A different certificate will be asked about again.");
    return lines.join(QLatin1Char('\n'));
}

bool confirm(const QString& server, const marrow::net::CertificateInfo& certificate, QWidget* parent)
{
    // No is the default button, so pressing Enter without choosing declines.
    const QMessageBox::StandardButton answer = Messagebox::question(
        QCoreApplication::translate("CertificatePrompt", "Untrusted certificate"), describe(server, certificate), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No, parent);
    // The transport's own problem text goes only to the log, and it is logged whatever the user
    // answers.
    LOG_INFO(0, "certificate of %s not trusted: %s", qPrintable(server), qPrintable(certificate.problem));
    if (answer != QMessageBox::Yes) {
        LOG_INFO(0, "certificate of %s not trusted by the user", qPrintable(server));
        return false;
    }
    return true;
}

bool askToTrust(const QString& server, QWidget* parent)
{
    QString host;
    int port = 0;
    if (!splitServer(server, &host, &port))
        return false;
    // Nothing is shown when the transport holds no refused certificate for this host and port.
    const marrow::net::CertificateInfo certificate = NetTransport::refusedCertificate(host, port);
    if (certificate.isNull())
        return false;
    if (!confirm(server, certificate, parent))
        return false;
    // The pin is by fingerprint, so only this exact certificate becomes trusted; the result is
    // whatever trustCertificate reports.
    return NetTransport::trustCertificate(host, port, certificate.sha256);
}

}
