/*
 * Reads the report folders the crash handler leaves below a root, and decides which of their files
 * go out as attachments. Each crash.txt is parsed into "Key: value" pairs, "File:" entries and the
 * block between "Backtrace:" and "End". pending loads every sub-folder through load, keeps those
 * whose crash.txt opened, and orders them by crash time. prune and the sender then call remove,
 * working from the oldest end of that list.
 */
#include "CrashReport.h"

#include "CrashRpt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QList<CrashReport> CrashReport::pending(const QString& reportRoot)
{
    QList<CrashReport> out;
    const QDir root(reportRoot);
    QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Folders are named "<crash time>-<process id>": order by the time, numerically.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // The text before the first '-' is compared as a number, so "999-5" sorts before "1700-12"
        // although it comes after it by name; a prefix that is not a number counts as 0 and sorts
        // first. The stable sort keeps name order among equal times, as for "100-5" and "100-5-1".
        return a.section(QLatin1Char('-'), 0, 0).toLongLong() < b.section(QLatin1Char('-'), 0, 0).toLongLong();
    });
    for (const QString& name : names) {
        CrashReport r = load(root.filePath(name));
        // A report is invalid only when its crash.txt could not be opened, so folders without one
        // are skipped here and never pruned.
        if (r.isValid())
            out.append(r);
    }
    return out;
}

int CrashReport::prune(const QString& reportRoot, int keep)
{
    QList<CrashReport> reports = pending(reportRoot);   // oldest first
    int removed = 0;
    // qMax makes a negative keep act like 0; with keep 2 and five reports the three oldest go. A
    // folder that cannot be removed still leaves the list, so the loop ends, but it is not
    // counted.
    while (reports.size() > qMax(keep, 0)) {
        if (reports.takeFirst().remove())
            ++removed;
    }
    return removed;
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
        // Every non-empty line up to "End" is backtrace text; anything after "End" is not read,
        // and no "Key: value" parsing happens inside the block.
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
        // No ": " at all, or an empty key, and the line is ignored.
        if (colon <= 0)
            continue;
        const QString key = line.left(colon);
        const QString val = line.mid(colon + 2);
        if (key == QLatin1String("File")) {
            // "<source>\t<copy name>[\t<description>]"
            const QStringList fields = val.split(QLatin1Char('\t'));
            // An entry needs at least the source and the copy name; a description field is read
            // past and not kept.
            if (fields.size() >= 2)
                r.m_files.append(qMakePair(fields.at(0), fields.at(1)));
        } else {
            // A repeated key replaces the earlier value.
            r.m_values.insert(key, val);
        }
    }
    QFile message(QDir(folder).filePath(QLatin1String(crMessageFileName())));
    // message.txt is optional: without it the text stays empty and the report is still valid.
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
        // Only copies inside the report folder are sent; a source path in the report is never read,
        // so a planted report cannot mail other files away.
        const QString copyName = f.second;
        // A leading dot also rules out "." and "..", so together with the slash check a copy name
        // cannot leave the folder.
        if (copyName.isEmpty() || copyName.contains(QLatin1Char('/')) || copyName.startsWith(QLatin1Char('.')))
            continue;
        const QString copy = dir.filePath(copyName);
        // Two entries naming the same copy add it once.
        if (QFileInfo(copy).isFile() && !out.contains(copy))
            out << copy;
    }
    const QString picture = dir.filePath(QLatin1String(crScreenshotFileName()));
    if (QFileInfo(picture).isFile())
        out << picture;
    return out;
}

bool CrashReport::remove() const
{
    // The empty check matters because QDir with an empty path means the current directory.
    return !m_folder.isEmpty() && QDir(m_folder).removeRecursively();
}
