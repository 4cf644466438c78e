#pragma once
// Detached signatures of installers: "<installer>.sig" holds a raw Ed25519 or RSA-PSS (SHA-256) signature of
// the installer's bytes, checked against the publisher's public key compiled into the library.
#include <QByteArray>
#include <QString>

namespace InstallerSignature {
// "<installer>.sig".
QString signaturePathFor(const QString& installer);
// True when sigFile holds a valid signature of file's bytes made with the key of publicKeyPem.
// On false, why (when given) says what failed.
bool verifyFile(const QString& file, const QString& sigFile, const QByteArray& publicKeyPem,
                QString* why = nullptr);
// verifyFile against the publisher's key with the installer's own ".sig" file.
bool verifyInstaller(const QString& installer, QString* why = nullptr);
// The publisher's public key (PEM).
QByteArray publisherKey();
// Replaces the publisher's key inside this process (an empty key restores the built-in one); for test
// programs that sign with keys of their own.
void overridePublisherKey(const QByteArray& pem);
}
