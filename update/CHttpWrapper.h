#pragma once
// One update-service client: lives for one exported call and carries that call's error text, the check
// reply and the caller's progress record.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class CJsonIo;
class CNewVersion;
struct proc_param;

class CHttpWrapper {
public:
    CHttpWrapper();
    ~CHttpWrapper();
    CHttpWrapper(const CHttpWrapper&) = delete;
    CHttpWrapper& operator=(const CHttpWrapper&) = delete;

    // The check request: a new record, or null (error text set for transport failures).
    CJsonIo* geturl();
    // geturl wrapped for the caller.
    CNewVersion* check();
    // The installed build number from the configuration file.
    std::string GetCurrentVersionNo();

    // Checks, then makes the installer and its signature complete in the version folder.
    // The installer's size on success, 0 on failure.
    int64_t update(proc_param* param, bool needCallback);
    // Downloads url to path through a temporary file that becomes path only when exactly `expected` bytes
    // arrived (expected < 0: any size up to maxSize). Bytes written, 0 on failure.
    int64_t download(const std::string& url, const QString& path, int64_t expected,
                     int64_t maxSize = INT64_MAX);
    bool isDownload(const std::string& respond);
    // The export install(): from the updater, the updater-side installation; otherwise start the installer
    // and ask this program to quit.
    bool installEx(const std::string& respond);
    // The updater-side installation: end the running program, then start the installer.
    bool install(const std::string& respond);
    // Starts the installer with "/D=<program folder>"; sets "bInstall" when it started.
    bool installproc(const QString& path);

    const std::string& errorText() const { return m_error; }
    const std::string& replyText() const { return m_reply; }

private:
    // The record for an operation: parsed from respond, or from a fresh check when respond is empty.
    std::unique_ptr<CJsonIo> recordFor(const std::string& respond);
    enum class InstallerState { NoRecord, Missing, Unsigned, Ready };
    // Finds the installer the reply names (path is set whenever there was a record) and checks that it is
    // there, with the announced size when requireSize is true, and signed by the publisher.
    InstallerState locateInstaller(const std::string& respond, const char* op, bool requireSize, QString& path);
    // Gets and checks the installer's ".sig"; deletes both files when the check fails.
    bool ensureSignature(const std::string& url, const QString& path, int64_t versionNo);
    // The build number this program runs as (the one the update request sends).
    int64_t runningVersionNo();

    std::string m_error;
    std::string m_reply;
    proc_param* m_param = nullptr;
};

// The host part of a URL ("" when it has none).
std::string hostOf(const std::string& url);
// True for URLs whose scheme is http or https.
bool IsDownloadUrl(const std::string& url);
// url with ".sig" appended to its path (before any query or fragment).
std::string SignatureUrlFor(const std::string& url);
