/*
 * Holds a version string the caller sets, and reads OS and host facts from QSysInfo on every call.
 */
#include "SysInfo.h"

#include <QSysInfo>

void SysInfo::SetSoftVersion(const QString& version)
{
    m_version = version;
}

QString SysInfo::GetSoftVersion() const
{
    return m_version;
}

QString SysInfo::GetOSName(int maxChars) const
{
    const QString name = QSysInfo::prettyProductName() + ' ' + QSysInfo::currentCpuArchitecture();
    // A maxChars of zero or less returns the full name.
    return maxChars > 0 ? name.left(maxChars) : name;
}

QString SysInfo::GetHostName() const
{
    return QSysInfo::machineHostName();
}
