#include "CrashReport.h"

#include "CrashRpt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QList<CrashReport> CrashReport::pending(const QString& reportRoot)
{
    QList<CrashReport> out;
    const QDir root(reportRoot);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QString& name : names) {
        CrashReport r = load(root.filePath(name));
        if (r.isValid())
            out.append(r);
    }
    return out;
}

CrashReport CrashReport::load(const QString& folder)
{
    CrashReport r;
    r.m_folder = folder;
    QFile file(QDir(folder).filePath(QLatin1String(crReportFileName())));
    if (!file.open(QIODevice::ReadOnly))
        return r;
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool inBacktrace = false;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw);
        if (inBacktrace) {
            if (line == QLatin1String("End"))
                break;
            if (!line.isEmpty())
                r.m_backtrace += line + QLatin1Char('\n');
            continue;
        }
        if (line == QLatin1String("Backtrace:")) {
            inBacktrace = true;
            continue;
        }
        const int colon = line.indexOf(QLatin1String(": "));
        if (colon <= 0)
            continue;
        const QString key = line.left(colon);
        const QString val = line.mid(colon + 2);
        if (key == QLatin1String("File")) {
            const int tab = val.lastIndexOf(QLatin1Char('\t'));
            if (tab > 0)
                r.m_files.append(qMakePair(val.left(tab), val.mid(tab + 1)));
        } else {
            r.m_values.insert(key, val);
        }
    }
    QFile message(QDir(folder).filePath(QLatin1String(crMessageFileName())));
    if (message.open(QIODevice::ReadOnly))
        r.m_text = QString::fromUtf8(message.readAll());
    r.m_valid = true;
    return r;
}

QStringList CrashReport::attachments() const
{
    QStringList out;
    const QDir dir(m_folder);
    out << dir.filePath(QLatin1String(crReportFileName()));
    for (const auto& f : m_files) {
        // Copy names never hold a separator; anything else in the file is not trusted as a path.
        const QString copyName = QFileInfo(f.second).fileName();
        const QString copy = dir.filePath(copyName);
        if (!copyName.isEmpty() && QFileInfo(copy).isFile())
            out << copy;
        else if (QFileInfo(f.first).isFile())
            out << f.first;
    }
    return out;
}

bool CrashReport::remove() const
{
    return !m_folder.isEmpty() && QDir(m_folder).removeRecursively();
}
