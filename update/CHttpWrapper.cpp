/*
 * Talks to the update server with libcurl. geturl posts the update request as JSON and wraps a 200
 * answer in a CJsonIo, which check, update and locateInstaller build on. update fetches the
 * announced installer into its version folder through download, which streams into a QSaveFile and
 * commits only complete transfers. ensureSignature then fetches the detached signature beside the
 * installer and verifies it; a failure removes both files. isDownload, installEx and install find
 * the installer again through locateInstaller, which refuses a version not newer than the running
 * one and a file whose signature fails, before installproc starts it.
 */
#include "CHttpWrapper.h"

#include "CJsonIo.h"
#include "CNewVersion.h"
#include "InstallerSignature.h"
#include "ProcessControl.h"
#include "Update.h"
#include "UpdatePaths.h"
#include "UpdateRequest.h"

#include "plinth/QueryConfigure.h"
#include "relayne/CProxyWrapper.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <cstdlib>

// Prefixes each message with the operation name and the line of the call site.
#define UPDATE_DEBUG(op, fmt, ...) LOG_DEBUG(0, "%s(%d):  " fmt, op, __LINE__, ##__VA_ARGS__)

namespace {
// Limits of the check request: it is small, so a stalled or endless one is given up soon.
const long kConnectTimeoutS = 30;
// Two minutes in total for the check, against four hours for an installer download.
const long kCheckTimeoutMs = 120 * 1000;
// Limits of a download: generous in total, but a transfer that stalls below 512 bytes/s for
// two minutes is given up.
const long kDownloadTimeoutMs = 4L * 3600 * 1000;
const long kLowSpeedLimit = 512;
const long kLowSpeedTimeS = 120;
// The size cap for signature downloads, for which no size is known in advance.
const int64_t kMaxSignatureSize = 16 * 1024;
const long kProxyUseUpdate = 2;

// Deleters so that the easy handle and the header list are released on every return path.
struct CurlFree { void operator()(CURL* h) const { curl_easy_cleanup(h); } };
struct SlistFree { void operator()(curl_slist* l) const { curl_slist_free_all(l); } };
using CurlHandle = std::unique_ptr<CURL, CurlFree>;

// Options every update request shares. Verbose output stays off: it would print account addresses.
bool setSharedOptions(CURL* h, long timeoutMs)
{
    // The && chain stops at the first option libcurl refuses, and the function then returns false.
    // Redirects are limited to five and to http or https.
    bool ok = curl_easy_setopt(h, CURLOPT_VERBOSE, 0L) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeS) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_COOKIEFILE, "") == CURLE_OK   // cookies in memory only
              && curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
              && curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // The OpenSSL convention for a different trust store (a company CA, a test CA).
    const char* caFile = std::getenv("SSL_CERT_FILE");
    // An unset or empty variable leaves libcurl's default CA store in place.
    if (ok && caFile && *caFile)
        ok = curl_easy_setopt(h, CURLOPT_CAINFO, caFile) == CURLE_OK;
    return ok;
}

size_t onCurlWrite(char* data, size_t size, size_t count, void* userData)
{
    // Returning the full byte count tells libcurl the chunk was taken; the whole chunk is appended
    // to the std::string given as WRITEDATA.
    const size_t bytes = size * count;
    static_cast<std::string*>(userData)->append(data, bytes);
    return bytes;
}

// Streams a download into its temporary file and refuses more than the limit.
struct DownloadSink {
    QSaveFile* file = nullptr;
    int64_t received = 0;
    // INT64_MAX means no limit; download sets this field from the expected size or from the cap.
    int64_t limit = INT64_MAX;
    bool tooLarge = false;
    bool writeFailed = false;
};

