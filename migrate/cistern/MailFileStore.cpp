/*
 * Finds the older client's message file for each mail: the data root plus a slash is that client's
 * folder, its "storage" folder is created when missing, and each id is filed two folders deep by
 * bits of the id. getMailFilePath chains these steps; the other helpers test paths with stat or
 * fopen.
 */
#include "MailFileStore.h"

#include "tessel/AppPaths.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace MailFileStore {

bool getExeDir(std::string& out)
{
    out = (GetDataRoot() + QLatin1Char('/')).toStdString();
    return pathExists(out);
}

int getStorageDir(std::string& out)
{
    std::string home;
    getExeDir(home);
    out = home + "storage";
    return makeDirIfMissing(out);
}

int getIdPart(int id, int kind, std::string& out)
{
    // The parts are taken from the id's bits, so a negative id gives plain digits, never a path step.
    const std::uint32_t bits = static_cast<std::uint32_t>(id);
    switch (kind) {
    case WholeId: out = std::to_string(id); break;
    case Low5Bits: out = std::to_string(bits & 31u); break;
    // Bits 5 to 9: for id 100 the low part is 100 & 31 = 4 and this part is (100 >> 5) & 31 = 3.
    case Next5Bits: out = std::to_string((bits >> 5) & 31u); break;
    default: return -1;
    }
    return static_cast<int>(out.size());
}

std::string getMailRelativePath(const std::string& folder, int id)
{
    std::string whole, low, next;
    getIdPart(id, WholeId, whole);
    getIdPart(id, Low5Bits, low);
    getIdPart(id, Next5Bits, next);
    // For id 100 and folder "all" this gives "all/4/3/100".
    return folder + "/" + low + "/" + next + "/" + whole;
}

std::string getMailFilePath(int id)
{
    std::string storage;
    // Failing to create storage gives an empty path rather than one under a missing folder.
    if (getStorageDir(storage) != 0)
        return std::string();
    return storage + "/" + getMailRelativePath("all", id);
}

std::int64_t getFileSize(const std::string& path)
{
    if (path.empty())
        return -1;
    struct stat st {};
    // A directory or other non-regular entry gives -1, as does a failed stat.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool fileExists(const std::string& path)
{
    if (path.empty())
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

int makeDirIfMissing(const std::string& path)
{
    if (path.empty())
        return -1;
    if (pathExists(path))
        return 0;
    return QDir().mkpath(QString::fromStdString(path)) ? 0 : -1;
}

bool pathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

} // namespace MailFileStore
