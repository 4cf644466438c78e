#pragma once
// Where announced installers live: update/<latestVersionNo>/<name>[.exe] under the data root.
#include <QString>

#include <cstdint>
#include <string>

class CJsonIo;

namespace UpdatePaths {
// A server-given installer name is used only when it is a plain file name: not empty, no "/" or "\",
// no NUL or other control character, no "..", not starting with ".", at most 255 bytes.
bool isSafeInstallerName(const std::string& latestVersionName);
// latestVersionName when it contains ".exe", else latestVersionName + ".exe".
std::string installerFileName(const std::string& latestVersionName);
// <data root>/update: the one folder of downloaded installers.
QString updateRoot();
// <data root>/update/<versionNo>.
QString versionFolder(int64_t versionNo);
// The installer's full path; empty when the reply names no usable version number or an unsafe name.
QString installerPath(const CJsonIo& io);
// Size of a file in bytes; 0 when it cannot be opened.
int64_t fileSizeOf(const QString& path);
}