size_t onCurlWriteFile(char* data, size_t size, size_t count, void* userData)
{
    auto* sink = static_cast<DownloadSink*>(userData);
    const int64_t bytes = static_cast<int64_t>(size * count);
    // Written as bytes > limit - received so the sum cannot overflow. For example, with limit 1000
    // and received 900, a 200-byte chunk is refused. Returning 0 makes libcurl abort the transfer
    // with a write error.
    if (bytes > sink->limit - sink->received) {
        sink->tooLarge = true;
        return 0;
    }
    // A short write to the save file also aborts the transfer.
    if (sink->file->write(data, bytes) != bytes) {
        sink->writeFailed = true;
        return 0;
    }
    sink->received += bytes;
    return static_cast<size_t>(bytes);
}

// Any non-zero value from the caller's callback makes libcurl abort the transfer.
int onCurlProgress(void* data, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    const auto* param = static_cast<const proc_param*>(data);
    // Without a callback, returning 0 lets the transfer go on.
    if (!param || !param->callback)
        return 0;
    return param->callback(param->userData, static_cast<double>(dltotal), static_cast<double>(dlnow),
                           static_cast<double>(ultotal), static_cast<double>(ulnow));
}

// Removes the installer together with the signature file beside it, so a lone half of the pair
// never stays behind.
void removeInstallerFiles(const QString& path)
{
    QFile::remove(path);
    QFile::remove(InstallerSignature::signaturePathFor(path));
}
}

// Only the host part is kept, for choosing the proxy; an address that cannot be parsed gives an
// empty string.
std::string hostOf(const std::string& url)
{
    return QUrl(QString::fromStdString(url)).host().toStdString();
}

// Only http and https addresses, in any letter case, count as downloadable.
bool IsDownloadUrl(const std::string& url)
{
    const QString u = QString::fromStdString(url);
    return u.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || u.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Inserts .sig before any query or fragment, so a.exe?x=1 becomes a.exe.sig?x=1. With neither
// present, .sig is appended at the end.
std::string SignatureUrlFor(const std::string& url)
{
    std::string result = url;
    const std::string::size_type cut = result.find_first_of("?#");
    result.insert(cut == std::string::npos ? result.size() : cut, ".sig");
    return result;
}

CHttpWrapper::CHttpWrapper() = default;
CHttpWrapper::~CHttpWrapper() = default;

CJsonIo* CHttpWrapper::geturl()
{
    const char* op = "CHttpWrapper::geturl";
    CurlHandle h(curl_easy_init());
    if (!h) {
        m_error = "the libcurl easy interface could not be set up";
        UPDATE_DEBUG(op, "%s", m_error.c_str());
        return nullptr;
    }
    if (!setSharedOptions(h.get(), kCheckTimeoutMs)) {
        m_error = "the common transfer options could not be set";
        UPDATE_DEBUG(op, "%s", m_error.c_str());
        return nullptr;
    }

    // The request is read afresh from the configuration on each call.
    const UpdateRequest request(UpdateRequest::defaultConfigPath());
    UPDATE_DEBUG(op, "configuration file [%s]", request.configPath().c_str());
    const std::string body = request.toJson(false);
    const std::string target = request.requestUrl();
    // The body names the person's mail addresses: only the address asked goes to the log.
    UPDATE_DEBUG(op, "update check at [%s]", target.c_str());
    // A missing target or body returns nullptr without setting m_error.
    if (target.empty() || body.empty())
        return nullptr;

    std::unique_ptr<curl_slist, SlistFree> headers;
    // Content-Length is taken from the same body that is posted below.
    for (const std::string& line : {std::string("Accept: application/json"),
                                    std::string("Content-Type: application/json"), std::string("charset: utf-8"),
                                    "Content-Length: " + std::to_string(body.size())}) {
        // curl_slist_append returns the list head. The old pointer is released before the head is
        // owned again, so the deleter frees the list exactly once. If the append fails, the list
        // built so far stays owned and is freed on return.
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (!next)
            return nullptr;
        headers.release();
        headers.reset(next);
    }
    // The reply buffer is a member, so it is cleared before each request; onCurlWrite appends to
    // it.
    m_reply.clear();
    // POSTFIELDS points into body, which lives until this function returns, that is, past
    // curl_easy_perform.
    if (curl_easy_setopt(h.get(), CURLOPT_POST, 1L) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, body.c_str()) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_URL, target.c_str()) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, onCurlWrite) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &m_reply) != CURLE_OK)
        return nullptr;

    // A refused proxy setting is only logged; the request still goes out.
    if (!Singleton<CProxyWrapper>::instance()->SetProxyFromConfig(h.get(), kProxyUseUpdate, hostOf(target), true))
        UPDATE_DEBUG(op, "proxy options refused; trying without them");

    const CURLcode rc = curl_easy_perform(h.get());
    if (rc != CURLE_OK) {
        m_error = curl_easy_strerror(rc);
        UPDATE_DEBUG(op, "request failed: %s", m_error.c_str());
        return nullptr;
    }
    long status = 0;
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
    // Redirects are followed, so this is the status of the final response.
    if (status != 200) {
        // An error page is no answer: the caller retries soon instead of waiting hours.
        m_error = "update server answered HTTP " + std::to_string(status);
        UPDATE_DEBUG(op, "HTTP status %ld", status);
        return nullptr;
    }
    if (m_reply.empty())
        return nullptr;
    UPDATE_DEBUG(op, "answer of %d bytes", int(m_reply.size()));
    // The caller owns the returned CJsonIo.
    return new CJsonIo(m_reply.c_str());
}

