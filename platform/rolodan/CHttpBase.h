#pragma once
// One HTTP request at a time against the mail service's web API, over libcurl.
// TLS peers are verified; header text is split into separate lines; Stop() from another thread
// ends a running request at once.
#include "SyncCode.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class CHttpBase {
public:
    CHttpBase();
    CHttpBase(const CHttpBase& other);             // copies the settings, never a running request
    CHttpBase& operator=(const CHttpBase& other);
    virtual ~CHttpBase();

    // Sends a POST of body to server + path with the given header lines (separated by CR LF, LF or
    // CR). An empty server takes the "webApiServer" setting; a server without scheme gets https.
    // error receives a short description of a failure (empty on success); reply the body of the
    // answer. Returns SYNC_SUCCESS for a 2xx answer, else the transport's code.
    SYNC_CODE RequestData(const std::string& server, const std::string& path, const std::string& body,
                          const std::string& header, std::string& error, std::string& reply);

    // Ends the request running on another thread (it returns SYNC_ABORTED). No effect when idle.
    void Stop();

    void SetTimeout(long seconds) { m_timeoutSeconds = seconds; }
    void SetConnectTimeout(long seconds) { m_connectTimeoutSeconds = seconds; }
    void SetMaxReplySize(std::size_t bytes) { m_maxReplyBytes = bytes; }

    // "server" + "path" as requested: scheme added, one "/" between them. Empty when server is
    // unusable (empty, control characters or blanks, a scheme other than http/https).
    static std::string JoinUrl(const std::string& server, const std::string& path);
    // The header text as separate lines. Lines without "Name:" or with a bad name are dropped;
    // Content-Length, Transfer-Encoding and Host are left to the transport.
    static std::vector<std::string> SplitHeaderLines(const std::string& header);
    // The URL without its query, for logs (queries may carry session keys).
    static std::string UrlForLog(const std::string& url);
    // Whether a request to server (empty: the "webApiServer" setting) would travel as plain http,
    // unencrypted. An address without scheme means https.
    static bool IsPlainHttp(const std::string& server);

private:
    long m_timeoutSeconds = 60;
    long m_connectTimeoutSeconds = 15;
    std::size_t m_maxReplyBytes = 32u * 1024u * 1024u;

    std::atomic<bool> m_stop{false};
    std::mutex m_activeMutex;
    void* m_activeMulti = nullptr;  // CURLM* of the running request
};
