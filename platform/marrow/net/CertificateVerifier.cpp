/*
 * Decides with GnuTLS whether a server's certificate chain is accepted. checkCertificateChain()
 * accepts a leaf whose SHA-256 fingerprint matches a pin. Otherwise it checks the chain, the host
 * name and the TLS server purpose against the system authorities plus an optional extra PEM file.
 * The loaded trust lists are cached per extra file in a locked process-wide table and read again
 * when a file's stamp changes. CertificateVerifier serves as vmime's verifier: on refusal it
 * records the leaf under host:port for refusedCertificate() and forgetRefusedCertificate(), gives
 * the reason to the guard, and throws.
 */
#include "net/CertificateVerifier.h"

#include "net/OperationGuard.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <vmime/security/cert/certificateChain.hpp>
#include <vmime/security/cert/certificateNotTrustedException.hpp>
#include <vmime/security/cert/serverIdentityException.hpp>

namespace marrow::net {

namespace {

// Owns a GnuTLS trust list. Passing 1 to deinit also frees the certificates the list holds.
struct TrustList {
    gnutls_x509_trust_list_t list = nullptr;
    ~TrustList() { if (list) gnutls_x509_trust_list_deinit(list, 1); }
};

// What a file was when it was read: a file written anew or replaced differs in one of these.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0;   // ns
    qint64 changed = 0;    // ns
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size && modified == o.modified
            && changed == o.changed;
    }
};

// A failed stat gives exists false with all fields zero. Two missing files therefore compare
// equal, and a file that appears counts as a change. Times are kept in nanoseconds so that quick
// rewrites still differ.
FileStamp stampOf(const QByteArray& path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

// Where the systems we run on keep their bundle of trusted authorities (the system trust reads one of them).
const char* const kSystemBundles[] = {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                                      "/etc/ssl/ca-bundle.pem", "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
                                      "/etc/ssl/cert.pem", "/etc/ssl/certs"};

// The system's trusted authorities and the extra file of one account, read once per process and read
// again when one of their files changed: reading the system's list costs more than the rest of a receive.
struct LoadedTrust {
    std::vector<FileStamp> stamps;   // the system bundles', then the extra file's
    std::shared_ptr<TrustList> trust;
    QString problem;                 // the extra file could not be used: why
};

// The order is fixed, system bundles first and then the extra file, so the vectors can be compared
// element by element.
std::vector<FileStamp> trustStamps(const QString& extraTrustedFile)
{
    std::vector<FileStamp> stamps;
    for (const char* bundle : kSystemBundles)
        stamps.push_back(stampOf(QByteArray(bundle)));
    if (!extraTrustedFile.isEmpty())
        stamps.push_back(stampOf(QFile::encodeName(extraTrustedFile)));
    return stamps;
}

// On failure trust stays null and problem says why. The stamps are stored in either case, so a
// failed load is also cached until a file changes.
LoadedTrust loadTrust(const QString& extraTrustedFile, std::vector<FileStamp> stamps)
{
    LoadedTrust loaded;
    loaded.stamps = std::move(stamps);
    auto trust = std::make_shared<TrustList>();
    if (gnutls_x509_trust_list_init(&trust->list, 0) < 0) {
        loaded.problem = QStringLiteral("the trust store could not be prepared");
        return loaded;
    }
    // A missing system store only means fewer trusted issuers; the check itself still runs.
    gnutls_x509_trust_list_add_system_trust(trust->list, 0, 0);
    if (!extraTrustedFile.isEmpty()) {
        // An extra file that is named but unusable refuses every chain; the code never falls back
        // to the system list alone.
        if (!QFile::exists(extraTrustedFile)) {
            loaded.problem = QStringLiteral("the trusted certificate file \"%1\" does not exist").arg(extraTrustedFile);
            return loaded;
        }
        const QByteArray path = QFile::encodeName(extraTrustedFile);
        const int added = gnutls_x509_trust_list_add_trust_file(trust->list, path.constData(), nullptr,
                                                                GNUTLS_X509_FMT_PEM, 0, 0);
        // The call returns the number of certificates it added, so both zero and an error are
        // refused.
        if (added <= 0) {
            loaded.problem = QStringLiteral("the trusted certificate file \"%1\" holds no readable certificate")
                                 .arg(extraTrustedFile);
            return loaded;
        }
    }
    loaded.trust = std::move(trust);
    return loaded;
}

// Account threads check chains at once: one lock over the loaded lists, held while a chain is checked
// against one (the list is not written meanwhile, but its reader is not documented as safe to share).
QMutex g_trustLock;
QHash<QString, LoadedTrust> g_trust;   // by extra file ("" for the system's alone)

// Frees every certificate that was initialised, including one whose import failed.
struct CertList {
    std::vector<gnutls_x509_crt_t> certs;
    ~CertList() { for (gnutls_x509_crt_t c : certs) gnutls_x509_crt_deinit(c); }
};

QMutex g_refusedLock;
// Only the latest refusal per host:port is kept.
QHash<QString, CertificateInfo> g_refused;

// Given " Host.Test " and 993 it returns "host.test:993", so lookups ignore case and surrounding
// blanks.
QString serverKey(const QString& host, int port)
{
    return host.trimmed().toLower() + QLatin1Char(':') + QString::number(port);
}

// Returns the subject or issuer DN as UTF-8 text and frees the buffer GnuTLS allocated. A failure
// gives an empty string.
QString distinguishedName(gnutls_x509_crt_t crt, bool issuer)
{
    gnutls_datum_t dn{nullptr, 0};
    const int rc = issuer ? gnutls_x509_crt_get_issuer_dn3(crt, &dn, 0) : gnutls_x509_crt_get_dn3(crt, &dn, 0);
    if (rc < 0 || !dn.data)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(dn.data), int(dn.size));
    gnutls_free(dn.data);
    return text;
}

}