CNewVersion* CHttpWrapper::check()
{
    // The CJsonIo is handed to CNewVersion, and the caller owns the result.
    CJsonIo* io = geturl();
    if (!io) {
        UPDATE_DEBUG("CHttpWrapper::check", "the answer could not be read");
        return nullptr;
    }
    UPDATE_DEBUG("CHttpWrapper::check", "answer read");
    return new CNewVersion(io);
}

int64_t CHttpWrapper::runningVersionNo()
{
    // A version string that is not a number converts to 0.
    return QString::fromStdString(GetCurrentVersionNo()).toLongLong();
}

std::string CHttpWrapper::GetCurrentVersionNo()
{
    const UpdateRequest request(UpdateRequest::defaultConfigPath());
    UPDATE_DEBUG("CHttpWrapper::GetCurrentVersionNo", "configuration file [%s]", request.configPath().c_str());
    return request.versionNo();
}

std::unique_ptr<CJsonIo> CHttpWrapper::recordFor(const std::string& respond)
{
    // An empty respond asks the server again; otherwise the given reply text is parsed.
    if (respond.empty())
        return std::unique_ptr<CJsonIo>(geturl());
    return std::make_unique<CJsonIo>(respond.c_str());
}

int64_t CHttpWrapper::download(const std::string& url, const QString& path, int64_t expected, int64_t maxSize)
{
    const char* op = "CHttpWrapper::download";
    CurlHandle h(curl_easy_init());
    if (!h) {
        m_error = "the libcurl easy interface could not be set up";
        UPDATE_DEBUG(op, "%s", m_error.c_str());
        return 0;
    }
    if (!setSharedOptions(h.get(), kDownloadTimeoutMs)) {
        m_error = "the common transfer options could not be set";
        UPDATE_DEBUG(op, "%s", m_error.c_str());
        return 0;
    }

    // The file appears under its name only once it is complete; a failed transfer leaves nothing behind.
    QSaveFile file(path);
    // With the direct-write fallback off, a target where no temporary file can be made fails to
    // open instead of being written in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        UPDATE_DEBUG(op, "cannot write [%s]: %s", qPrintable(path), qPrintable(file.errorString()));
        return 0;
    }
    DownloadSink sink;
    sink.file = &file;
    // An expected value of -1 means the size is unknown, and maxSize caps the transfer instead.
    // ensureSignature, for example, passes -1 and the 16 KiB signature cap.
    sink.limit = expected >= 0 ? expected : maxSize;

    // Progress is reported only when m_param has a callback. Otherwise NOPROGRESS stays on and
    // onCurlProgress is never called.
    const bool progress = m_param && m_param->callback;
    if ((progress && curl_easy_setopt(h.get(), CURLOPT_XFERINFODATA, m_param) != CURLE_OK)
        || curl_easy_setopt(h.get(), CURLOPT_XFERINFOFUNCTION, onCurlProgress) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_NOPROGRESS, progress ? 0L : 1L) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str()) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_HTTPGET, 1L) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, onCurlWriteFile) != CURLE_OK
        || curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &sink) != CURLE_OK)
        return 0;
    // Also lets libcurl refuse early a reply whose announced length is over the limit.
    if (sink.limit != INT64_MAX)
        curl_easy_setopt(h.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));

    if (!Singleton<CProxyWrapper>::instance()->SetProxyFromConfig(h.get(), kProxyUseUpdate, hostOf(url), true))
        UPDATE_DEBUG(op, "proxy options refused; trying without them");

    const CURLcode rc = curl_easy_perform(h.get());
    if (rc != CURLE_OK) {
        UPDATE_DEBUG(op, "installer download failed (%d)", static_cast<int>(rc));
        // tooLarge marks a transfer stopped by the sink's limit; it is logged beside the curl
        // code.
        if (sink.tooLarge)
            UPDATE_DEBUG(op, "more data than the announced %lld bytes", static_cast<long long>(sink.limit));
        return 0;
    }
    long status = 0;
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
    UPDATE_DEBUG(op, "HTTP status %ld", status);
    if (status != 200) {
        // The uncommitted save file is discarded when it goes out of scope, so an error page never
        // appears under the target name.
        QFile::remove(path);
        return 0;
    }
    // -1 stands for "no announced length", which passes the first half of the completeness test.
    curl_off_t announced = -1;
    if (curl_easy_getinfo(h.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK)
        announced = -1;
    UPDATE_DEBUG(op, "announced %lld bytes, received %lld", static_cast<long long>(announced),
                 static_cast<long long>(sink.received));

    // Complete means: as many bytes as the server announced (when it did) and as the reply promised.
    const bool complete = sink.received > 0 && (announced < 0 || announced == sink.received)
                          && (expected < 0 || sink.received == expected);
    // For example, with expected 5000 and announced 5000, receiving 5000 bytes commits; receiving
    // 4990 cancels and returns 0.
    if (!complete || !file.commit()) {
        file.cancelWriting();
        UPDATE_DEBUG(op, "the installer could not be written");
        return 0;
    }
    UPDATE_DEBUG(op, "installer written");
    // The byte count; 0 always means failure, since an empty body is never committed.
    return sink.received;
}

