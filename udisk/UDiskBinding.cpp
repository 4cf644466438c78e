/*
 * Records a binding between a drive and an account in two halves. This computer's half is a
 * per-user native settings entry keyed by the drive serial. The drive's half is U_BIND_ACCOUNT in
 * config/settings.ini inside the copy folder. isValid needs both halves, while release removes
 * only the computer half; the running copy's folder and serial come from the application path.
 */
#include "UDiskBinding.h"

#include "marrow/UDiskMail.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QSettings>

namespace UDiskBinding {

namespace {

QString driveSettingsPath(const QString& copyFolder)
{
    return QDir(copyFolder).filePath(QStringLiteral("config/settings.ini"));
}
}

QString serialText(unsigned long serial)
{
    // Cast to 32 bits, so a wider unsigned long keeps only its low 32 bits; serial 305419896
    // becomes both key and value "305419896".
    return QString::number(quint32(serial));
}

bool write(unsigned long serial, const QString& copyFolder, const QString& address)
{
    // Serial 0 or no folder writes nothing. The computer half is written and synced first, and a
    // failure there returns before the drive is touched.
    if (serial == 0 || copyFolder.isEmpty())
        return false;
    const QString name = serialText(serial);
    {
        QSettings record(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("Selvo"));
        record.setValue(name, name);
        record.sync();
        if (record.status() != QSettings::NoError)
            return false;
    }
    // Creates the config folder so the ini file below can be written.
    QDir().mkpath(QDir(copyFolder).filePath(QStringLiteral("config")));
    QSettings drive(driveSettingsPath(copyFolder), QSettings::IniFormat);
    drive.setValue(QStringLiteral("U_BIND_ACCOUNT"), address);
    drive.sync();
    return drive.status() == QSettings::NoError;
}

void release(unsigned long serial)
{
    QSettings record(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("Selvo"));
    record.remove(serialText(serial));
    record.sync();
}

bool hasComputerRecord(unsigned long serial)
{
    if (serial == 0)
        return false;
    QSettings record(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("Selvo"));
    // Only a value equal to the serial text counts; a missing key reads as an empty string and
    // fails.
    return record.value(serialText(serial)).toString() == serialText(serial);
}

QString boundAccount(const QString& copyFolder)
{
    // No folder means no bound account, instead of a lookup relative to the current directory.
    if (copyFolder.isEmpty())
        return QString();
    QSettings drive(driveSettingsPath(copyFolder), QSettings::IniFormat);
    return drive.value(QStringLiteral("U_BIND_ACCOUNT")).toString();
}

bool isValid(unsigned long serial, const QString& copyFolder)
{
    return hasComputerRecord(serial) && !boundAccount(copyFolder).isEmpty();
}

QString runningCopyFolder()
{
    return GetAppPath();
}

unsigned long runningCopySerial()
{
    return UDiskMail::GetDiskSerialNo(GetAppPath());
}

}