// Keeps letters and digits only, upper-cases them and groups them in pairs, so "ab cd:ef1" gives
// "AB:CD:EF:1". An odd count leaves a single character at the end.
QString normalizedFingerprint(const QString& fingerprint)
{
    QString hex;
    for (const QChar c : fingerprint)
        if (c.isLetterOrNumber())
            hex += c.toUpper();
    QString out;
    for (int i = 0; i < hex.size(); i += 2) {
        if (i)
            out += QLatin1Char(':');
        out += hex.mid(i, 2);
    }
    return out;
}

// An empty or unreadable DER input gives a default-constructed CertificateInfo. The fingerprint is
// taken over the DER bytes and put in the same form as a normalised pin, so the two compare
// directly.
CertificateInfo describeCertificate(const QByteArray& der)
{
    CertificateInfo info;
    gnutls_x509_crt_t crt = nullptr;
    if (der.isEmpty() || gnutls_x509_crt_init(&crt) < 0)
        return info;
    gnutls_datum_t datum{reinterpret_cast<unsigned char*>(const_cast<char*>(der.constData())),
                         static_cast<unsigned int>(der.size())};
    if (gnutls_x509_crt_import(crt, &datum, GNUTLS_X509_FMT_DER) >= 0) {
        info.subject = distinguishedName(crt, false);
        info.issuer = distinguishedName(crt, true);
        info.notBefore = QDateTime::fromSecsSinceEpoch(qint64(gnutls_x509_crt_get_activation_time(crt)), Qt::UTC);
        info.notAfter = QDateTime::fromSecsSinceEpoch(qint64(gnutls_x509_crt_get_expiration_time(crt)), Qt::UTC);
        info.sha256 = normalizedFingerprint(
            QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex()));
    }
    gnutls_x509_crt_deinit(crt);
    return info;
}

CertificateInfo refusedCertificate(const QString& host, int port)
{
    QMutexLocker locker(&g_refusedLock);
    return g_refused.value(serverKey(host, port));
}

void forgetRefusedCertificate(const QString& host, int port)
{
    QMutexLocker locker(&g_refusedLock);
    g_refused.remove(serverKey(host, port));
}