bool CHttpWrapper::ensureSignature(const std::string& url, const QString& path, int64_t versionNo)
{
    const char* op = "CHttpWrapper::update";
    const QString sigPath = InstallerSignature::signaturePathFor(path);
    // An existing signature file is reused; only a missing one is fetched, from the installer
    // address with .sig inserted.
    if (!QFileInfo::exists(sigPath)) {
        // m_param is swapped out and then restored, so the signature transfer reports no progress
        // to the caller.
        proc_param* keep = m_param;
        m_param = nullptr;   // the caller's progress is the installer's, not this small file's
        const bool got = IsDownloadUrl(url) && download(SignatureUrlFor(url), sigPath, -1, kMaxSignatureSize) > 0;
        m_param = keep;
        if (!got) {
            UPDATE_DEBUG(op, "no signature for [%s]", qPrintable(path));
            m_error = "the installer's signature could not be downloaded";
            removeInstallerFiles(path);
            return false;
        }
    }
    QString why;
    // Verification gets the version number the server offered, along with the file. A refusal
    // removes both files, so the next update fetches them again.
    if (!InstallerSignature::verifyInstaller(path, versionNo, &why)) {
        UPDATE_DEBUG(op, "installer refused: %s", qPrintable(why));
        m_error = "the installer carries no valid publisher signature";
        removeInstallerFiles(path);
        return false;
    }
    return true;
}

