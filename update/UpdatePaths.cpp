/*
 * Builds and checks the paths of downloaded installers. installerPath accepts a reply only when it
 * has a positive version number and a name that passes isSafeInstallerName, then joins the data
 * root, "update", the number and the name with ".exe" ensured.
 */
#include "UpdatePaths.h"

#include "CJsonIo.h"

#include "tessel/AppPaths.h"

#include <QFile>

namespace UpdatePaths {

bool isSafeInstallerName(const std::string& name)
{
    // 255 - 4 leaves room for the ".exe" that installerFileName may append.
    if (name.empty() || name.size() > 255 - 4 || name[0] == '.')
        return false;
    if (name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

std::string installerFileName(const std::string& latestVersionName)
{
    // Any occurrence of ".exe", not only a suffix, keeps the name as it is.
    if (latestVersionName.find(".exe") != std::string::npos)
        return latestVersionName;
    return latestVersionName + ".exe";
}

QString updateRoot()
{
    return GetDataRoot() + QStringLiteral("/update");
}

QString versionFolder(int64_t versionNo)
{
    return updateRoot() + QLatin1Char('/') + QString::number(versionNo);
}

QString installerPath(const CJsonIo& io)
{
    if (io.latestVersionNo < 1 || !isSafeInstallerName(io.latestVersionName))
        return QString();
    return versionFolder(io.latestVersionNo) + '/'
           + QString::fromUtf8(installerFileName(io.latestVersionName).c_str());
}

int64_t fileSizeOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.size();
}

}
