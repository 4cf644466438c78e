/*
 * Runs one blocking HTTP POST per call on libcurl's multi interface, so that another thread can
 * interrupt it. RequestData builds the URL with JoinUrl and cleans the caller's header text with
 * SplitHeaderLines. It collects the body through a size-capped write callback and maps curl's
 * result and the HTTP status to a SYNC_CODE. While a transfer runs, its multi handle is published
 * under m_activeMutex, so Stop can set m_stop and wake the poll that the loop is sleeping in.
 */
#include "CHttpBase.h"

#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"


#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

// curl_global_init must come before other curl use, and call_once runs it exactly once even when
// objects are constructed on several threads at the same time.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Requests run on worker threads; the start-up settings may be read from any thread.
std::string settingText(const char* key)
{
    return Singleton<SettingsSingleton>::instance()->getValue(QString::fromLatin1(key)).toString().trimmed().toStdString();
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Strips only spaces and tabs, not CR or LF; an empty or all-blank string gives an empty result.
std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Header-name characters: letters, digits and the listed symbols, as HTTP token syntax allows.
bool isTokenChar(unsigned char c)
{
    return std::isalnum(c) || std::string("!#$%&'*+-.^_`|~").find(char(c)) != std::string::npos;
}

// Carries the reply target and its byte limit into writeReply; tooLarge records that the limit,
// not the network, ended the transfer.
struct ReplySink {
    std::string* reply;
    std::size_t limit;
    bool tooLarge = false;
};

// Appends each chunk while the total stays within limit. Example with limit 100: after 60 stored
// bytes, a 50-byte chunk gives 110 > 100, so none of it is kept and the flag is set.
size_t writeReply(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<ReplySink*>(user);
    const size_t n = size * count;
    if (sink->reply->size() + n > sink->limit) {
        sink->tooLarge = true;
        return 0;  // makes curl end the transfer with CURLE_WRITE_ERROR
    }
    sink->reply->append(data, n);
    return n;
}

// Any curl code not listed counts as a network error, and a write error counts as too large only
// when writeReply set the flag.
SYNC_CODE mapCurlError(CURLcode rc, bool tooLarge)
{
    switch (rc) {
    case CURLE_OK:
        return SYNC_SUCCESS;
    case CURLE_OPERATION_TIMEDOUT:
        return SYNC_TIMEOUT;
    case CURLE_WRITE_ERROR:
        return tooLarge ? SYNC_REPLY_TOO_LARGE : SYNC_NETWORK_ERROR;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return SYNC_BAD_REQUEST;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
        return SYNC_SSL_ERROR;
    default:
        return SYNC_NETWORK_ERROR;
    }
}

} // namespace

CHttpBase::CHttpBase()
{
    initCurlOnce();
}

// A mutex cannot be copied, so only the three limits carry over and the stop flag and active
// handle start at their defaults.
CHttpBase::CHttpBase(const CHttpBase& other)
    : m_timeoutSeconds(other.m_timeoutSeconds)
    , m_connectTimeoutSeconds(other.m_connectTimeoutSeconds)
    , m_maxReplyBytes(other.m_maxReplyBytes)
{
    initCurlOnce();
}

CHttpBase& CHttpBase::operator=(const CHttpBase& other)
{
    if (this != &other) {
        m_timeoutSeconds = other.m_timeoutSeconds;
        m_connectTimeoutSeconds = other.m_connectTimeoutSeconds;
        m_maxReplyBytes = other.m_maxReplyBytes;
    }
    return *this;
}

CHttpBase::~CHttpBase() = default;

std::string CHttpBase::JoinUrl(const std::string& server, const std::string& path)
{
    std::string base = trim(server);
    if (base.empty())
        return std::string();
    // Blanks and control bytes inside the address are refused rather than escaped.
    for (unsigned char c : base) {
        if (c <= 0x20 || c == 0x7f)
            return std::string();
    }
    const auto schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) {
        base = "https://" + base;
    } else {
        const std::string scheme = lower(base.substr(0, schemeEnd));
        if (scheme != "http" && scheme != "https")
            return std::string();
        if (base.size() == schemeEnd + 3)
            return std::string();
    }
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // The path gets the same control-byte check, and an empty path becomes "/".
    std::string p = path;
    for (unsigned char c : p) {
        if (c <= 0x20 || c == 0x7f)
            return std::string();
    }
    if (p.empty() || p.front() != '/')
        p.insert(p.begin(), '/');
    return base + p;
}

// CR and LF both split, so a CR LF pair leaves an empty piece that is skipped. Example: "Accept:
// a\r\nContent-Length: 5\r\nbad line" keeps only "Accept: a", because the length line is left to
// libcurl and the last line has no colon.
std::vector<std::string> CHttpBase::SplitHeaderLines(const std::string& header)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= bound gives an empty header or a final unterminated line one pass; after the last
    // line, start passes the size and the loop ends.
    while (start <= header.size()) {
        std::size_t end = header.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = header.size();
        const std::string line = trim(header.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        const std::string name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return isTokenChar(c); }))
            continue;
        // Tabs may stay in a value, but any other control byte drops the whole line rather than
        // handing it to libcurl.
        const std::string value = line.substr(colon + 1);
        if (std::any_of(value.begin(), value.end(),
                        [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }))
            continue;
        const std::string key = lower(name);
        if (key == "content-length" || key == "transfer-encoding" || key == "host")
            continue;
        lines.push_back(name + ": " + trim(value));
    }
    return lines;
}

