#pragma once
// Checks a server's certificate chain against the system trust store plus an optional extra file of
// trusted CA or server certificates, including the host name. There is deliberately no way to accept
// a certificate that fails these checks.
#include <QString>

#include <memory>
#include <vmime/security/cert/certificateVerifier.hpp>

namespace marrow::net {

class OperationGuard;

// The outcome of one check, separate from vmime so tests and callers can use it on plain DER data.
struct CertificateCheck {
    bool trusted = false;
    bool hostMismatch = false;
    QString problem;   // readable reason when not trusted
};

// chainDer: the server's chain as DER, leaf first. extraTrustedFile: PEM, may be empty.
CertificateCheck checkCertificateChain(const QList<QByteArray>& chainDer, const QString& hostName,
                                       const QString& extraTrustedFile);

class CertificateVerifier : public vmime::security::cert::certificateVerifier {
public:
    CertificateVerifier(const QString& extraTrustedFile, std::shared_ptr<OperationGuard> guard);
    void verify(vmime::shared_ptr<vmime::security::cert::certificateChain> chain, const vmime::string& hostname) override;

private:
    QString m_extraTrustedFile;
    std::shared_ptr<OperationGuard> m_guard;
};

}