CertificateCheck checkCertificateChain(const QList<QByteArray>& chainDer, const QString& hostName,
                                       const QString& extraTrustedFile, const QStringList& pinnedSha256)
{
    CertificateCheck result;
    if (chainDer.isEmpty()) {
        result.problem = QStringLiteral("the server sent no certificate");
        return result;
    }
    result.leaf = describeCertificate(chainDer.first());
    // The person trusted this very certificate for this server: it stands however it was issued.
    if (!result.leaf.isNull()) {
        for (const QString& pin : pinnedSha256) {
            if (normalizedFingerprint(pin) == result.leaf.sha256) {
                result.trusted = result.pinned = true;
                return result;
            }
        }
    }
    // Looked at for each check (a few stat calls); read again only when one changed.
    std::vector<FileStamp> stamps = trustStamps(extraTrustedFile);
    QMutexLocker trustLocker(&g_trustLock);
    auto loaded = g_trust.find(extraTrustedFile);
    // The cache entry is reloaded when it is missing or when any stamp differs.
    if (loaded == g_trust.end() || !(loaded->stamps == stamps)) {
        // Two threads may load the same entry at the same time, and the later insert then replaces
        // the earlier one.
        trustLocker.unlock();
        // Read outside the lock: other accounts' checks go on meanwhile.
        LoadedTrust fresh = loadTrust(extraTrustedFile, std::move(stamps));
        trustLocker.relock();
        loaded = g_trust.insert(extraTrustedFile, std::move(fresh));
    }
    // A failed load refuses the chain with the stored reason.
    if (!loaded->trust) {
        result.problem = loaded->problem;
        return result;
    }
    const std::shared_ptr<TrustList> trust = loaded->trust;

    CertList chain;
    // Certificates are read in the order the server sent them, leaf first. If init fails, the
    // chain that gets checked is cut short at that point.
    for (const QByteArray& der : chainDer) {
        gnutls_x509_crt_t crt = nullptr;
        if (gnutls_x509_crt_init(&crt) < 0)
            break;
        chain.certs.push_back(crt);
        gnutls_datum_t datum{reinterpret_cast<unsigned char*>(const_cast<char*>(der.constData())),
                             static_cast<unsigned int>(der.size())};
        // One unreadable certificate anywhere in the chain refuses the whole chain.
        if (gnutls_x509_crt_import(crt, &datum, GNUTLS_X509_FMT_DER) < 0) {
            result.problem = QStringLiteral("the server's certificate cannot be read");
            return result;
        }
    }

    const QByteArray host = hostName.toUtf8();
    // A size of 0 tells GnuTLS that the data is a NUL-terminated string. The name is checked as
    // given and the key purpose as a TLS web server.
    gnutls_typed_vdata_st checks[2];
    checks[0].type = GNUTLS_DT_DNS_HOSTNAME;
    checks[0].data = reinterpret_cast<unsigned char*>(const_cast<char*>(host.constData()));
    checks[0].size = 0;
    checks[1].type = GNUTLS_DT_KEY_PURPOSE_OID;
    checks[1].data = reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER));
    checks[1].size = 0;

    unsigned int status = 0;
    // A negative rc means the check itself could not run. Otherwise every bit in status is a
    // reason for distrust, and 0 means trusted.
    const int rc = gnutls_x509_trust_list_verify_crt2(trust->list, chain.certs.data(),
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
    // GNUTLS_CERT_UNEXPECTED_OWNER is the host-name mismatch; the caller uses it to pick which
    // exception to throw.
    result.hostMismatch = (status & GNUTLS_CERT_UNEXPECTED_OWNER) != 0;
    gnutls_datum_t text{nullptr, 0};
    // The printed text is allocated by GnuTLS and freed here. If printing fails, the generic
    // reason below is used instead.
    if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) >= 0 && text.data) {
        result.problem = QString::fromUtf8(reinterpret_cast<const char*>(text.data), int(text.size)).trimmed();
        gnutls_free(text.data);
    }
    if (result.problem.isEmpty())
        result.problem = QStringLiteral("the certificate is not trusted");
    return result;
}

// m_port serves only as the key of the refused table, and guard may be null.
CertificateVerifier::CertificateVerifier(const QString& extraTrustedFile, const QStringList& pinnedSha256, int port,
                                         std::shared_ptr<OperationGuard> guard)
    : m_extraTrustedFile(extraTrustedFile), m_pinned(pinnedSha256), m_port(port), m_guard(std::move(guard))
{
}

// Returning normally accepts the chain, and throwing refuses it. A null chain becomes an empty
// list, which is refused as sending no certificate.
void CertificateVerifier::verify(vmime::shared_ptr<vmime::security::cert::certificateChain> chain,
                                 const vmime::string& hostname)
{
    QList<QByteArray> der;
    for (size_t i = 0; chain && i < chain->getCount(); ++i) {
        const vmime::byteArray bytes = chain->getAt(i)->getEncoded();
        der.append(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    }
    const QString host = QString::fromStdString(hostname);
    const CertificateCheck check = checkCertificateChain(der, host, m_extraTrustedFile, m_pinned);
    if (check.trusted)
        return;
    {
        CertificateInfo refused = check.leaf;
        refused.problem = check.problem;
        refused.hostMismatch = check.hostMismatch;
        QMutexLocker locker(&g_refusedLock);
        g_refused.insert(serverKey(host, m_port), refused);
    }
    // vmime may wrap what we throw; the guard keeps the real reason for the error message.
    if (m_guard)
        m_guard->setCertificateProblem(check.problem);
    // A host mismatch throws serverIdentityException; every other refusal throws
    // certificateNotTrustedException.
    if (check.hostMismatch)
        throw vmime::security::cert::serverIdentityException();
    throw vmime::security::cert::certificateNotTrustedException();
}

}
