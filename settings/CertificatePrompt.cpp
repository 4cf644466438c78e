#include "CertificatePrompt.h"

#include "gantry/Messagebox.h"
#include "marrow/NetTransport.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace CertificatePrompt {

bool splitServer(const QString& server, QString* host, int* port)
{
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

QString describe(const QString& server, const marrow::net::CertificateInfo& certificate)
{
    QStringList lines;
    lines << QCoreApplication::translate("CertificatePrompt", "The server %1 presented a certificate that is not trusted:").arg(server);
    if (!certificate.problem.isEmpty())
        lines << certificate.problem;
    lines << QString();
    lines << QCoreApplication::translate("CertificatePrompt", "Subject: %1").arg(certificate.subject);
    lines << QCoreApplication::translate("CertificatePrompt", "Issuer: %1").arg(certificate.issuer);
    lines << QCoreApplication::translate("CertificatePrompt", "Valid from %1 to %2").arg(dateText(certificate.notBefore), dateText(certificate.notAfter));
    lines << QCoreApplication::translate("CertificatePrompt", "SHA-256 fingerprint:") << certificate.sha256;
    lines << QString();
    lines << QCoreApplication::translate("CertificatePrompt", "Trust this certificate for this server? Only do so when the fingerprint is the one your "
                "mail provider or administrator gave you. A different certificate will be asked about again.");
    return lines.join(QLatin1Char('\n'));
}

bool confirm(const QString& server, const marrow::net::CertificateInfo& certificate, QWidget* parent)
{
    const QMessageBox::StandardButton answer = Messagebox::question(
        QCoreApplication::translate("CertificatePrompt", "Untrusted certificate"), describe(server, certificate), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No, parent);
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
    const marrow::net::CertificateInfo certificate = NetTransport::refusedCertificate(host, port);
    if (certificate.isNull())
        return false;
    if (!confirm(server, certificate, parent))
        return false;
    return NetTransport::trustCertificate(host, port, certificate.sha256);
}

}
