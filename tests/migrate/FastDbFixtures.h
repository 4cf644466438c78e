#pragma once
// The older client's stores in tests/data/migrate (written by the FastDB library with the older
// client's table declarations), unpacked for a test, and the rows they are known to hold.
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace FastDbFixtures {

inline QString dataFolder()
{
    const char* source = std::getenv("ZEDO_SOURCE_DIR");
    return QString::fromLocal8Bit(source ? source : ".") + QStringLiteral("/tests/data/migrate");
}

// Unpacks `<name>.gz` of the data folder into `target`; false when it cannot.
inline bool unpack(const QString& name, const QString& target)
{
    QProcess gzip;
    gzip.setStandardOutputFile(target, QIODevice::Truncate);
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), dataFolder() + '/' + name + QStringLiteral(".gz")});
    if (!gzip.waitForFinished(120000))
        return false;
    return gzip.exitStatus() == QProcess::NormalExit && gzip.exitCode() == 0 && QFile(target).size() > 0;
}

// The rows written into a store ("small" also for "dirty"), one JSON object each with its "table".
inline QList<QJsonObject> expectedRows(const QString& kind)
{
    QByteArray text;
    if (kind == QLatin1String("large")) {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), dataFolder() + QStringLiteral("/large.expected.jsonl.gz")});
        gzip.waitForFinished(120000);
        text = gzip.readAllStandardOutput();
    } else {
        QFile f(dataFolder() + QStringLiteral("/small.expected.jsonl"));
        if (f.open(QIODevice::ReadOnly))
            text = f.readAll();
    }
    QList<QJsonObject> rows;
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.contains(QStringLiteral("table")))
            rows.append(o);
    }
    return rows;
}

// In "large" the mails whose id is a multiple of 31 were removed again after they were written.
inline bool removedFromLarge(const QJsonObject& row)
{
    return row.value(QStringLiteral("table")).toString() == QLatin1String("CMailInfo") &&
           qint64(row.value(QStringLiteral("uDbMailUid")).toDouble()) % 31 == 0;
}

} // namespace FastDbFixtures
