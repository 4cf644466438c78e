#pragma once
// Facts about this program and machine that logs, reports and the about box show.
#include <QString>

class SysInfo {
public:
    void SetSoftVersion(const QString& version);
    QString GetSoftVersion() const;
    // "Debian GNU/Linux 12 (bookworm) x86_64"; at most maxChars characters.
    QString GetOSName(int maxChars = 600) const;
    QString GetHostName() const;

private:
    QString m_version;
};
