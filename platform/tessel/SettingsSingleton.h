#pragma once
// The program's own start-up keys ("bInstall", "respond", "acclist"), kept in config/settings.ini.
// Safe to use from the update thread and the GUI thread at once.
#include <QString>
#include <QVariant>
#include <QMutex>
#include <memory>

class QSettings;

class SettingsSingleton {
public:
    SettingsSingleton();
    ~SettingsSingleton();
    QVariant getValue(const QString& key) const;   // invalid when never written
    void setValue(const QString& key, const QVariant& value);
    QString fileName() const;
    void sync();

private:
    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
