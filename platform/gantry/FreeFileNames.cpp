#include "FreeFileNames.h"

#include "tessel/SafeText.h"

#include <QDir>
#include <QFileInfo>

FreeFileNames::FreeFileNames(const QString& dir) : m_dir(dir) {}

bool FreeFileNames::taken(const QString& fileName) const
{
    // The listing rules out what was there; the file system still has the last word (a name that differs
    // only in case on a folder that ignores case, a file made since the listing).
    return m_names.contains(fileName) || QFileInfo::exists(m_dir + QLatin1Char('/') + fileName);
}

QString FreeFileNames::take(const QString& name)
{
    const QString safe = SafeFileName(name);
    auto next = m_next.find(safe);
    if (next == m_next.end()) {
        if (!taken(safe)) {
            m_names.insert(safe);
            m_next.insert(safe, 1);
            return m_dir + QLatin1Char('/') + safe;
        }
        next = m_next.insert(safe, 1);
    }
    if (!m_listed) {
        m_listed = true;
        const QStringList entries = QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& entry : entries)
            m_names.insert(entry);
    }
    const QFileInfo info(safe);
    const QString suffix = info.completeSuffix();
    const QString stem = suffix.isEmpty() ? safe : safe.left(safe.size() - suffix.size() - 1);
    const QString tail = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    for (int n = next.value();; ++n) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(n) + tail;
        if (!taken(candidate)) {
            m_names.insert(candidate);
            *next = n + 1;
            return m_dir + QLatin1Char('/') + candidate;
        }
    }
}