int64_t CHttpWrapper::update(proc_param* param, bool needCallback)
{
    const char* op = "CHttpWrapper::update";
    // A callback is required only when needCallback is set. A null param is otherwise allowed, and
    // download then reports no progress.
    if (needCallback && !param) {
        m_error = "进度回调接口无效";
        UPDATE_DEBUG(op, "%s", m_error.c_str());
        return 0;
    }
    std::unique_ptr<CJsonIo> io(geturl());
    if (!io)
        return 0;
    // When IsUsableNewVersion refuses the record, the record's summary text becomes m_error.
    if (!IsUsableNewVersion(*io)) {
        m_error = io->summary;
        UPDATE_DEBUG(op, "error: %s", m_error.c_str());
        return 0;
    }
    // A reply may be forged: an older (signed) build offered as new would be a downgrade.
    if (io->latestVersionNo <= runningVersionNo()) {
        m_error = "the update server offered no version newer than this one";
        UPDATE_DEBUG(op, "%s: %lld", m_error.c_str(), static_cast<long long>(io->latestVersionNo));
        return 0;
    }
    // An empty path stops the update before any folder is created or anything is downloaded.
    const QString path = UpdatePaths::installerPath(*io);
    if (path.isEmpty()) {
        m_error = "the update server named an unusable installer file";
        UPDATE_DEBUG(op, "%s: [%s]", m_error.c_str(), io->latestVersionName.c_str());
        return 0;
    }
    const QString folder = UpdatePaths::versionFolder(io->latestVersionNo);
    if (!QDir().mkpath(folder)) {
        UPDATE_DEBUG(op, "cannot create [%s]", qPrintable(folder));
        return 0;
    }
    UPDATE_DEBUG(op, "installer path [%s]", qPrintable(path));

    // An installer already present is kept only when its size matches and its signature verifies;
    // otherwise both files are removed and fetched again.
    if (QFileInfo::exists(path)) {
        if (UpdatePaths::fileSizeOf(path) == io->fileSize && ensureSignature(io->url, path, io->latestVersionNo))
            return io->fileSize;
        removeInstallerFiles(path);
    }
    m_error.clear();
    if (!IsDownloadUrl(io->url)) {
        UPDATE_DEBUG(op, "not an http(s) address [%s]", io->url.c_str());
        return 0;
    }
    // Removed again so the download below starts with no stale signature beside it, which
    // ensureSignature would otherwise reuse.
    removeInstallerFiles(path);
    m_param = param;
    const int64_t got = download(io->url, path, io->fileSize);
    // A transfer that fails, or whose size differs from fileSize, returns 0; download has already
    // left nothing under the path.
    if (got != io->fileSize)
        return 0;
    if (!ensureSignature(io->url, path, io->latestVersionNo))
        return 0;
    return got;
}

// requireSize also compares the file against the record's fileSize. The version test runs before
// signature verification, and a failure in either gives Unsigned.
CHttpWrapper::InstallerState CHttpWrapper::locateInstaller(const std::string& respond, const char* op,
                                                          bool requireSize, QString& path)
{
    std::unique_ptr<CJsonIo> io = recordFor(respond);
    if (!io)
        return InstallerState::NoRecord;
    path = UpdatePaths::installerPath(*io);
    UPDATE_DEBUG(op, "filepath[%s]", qPrintable(path));
    // path is filled before these tests, so the caller can name a missing file in its message.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return InstallerState::Missing;
    if (requireSize && (io->fileSize <= 0 || UpdatePaths::fileSizeOf(path) != io->fileSize))
        return InstallerState::Missing;
    QString why;
    if (io->latestVersionNo <= runningVersionNo()) {
        UPDATE_DEBUG(op, "installer refused: version %lld is not newer than this one",
                     static_cast<long long>(io->latestVersionNo));
        return InstallerState::Unsigned;
    }
    if (!InstallerSignature::verifyInstaller(path, io->latestVersionNo, &why)) {
        UPDATE_DEBUG(op, "installer refused: %s", qPrintable(why));
        return InstallerState::Unsigned;
    }
    return InstallerState::Ready;
}

