/*
 * Wraps one INI-format QSettings file behind a mutex, so reads, writes and flushes never overlap
 * between threads. Each write is flushed at once, and failures are logged, not returned.
 */
#include "SettingsSingleton.h"

#include "AppPaths.h"
#include "Log.h"

#include <QSettings>

SettingsSingleton::SettingsSingleton()
    : m_settings(new QSettings(DataPath(QStringLiteral("config/settings.ini")), QSettings::IniFormat))
{
    // A bad status is only logged; construction still succeeds.
    if (m_settings->status() != QSettings::NoError)
        LOG_ERROR(0, "settings file %s is unreadable; using defaults", qPrintable(m_settings->fileName()));
}

SettingsSingleton::~SettingsSingleton() = default;

QVariant SettingsSingleton::getValue(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key);
}

void SettingsSingleton::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
    // Syncing on every write costs a file write per call, and lets the status check below report
    // that particular write.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        LOG_ERROR(0, "cannot write setting %s to %s", qPrintable(key), qPrintable(m_settings->fileName()));
}

QString SettingsSingleton::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

void SettingsSingleton::sync()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
}
