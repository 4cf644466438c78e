#pragma once
// The result of an update check handed to the main program: owns one parsed reply (or none).
#include "UpdateExport.h"

#include <string>

class CJsonIo;

class UPDATE_EXPORT CNewVersion {
public:
    explicit CNewVersion(CJsonIo* io);        // takes ownership; null means "no data"
    explicit CNewVersion(std::string respond); // parses a stored reply text
    ~CNewVersion();
    // Copies hold their own record, so no two objects ever delete the same one.
    CNewVersion(const CNewVersion& other);
    CNewVersion& operator=(const CNewVersion& other);

    long getNewVersionNo() const;          // haveNewVersion, -1 without data
    std::string getNewVersionDesc() const;
    long getLastVersionNo() const;         // latestVersionNo, -1 without data
    std::string getLastVersionName() const;
    double getLastVersionSize() const;     // fileSize in bytes, -1.0 without data
    int getLastVersionLevel() const;       // 0 notice, 1 recommended, 2 forced; -1 without data
    std::string getUrl() const;
    std::string getRespond() const;        // the whole reply for levels 1 and 2, else ""

private:
    CJsonIo* m_io = nullptr;
};