bool CHttpWrapper::isDownload(const std::string& respond)
{
    QString path;
    return locateInstaller(respond, "CHttpWrapper::isDownload", true, path) == InstallerState::Ready;
}

bool CHttpWrapper::installEx(const std::string& respond)
{
    const char* op = "CHttpWrapper::installEx";
    const QString exe = ProcessControl::executablePath();
    if (exe.isEmpty())
        return false;
    std::unique_ptr<vxQueryConfigure> config(QueryConfigure(QUERY_CONFIGURE_PRODUCT, 0));
    const std::string updater = config ? config->value(PLINTH_KEY_UPDATER_NAME, "UpdateApp") : "UpdateApp";
    // When this process is the updater itself, install runs instead; it also ends the configured
    // program before starting the installer.
    if (QFileInfo(exe).fileName() == QString::fromStdString(updater))
        return install(respond);

    QString path;
    // Size is not required here; only the version and signature tests apply.
    if (locateInstaller(respond, op, false, path) != InstallerState::Ready)
        return false;
    UPDATE_DEBUG(op, "install path[%s]", qPrintable(QStringLiteral("/D=") + ProcessControl::moduleDir()));
    if (!installproc(path)) {
        UPDATE_DEBUG(op, "install faild,please check install packet");
        return false;
    }
    // The installer replaces our files: end in order (engine shut-down) rather than on the spot.
    ProcessControl::requestProgramQuit();
    // true means only that the installer started and the quit was requested.
    return true;
}

bool CHttpWrapper::install(const std::string& respond)
{
    const char* op = "CHttpWrapper::install";
    QString path;
    // Every state is handled; only Ready goes on to the process kill and the installer start.
    switch (locateInstaller(respond, op, false, path)) {
    case InstallerState::NoRecord:
        m_error = "获取服务端更新程序URL地址失败，请检查网络连接状态获取网络管理员联系";
        UPDATE_DEBUG(op, "%s", m_error.c_str());
        return false;
    case InstallerState::Missing:
        m_error = "路径[" + path.toStdString() + "]文件不存在";
        UPDATE_DEBUG(op, "%s", m_error.c_str());
        return false;
    case InstallerState::Unsigned:
        // Nothing is ended for an installer that will not be started.
        m_error = "the installer carries no valid publisher signature";
        return false;
    case InstallerState::Ready:
        break;
    }
    std::shared_ptr<vxQueryConfigure> config(QueryConfigure(QUERY_CONFIGURE_PRODUCT, 0));
    std::string program;
    // The program is ended by name only when the product configuration names one.
    if (config && config->get(PLINTH_KEY_PROGRAM_NAME, program) && !program.empty())
        ProcessControl::killProcessByName(QString::fromStdString(program));
    // The privilege is requested before the installer starts; only installproc's result is
    // returned.
    ProcessControl::SetPrivilege("SeDebugPrivilege", true);
    return installproc(path);
}

bool CHttpWrapper::installproc(const QString& path)
{
    const char* op = "CHttpWrapper::installproc";
    QString folder = ProcessControl::moduleDir();
    // Falls back to the current directory when the module folder is unknown.
    if (folder.isEmpty())
        folder = QDir::currentPath();
    if (!ProcessControl::startInstaller(path, folder)) {
        // errno is logged as the failure detail.
        UPDATE_DEBUG(op, "install failed(%d, %d)", errno, 0);
        return false;
    }
    UPDATE_DEBUG(op, "insatll successful");
    // bInstall is stored in the settings only after a successful start.
    Singleton<SettingsSingleton>::instance()->setValue(QStringLiteral("bInstall"), true);
    return true;
}