std::string CHttpBase::UrlForLog(const std::string& url)
{
    return url.substr(0, url.find('?'));
}

// Going through JoinUrl makes a scheme-less address count as https. An unusable address or empty
// setting yields an empty URL, which gives false.
bool CHttpBase::IsPlainHttp(const std::string& server)
{
    const std::string host = server.empty() ? settingText("webApiServer") : server;
    return lower(JoinUrl(host, "/")).compare(0, 7, "http://") == 0;
}

// Holding m_activeMutex here, and while RequestData clears m_activeMulti, keeps wakeup from
// reaching a freed multi handle. The wakeup cuts short a poll that could otherwise sleep up to one
// second.
void CHttpBase::Stop()
{
    std::lock_guard<std::mutex> lock(m_activeMutex);
    m_stop = true;
    if (m_activeMulti)
        curl_multi_wakeup(static_cast<CURLM*>(m_activeMulti));
}

SYNC_CODE CHttpBase::RequestData(const std::string& server, const std::string& path, const std::string& body,
                                 const std::string& header, std::string& error, std::string& reply)
{
    error.clear();
    reply.clear();
    {
        std::lock_guard<std::mutex> lock(m_activeMutex);
        // The flag is cleared at the start, so a Stop() made before this call does not affect it.
        m_stop = false;
    }
    const std::string host = server.empty() ? settingText("webApiServer") : server;
    const std::string url = JoinUrl(host, path);
    if (url.empty()) {
        error = host.empty() ? "no web API server configured" : "unusable web API server address";
        LOG_ERROR(1, "RequestData: %s", error.c_str());
        return SYNC_BAD_REQUEST;
    }

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        error = "cannot start the HTTP transport";
        return SYNC_NETWORK_ERROR;
    }

    curl_slist* headers = nullptr;
    for (const std::string& line : SplitHeaderLines(header))
        headers = curl_slist_append(headers, line.c_str());
    // An empty "Expect:" line stops libcurl from sending "Expect: 100-continue" on larger bodies
    // and waiting for an interim reply.
    headers = curl_slist_append(headers, "Expect:");

    ReplySink sink{&reply, m_maxReplyBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const std::string caFile = settingText("webApiCaFile");

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Only http and https are allowed, and redirects are not followed, so a 3xx answer ends as
    // SYNC_HTTP_ERROR.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which is required when requests
    // run on worker threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, m_connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, m_timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // libcurl does not copy POSTFIELDS. The body, errorBuffer and the header list must outlive the
    // easy handle, and all of them are released only after its cleanup.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeReply);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_multi_add_handle(multi, easy);

    {
        std::lock_guard<std::mutex> lock(m_activeMutex);
        m_activeMulti = multi;
    }

    bool aborted = false;
    bool multiFailed = false;
    int running = 1;
    // Each pass checks the stop flag, advances the transfer, then waits at most 1000 ms for socket
    // activity or a wakeup; any multi-level error ends the loop as a transport failure.
    while (running) {
        if (m_stop) {
            aborted = true;
            break;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        if (!running)
            break;
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            multiFailed = true;
            break;
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_activeMutex);
        // Cleared before the handles are freed, under the lock Stop uses.
        m_activeMulti = nullptr;
    }

    CURLcode rc = CURLE_OK;
    bool done = false;
    int queued = 0;
    // Drains every queued message, but only a DONE message for this easy handle supplies curl's
    // result; done stays false when the loop was left early.
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
            rc = msg->data.result;
            done = true;
        }
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);

    // The easy handle must leave the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);

    // Precedence is abort, transport failure, curl error, then HTTP status. Example: a completed
    // transfer with status 404 gives SYNC_HTTP_ERROR and "HTTP status 404", and reply keeps the
    // server's body; only an abort clears reply.
    SYNC_CODE result;
    if (aborted) {
        result = SYNC_ABORTED;
        error = "request stopped";
        reply.clear();
    } else if (multiFailed || !done) {
        result = SYNC_NETWORK_ERROR;
        error = "HTTP transport failure";
    } else if (rc != CURLE_OK) {
        result = mapCurlError(rc, sink.tooLarge);
        // libcurl's detailed message is preferred, and the generic text for rc is used when the
        // buffer stayed empty.
        error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        if (result == SYNC_REPLY_TOO_LARGE)
            error = "reply too large";
    } else if (status < 200 || status > 299) {
        result = SYNC_HTTP_ERROR;
        error = "HTTP status " + std::to_string(status);
    } else {
        result = SYNC_SUCCESS;
    }
    if (result != SYNC_SUCCESS)
        LOG_ERROR(1, "RequestData %s failed (%d): %s", UrlForLog(url).c_str(), int(result), error.c_str());
    return result;
}
