#pragma once
// Reads the hand-written messages of tests/data/marrow_mime.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

inline QByteArray mimeFixture(const QString& name)
{
    const QString root = qEnvironmentVariable("ZEDO_SOURCE_DIR");
    QFile file(root + QStringLiteral("/tests/data/marrow_mime/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The engine's fixtures (tests/data/marrow), which the MIME layer reads as well.
inline QByteArray marrowFixture(const QString& name)
{
    QFile file(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/marrow/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}
