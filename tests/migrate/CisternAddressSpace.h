#pragma once
// The address space (KiB) the real Cistern takes before it maps a store: started on a data root without
// one, read while it waits for its second request. Tests cap Cistern's address space above it.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

inline qint64 cisternAddressSpace(const QString& program)
{
    QTemporaryDir empty;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEDO_HOME"), empty.path());
    p.setProcessEnvironment(env);
    p.start(program, QStringList());
    if (!p.waitForStarted(10000))
        return -1;
    p.write("loadDamage\n");
    while (!p.canReadLine() && p.waitForReadyRead(10000)) {
    }
    qint64 kib = -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                kib = line.mid(7).trimmed().split(' ').front().toLongLong();
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return kib;
}
