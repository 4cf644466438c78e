#include "net/CertificateVerifier.h"

#include "net/OperationGuard.h"

#include <QFile>
#include <QList>
#include <vector>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <vmime/security/cert/certificateChain.hpp>
#include <vmime/security/cert/certificateNotTrustedException.hpp>
#include <vmime/security/cert/serverIdentityException.hpp>

namespace marrow::net {

namespace {

struct TrustList {
    gnutls_x509_trust_list_t list = nullptr;
    ~TrustList() { if (list) gnutls_x509_trust_list_deinit(list, 1); }
};

struct CertList {
    std::vector<gnutls_x509_crt_t> certs;
    ~CertList() { for (gnutls_x509_crt_t c : certs) gnutls_x509_crt_deinit(c); }
};

}

CertificateCheck checkCertificateChain(const QList<QByteArray>& chainDer, const QString& hostName,
                                       const QString& extraTrustedFile)
{
    CertificateCheck result;
    if (chainDer.isEmpty()) {
        result.problem = QStringLiteral("the server sent no certificate");
        return result;
    }
    TrustList trust;
    if (gnutls_x509_trust_list_init(&trust.list, 0) < 0) {
        result.problem = QStringLiteral("the trust store could not be prepared");
        return result;
    }
    // A missing system store only means fewer trusted issuers; the check itself still runs.
    gnutls_x509_trust_list_add_system_trust(trust.list, 0, 0);
    if (!extraTrustedFile.isEmpty()) {
        if (!QFile::exists(extraTrustedFile)) {
            result.problem = QStringLiteral("the trusted certificate file \"%1\" does not exist").arg(extraTrustedFile);
            return result;
        }
        const QByteArray path = QFile::encodeName(extraTrustedFile);
        const int added = gnutls_x509_trust_list_add_trust_file(trust.list, path.constData(), nullptr,
                                                                GNUTLS_X509_FMT_PEM, 0, 0);
        if (added <= 0) {
            result.problem = QStringLiteral("the trusted certificate file \"%1\" holds no readable certificate")
                                 .arg(extraTrustedFile);
            return result;
        }
    }

    CertList chain;
    for (const QByteArray& der : chainDer) {
        gnutls_x509_crt_t crt = nullptr;
        if (gnutls_x509_crt_init(&crt) < 0)
            break;
        chain.certs.push_back(crt);
        gnutls_datum_t datum{reinterpret_cast<unsigned char*>(const_cast<char*>(der.constData())),
                             static_cast<unsigned int>(der.size())};
        if (gnutls_x509_crt_import(crt, &datum, GNUTLS_X509_FMT_DER) < 0) {
            result.problem = QStringLiteral("the server's certificate cannot be read");
            return result;
        }
    }

    const QByteArray host = hostName.toUtf8();
    gnutls_typed_vdata_st checks[2];
    checks[0].type = GNUTLS_DT_DNS_HOSTNAME;
    checks[0].data = reinterpret_cast<unsigned char*>(const_cast<char*>(host.constData()));
    checks[0].size = 0;
    checks[1].type = GNUTLS_DT_KEY_PURPOSE_OID;
    checks[1].data = reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER));
    checks[1].size = 0;

    unsigned int status = 0;
    const int rc = gnutls_x509_trust_list_verify_crt2(trust.list, chain.certs.data(),
                                                      static_cast<unsigned int>(chain.certs.size()),
                                                      checks, 2, 0, &status, nullptr);
    if (rc < 0) {
        result.problem = QStringLiteral("the certificate could not be checked (%1)")
                             .arg(QString::fromUtf8(gnutls_strerror(rc)));
        return result;
    }
    if (status == 0) {
        result.trusted = true;
        return result;
    }
    result.hostMismatch = (status & GNUTLS_CERT_UNEXPECTED_OWNER) != 0;
    gnutls_datum_t text{nullptr, 0};
    if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) >= 0 && text.data) {
        result.problem = QString::fromUtf8(reinterpret_cast<const char*>(text.data), int(text.size)).trimmed();
        gnutls_free(text.data);
    }
    if (result.problem.isEmpty())
        result.problem = QStringLiteral("the certificate is not trusted");
    return result;
}

CertificateVerifier::CertificateVerifier(const QString& extraTrustedFile, std::shared_ptr<OperationGuard> guard)
    : m_extraTrustedFile(extraTrustedFile), m_guard(std::move(guard))
{
}

void CertificateVerifier::verify(vmime::shared_ptr<vmime::security::cert::certificateChain> chain,
                                 const vmime::string& hostname)
{
    QList<QByteArray> der;
    for (size_t i = 0; chain && i < chain->getCount(); ++i) {
        const vmime::byteArray bytes = chain->getAt(i)->getEncoded();
        der.append(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    }
    const CertificateCheck check = checkCertificateChain(der, QString::fromStdString(hostname), m_extraTrustedFile);
    if (check.trusted)
        return;
    // vmime may wrap what we throw; the guard keeps the real reason for the error message.
    if (m_guard)
        m_guard->setCertificateProblem(check.problem);
    if (check.hostMismatch)
        throw vmime::security::cert::serverIdentityException();
    throw vmime::security::cert::certificateNotTrustedException();
}

}
