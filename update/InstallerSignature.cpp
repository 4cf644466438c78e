/*
 * Checks installer signatures with OpenSSL. verifyInstaller hashes the installer with Qt and
 * builds the statement of version number and hash. It then hands that statement, the sibling
 * ".sig" path and the current publisher key to verifyData. The key is the compiled-in PEM unless
 * an override is set, and both setting and reading the override go through one mutex. Failures
 * return false and, when asked, a reason text.
 */
#include "InstallerSignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include "PublisherKey.inc"

namespace {
// Guards g_keyOverride, which publisherKey and overridePublisherKey may use from different
// threads.
QMutex g_keyMutex;
QByteArray g_keyOverride;

// Signature files above 16 KiB are refused before readAll, so an oversized .sig is not loaded into
// memory.
const qint64 kMaxSignatureSize = 16 * 1024;

// Deleters that free each OpenSSL object on every return path of verifyData.
struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };

void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}
}

namespace InstallerSignature {

QString signaturePathFor(const QString& installer)
{
    return installer + QStringLiteral(".sig");
}

QByteArray publisherKey()
{
    QMutexLocker lock(&g_keyMutex);
    // An empty override counts as none, which is why overriding with an empty key restores the
    // built-in one.
    if (!g_keyOverride.isEmpty())
        return g_keyOverride;
    return QByteArray(kPublisherKeyPem);
}

void overridePublisherKey(const QByteArray& pem)
{
    QMutexLocker lock(&g_keyMutex);
    g_keyOverride = pem;
}

QByteArray statement(int64_t versionNo, const QByteArray& sha256Hex)
{
    // Example: versionNo 42 and hash "AB12..." give the fixed first line, then "version: 42", then
    // "sha256: ab12...", each ended by a newline. Lower-casing makes hex in either case sign the
    // same bytes.
    return QByteArray("Zedo installer\nversion: ") + QByteArray::number(static_cast<qlonglong>(versionNo))
           + QByteArray("\nsha256: ") + sha256Hex.toLower() + QByteArray("\n");
}

QByteArray fileSha256(const QString& file)
{
    QFile data(file);
    // A missing or empty file gives an empty hash, so an empty installer cannot verify.
    if (!data.open(QIODevice::ReadOnly) || data.size() <= 0)
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&data))
        return QByteArray();
    return hash.result().toHex();
}

bool verifyData(const QByteArray& data, const QString& sigFile, const QByteArray& publicKeyPem, QString* why)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), publicKeyPem.size()));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)
                                                : nullptr);
    if (!key) {
        setWhy(why, QStringLiteral("the publisher key cannot be read"));
        return false;
    }
    const int keyType = EVP_PKEY_get_base_id(key.get());
    const bool ed25519 = keyType == EVP_PKEY_ED25519;
    const bool rsa = keyType == EVP_PKEY_RSA || keyType == EVP_PKEY_RSA_PSS;
    if (!ed25519 && !rsa) {
        setWhy(why, QStringLiteral("the publisher key is neither Ed25519 nor RSA"));
        return false;
    }

    QFile sig(sigFile);
    if (!sig.open(QIODevice::ReadOnly)) {
        setWhy(why, QStringLiteral("no signature file %1").arg(sigFile));
        return false;
    }
    if (sig.size() <= 0 || sig.size() > kMaxSignatureSize) {
        setWhy(why, QStringLiteral("signature file %1 has an impossible size").arg(sigFile));
        return false;
    }
    const QByteArray signature = sig.readAll();

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    // Ed25519 signs the message itself and takes no digest, so EVP_sha256 is passed only for RSA
    // keys. The one-shot EVP_DigestVerify below serves both kinds.
    bool ok = ctx
              && EVP_DigestVerifyInit(ctx.get(), &pctx, ed25519 ? nullptr : EVP_sha256(), nullptr, key.get()) == 1;
    if (ok && rsa) {
        // RSA signatures are checked as PSS only, with the salt length read from the signature.
        ok = EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) > 0
             && EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_AUTO) > 0;
    }
    const bool valid = ok
                       && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                           static_cast<size_t>(signature.size()),
                                           reinterpret_cast<const unsigned char*>(data.constData()),
                                           static_cast<size_t>(data.size())) == 1;
    if (!valid)
        setWhy(why, QStringLiteral("the signature in %1 does not match the publisher key").arg(sigFile));
    return valid;
}

bool verifyInstaller(const QString& installer, int64_t versionNo, QString* why)
{
    const QByteArray hash = fileSha256(installer);
    if (hash.isEmpty()) {
        setWhy(why, QStringLiteral("installer %1 cannot be read").arg(installer));
        return false;
    }
    return verifyData(statement(versionNo, hash), signaturePathFor(installer), publisherKey(), why);
}

}
