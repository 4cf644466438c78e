#pragma once
// The program's own start-up keys ("bInstall", "respond", "acclist"), kept in config/settings.ini.
#include <QString>
#include <QVariant>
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
    std::unique_ptr<QSettings> m_settings;
};
