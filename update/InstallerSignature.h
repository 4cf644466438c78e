#pragma once
// Detached signatures of installers: "<installer>.sig" holds a raw Ed25519 or RSA-PSS (SHA-256) signature of
// the installer's statement, checked against the publisher's public key compiled into the library. The
// statement names both what an update decision rests on: the version number the installer is offered as
// and the SHA-256 of its bytes, so an older signed installer can never pass for a newer version.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace InstallerSignature {
// "<installer>.sig".
QString signaturePathFor(const QString& installer);
// The signed statement: "Zedo installer\nversion: <versionNo>\nsha256: <hex of the bytes>\n".
QByteArray statement(int64_t versionNo, const QByteArray& sha256Hex);
// The lower-case hex SHA-256 of a file; empty when it cannot be read.
QByteArray fileSha256(const QString& file);
// True when sigFile holds a valid signature of `data` made with the key of publicKeyPem.
// On false, why (when given) says what failed.
bool verifyData(const QByteArray& data, const QString& sigFile, const QByteArray& publicKeyPem,
                QString* why = nullptr);
// True when the installer's ".sig" file signs the statement of versionNo and the installer's bytes, with
// the publisher's key.
bool verifyInstaller(const QString& installer, int64_t versionNo, QString* why = nullptr);
// The publisher's public key (PEM).
QByteArray publisherKey();
// Replaces the publisher's key inside this process (an empty key restores the built-in one); for test
// programs that sign with keys of their own.
void overridePublisherKey(const QByteArray& pem);
}
