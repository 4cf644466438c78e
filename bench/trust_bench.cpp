// Checking a server's certificate chain as each connection does (run under callgrind for instructions):
// CHECKS checks of one chain, read from a PEM file (by default the first authority of the system's bundle).
// Usage: trust_bench [CHECKS, default 20] [PEM FILE]
#include "net/CertificateVerifier.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>

#include <cstdio>

int main(int argc, char** argv)
{
    const int checks = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 20;
    const QString pem = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    QFile f(pem);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pem));
        return 1;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    if (certs.isEmpty()) {
        std::fprintf(stderr, "no certificate in %s\n", qPrintable(pem));
        return 1;
    }
    const QList<QByteArray> chain{certs.first().toDer()};
    QElapsedTimer t;
    t.start();
    int trusted = 0;
    for (int i = 0; i < checks; ++i)
        trusted += marrow::net::checkCertificateChain(chain, QStringLiteral("mail.example.com"), QString()).trusted;
    std::printf("%d checks of one chain: %.3f ms per check (%d trusted)\n", checks,
                double(t.nsecsElapsed()) / 1e6 / checks, trusted);
    return 0;
}
