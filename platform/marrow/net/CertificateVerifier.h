#pragma once
// Checks a server's certificate chain against the system trust store plus an optional extra file of
// trusted CA or server certificates, including the host name. A chain that fails these checks is
// accepted only when its server certificate is one the person trusted for that server, pinned by its
// SHA-256 fingerprint: a changed certificate is refused again. A refused certificate is kept, so that
// it can be shown to the person who decides whether to trust it.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vmime/security/cert/certificateVerifier.hpp>

namespace marrow::net {

class OperationGuard;

// What a person needs to judge a server certificate.
struct CertificateInfo {
    QString subject;
    QString issuer;
    QDateTime notBefore;   // UTC
    QDateTime notAfter;    // UTC
    QString sha256;        // "AB:CD:..." over the DER encoding
    QString problem;       // why it was not trusted (set for a refused certificate), for the log
    bool hostMismatch = false;   // a refused certificate that names another host
    bool isNull() const { return sha256.isEmpty(); }
};

// The outcome of one check, separate from vmime so tests and callers can use it on plain DER data.
struct CertificateCheck {
    bool trusted = false;
    bool pinned = false;         // trusted only because the person trusted this very certificate
    bool hostMismatch = false;
    QString problem;             // readable reason when not trusted
    CertificateInfo leaf;        // the server's own certificate
};

// Reads a DER certificate; null when it cannot be read.
CertificateInfo describeCertificate(const QByteArray& der);
// "AB:CD:..." in upper case; also accepts fingerprints written without colons or in lower case.
QString normalizedFingerprint(const QString& fingerprint);

// chainDer: the server's chain as DER, leaf first. extraTrustedFile: PEM, may be empty. pinnedSha256:
// fingerprints of server certificates the person trusted for this server.
CertificateCheck checkCertificateChain(const QList<QByteArray>& chainDer, const QString& hostName,
                                       const QString& extraTrustedFile, const QStringList& pinnedSha256 = {});

// The certificate last refused for a server (host and port as connected to); null when none was.
CertificateInfo refusedCertificate(const QString& host, int port);
void forgetRefusedCertificate(const QString& host, int port);

class CertificateVerifier : public vmime::security::cert::certificateVerifier {
public:
    CertificateVerifier(const QString& extraTrustedFile, const QStringList& pinnedSha256, int port,
                        std::shared_ptr<OperationGuard> guard);
    void verify(vmime::shared_ptr<vmime::security::cert::certificateChain> chain, const vmime::string& hostname) override;

private:
    QString m_extraTrustedFile;
    QStringList m_pinned;
    int m_port;
    std::shared_ptr<OperationGuard> m_guard;
};

}
